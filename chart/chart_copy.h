#pragma once

// What a copy of the chart (Ctrl+C, Ctrl+Insert) hands the clipboard: the picture as the
// screen shows it, and the points in view as text. Decided here for every platform; a front
// end renders the picture's display list as it renders its frames and hands the bytes over.

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/values/axis_range.h"
#include "chart/values/color.h"

namespace chart {

class ChartState;
class LineSeries;

// The most points a copy writes out one a line: a spreadsheet's sheet holds 1,048,576 rows,
// one of which takes the heading.
inline constexpr std::size_t kMostCopiedPoints = 1'048'575;

enum class LineEnd { kLf, kCrLf };

// The points of a copy, taken when it is made, so that a later change of the chart or of its
// series does not reach a paste: their values where there are at most kMostCopiedPoints, else
// only how many there are. Its text is written only when asked for.
class PointsCopy final {
 public:
  PointsCopy() = default;
  PointsCopy(const LineSeries& series, const AxisRange& bottom);

  [[nodiscard]] PointSpan Span() const noexcept { return m_span; }
  // Whether the text lists the points (at most kMostCopiedPoints of them).
  [[nodiscard]] bool Listed() const noexcept { return m_span.count <= kMostCopiedPoints; }

  // UTF-8: the heading "Index<TAB>Hodnota" and a line "index<TAB>value" per point
  // (point_text.h); where too many points are in view, one line that says how many and how few
  // a zoom must leave for them to be copied. Every line ends in `end`. About 25 bytes a point;
  // costs a few tens of nanoseconds a point. Once `stop` is requested it ends early, with part
  // of the text, which then serves nothing.
  [[nodiscard]] std::string Text(LineEnd end = LineEnd::kLf, std::stop_token stop = {}) const;

 private:
  PointSpan m_span;
  std::vector<double> m_values;  // where listed
};

// The one line of a copy with `points` points in view, too many to list, without its end.
[[nodiscard]] std::string TooManyPointsLine(std::size_t points);

// A copy of the chart as it stands: the picture, the frame at `ratio` device pixels to a
// logical pixel on a background of `face` without what only the screen shows (the focus
// frame, the hovered segment's highlight and a zoom rectangle being dragged), valid until the
// chart next changes; and its points in view.
struct ChartCopy {
  DisplayList picture;
  PointsCopy points;
};
[[nodiscard]] ChartCopy CopyChart(ChartState& chart, double ratio, Argb face);

}  // namespace chart
