#include "chart/qt/painter_replay.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <type_traits>

#include "chart/curve_raster.h"
#include "chart/qt/conversions.h"
#include "chart/span_raster.h"

namespace chart::qt {

namespace {

constexpr qreal kUpwards = -90;      // degrees, to turn text to read from bottom to top
constexpr double kTextPenWidth = 1;  // a text's pen is Qt's plain one of its colour

[[nodiscard]] Qt::PenStyle PenStyleOf(Dash dash) {
  switch (dash) {
    case Dash::kDot:
      return Qt::DotLine;
    case Dash::kDash:
      return Qt::DashLine;
    case Dash::kSolid:
      break;
  }
  return Qt::SolidLine;
}

// A width of kHairline is Qt's cosmetic pen of width 0: one device pixel at any scale.
[[nodiscard]] QPen PenOf(Argb color, double width, Dash dash) {
  return QPen(ToQColor(color), width, PenStyleOf(dash));
}

[[nodiscard]] int FlagsOf(const Text& text) {
  int flags = 0;
  switch (text.horizontal) {
    case HAlign::kLeft:
      flags |= Qt::AlignLeft;
      break;
    case HAlign::kCentre:
      flags |= Qt::AlignHCenter;
      break;
    case HAlign::kRight:
      flags |= Qt::AlignRight;
      break;
  }
  switch (text.vertical) {
    case VAlign::kTop:
      flags |= Qt::AlignTop;
      break;
    case VAlign::kCentre:
      flags |= Qt::AlignVCenter;
      break;
    case VAlign::kBottom:
      flags |= Qt::AlignBottom;
      break;
  }
  if (!text.clip) {
    flags |= Qt::TextDontClip;
  }
  return flags;
}

// Saves the painter and sets it to device pixels, clipped to `clip` and smoothing, where curve
// polylines are drawn; the caller restores it.
void EnterDevicePixels(QPainter& painter, double ratio, const Rect& clip) {
  painter.save();
  painter.scale(1 / ratio, 1 / ratio);
  painter.setClipRect(ToQRect(clip));
  painter.setRenderHint(QPainter::Antialiasing, true);
}

// One device pixel wide, whatever the painter's scale.
[[nodiscard]] QPen CurvePen(Argb color) {
  QPen pen(Qt::SolidLine);
  pen.setWidth(1);
  pen.setCosmetic(true);
  pen.setColor(ToQColor(color));
  return pen;
}

}  // namespace

const std::vector<QPointF>& PainterReplay::Points(std::span<const PointF> points) {
  m_points.clear();
  for (const PointF& p : points) {
    m_points.push_back(ToQPointF(p));
  }
  return m_points;
}

void PainterReplay::DrawCurveLayer(QPainter& painter, const CurveLayer& layer, double ratio) {
  const Rect& area = layer.deviceArea;
  if (!m_layerKey || *m_layerKey != layer.key || m_layer.isNull()) {
    m_layerKey.reset();
    m_layer = QImage(area.width, area.height, QImage::Format_ARGB32_Premultiplied);
    // The layer's own pixels, straight: spans cost a store per pixel, not a painter call.
    SpanRaster raster(reinterpret_cast<std::uint32_t*>(m_layer.bits()), m_layer.bytesPerLine(),
                      area.Extent(), area.TopLeft());
    if (layer.strokes->IsWide()) {
      // Qt's wide pen adds up the ink where a path overlaps itself, as a dense curve does: the
      // core's cover counts it once, the same on every platform.
      RenderCurveLayer(raster, *layer.strokes);
    } else {
      m_layer.fill(Qt::transparent);
      raster.Fill(layer.strokes->spans);
      QPainter onLayer(&m_layer);
      onLayer.translate(-area.left, -area.top);
      onLayer.setRenderHint(QPainter::Antialiasing, true);
      for (const CurveStrokes::Polyline& line : layer.strokes->polylines) {
        const std::vector<QPointF>& points =
            Points(std::span(layer.strokes->points).subspan(line.first, line.count));
        onLayer.setPen(CurvePen(line.color));
        onLayer.drawPolyline(points.data(), static_cast<int>(points.size()));
      }
    }
    m_layerKey = layer.key;
  }
  DrawLayer(painter, area, ratio);
}

void PainterReplay::DrawLayer(QPainter& painter, const Rect& area, double ratio) {
  painter.save();
  // In device pixels, where the layer's pixels are the device's own.
  painter.scale(1 / ratio, 1 / ratio);
  painter.drawImage(QPoint(area.left, area.top), m_layer);
  painter.restore();
}

void PainterReplay::Replay(QPainter& painter, const DisplayList& list, const QFont& font) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(font);
  const double ratio = list.ratio;
  bool layered = false;
  // Consecutive polylines share one setting of the painter, as a curve's do.
  std::optional<Rect> deviceClip;
  // The pen of the frame's lines and texts, set only when it changes: a pen set inside a
  // save() goes again with its restore().
  struct Pen {
    Argb color;
    double width;
    Dash dash;
    bool operator==(const Pen&) const = default;
  };
  std::optional<Pen> pen;
  const auto usePen = [&](Argb color, double width, Dash dash) {
    if (pen != Pen{color, width, dash}) {
      painter.setPen(PenOf(color, width, dash));
      pen = Pen{color, width, dash};
    }
  };
  for (const DrawCommand& command : list.commands) {
    const auto* polyline = std::get_if<Polyline>(&command);
    if (deviceClip && (polyline == nullptr || polyline->deviceClip != *deviceClip)) {
      painter.restore();
      deviceClip.reset();
    }
    if (polyline != nullptr) {
      if (!deviceClip) {
        deviceClip = polyline->deviceClip;
        EnterDevicePixels(painter, ratio, *deviceClip);
      }
      const std::vector<QPointF>& points = Points(polyline->points);
      painter.setPen(CurvePen(polyline->color));
      painter.drawPolyline(points.data(), static_cast<int>(points.size()));
      continue;
    }
    std::visit(
        [&](const auto& c) {
          using Command = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<Command, FillRect>) {
            painter.fillRect(ToQRect(c.rect), ToQColor(c.color));
          } else if constexpr (std::is_same_v<Command, Line>) {
            usePen(c.color, c.width, c.dash);
            if (!c.smooth && !c.clip) {
              painter.drawLine(QLine(static_cast<int>(c.from.x), static_cast<int>(c.from.y),
                                     static_cast<int>(c.to.x), static_cast<int>(c.to.y)));
              return;
            }
            painter.save();
            if (c.clip) {
              painter.setClipRect(ToQRect(*c.clip));
            }
            painter.setRenderHint(QPainter::Antialiasing, c.smooth);
            painter.drawLine(ToQPointF(c.from), ToQPointF(c.to));
            painter.restore();
          } else if constexpr (std::is_same_v<Command, RectOutline>) {
            usePen(c.color, c.width, c.dash);
            painter.setBrush(Qt::NoBrush);
            // Qt's outline of a rectangle stands one pixel beyond its right and bottom edges.
            painter.drawRect(QRect(c.rect.left, c.rect.top, c.rect.width - 1, c.rect.height - 1));
          } else if constexpr (std::is_same_v<Command, Text>) {
            usePen(c.color, kTextPenWidth, Dash::kSolid);
            const QString text = ToQString(c.text);
            if (!c.upwards) {
              painter.drawText(ToQRect(c.box), FlagsOf(c), text);
              return;
            }
            painter.save();
            painter.translate(c.box.left, c.box.top + c.box.height);
            painter.rotate(kUpwards);
            painter.drawText(QRect(0, 0, c.box.height, c.box.width), FlagsOf(c), text);
            painter.restore();
          } else if constexpr (std::is_same_v<Command, CurveLayer>) {
            layered = true;
            DrawCurveLayer(painter, c, ratio);
          }
        },
        command);
  }
  if (deviceClip) {
    painter.restore();
  }
  if (!layered) {
    // No frame of this kind needs the last layer again.
    m_layer = QImage();
    m_layerKey.reset();
  }
  painter.restore();
}

}  // namespace chart::qt
