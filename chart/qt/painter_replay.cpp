#include "chart/qt/painter_replay.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <algorithm>
#include <functional>
#include <type_traits>

#include "chart/qt/conversions.h"
#include "chart/raster/curve_raster.h"
#include "chart/raster/span_raster.h"

namespace chart::qt {

namespace {

constexpr qreal kUpwards = -90;  // degrees, to turn text to read from bottom to top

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

// One device pixel wide, whatever the painter's scale.
[[nodiscard]] QPen CurvePen(Argb color) {
  QPen pen(Qt::SolidLine);
  pen.setWidth(1);
  pen.setCosmetic(true);
  pen.setColor(ToQColor(color));
  return pen;
}

[[nodiscard]] SpanRaster RasterOf(QImage& image) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()),
          image.bytesPerLine(),
          {image.width(), image.height()},
          {0, 0}};
}

// The frame's format: the device's own where it is an image of 32-bit pixels, so that texts
// and layers are blended as they would be on it (the frame is opaque from its face on, and
// opaque pixels are the same premultiplied or not, as the core's fills write them); a widget's
// backing store is opaque.
[[nodiscard]] QImage::Format FormatFor(const QImage* image) {
  if (image == nullptr) {
    return QImage::Format_RGB32;
  }
  switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return image->format();
    default:
      return QImage::Format_ARGB32_Premultiplied;
  }
}

}  // namespace

// The frame cache's view of the replay: its frame image, a kept copy of it, and its drawing.
class PainterReplay::Pixels final : public FramePixels {
 public:
  Pixels(PainterReplay& replay, const QFont& font) : m_replay(replay), m_font(font) {}
  void Draw(const DisplayList& list, std::size_t from, std::size_t to) override {
    m_replay.Draw(list, m_font, from, to);
  }
  void CopyOut(const Rect& device) override {
    QImage& frame = *m_replay.m_onto;
    QImage& kept = m_replay.m_kept;
    if (kept.size() != frame.size() || kept.format() != frame.format()) {
      kept = QImage(frame.size(), frame.format());
    }
    CopyPixels(RasterOf(frame), RasterOf(kept), device);
  }
  void CopyBack(const Rect& device) override {
    CopyPixels(RasterOf(m_replay.m_kept), RasterOf(*m_replay.m_onto), device);
  }

 private:
  PainterReplay& m_replay;
  const QFont& m_font;
};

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
  painter.save();
  // In device pixels, where the layer's pixels are the device's own.
  painter.scale(1 / ratio, 1 / ratio);
  painter.drawImage(QPoint(area.left, area.top), m_layer);
  painter.restore();
}

void PainterReplay::Replay(QPainter& painter, const DisplayList& list, const QFont& font,
                           const QRegion& part) {
  const QSize device = ToQSize(list.device);
  auto* image = dynamic_cast<QImage*>(painter.device());
  const QImage::Format format = FormatFor(image);
  // What else the frame's pixels are drawn with: the font and the format texts are smoothed
  // for.
  const std::uint64_t backEnd =
      (std::hash<QString>()(font.key()) << 8U) ^ static_cast<std::uint64_t>(format);
  Pixels pixels(*this, font);
  if (part.isEmpty() && image != nullptr && image->format() == format && image->size() == device &&
      image->devicePixelRatio() == list.ratio && image->isDetached() && !painter.hasClipping() &&
      painter.transform().isIdentity()) {
    // The image is not the replay's: it may have changed since the last frame, and will.
    m_cache.ForgetFrame();
    m_onto = image;
    m_ontoPainter = &painter;
    m_cache.Replay(pixels, list, backEnd);
    m_cache.ForgetFrame();
  } else {
    if (m_frame.size() != device || m_frame.format() != format) {
      m_frame = QImage(device, format);
      m_cache.ForgetFrame();
    }
    m_frame.setDevicePixelRatio(list.ratio);
    m_onto = &m_frame;
    m_ontoPainter = nullptr;
    m_cache.Replay(pixels, list, backEnd);
    if (part.isEmpty()) {
      painter.drawImage(QPointF(0, 0), m_frame);
    } else {
      // One rectangle of the part at a time, each its own clip: under a clip of several
      // rectangles Qt's painter draws every image through a slow path, twenty times slower.
      for (const QRect& rect : part) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawImage(QPointF(0, 0), m_frame);
        painter.restore();
      }
    }
  }
  m_onto = nullptr;
  m_ontoPainter = nullptr;
  if (!UsesCurveLayer(list)) {
    // No frame of this kind needs the last layer again.
    m_layer = QImage();
    m_layerKey.reset();
  }
}

