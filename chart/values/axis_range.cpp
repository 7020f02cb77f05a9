#include "chart/values/axis_range.h"

#include <cmath>

namespace chart {

PointSpan PointsInView(const AxisRange& bottom, std::size_t points) noexcept {
  if (points == 0 || !(bottom.min <= bottom.max)) {
    return {};
  }
  // Worked out in doubles, held within the series before any conversion.
  const double last = static_cast<double>(points - 1);
  const double from = std::ceil(bottom.min);
  const double to = std::floor(bottom.max);
  if (!(from <= last) || !(to >= 0) || from > to) {
    return {};
  }
  const auto first = static_cast<std::size_t>(from < 0 ? 0 : from);
  const auto end = static_cast<std::size_t>(to > last ? last : to);
  return {first, end - first + 1};
}

}  // namespace chart
