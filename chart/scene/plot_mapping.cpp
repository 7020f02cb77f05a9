#include "chart/scene/plot_mapping.h"

#include <cmath>

namespace chart {

namespace {

// The device pixels whose centres lie in the logical pixels first .. first + count - 1.
[[nodiscard]] int DeviceEdge(int logical, double ratio) noexcept {
  return static_cast<int>(std::ceil(logical * ratio - kPixelCentre));
}

[[nodiscard]] Rect DeviceRect(Rect area, double ratio) noexcept {
  const int left = DeviceEdge(area.left, ratio);
  const int top = DeviceEdge(area.top, ratio);
  const int right = DeviceEdge(area.left + area.width, ratio);
  const int bottom = DeviceEdge(area.top + area.height, ratio);
  return {left, top, std::max(right - left, 1), std::max(bottom - top, 1)};
}

}  // namespace

PlotMapping::PlotMapping(Rect area, AxisRange bottom, AxisRange left, double ratio) noexcept
    : m_area(area),
      m_bottomRange(bottom),
      m_leftRange(left),
      m_bottom(bottom, area.width),
      m_left(left, area.height),
      m_ratio(ratio > 0 && std::isfinite(ratio) ? ratio : 1),
      m_deviceBottom(m_bottom.OnDevice(m_ratio, area.left)),
      m_deviceArea(DeviceRect(area, m_ratio)) {}

double PlotMapping::XOfValue(double value) const noexcept {
  return m_area.left + kPixelCentre + m_bottom.ToPixel(value);
}

double PlotMapping::YOf(double value) const noexcept {
  return m_area.Bottom() + kPixelCentre - m_left.ToPixel(value);
}

double PlotMapping::BottomValueAt(double x) const noexcept {
  return m_bottom.ToValue(x - m_area.left - kPixelCentre);
}

double PlotMapping::LeftValueAt(double y) const noexcept {
  return m_left.ToValue(m_area.Bottom() + kPixelCentre - y);
}

}  // namespace chart
