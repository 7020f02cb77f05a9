#include "chart/qt/painter_replay.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "chart/qt/conversions.h"
#include "chart/raster/curve_raster.h"
#include "chart/raster/span_raster.h"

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

// Saves the painter and sets it to device pixels, clipped to `clip` within its own clip and
// smoothing, where curve polylines are drawn; the caller restores it.
void EnterDevicePixels(QPainter& painter, double ratio, const Rect& clip) {
  painter.save();
  painter.scale(1 / ratio, 1 / ratio);
  painter.setClipRect(ToQRect(clip), Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, true);
}

// Device pixels filled, whatever the painter's scale: a line's as the display list gives them.
void FillDevicePixels(QPainter& painter, const Rect& device, Argb color, double ratio) {
  painter.save();
  painter.scale(1 / ratio, 1 / ratio);
  painter.fillRect(ToQRect(device), ToQColor(color));
  painter.restore();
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

void PainterReplay::Replay(QPainter& painter, const DisplayList& list, const QFont& font,
                           const QRegion& part) {
  const std::size_t base = std::min(list.baseLength, list.commands.size());
  // The base is kept where the next frame is likely to begin the same: this one draws more over
  // it, or the last one had the same base.
  const bool keep = base > 0 && (base < list.commands.size() || m_lastBaseKey == list.baseKey);
  m_lastBaseKey = list.baseKey;
  m_layered = false;
  if (keep) {
    const double ratio = list.ratio;
    const QSize device(static_cast<int>(std::ceil(list.size.width * ratio)),
                       static_cast<int>(std::ceil(list.size.height * ratio)));
    if (m_baseKey != list.baseKey || m_base.size() != device ||
        m_base.devicePixelRatio() != ratio) {
      m_baseKey.reset();
      // The device's own format where it is an image, so that texts are smoothed as they would
      // be on it; a widget's backing store is opaque.
      const auto* image = dynamic_cast<const QImage*>(painter.device());
      m_base = QImage(device, image != nullptr ? image->format() : QImage::Format_RGB32);
      m_base.setDevicePixelRatio(ratio);
      const auto* face = std::get_if<FillRect>(&list.commands.front());
      m_base.fill(face != nullptr ? ToQColor(face->color) : QColor(Qt::transparent));
      QPainter onBase(&m_base);
      Draw(onBase, list, font, 0, base);
      m_baseLayered = m_layered;
      m_baseKey = list.baseKey;
    }
    m_layered = m_baseLayered;
    if (part.isEmpty()) {
      painter.drawImage(QPointF(0, 0), m_base);
      Draw(painter, list, font, base, list.commands.size());
    } else {
      // One rectangle of the part at a time, each its own clip: under a clip of several
      // rectangles Qt's painter draws every image through a slow path, twenty times slower.
      for (const QRect& rect : part) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawImage(QPointF(0, 0), m_base);
        Draw(painter, list, font, base, list.commands.size());
        painter.restore();
      }
    }
  } else {
    m_base = QImage();
    m_baseKey.reset();
    painter.save();
    if (!part.isEmpty()) {
      painter.setClipRegion(part, Qt::IntersectClip);
    }
    Draw(painter, list, font, 0, list.commands.size());
    painter.restore();
  }
  if (!m_layered) {
    // No frame of this kind needs the last layer again.
    m_layer = QImage();
    m_layerKey.reset();
  }
}

void PainterReplay::DrawFocusFrame(QPainter& painter, const FocusFrame& frame) {
  // A solid ring along the edge, as wide as the frame says at any device pixel ratio.
  const QRectF outer = ToQRect(frame.rect);
  const QRectF inner = outer.adjusted(frame.width, frame.width, -frame.width, -frame.width);
  QPainterPath ring;
  ring.addRect(outer);
  ring.addRect(inner);
  painter.fillPath(ring, ToQColor(frame.color));
}

void PainterReplay::Draw(QPainter& painter, const DisplayList& list, const QFont& font,
                         std::size_t from, std::size_t to) {
  if (from >= to) {
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(font);
  const double ratio = list.ratio;
  // Consecutive polylines share one setting of the painter, as a curve's do.
  // A flag and a rectangle rather than an optional one, of which g++ 12 warns falsely.
  bool inDevicePixels = false;
  Rect deviceClip;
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
  for (std::size_t i = from; i < to; ++i) {
    const DrawCommand& command = list.commands[i];
    const auto* polyline = std::get_if<Polyline>(&command);
    if (inDevicePixels && (polyline == nullptr || polyline->deviceClip != deviceClip)) {
      painter.restore();
      inDevicePixels = false;
    }
    if (polyline != nullptr) {
      if (!inDevicePixels) {
        deviceClip = polyline->deviceClip;
        EnterDevicePixels(painter, ratio, deviceClip);
        inDevicePixels = true;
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
            if (!c.smooth && !c.clip && c.dash == Dash::kSolid && c.width != kHairline) {
              FillDevicePixels(painter, DeviceLineRect(c.from, c.to, c.width, ratio), c.color,
                               ratio);
              return;
            }
            usePen(c.color, c.width, c.dash);
            if (!c.smooth && !c.clip) {
              painter.drawLine(QLine(static_cast<int>(c.from.x), static_cast<int>(c.from.y),
                                     static_cast<int>(c.to.x), static_cast<int>(c.to.y)));
              return;
            }
            painter.save();
            if (c.clip) {
              painter.setClipRect(ToQRect(*c.clip), Qt::IntersectClip);
            }
            painter.setRenderHint(QPainter::Antialiasing, c.smooth);
            painter.drawLine(ToQPointF(c.from), ToQPointF(c.to));
            painter.restore();
          } else if constexpr (std::is_same_v<Command, RectOutline>) {
            if (c.dash == Dash::kSolid && c.width != kHairline) {
              for (const auto& [from, to] : OutlineEdges(c.rect)) {
                FillDevicePixels(painter, DeviceLineRect(from, to, c.width, ratio), c.color, ratio);
              }
              return;
            }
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
            m_layered = true;
            DrawCurveLayer(painter, c, ratio);
          } else if constexpr (std::is_same_v<Command, FocusFrame>) {
            DrawFocusFrame(painter, c);
          }
        },
        command);
  }
  if (inDevicePixels) {
    painter.restore();
  }
  painter.restore();
}

}  // namespace chart::qt