void PainterReplay::Draw(const DisplayList& list, const QFont& font, std::size_t from,
                         std::size_t to) {
  // Qt's painter only for what it draws (texts, polylines, the layer): a hover's frame needs
  // none.
  std::optional<QPainter> own;
  QPainter* painter = nullptr;
  const auto onFrame = [&]() -> QPainter& {
    if (painter == nullptr) {
      if (m_ontoPainter != nullptr) {
        painter = m_ontoPainter;
        painter->save();
      } else {
        painter = &own.emplace(m_onto);
      }
      painter->setFont(font);
      painter->setRenderHint(QPainter::Antialiasing, false);
    }
    return *painter;
  };
  const double ratio = list.ratio;
  // Consecutive polylines share one setting of the painter, as a curve's do.
  bool inDevicePixels = false;
  Rect deviceClip;
  for (std::size_t i = from; i < to; ++i) {
    const DrawCommand& command = list.commands[i];
    const auto* polyline = std::get_if<Polyline>(&command);
    if (inDevicePixels && (polyline == nullptr || polyline->deviceClip != deviceClip)) {
      painter->restore();
      inDevicePixels = false;
    }
    if (polyline != nullptr) {
      QPainter& p = onFrame();
      if (!inDevicePixels) {
        deviceClip = polyline->deviceClip;
        p.save();
        p.scale(1 / ratio, 1 / ratio);
        p.setClipRect(ToQRect(deviceClip), Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, true);
        inDevicePixels = true;
      }
      const std::vector<QPointF>& points = Points(polyline->points);
      p.setPen(CurvePen(polyline->color));
      p.drawPolyline(points.data(), static_cast<int>(points.size()));
      continue;
    }
    std::visit(
        [&](const auto& c) {
          using Command = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<Command, FillRect>) {
            SpanRaster raster = RasterOf(*m_onto);
            FillDevicePixels(raster, c);
          } else if constexpr (std::is_same_v<Command, SmoothLine>) {
            // Qt's own smooth pen, squared off, in device pixels: what the core's rasteriser
            // draws on Windows, at a tenth of its cost here.
            QPainter& p = onFrame();
            p.save();
            p.scale(1 / ratio, 1 / ratio);
            p.setClipRect(ToQRect(c.deviceClip), Qt::IntersectClip);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(ToQColor(c.color), c.width, Qt::SolidLine, Qt::SquareCap));
            p.drawLine(ToQPointF(c.from), ToQPointF(c.to));
            p.restore();
          } else if constexpr (std::is_same_v<Command, Text>) {
            QPainter& p = onFrame();
            p.setPen(ToQColor(c.color));
            const QString text = ToQString(c.text);
            if (!c.upwards) {
              p.drawText(ToQRect(c.box), FlagsOf(c), text);
              return;
            }
            p.save();
            p.translate(c.box.left, c.box.top + c.box.height);
            p.rotate(kUpwards);
            p.drawText(QRect(0, 0, c.box.height, c.box.width), FlagsOf(c), text);
            p.restore();
          } else if constexpr (std::is_same_v<Command, CurveLayer>) {
            DrawCurveLayer(onFrame(), c, ratio);
          }
        },
        command);
  }
  if (inDevicePixels) {
    painter->restore();
  }
  if (painter != nullptr && painter == m_ontoPainter) {
    painter->restore();
  }
}

}  // namespace chart::qt
