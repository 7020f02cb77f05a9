#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "chart/scene/curve.h"
#include "chart/values/color.h"
#include "chart/values/geometry.h"

namespace chart {

struct Scene;

// One frame of the chart as a flat list of drawing commands, in the order they are drawn, in the
// lowest form a back end can draw without a rule of its own: rectangles of device pixels
// filled (every straight line, tick, outline, grid line, band and the focus frame, dashes
// given as lengths), texts with their boxes, the curve's polylines and layer, and the smooth
// highlighted segment. The core has chosen the device pixels (DeviceRect, DeviceLineRect);
// a back end fills, blends and draws text in its font, the one the scene was measured with.
//
// The commands refer to the scene they were made from (its texts and its curve's strokes): a
// list is replayed at once and not kept past the next change of the chart.

// A line width in logical pixels; kHairline is one device pixel at any ratio.
inline constexpr double kHairline = 0;

enum class HAlign { kLeft, kCentre, kRight };
enum class VAlign { kTop, kCentre, kBottom };

// A pattern along a filled rectangle: `on` device pixels drawn, `off` left out, in turn from the
// rectangle's first pixel along it, which stands `phase` pixels into the pattern. Solid where
// `on` is 0.
struct Dashes {
  int on = 0;
  int off = 0;
  int phase = 0;
  friend bool operator==(const Dashes&, const Dashes&) = default;
};

// The dotted grid (one pixel drawn, two left out) and the dashed zoom rectangle (four drawn,
// two left out), in device pixels at any ratio, as hairlines are.
inline constexpr Dashes kDots{1, 2};
inline constexpr Dashes kDashes{4, 2};

// Device pixels filled in one colour: all of `rect`, or where `dashes` has a pattern, its dashes
// along the rectangle's rows (`alongRow`) or its columns, each across the whole rectangle.
struct FillRect {
  Rect rect;
  Argb color;
  Dashes dashes;
  bool alongRow = true;
};

// Calls `fill(Rect)` for each rectangle of device pixels that `command` fills: the whole or
// each dash, in order along it.
template <typename Fill>
void ForEachDash(const FillRect& command, Fill&& fill) {
  const Dashes& d = command.dashes;
  const Rect& r = command.rect;
  if (r.IsEmpty()) {
    return;
  }
  if (d.on <= 0) {
    fill(r);
    return;
  }
  const int period = d.on + std::max(d.off, 0);
  const int start = command.alongRow ? r.left : r.top;
  const int end = start + (command.alongRow ? r.width : r.height);
  const int into = ((d.phase % period) + period) % period;
  for (int at = start - into; at < end; at += period) {
    const int first = std::max(at, start);
    const int stop = std::min(at + d.on, end);
    if (stop > first) {
      fill(command.alongRow ? Rect{first, r.top, stop - first, r.height}
                            : Rect{r.left, first, r.width, stop - first});
    }
  }
}

// The device pixels that an unsmoothed line along a row or a column covers, from `from` to
// `to` (logical pixels, both included, whole numbers) with a pen `width` logical pixels wide
// on a device of `ratio`. Across, DeviceLineWidth(width, ratio) pixels, centred where the line
// stands at the ratio; along, up to where lines just before and after its ends would stand,
// so that lines that meet leave no gap. A hairline covers the device pixels its logical
// positions fall in. At whole ratios these are the pixels Qt's painter strokes; at fractional
// ones its pen would change width with the place. Empty for a line that is neither a row nor
// a column.
[[nodiscard]] Rect DeviceLineRect(PointF from, PointF to, double width, double ratio) noexcept;

// An outline's four lines, each from one end to the other, both included: top, bottom, left,
// right.
[[nodiscard]] std::array<std::pair<PointF, PointF>, 4> OutlineEdges(const Rect& rect) noexcept;

// One line of text aligned in its box; clipped to the box where `clip` says so, else it may
// run over its edges. `device` is the box's device pixels (DeviceRect), where a back end that
// draws in device pixels sets it; `box` is the same box in logical pixels, for a back end
// whose painter lays text out at the ratio itself. An upward text is turned a quarter to read
// from bottom to top, its line running up the box's height: its alignment then reads along the
// turned line (kLeft at the box's bottom, kTop at the box's left edge).
struct Text {
  Rect box;
  Rect device;
  std::string_view text;  // UTF-8
  Argb color;
  HAlign horizontal = HAlign::kCentre;
  VAlign vertical = VAlign::kTop;
  bool clip = false;
  bool upwards = false;
};

// A straight anti-aliased line in device pixels (where the pixel (x, y) spans x to x + 1 and y
// to y + 1), `width` device pixels wide, its ends squared off half the width beyond the two
// points, nothing drawn outside `deviceClip`: the highlighted segment, which the curve's
// rasteriser draws (DrawWideLine).
struct SmoothLine {
  PointF from;
  PointF to;
  double width = 1;
  Argb color;
  Rect deviceClip;
};

// An anti-aliased line one device pixel wide (a hairline curve's, CurveStrokes) through
// `points`, in device pixels (a pixel's centre at its column and row plus a half), joined
// cleanly at each point, clipped to the device pixels of `deviceClip`.
struct Polyline {
  std::span<const PointF> points;
  Argb color;
  Rect deviceClip;
};

// The curve's strokes drawn into a transparent layer over the device pixels of `deviceArea`
// and blended onto the frame. A hairline curve's: first the vertical spans, written into the
// layer as the span raster (span_raster.h) writes them, then the polylines over them as
// Polyline commands draw. A wide curve's: its cover, as the curve's rasteriser renders it
// (RenderCurveLayer), which both front ends use. The layer's pixels stay the same for as long
// as `key` does, so a front end may keep them from one frame to the next.
struct CurveLayer {
  Rect deviceArea;
  std::uint64_t key = 0;
  const CurveStrokes* strokes = nullptr;
};

using DrawCommand = std::variant<FillRect, Text, SmoothLine, Polyline, CurveLayer>;

// The device pixels that `command` may change: a fill's rectangle, a text's box (a text that
// runs over its box does so in the base, which a hover leaves), a line's reach within its
// clip, a polyline's clip, a layer's area.
[[nodiscard]] Rect BoundsOf(const DrawCommand& command) noexcept;

// The frame in two keyed layers: its base, the first `baseLength` commands (the scene up to
// the curve, and the focus frame), which draws the same pixels for as long as `baseKey` stays,
// and the overlay after it, what the mouse adds. A frame cache (frame_cache.h) keeps the base's
// pixels and draws only the overlay over them.
struct DisplayList {
  Size size;  // logical pixels
  double ratio = 1;
  Size device;  // the device pixels the frame covers, its face all of them
  std::vector<DrawCommand> commands;
  std::size_t baseLength = 0;
  std::uint64_t baseKey = 0;
};

// How the focus shows: a solid frame in a colour clear against the face, or, where the
// platform has a focus mark of its own for every control (Windows), the system's dotted
// rectangle: every other pixel along the inside of the chart's edge, the face's colour
// inverted, as the system draws it on the face.
enum class FocusLook { kFrame, kSystemDots };

// The highlight of a platform that tells none (Windows' default).
inline constexpr Argb kDefaultAccent{0xff0078d7U};

// What a frame adds to its scene.
struct Overlay {
  Argb face;  // the background, the platform's button face
  // The highlighted segment, by its end in the scene's curve, and its colour.
  std::optional<std::size_t> highlight;
  Argb highlightColor;
  std::optional<Rect> rubberBand;  // the zoom rectangle being dragged (Interaction::RubberBand)
  // Names the scene: the same key for the same scene, and so for the same curve strokes.
  std::uint64_t curveKey = 0;
  bool focused = false;          // the chart has the keyboard focus
  Argb accent = kDefaultAccent;  // the platform's highlight, which the focus frame darkens
  FocusLook focusLook = FocusLook::kFrame;
};

// The chart's fixed look: the colours the core chooses, the face aside.
inline constexpr Argb kTitleColor{0xff0000ffU};
inline constexpr Argb kTextColor{0xff000000U};
inline constexpr Argb kAxisColor{0xff000000U};
inline constexpr Argb kFrameColor{0xff808080U};
inline constexpr Argb kGridColor{0xff808080U};
inline constexpr double kAxisWidth = 1;
inline constexpr double kHighlightWidth = 3;
// How far inside the chart's edge its focus frame stands, and how wide it is: twice the
// fields' one-pixel outline.
inline constexpr int kFocusInset = 1;
inline constexpr double kFocusWidth = 2;

// The commands that draw `strokes` over the device pixels of `deviceArea`: the polylines of a
// hairline curve without spans straight onto the frame, else one curve layer of key `key`.
void AppendCurve(DisplayList& list, const CurveStrokes& strokes, const Rect& deviceArea,
                 std::uint64_t key);

// The frame: the face, the grid, the frame and axes with their ticks, the labels and titles,
// the curve, the focus frame (the base), the highlighted segment and the zoom rectangle, in
// that order: the zoom rectangle, which the pointer may drag beyond the plot area, over all.
[[nodiscard]] DisplayList BuildDisplayList(const Scene& scene, const Overlay& overlay);

// The key BuildDisplayList gives the base of a frame with `overlay`.
[[nodiscard]] std::uint64_t BaseKeyOf(const Overlay& overlay) noexcept;

// `list`'s overlay replaced by what `overlay` draws over `scene`, its base kept as it stands:
// for a list that BuildDisplayList made of the same scene with a base of the same key, the
// frame BuildDisplayList(scene, overlay) would make, at the cost of the overlay alone.
void ReplaceOverlay(DisplayList& list, const Scene& scene, const Overlay& overlay);

// Whether the frame draws a curve layer: a back end that keeps the last layer's pixels gives
// them up after a frame without one, which no frame of that kind needs.
[[nodiscard]] bool UsesCurveLayer(const DisplayList& list) noexcept;

// The device pixels that the overlay's commands (the highlighted segment, the zoom rectangle)
// may change, one rectangle a command, as BuildDisplayList draws them: where a hover repaints.
[[nodiscard]] std::vector<Rect> OverlayBounds(const Scene& scene, const Overlay& overlay);

}  // namespace chart
