#pragma once

// The benchmarks' ripple: a slow sine with a fast ripple, so that every pixel column of a chart
// of 10^6 points or more holds extremes. Written in blocks, as the generator writes a run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

#include "chart/data/line_series.h"
#include "chart/values/color.h"

namespace radoz::bench {

inline constexpr double kRipplePeriod = 1e6;       // points per period of the slow sine
inline constexpr std::size_t kRippleBlock = 2048;  // points written per AppendIndexed
inline constexpr chart::Argb kRippleColor{0xffff0000U};

[[nodiscard]] inline double RippleAt(std::size_t index) noexcept {
  const auto i = static_cast<double>(index);
  return std::sin(2 * std::numbers::pi * i / kRipplePeriod) + 0.1 * std::sin(i);
}

// `count` points of the ripple in place of what `series` held.
inline void FillRipple(chart::LineSeries& series, std::size_t count) {
  series.Clear();
  series.Reserve(count);
  for (std::size_t first = 0; first < count; first += kRippleBlock) {
    const std::size_t size = std::min(kRippleBlock, count - first);
    const std::span<double> block = series.AppendIndexed(size, kRippleColor);
    for (std::size_t k = 0; k < size; ++k) {
      block[k] = RippleAt(first + k);
    }
  }
}

}  // namespace radoz::bench
