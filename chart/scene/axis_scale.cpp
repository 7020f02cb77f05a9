#include "chart/scene/axis_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace chart {

namespace {

// Pixels per unit along an axis whose range holds a single value.
constexpr double kFlatScale = 1.0;
// Ticks a hair outside the range still count as inside, against rounding in the division.
constexpr double kTickTolerance = 1e-9;
// The largest column worth telling apart; beyond it every value is simply far outside.
constexpr double kFarColumn = 1e15;
constexpr double kCentre = 0.5;
constexpr std::array<double, 3> kMultiples{1, 2, 5};

}  // namespace

AxisMap::AxisMap(AxisRange range, int pixels) noexcept
    : m_range(range), m_pixels(std::max(pixels, 1)), m_origin(0), m_scale(kFlatScale) {
  const double span = range.max - range.min;
  if (m_pixels > 1 && span > 0 && std::isfinite(span)) {
    m_scale = (m_pixels - 1) / span;
  } else {
    m_origin = static_cast<double>((m_pixels - 1) / 2);
  }
}

AxisMap AxisMap::OnDevice(double ratio, double edge) const noexcept {
  // Pixel centres stand at whole numbers: this map's pixel c covers [c - 0.5, c + 0.5).
  const double origin = ratio * (edge + m_origin + kCentre) - kCentre;
  const double end = std::ceil(ratio * (edge + m_pixels));
  return {m_range, static_cast<int>(std::clamp(end, 1.0, kFarColumn)), origin, ratio * m_scale};
}

double AxisMap::ToPixel(double value) const noexcept {
  return m_origin + (value - m_range.min) * m_scale;
}

double AxisMap::ToValue(double pixel) const noexcept {
  return m_range.min + (pixel - m_origin) / m_scale;
}

std::int64_t AxisMap::Column(double value) const noexcept {
  const double column = std::floor(ToPixel(value) + 0.5);
  return static_cast<std::int64_t>(std::clamp(column, -kFarColumn, kFarColumn));
}

std::size_t AxisMap::FirstIndexAtColumn(std::int64_t column, std::size_t count) const noexcept {
  if (count == 0) {
    return 0;
  }
  const auto last = static_cast<double>(count - 1);
  const double guess = std::ceil(ToValue(static_cast<double>(column) - 0.5));
  // The inverse can be off by rounding; step to the exact boundary of Column().
  std::size_t index = guess <= 0 ? 0 : guess > last ? count : static_cast<std::size_t>(guess);
  while (index < count && Column(static_cast<double>(index)) < column) {
    ++index;
  }
  while (index > 0 && Column(static_cast<double>(index - 1)) >= column) {
    --index;
  }
  return index;
}

double ChooseStep(double span, double pixels, double minSpacing) noexcept {
  if (!(span > 0) || !(pixels > 0) || !std::isfinite(span)) {
    return kFinestStep;
  }
  const double least = span * minSpacing / pixels;
  double decade = std::pow(10.0, std::floor(std::log10(least)));
  for (;;) {
    for (const double multiple : kMultiples) {
      const double step = multiple * decade;
      if (step >= least * (1 - kTickTolerance)) {
        return std::max(step, kFinestStep);
      }
    }
    decade *= 10;
  }
}

bool IsUsable(AxisRange range) noexcept {
  return std::isfinite(range.min) && std::isfinite(range.max) && range.max > range.min &&
         std::isfinite(range.max - range.min);
}

std::optional<AxisRange> UsableRange(AxisRange range) noexcept {
  if (range.min > range.max) {
    range = {range.max, range.min};
  }
  return IsUsable(range) ? std::optional(range) : std::nullopt;
}

double RoundestValue(AxisRange range) noexcept {
  if (!IsUsable(range)) {
    return range.min;
  }
  // A decade no wider than the range has a multiple inside it; try the coarser steps first.
  const double span = range.max - range.min;
  double decade = std::pow(10.0, std::floor(std::log10(span)) + 1);
  for (;;) {
    for (auto multiple = kMultiples.rbegin(); multiple != kMultiples.rend(); ++multiple) {
      const double step = *multiple * decade;
      const double value = std::ceil(range.min / step) * step;
      if (value >= range.min && value <= range.max) {
        return value == 0 ? 0.0 : value;  // never -0
      }
    }
    decade /= 10;
    if (!(decade > 0)) {
      return range.min;
    }
  }
}

std::vector<double> TickValues(AxisRange range, int pixels, double minSpacing) {
  const double span = range.max - range.min;
  if (!std::isfinite(range.min) || !std::isfinite(range.max) || !std::isfinite(span)) {
    return {};
  }
  if (!(span > 0)) {
    return {range.min};
  }
  const double step = ChooseStep(span, std::max(pixels - 1, 1), minSpacing);
  const double first = std::ceil(range.min / step - kTickTolerance);
  const double last = std::floor(range.max / step + kTickTolerance);
  std::vector<double> ticks;
  for (double k = first; k <= last; ++k) {
    // A multiple computed afresh each time, so that no error accumulates.
    ticks.push_back(k * step);
  }
  if (ticks.empty()) {
    ticks.push_back(RoundestValue(range));
  }
  return ticks;
}

std::vector<std::size_t> ChooseBottomLabels(const AxisMap& map, std::size_t first, std::size_t last,
                                            const std::function<double(std::size_t)>& widthOf,
                                            double minGap) {
  std::vector<std::size_t> shown;
  if (first > last) {
    return shown;
  }
  shown.push_back(first);
  const std::size_t count = last + 1;
  const auto columnOf = [&](std::size_t index) { return map.Column(static_cast<double>(index)); };
  double right = static_cast<double>(columnOf(first)) + widthOf(first) / 2;
  std::int64_t candidate = columnOf(first) + 1;
  for (;;) {
    // A label of no width could stand no nearer than this.
    candidate = std::max(candidate, static_cast<std::int64_t>(std::ceil(right + minGap)));
    const std::size_t index = map.FirstIndexAtColumn(candidate, count);
    if (index > last) {
      break;
    }
    const std::int64_t column = columnOf(index);
    const double half = widthOf(index) / 2;
    if (static_cast<double>(column) - half >= right + minGap) {
      shown.push_back(index);
      right = static_cast<double>(column) + half;
    }
    candidate = column + 1;
  }
  return shown;
}

}  // namespace chart
