#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/display/frame_cache.h"

class QFont;
class QPainter;

namespace chart::qt {

// Replays display lists into a frame image of its own at the list's device pixels, then puts
// that onto a QPainter (a widget, an image) at the list's ratio; a whole frame onto an image of
// the frame's own pixels, with nothing set on the painter, is drawn straight into it. Fills are
// the core's (the raster's); texts, the curve's polylines and the smooth segment Qt's painter's;
// which base to keep, restore or draw anew the core's frame cache decides over the frame image and
// a kept copy of it. Keeps the last curve layer for the frames that share its key.
class PainterReplay final {
 public:
  // `part`, where given, is the part of the frame that is painted, in logical pixels (a
  // partial repaint's region, which the painter's clip need not hold as well): the rest of the
  // painter's device stays as it is.
  void Replay(QPainter& painter, const DisplayList& list, const QFont& font,
              const QRegion& part = QRegion());

 private:
  class Pixels;

  void Draw(const DisplayList& list, const QFont& font, std::size_t from, std::size_t to);
  void DrawCurveLayer(QPainter& painter, const CurveLayer& layer, double ratio);
  // The points as Qt takes them, in a buffer kept between calls.
  const std::vector<QPointF>& Points(std::span<const PointF> points);

  QImage m_frame;
  QImage m_kept;
  // Where the frame being replayed is drawn: m_frame, or the painter's own image, with the
  // caller's painter on it.
  QImage* m_onto = nullptr;
  QPainter* m_ontoPainter = nullptr;
  FrameCache m_cache;
  QImage m_layer;
  std::optional<std::uint64_t> m_layerKey;
  std::vector<QPointF> m_points;
};

}  // namespace chart::qt
