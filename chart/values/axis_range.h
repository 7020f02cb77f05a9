#pragma once

namespace chart {

// A closed range of one axis.
struct AxisRange {
  double min = 0;
  double max = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

}  // namespace chart
