#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace chart::testing {

// The points of the window's default run (P 2, R 100, Min 1, Max 2).
inline constexpr int kDefaultPoints = 201;

// The default run's shape: a sine over two periods of 100 points under an envelope that climbs
// to the middle and falls back.
[[nodiscard]] inline std::vector<double> DefaultRun() {
  constexpr int kPeriod = 100;
  std::vector<double> ys;
  for (int i = 0; i < kDefaultPoints; ++i) {
    const int climb = std::min(i, kDefaultPoints - 1 - i);
    ys.push_back(std::sin(2 * std::numbers::pi * i / kPeriod) * (1 + 0.01 * (climb + 1)));
  }
  return ys;
}

}  // namespace chart::testing
