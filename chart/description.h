#pragma once

#include <string>

#include "chart/values/axis_range.h"
#include "chart/values/number_format.h"

namespace chart {

class LineSeries;

// The chart told in words (Czech, UTF-8), for assistive technology: how many points the series
// holds, the horizontal range the chart shows, the lowest and highest value among the points
// in that range, and, where a zoom or scroll set the ranges, that it is zoomed and the vertical
// range it shows. Numbers are written as the axis labels write them (`numbers`).
[[nodiscard]] std::string DescribeChart(const LineSeries& series, const AxisRange& bottom,
                                        const AxisRange& left, bool zoomed,
                                        const NumberFormat& numbers);

}  // namespace chart
