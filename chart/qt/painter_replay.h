#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart/display/display_list.h"

class QFont;
class QPainter;

namespace chart::qt {

// Replays display lists onto a QPainter, which may paint on any device (a widget, an image) at
// the list's device pixel ratio. Keeps the pixels of the last curve layer for the frames that
// share its key, and those of a frame's base (DisplayList::baseKey) for the frames that draw
// over the same base, such as a hover's: they copy it and draw the rest over it.
class PainterReplay final {
 public:
  // `part`, where given, is the part of the frame that is painted, in logical pixels (a
  // partial repaint's region, which the painter's clip need not hold as well): the rest of the
  // painter's device stays as it is.
  void Replay(QPainter& painter, const DisplayList& list, const QFont& font,
              const QRegion& part = QRegion());

 private:
  // The commands from `from` to before `to`.
  void Draw(QPainter& painter, const DisplayList& list, const QFont& font, std::size_t from,
            std::size_t to);
  static void DrawFocusFrame(QPainter& painter, const FocusFrame& frame);
  void DrawCurveLayer(QPainter& painter, const CurveLayer& layer, double ratio);
  // The kept layer onto the frame, its pixels on the device's.
  void DrawLayer(QPainter& painter, const Rect& area, double ratio);
  // The points as Qt takes them, in a buffer kept between calls.
  const std::vector<QPointF>& Points(std::span<const PointF> points);

  QImage m_layer;
  std::optional<std::uint64_t> m_layerKey;
  bool m_layered = false;  // whether the frame being replayed uses the layer
  QImage m_base;
  std::optional<std::uint64_t> m_baseKey;
  bool m_baseLayered = false;
  std::optional<std::uint64_t> m_lastBaseKey;  // the last frame's
  std::vector<QPointF> m_points;
};

}  // namespace chart::qt
