#include "chart/chart_painter.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/scene.h"

namespace chart {

namespace {

constexpr qreal kUpwards = -90;  // degrees, to turn text to read from bottom to top
constexpr int kHighlightWidth = 3;

constexpr QRgb kTitleColor = 0xff0000ff;
constexpr QRgb kTextColor = 0xff000000;
constexpr QRgb kAxisColor = 0xff000000;
constexpr QRgb kFrameColor = 0xff808080;
constexpr QRgb kGridColor = 0xff808080;

// Grid lines first, so that the frame and the curve lie over them.
void PaintGrid(QPainter& painter, const Scene& scene) {
  const QRect& area = scene.Area();
  painter.save();
  painter.setPen(QPen(QColor::fromRgba(kGridColor), 0, Qt::DotLine));
  for (const LeftTick& tick : scene.leftTicks) {
    if (tick.grid) {
      painter.drawLine(area.left(), tick.row, area.right(), tick.row);
    }
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    if (tick.grid) {
      painter.drawLine(tick.x, area.top(), tick.x, area.bottom());
    }
  }
  painter.restore();
}

void PaintAxes(QPainter& painter, const Scene& scene) {
  const QRect& area = scene.Area();
  painter.save();
  painter.setPen(QColor::fromRgba(kFrameColor));
  painter.drawRect(area.adjusted(-kFrameWidth, -kFrameWidth, 0, 0));
  painter.setPen(QColor::fromRgba(kAxisColor));
  const int axisX = area.left() - kFrameWidth;
  const int axisY = area.bottom() + kFrameWidth;
  painter.drawLine(axisX, area.top() - kFrameWidth, axisX, axisY);
  painter.drawLine(axisX, axisY, area.right() + kFrameWidth, axisY);
  for (const LeftTick& tick : scene.leftTicks) {
    painter.drawLine(axisX - kTickLength, tick.row, axisX - 1, tick.row);
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    painter.drawLine(tick.x, axisY + 1, tick.x, axisY + kTickLength);
  }
  painter.setPen(QColor::fromRgba(kTextColor));
  for (const LeftTick& tick : scene.leftTicks) {
    painter.drawText(tick.label.box, Qt::AlignCenter | Qt::TextDontClip, tick.label.text);
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    painter.drawText(tick.label.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                     tick.label.text);
  }
  painter.restore();
}

// The chart's title above, the bottom axis's under its labels, the left axis's turned to read
// upwards beside its labels.
void PaintTitles(QPainter& painter, const Scene& scene) {
  painter.save();
  painter.setPen(QColor::fromRgba(kTextColor));
  if (scene.bottomTitle) {
    painter.drawText(scene.bottomTitle->box, Qt::AlignHCenter | Qt::AlignTop,
                     scene.bottomTitle->text);
  }
  if (scene.leftTitle) {
    const QRect& band = scene.leftTitle->box;
    painter.save();
    painter.translate(band.left(), band.top() + band.height());
    painter.rotate(kUpwards);
    painter.drawText(QRect(0, 0, band.height(), band.width()), Qt::AlignHCenter | Qt::AlignTop,
                     scene.leftTitle->text);
    painter.restore();
  }
  if (scene.title) {
    painter.setPen(QColor::fromRgba(kTitleColor));
    painter.drawText(scene.title->box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                     scene.title->text);
  }
  painter.restore();
}

void PaintHighlight(QPainter& painter, const Scene& scene, const Highlight& highlight) {
  const std::size_t end = highlight.end;
  if (end == 0 || end >= scene.curve.size()) {
    return;
  }
  const CurvePoint& from = scene.curve[end - 1];
  const CurvePoint& to = scene.curve[end];
  if (!std::isfinite(from.position.y()) || !std::isfinite(to.position.y())) {
    return;
  }
  const double ratio = scene.mapping.Ratio();
  painter.save();
  painter.setClipRect(scene.Area());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(highlight.color, kHighlightWidth));
  painter.drawLine(from.position / ratio, to.position / ratio);
  painter.restore();
}

void PaintRubberBand(QPainter& painter, const QRect& band) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgba(kAxisColor), 0, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(band);
  painter.restore();
}

