#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/scene/axis_scale.h"
#include "chart/values/axis_range.h"
#include "chart/values/geometry.h"

namespace chart {

// The centre of a pixel, from its top left corner.
inline constexpr double kPixelCentre = 0.5;

// The device pixels whose middles lie inside a rectangle of logical pixels: what a filled
// rectangle, a text's box, a clip or the plot area covers on a device of `ratio` device pixels
// to a logical pixel. The one rounding from logical to device pixels.
[[nodiscard]] Rect DeviceRect(const Rect& logical, double ratio) noexcept;

// Where values land in a plotting area, in the widget's (logical) pixels and in the device
// pixels of a paint device with `ratio` device pixels to one logical pixel. The ends of both
// ranges fall on the centres of the area's outermost logical pixels; a value's device
// position is its logical position times the ratio, so that labels, grid and curve agree at
// every ratio. The area's device pixels are those whose centres lie inside the logical area.
class PlotMapping final {
 public:
  PlotMapping(Rect area, AxisRange bottom, AxisRange left, double ratio = 1) noexcept;

  [[nodiscard]] const AxisMap& Bottom() const noexcept { return m_bottom; }
  [[nodiscard]] const AxisMap& Left() const noexcept { return m_left; }
  [[nodiscard]] const Rect& Area() const noexcept { return m_area; }
  [[nodiscard]] AxisRange BottomRange() const noexcept { return m_bottomRange; }
  [[nodiscard]] AxisRange LeftRange() const noexcept { return m_leftRange; }

  // The logical pixel column of the area (0 at its left edge) that the point of `index` falls in.
  [[nodiscard]] std::int64_t ColumnOf(std::size_t index) const noexcept {
    return m_bottom.Column(static_cast<double>(index));
  }
  // Logical positions in the widget.
  [[nodiscard]] double XOfValue(double value) const noexcept;
  [[nodiscard]] double YOf(double value) const noexcept;
  // Widget positions back to axis values.
  [[nodiscard]] double BottomValueAt(double x) const noexcept;
  [[nodiscard]] double LeftValueAt(double y) const noexcept;

  [[nodiscard]] double Ratio() const noexcept { return m_ratio; }
  // The bottom axis on device pixel columns: Column() is the device column a value falls in,
  // counted from the device's left edge.
  [[nodiscard]] const AxisMap& DeviceBottom() const noexcept { return m_deviceBottom; }
  // The area's device pixels.
  [[nodiscard]] const Rect& DeviceArea() const noexcept { return m_deviceArea; }
  [[nodiscard]] double DeviceXOf(double value) const noexcept { return m_ratio * XOfValue(value); }
  [[nodiscard]] double DeviceYOf(double value) const noexcept { return m_ratio * YOf(value); }
  // The centre of a device column.
  [[nodiscard]] static double DeviceXOfColumn(std::int64_t column) noexcept {
    return static_cast<double>(column) + kPixelCentre;
  }

 private:
  Rect m_area;
  AxisRange m_bottomRange;
  AxisRange m_leftRange;
  AxisMap m_bottom;
  AxisMap m_left;
  double m_ratio;
  AxisMap m_deviceBottom;
  Rect m_deviceArea;
};

}  // namespace chart
