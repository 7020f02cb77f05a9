#include "chart/chart_painter.h"

#include <QPainter>
#include <QPen>
#include <cmath>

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

// A vertical span of one device column: solid where it covers whole pixels, each end pixel as
// much as the span covers of it.
void FillSpan(QPainter& painter, const CurveStrokes::Span& span) {
  const auto column = static_cast<int>(span.column);
  const double topRow = std::floor(span.top);
  const double bottomRow = std::floor(span.bottom);
  QColor color = QColor::fromRgba(span.rgba);
  const int alpha = color.alpha();
  const auto partial = [&](double row, double cover) {
    // The curve reaches a column's extreme and turns back, so two of its segments cover the
    // end pixel, each as much as the span does.
    const double both = 1 - (1 - cover) * (1 - cover);
    QColor faded = color;
    faded.setAlpha(static_cast<int>(std::lround(alpha * both)));
    painter.fillRect(QRect(column, static_cast<int>(row), 1, 1), faded);
  };
  if (topRow == bottomRow) {
    partial(topRow, span.bottom - span.top);
    return;
  }
  partial(topRow, topRow + 1 - span.top);
  if (bottomRow > topRow + 1) {
    painter.fillRect(
        QRect(column, static_cast<int>(topRow) + 1, 1, static_cast<int>(bottomRow - topRow) - 1),
        color);
  }
  partial(bottomRow, span.bottom - bottomRow);
}

}  // namespace

void DrawStrokes(QPainter& painter, const CurveStrokes& strokes, double ratio, QRect deviceClip) {
  painter.save();
  painter.scale(1 / ratio, 1 / ratio);
  painter.setClipRect(deviceClip);
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const CurveStrokes::Span& span : strokes.spans) {
    FillSpan(painter, span);
  }
  QPen pen(Qt::SolidLine);
  pen.setWidth(1);
  pen.setCosmetic(true);
  for (const CurveStrokes::Polyline& line : strokes.polylines) {
    pen.setColor(QColor::fromRgba(line.rgba));
    painter.setPen(pen);
    painter.drawPolyline(strokes.points.data() + line.first, static_cast<int>(line.count));
  }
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
  DrawStrokes(painter, scene.strokes, scene.mapping.Ratio(), scene.mapping.DeviceArea());
  if (overlay.highlight) {
    PaintHighlight(painter, scene, *overlay.highlight);
  }
  if (overlay.rubberBand) {
    PaintRubberBand(painter, *overlay.rubberBand);
  }
  painter.restore();
}

}  // namespace chart
