#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chart/scene/plot_mapping.h"
#include "chart/values/color.h"
#include "chart/values/geometry.h"

namespace chart {

class LineSeries;

// A point of the polyline that draws a series: which point it is and where it lands, in device
// pixels (PlotMapping's device positions).
struct CurvePoint {
  std::size_t index;
  PointF position;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// Points stand at their exact position, except in a device pixel column that holds more than
// kReducedPerColumn of them: there every point stands at the column's centre, so that the
// column is drawn as one crisp vertical stroke, the same whether all its points are drawn or
// only the ones that matter for it (ReducedCurve).
inline constexpr std::size_t kReducedPerColumn = 4;

// Every point that shows in the area, and the nearest point outside it on each side so that
// the segments that cross the area's left and right edges are drawn too.
[[nodiscard]] std::vector<CurvePoint> EveryPointCurve(const LineSeries& series,
                                                      const PlotMapping& mapping);

// The same drawing with at most four points per device pixel column: the column's first,
// least, greatest and last point, in their order (the M4 aggregation). A column of one colour
// drawn this way covers the same pixels as all its points; a column in which the colour
// changes, or that holds no more than four points, keeps every point. The work grows with the
// area's width in device pixels, not with the number of points.
[[nodiscard]] std::vector<CurvePoint> ReducedCurve(const LineSeries& series,
                                                   const PlotMapping& mapping);

// A line's width on a device of `ratio` device pixels to a logical pixel, decided once for
// every line of a frame, the curve's and the straight ones' (display_list.h): a hairline
// (width 0) one device pixel, another its logical width at the ratio rounded, at least one. So
// every line of one logical width is equally wide wherever it stands (at 1.25 a pen of one
// logical pixel would otherwise cover one device pixel here and two there).
[[nodiscard]] int DeviceLineWidth(double width, double ratio) noexcept;

// The curve is one logical pixel wide, like the chart's other lines: DeviceLineWidth device
// pixels, a hairline where that is one.
inline constexpr double kCurveWidth = 1;
[[nodiscard]] inline double CurveWidthAt(double ratio) noexcept {
  return DeviceLineWidth(kCurveWidth, ratio);
}

// What a painter draws for a curve, in device pixels: polylines, each in one colour and joined
// cleanly at its points, and vertical spans, each a run of points in one device column and one
// colour, filled from its least to its greatest y, which stands for the run's segments. A
// segment between two spans that would only cover pixels they already fill solid is left out
// as well, which is what makes a dense curve cheap.
//
// A hairline curve (width at most 1) is drawn the way a toolkit's one-pixel smooth pen draws
// it, a span one device column wide. A wide curve covers the union of its segments, each
// `width` across and cut square at its points, of a bevel at each join of a polyline, and of
// each span's rectangle, `width` wide about its column's centre: where strokes overlap, no ink
// is doubled (wide_stroke.h).
struct CurveStrokes {
  struct Polyline {
    std::size_t first;  // into points
    std::size_t count;
    Argb color;
  };
  struct Span {
    std::int64_t column;
    double top;
    double bottom;
    Argb color;
  };
  std::vector<PointF> points;
  std::vector<Polyline> polylines;
  std::vector<Span> spans;
  double width = kCurveWidth;  // device pixels

  [[nodiscard]] bool IsWide() const noexcept { return width > 1; }
};

// The strokes that draw `curve` `width` device pixels wide: each segment in the colour of the
// point at its end, a gap where a value is no number.
[[nodiscard]] CurveStrokes StrokeCurve(const LineSeries& series, std::span<const CurvePoint> curve,
                                       double width);

// The segment of `points` nearest to `at` and no farther than `radius`, as the index in `points`
// of its end point; none when no segment is that near. `points` go from left to right, as a
// curve's do.
[[nodiscard]] std::optional<std::size_t> SegmentNear(std::span<const CurvePoint> points, PointF at,
                                                     double radius) noexcept;

}  // namespace chart
