#pragma once

#include <QImage>
#include <QPointF>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart/display_list.h"

class QFont;
class QPainter;

namespace chart::qt {

// Replays display lists onto a QPainter, which may paint on any device (a widget, an image) at
// the list's device pixel ratio. Keeps the pixels of the last curve layer for the frames that
// share its key.
class PainterReplay final {
 public:
  void Replay(QPainter& painter, const DisplayList& list, const QFont& font);

 private:
  void DrawCurveLayer(QPainter& painter, const CurveLayer& layer, double ratio);
  // The kept layer onto the frame, its pixels on the device's.
  void DrawLayer(QPainter& painter, const Rect& area, double ratio);
  // The points as Qt takes them, in a buffer kept between calls.
  const std::vector<QPointF>& Points(std::span<const PointF> points);

  QImage m_layer;
  std::optional<std::uint64_t> m_layerKey;
  std::vector<QPointF> m_points;
};

}  // namespace chart::qt
