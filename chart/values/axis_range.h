#pragma once

#include <cstddef>

namespace chart {

// A closed range of one axis.
struct AxisRange {
  double min = 0;
  double max = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// Points first to first + count - 1 of a series.
struct PointSpan {
  std::size_t first = 0;
  std::size_t count = 0;
  friend bool operator==(const PointSpan&, const PointSpan&) = default;
};

// The points in view of a series of `points` points whose bottom axis shows `bottom`: those
// whose X, their index, lies within it. Their values may lie above or below the left axis's
// range, where the curve runs out of the plot towards them.
[[nodiscard]] PointSpan PointsInView(const AxisRange& bottom, std::size_t points) noexcept;

}  // namespace chart
