#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "chart/values/axis_range.h"

namespace chart {

// The linear mapping between an axis range and the pixels along the axis, counted from 0 at
// the pixel that shows the range's least value to pixels - 1 at the one that shows its
// greatest, so that both ends of the range fall on the centres of the outermost pixels. A
// range of a single value shows it at the middle pixel, at one pixel per unit.
class AxisMap final {
 public:
  AxisMap(AxisRange range, int pixels) noexcept;

  [[nodiscard]] double ToPixel(double value) const noexcept;
  [[nodiscard]] double ToValue(double pixel) const noexcept;
  // The pixel a value falls in: the nearest whole pixel, out of range where the value is.
  [[nodiscard]] std::int64_t Column(double value) const noexcept;
  // The first index whose Column() is at least `column`, for indices 0 to count - 1 taken as
  // values; count when none is.
  [[nodiscard]] std::size_t FirstIndexAtColumn(std::int64_t column,
                                               std::size_t count) const noexcept;
  [[nodiscard]] int Pixels() const noexcept { return m_pixels; }
  [[nodiscard]] double PixelsPerUnit() const noexcept { return m_scale; }

  // The same mapping counted in the pixels of a device with `ratio` device pixels to one pixel
  // of this map, where this map's pixel 0 has its low edge at `edge` (in this map's pixels from
  // the device's origin): Column() is then the device pixel a value falls in, counted from the
  // device's origin, and Pixels() the device pixels up to the high edge of this map's last
  // pixel.
  [[nodiscard]] AxisMap OnDevice(double ratio, double edge) const noexcept;

 private:
  AxisMap(AxisRange range, int pixels, double origin, double scale) noexcept
      : m_range(range), m_pixels(pixels), m_origin(origin), m_scale(scale) {}

  AxisRange m_range;
  int m_pixels;
  double m_origin;  // the pixel of m_range.min
  double m_scale;   // pixels per unit
};

// The tick step: the finest of 1, 2 or 5 times a power of ten at which ticks `span` apart
// across `pixels` pixels stand at least `minSpacing` pixels apart, and never finer than
// kFinestStep, the finest that the label format can tell apart.
inline constexpr double kFinestStep = 0.001;
[[nodiscard]] double ChooseStep(double span, double pixels, double minSpacing) noexcept;

// The values to label on an axis: the multiples of the chosen step inside the range, or the
// single value of a range that holds one. Where no multiple of that step falls inside (a range
// narrower than the finest step, or too few pixels for two labels), the one value of the range
// that is a multiple of the coarsest 1, 2 or 5 times a power of ten, so that an axis of any
// finite width keeps a label; none for a range that is not finite.
[[nodiscard]] std::vector<double> TickValues(AxisRange range, int pixels, double minSpacing);

// The multiple of the coarsest step of 1, 2 or 5 times a power of ten that lies in the range
// (the least of them where two do); the range's min where it holds one value or is not finite.
[[nodiscard]] double RoundestValue(AxisRange range) noexcept;

// Whether an axis can show the range: both ends finite and apart, so that a zoom or scroll
// that would store anything else leaves the axis as it was.
[[nodiscard]] bool IsUsable(AxisRange range) noexcept;
// The range with its ends in order, where it is usable; none where it is not.
[[nodiscard]] std::optional<AxisRange> UsableRange(AxisRange range) noexcept;

// The points to label on the bottom axis among the indices first..last (inclusive), each label
// centred on its point's pixel (map.Column of the index) and `widthOf(index)` wide. The first is
// always shown; a later one is shown when a gap of at least `minGap` pixels parts it from the
// last one shown. Only the first index of each pixel is tried, so the work is bounded by the
// axis's width, not by the number of points.
[[nodiscard]] std::vector<std::size_t> ChooseBottomLabels(
    const AxisMap& map, std::size_t first, std::size_t last,
    const std::function<double(std::size_t)>& widthOf, double minGap);

}  // namespace chart