// A vertical span of one device column, written straight into the layer: solid where it
// covers whole pixels, each end pixel as much as the span covers of it. Filling one-pixel-wide
// columns through a painter costs a call per row; this costs a store.
void FillSpan(QImage& layer, QPoint origin, const CurveStrokes::Span& span) {
  const std::int64_t x = span.column - origin.x();
  if (x < 0 || x >= layer.width()) {
    return;
  }
  const double top = span.top - origin.y();
  const double bottom = span.bottom - origin.y();
  const QRgb rgba = span.rgba;
  // Straight into the pixels: scanLine() on a layer that is not const checks for sharing at
  // every call.
  uchar* const bits = layer.bits();
  const qsizetype stride = layer.bytesPerLine();
  const auto pixel = [&](int row) -> QRgb& {
    return reinterpret_cast<QRgb*>(bits + row * stride)[x];
  };
  const auto store = [&](int row, double cover) {
    if (row < 0 || row >= layer.height()) {
      return;
    }
    const int alpha = static_cast<int>(std::lround(qAlpha(rgba) * std::clamp(cover, 0.0, 1.0)));
    pixel(row) = qPremultiply(qRgba(qRed(rgba), qGreen(rgba), qBlue(rgba), alpha));
  };
  // The curve reaches a column's extreme and turns back, so two of its segments cover the end
  // pixel, each as much as the span does.
  const auto twice = [](double cover) { return 1 - (1 - cover) * (1 - cover); };
  const double topRow = std::floor(top);
  const double bottomRow = std::floor(bottom);
  if (topRow == bottomRow) {
    store(static_cast<int>(topRow), twice(bottom - top));
    return;
  }
  store(static_cast<int>(topRow), twice(topRow + 1 - top));
  const int first = static_cast<int>(std::max(topRow + 1, 0.0));
  const int last = static_cast<int>(std::min(bottomRow, static_cast<double>(layer.height())));
  const QRgb solid = qPremultiply(rgba);
  for (int row = first; row < last; ++row) {
    pixel(row) = solid;
  }
  store(static_cast<int>(bottomRow), twice(bottom - bottomRow));
}

// The polylines, anti-aliased with a cosmetic pen one device pixel wide, onto a painter whose
// units are device pixels.
void DrawPolylines(QPainter& painter, const CurveStrokes& strokes) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(Qt::SolidLine);
  pen.setWidth(1);
  pen.setCosmetic(true);
  for (const CurveStrokes::Polyline& line : strokes.polylines) {
    pen.setColor(QColor::fromRgba(line.rgba));
    painter.setPen(pen);
    painter.drawPolyline(strokes.points.data() + line.first, static_cast<int>(line.count));
  }
}

// Blends a layer of device pixels onto `painter`, whose units are `ratio` device pixels, with
// its top left pixel at `deviceOrigin`.
void DrawCurveLayer(QPainter& painter, const QImage& layer, double ratio, QPoint deviceOrigin) {
  painter.save();
  // In device pixels, where the layer's pixels are the device's own.
  painter.scale(1 / ratio, 1 / ratio);
  painter.drawImage(deviceOrigin, layer);
  painter.restore();
}

}  // namespace

QImage RenderStrokes(const CurveStrokes& strokes, QRect deviceClip) {
  QImage layer(deviceClip.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  // Spans first, onto the empty layer; the polylines blend over them.
  for (const CurveStrokes::Span& span : strokes.spans) {
    FillSpan(layer, deviceClip.topLeft(), span);
  }
  QPainter painter(&layer);
  painter.translate(-deviceClip.topLeft());
  DrawPolylines(painter, strokes);
  return layer;
}

void DrawStrokes(QPainter& painter, const CurveStrokes& strokes, double ratio, QRect deviceClip) {
  if (!strokes.spans.empty()) {
    DrawCurveLayer(painter, RenderStrokes(strokes, deviceClip), ratio, deviceClip.topLeft());
    return;
  }
  // Polylines alone cost no less through a layer, which would only add its fill and blend.
  painter.save();
  painter.scale(1 / ratio, 1 / ratio);
  painter.setClipRect(deviceClip);
  DrawPolylines(painter, strokes);
  painter.restore();
}

void PaintScene(QPainter& painter, const Scene& scene, const Overlay& overlay) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(QPoint(), scene.size), overlay.face);
  painter.setFont(overlay.font);
  PaintGrid(painter, scene);
  PaintAxes(painter, scene);
  PaintTitles(painter, scene);
  const QRect& device = scene.mapping.DeviceArea();
  if (overlay.curve != nullptr) {
    DrawCurveLayer(painter, *overlay.curve, scene.mapping.Ratio(), device.topLeft());
  } else {
    DrawStrokes(painter, scene.strokes, scene.mapping.Ratio(), device);
  }
  if (overlay.highlight) {
    PaintHighlight(painter, scene, *overlay.highlight);
  }
  if (overlay.rubberBand) {
    PaintRubberBand(painter, *overlay.rubberBand);
  }
  painter.restore();
}

}  // namespace chart
