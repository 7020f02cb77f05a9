#pragma once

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

// One frame of the chart as a flat list of drawing commands, in the order they are drawn: what
// a front end replays onto its toolkit's surface, so that the order, colours and geometry of
// the picture stand here alone. Coordinates are the chart's logical pixels from its top left
// corner unless a command says device pixels; a device has `ratio` device pixels to one
// logical pixel. Texts are drawn in the chart's font, the one the scene was measured with.
//
// The commands refer to the scene they were made from (its texts and its curve's strokes): a
// list is replayed at once and not kept past the next change of the chart.

// A line width in logical pixels; kHairline is one device pixel at any ratio.
inline constexpr double kHairline = 0;

enum class Dash {
  kSolid,
  kDot,   // one pixel drawn, two left out
  kDash,  // four pixels drawn, two left out
};
enum class HAlign { kLeft, kCentre, kRight };
enum class VAlign { kTop, kCentre, kBottom };

struct FillRect {
  Rect rect;
  Argb color;
};

// A straight line. Without smoothing it covers the pixels from `from` to `to`, both included,
// which are whole numbers; a smooth (anti-aliased) one runs between the two points, where the
// pixel (x, y) spans x to x + 1 and y to y + 1. Nothing is drawn outside `clip` where one is
// given.
struct Line {
  PointF from;
  PointF to;
  Argb color;
  double width = kHairline;
  Dash dash = Dash::kSolid;
  bool smooth = false;
  std::optional<Rect> clip;
};

// The device pixels that an unsmoothed line along a row or a column covers, from `from` to
// `to` (logical pixels, both included, whole numbers) with a pen `width` logical pixels wide
// on a device of `ratio`. Across, DeviceLineWidth(width, ratio) pixels, centred where the line
// stands at the ratio; along, up to where lines just before and after its ends would stand,
// so that lines that meet leave no gap. A hairline covers the device pixels its logical
// positions fall in. At whole ratios these are the pixels Qt's painter strokes; at fractional
// ones its pen would change width with the place. Empty for a line that is neither a row nor
// a column.
[[nodiscard]] Rect DeviceLineRect(PointF from, PointF to, double width, double ratio) noexcept;

// Lines along the outermost rows and columns of `rect`, not smoothed.
struct RectOutline {
  Rect rect;
  Argb color;
  double width = kHairline;
  Dash dash = Dash::kSolid;
};

// An outline's four lines, each from one end to the other, both included: top, bottom, left,
// right.
[[nodiscard]] std::array<std::pair<PointF, PointF>, 4> OutlineEdges(const Rect& rect) noexcept;

// One line of text aligned in its box; clipped to the box where `clip` says so, else it may
// run over its edges. An upward text is turned a quarter to read from bottom to top, its line
// running up the box's height: its alignment then reads along the turned line (kLeft at the
// box's bottom, kTop at the box's left edge).
struct Text {
  Rect box;
  std::string_view text;  // UTF-8
  Argb color;
  HAlign horizontal = HAlign::kCentre;
  VAlign vertical = VAlign::kTop;
  bool clip = false;
  bool upwards = false;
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

// The sign that the chart has the keyboard focus, along the inside of `rect`: a solid frame
// `width` logical pixels wide in `color` (FocusFrameColor, clear against the face), or where
// the platform has a focus mark of its own for every control, the system's dotted rectangle.
struct FocusFrame {
  Rect rect;
  Argb color;
  double width = 0;
};

using DrawCommand =
    std::variant<FillRect, Line, RectOutline, Text, Polyline, CurveLayer, FocusFrame>;

struct DisplayList {
  Size size;
  double ratio = 1;
  std::vector<DrawCommand> commands;
  // The frame's base, its first `baseLength` commands (the scene up to the curve, and the focus
  // frame), draws the same pixels for as long as `baseKey` stays; what the mouse adds comes
  // after it. A front end may keep the base's pixels and draw only the rest over them.
  std::size_t baseLength = 0;
  std::uint64_t baseKey = 0;
};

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

// The logical pixels that the highlight of the segment ending at the scene's curve point `end`
// may touch; none where nothing is drawn for it.
[[nodiscard]] std::optional<Rect> HighlightArea(const Scene& scene, std::size_t end);

// The logical pixels that the outline of the zoom rectangle `band` may touch: its four sides.
[[nodiscard]] std::vector<Rect> RubberBandArea(const Rect& band);

}  // namespace chart
