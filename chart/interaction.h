#pragma once

#include <cstddef>
#include <optional>

#include "chart/scene/plot_mapping.h"
#include "chart/values/axis_range.h"
#include "chart/values/geometry.h"
#include "chart/values/mouse_button.h"

namespace chart {

struct Scene;

// What a mouse or wheel event asks of the chart.
struct InteractionOutcome {
  bool handled = false;  // the event was the chart's
  bool repaint = false;
  std::optional<AxisRange> bottom;  // set the axis, as a zoom or scroll does
  std::optional<AxisRange> left;
  bool undoZoom = false;  // let both axes fit the points again
};

// The chart's mouse behaviours as a state machine over the scene on screen: a left drag zooms
// to the dragged rectangle (toward the upper left it undoes the zoom), a right drag scrolls
// both axes, the wheel scrolls the vertical axis, and the segment under the resting pointer is
// hovered. Positions are in the chart's logical pixels, from its top left corner.
//
// It never leaves an axis with a range of zero width or a non-finite one: a zoom or scroll
// that would gives no range for that axis, and on an axis of zero width (an empty or flat
// chart) a scroll does nothing.
class Interaction final {
 public:
  using Outcome = InteractionOutcome;

  Outcome Press(const Scene& scene, MouseButton button, PointF at);
  Outcome Move(const Scene& scene, PointF at);
  Outcome Release(const Scene& scene, MouseButton button, PointF at);
  // `notches` of the wheel, positive away from the user.
  Outcome Wheel(const Scene& scene, double notches);
  Outcome Leave();

  // Forgets the hovered segment, as when the scene it was found in is gone; whether there was
  // one.
  bool ForgetHover() noexcept;
  // The hovered segment, as the index in the scene's curve of its end point.
  [[nodiscard]] std::optional<std::size_t> Hovered() const noexcept { return m_hovered; }
  // The zoom rectangle while a left drag is under way: the pixels from the press to the
  // pointer, both included.
  [[nodiscard]] std::optional<Rect> RubberBand() const;

 private:
  enum class Drag { kNone, kZoom, kScroll };

  Drag m_drag = Drag::kNone;
  Point m_pressedAt;
  Point m_dragAt;
  // The axes as they stood when a scroll began, so that the drag moves them by its whole way.
  std::optional<PlotMapping> m_scrollFrom;
  std::optional<std::size_t> m_hovered;
};

}  // namespace chart
