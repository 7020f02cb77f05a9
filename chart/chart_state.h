#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/values/axis_range.h"
#include "chart/values/color.h"
#include "chart/values/geometry.h"
#include "chart/values/mouse_button.h"
#include "chart/values/number_format.h"

namespace chart {

// Points not yet indexed from which the next frame is long (NextFrameIsLong).
inline constexpr std::size_t kLongFramePoints = 1'000'000;

class LineSeries;
class TextMeasure;
struct Scene;

// A two-dimensional line chart with one series, without a toolkit: title, axis titles, a
// framed plotting area, axes that fit the points exactly unless a zoom or scroll has set them,
// and the mouse behaviours (left drag zooms, reverse drag unzooms, right drag scrolls, the
// wheel scrolls the vertical axis, the segment under the resting pointer is highlighted).
//
// It owns the series, the titles and the ranges; what a frame shows is laid out once into a
// scene (scene.h), kept until the data, a title, the size, the ranges, the number format or the
// device pixel ratio change, read by the mouse behaviours (interaction.h) and turned into a
// display list (display_list.h) for each frame. A front end forwards facts to it as they
// change (its widget's size and pixel ratio, the focus, the pointer and the wheel), repaints
// when asked, shows the wait cursor while a frame is long, and replays the display list; it
// decides nothing.
class ChartState final {
 public:
  // `measure` measures the texts in the font the front end draws them with; it must outlive
  // the chart.
  explicit ChartState(const TextMeasure& measure);
  ~ChartState();
  ChartState(const ChartState&) = delete;
  ChartState& operator=(const ChartState&) = delete;

  // Called whenever the chart looks different from its last frame: the front end schedules a
  // repaint, never paints at once.
  void SetRepaintCallback(std::function<void()> repaint);
  // Called instead, where one is given, when only parts of the chart look different from its
  // last frame (the mouse moved the highlight or the zoom rectangle): once for each rectangle
  // of device pixels, at the ratio of the last frame, that the change reaches (the bounds of
  // the overlay's commands before it and after it), outside which the last frame stays as it
  // is.
  void SetRepaintAreaCallback(std::function<void(const Rect&)> repaint);

  // The chart's single series; its changes repaint the chart later, never at once.
  [[nodiscard]] LineSeries& Series() noexcept;
  [[nodiscard]] const LineSeries& Series() const noexcept;

  // UTF-8 texts.
  void SetTitle(std::string_view title);
  void SetBottomAxisTitle(std::string_view title);
  void SetLeftAxisTitle(std::string_view title);
  [[nodiscard]] const std::string& Title() const noexcept;
  [[nodiscard]] const std::string& BottomAxisTitle() const noexcept;
  [[nodiscard]] const std::string& LeftAxisTitle() const noexcept;
  // How the left axis writes its values, from the user's locale.
  void SetNumberFormat(const NumberFormat& format);

  // The chart's size on screen in logical pixels and the device pixel ratio of the screen it
  // stands on: the front end tells them when they change (a resize, a move to a screen of
  // another resolution), before it forwards any event at the new size. A change repaints the
  // chart later; the next event or frame lays the scene out at the new size.
  void SetView(Size size, double ratio);

  // The ranges the axes show now: fitted to the points, or set by a zoom or scroll.
  [[nodiscard]] AxisRange BottomRange() const;
  [[nodiscard]] AxisRange LeftRange() const;
  [[nodiscard]] bool IsZoomed() const noexcept;
  // The plotting area inside the chart, in logical pixels.
  [[nodiscard]] Rect PlotArea();

  // Sets both axes, as a zoom does; they keep these ranges until UndoZoom(). An axis given a
  // range of zero width or a non-finite one stays as it was.
  void ZoomTo(const AxisRange& bottom, const AxisRange& left);
  // Lets both axes fit the points again.
  void UndoZoom();

  // The mouse and the wheel, at positions in the chart's logical pixels; each returns whether
  // the event was the chart's. `notches` of the wheel are positive away from the user; the
  // front end forwards the wheel only while the chart has the keyboard focus.
  bool Press(MouseButton button, PointF at);
  bool Move(PointF at);
  bool Release(MouseButton button, PointF at);
  bool Wheel(double notches);
  // The pointer has left the chart.
  void Leave();

  // Whether the chart has the keyboard focus, which its frames then show (a focus frame): the
  // front end tells it as the focus comes and goes.
  void SetFocused(bool focused);
  [[nodiscard]] bool IsFocused() const noexcept;

  // Whether the next frame is a long one, for which the front end shows the wait cursor
  // while it paints: the first after a large draw, which has kLongFramePoints points or more
  // to index before it can lay them out.
  [[nodiscard]] bool NextFrameIsLong() const noexcept;

  // The chart told in words for assistive technology (description.h), as it is now.
  [[nodiscard]] std::string Description() const;
  // Whether the description differs from the one at the last call: a front end asks after
  // each frame and tells assistive technology of the change. The first call only takes the
  // description in: the chart's first words are no change.
  [[nodiscard]] bool DescriptionChanged();

  // The scene at the view's size, at the ratio of the last frame (the view's ratio before the
  // first), laid out anew only when something changed.
  [[nodiscard]] const Scene& CurrentScene();
  // The scene at the view's size for a device of `ratio` device pixels to a logical pixel.
  [[nodiscard]] const Scene& SceneAt(double ratio);

  // The whole chart at the view's size for a device of `ratio`, on a background of `face`,
  // with the hovered segment, the zoom rectangle and the focus frame (from the platform's
  // highlight `accent`, in the platform's `look`). Valid until the chart next changes or the
  // next Frame(), which reuses it.
  [[nodiscard]] const DisplayList& Frame(double ratio, Argb face, Argb accent = kDefaultAccent,
                                         FocusLook look = FocusLook::kFrame);
  // The chart as Frame draws it, without what only the screen shows: the hovered segment, the
  // zoom rectangle and the focus frame (the picture a copy takes). Valid until the chart next
  // changes.
  [[nodiscard]] DisplayList Picture(double ratio, Argb face);

 private:
  // Forgets the scene and the hovered segment found in it, and asks for a repaint.
  void Invalidate();
  void RequestRepaint() const;
  // What the mouse draws over `scene` now: the hovered segment and the zoom rectangle.
  [[nodiscard]] Overlay MouseOverlay(const Scene& scene) const;
  // Hands a mouse or wheel event to the interaction (`event()` gives its outcome) and carries
  // out what it asked for: where only what the mouse draws changed, with a callback for parts,
  // it repaints where that stood before the event and stands after it. Whether the event was
  // the chart's.
  template <typename Event>
  bool Apply(Event event);

  struct Data;
  std::unique_ptr<Data> m_data;
};

}  // namespace chart
