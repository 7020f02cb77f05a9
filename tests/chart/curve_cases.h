#pragma once

// What the curve's pixel tests draw: a rough signal and the zooms they draw it at.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/scene/plot_mapping.h"
#include "chart/values/geometry.h"
#include "colors.h"
#include "default_run.h"

namespace chart::testing {

// The plotting area the zooms are drawn in.
inline constexpr Rect kZoomArea{10, 10, 400, 300};

// A rough signal: a sine with a random walk on top, so that columns hold real extremes.
inline void FillNoisy(LineSeries& series, std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<double> ys(count);
  double walk = 0;
  for (std::size_t i = 0; i < count; ++i) {
    walk += step(random);
    ys[i] = 50 * std::sin(static_cast<double>(i) * 12.0 / static_cast<double>(count)) + walk;
  }
  series.AddIndexed(ys, kRed);
}

struct ZoomCase {
  const char* name;
  std::size_t count;
  double from;  // share of the points where the bottom axis starts
  double to;
  double yShrink;  // share of the Y range kept, around its middle, to clip the curve
  friend void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }
};

inline constexpr std::array kZoomCases{
    ZoomCase{"Thousand", 1000, 0, 1, 1},
    ZoomCase{"TenThousand", 10000, 0, 1, 1},
    ZoomCase{"MillionWhole", 1000000, 0, 1, 1},
    ZoomCase{"MillionTenth", 1000000, 0.4, 0.5, 1},
    ZoomCase{"MillionClipped", 1000000, 0.2, 0.3, 0.3},
    ZoomCase{"MillionFewPerColumn", 1000000, 0.5, 0.5008, 1},
    ZoomCase{"MillionSparse", 1000000, 0.5, 0.50002, 1},
};

// The case's noisy signal, filled into `series`, and the mapping that shows its zoom.
[[nodiscard]] inline PlotMapping ZoomMapping(LineSeries& series, const ZoomCase& c, double ratio) {
  FillNoisy(series, c.count, static_cast<unsigned>(c.count));
  const auto [least, greatest] =
      std::minmax_element(series.Values().begin(), series.Values().end());
  const double middle = (*least + *greatest) / 2;
  const double half = (*greatest - *least) / 2 * c.yShrink;
  const double last = static_cast<double>(c.count - 1);
  return {kZoomArea, {c.from * last, c.to * last}, {middle - half, middle + half}, ratio};
}

// The test name of a zoom at a ratio: "MillionTenthAtRatio15".
inline std::string ZoomName(const ::testing::TestParamInfo<std::tuple<ZoomCase, double>>& info) {
  const double ratio = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) + "AtRatio" +
         std::to_string(static_cast<int>(ratio * 10));
}

// The default run in an area of `width` pixels: 189 for 201 points, as in the default window,
// and 389, as in a window of 700 x 540; at the ratios a screen is commonly scaled by.
inline constexpr std::array kDefaultRunWidths{189, 389};
inline constexpr std::array kDefaultRunRatios{1.0, 1.25, 1.5, 2.0};

// The default run, filled into `series`, and the mapping that fits it to an area of `width`.
[[nodiscard]] inline PlotMapping DefaultRunMapping(LineSeries& series, int width, double ratio) {
  series.AddIndexed(DefaultRun(), kRed);
  const auto [least, greatest] =
      std::minmax_element(series.Values().begin(), series.Values().end());
  return {Rect{40, 20, width, 240}, {0, 200}, {*least, *greatest}, ratio};
}

inline std::string DefaultRunName(const ::testing::TestParamInfo<std::tuple<int, double>>& info) {
  return "Width" + std::to_string(std::get<0>(info.param)) + "AtRatio" +
         std::to_string(static_cast<int>(std::get<1>(info.param) * 100));
}

}  // namespace chart::testing
