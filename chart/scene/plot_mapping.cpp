/*
 * Turns axis values into widget positions and back, and logical rectangles into device pixels. The
 * constructor settles the ratio and both axis maps once, and the position methods are arithmetic
 * on them.
 */
#include "chart/scene/plot_mapping.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// The plot area on the device: never less than a pixel each way, so that a curve has a column
// to stand in.
[[nodiscard]] Rect DevicePlotArea(const Rect& area, double ratio) noexcept {
  const Rect device = DeviceRect(area, ratio);
  return {device.left, device.top, std::max(device.width, 1), std::max(device.height, 1)};
}

}  // namespace

Rect DeviceRect(const Rect& logical, double ratio) noexcept {
  const auto edge = [ratio](int at) {
    // The first pixel whose centre is not before the edge: at ratio 1.25, edges 1 and 3 give 1 and
    // 4, so pixels 1 to 3 are covered.
    return static_cast<int>(std::ceil(at * ratio - kPixelCentre));
  };
  const int left = edge(logical.left);
  const int top = edge(logical.top);
  return {left, top, edge(logical.left + logical.width) - left,
          edge(logical.top + logical.height) - top};
}

// The device members read m_ratio, so it must stay declared before them. A zero, negative,
// infinite or NaN ratio becomes 1.
PlotMapping::PlotMapping(Rect area, AxisRange bottom, AxisRange left, double ratio) noexcept
    : m_area(area),
      m_bottomRange(bottom),
      m_leftRange(left),
      m_bottom(bottom, area.width),
      m_left(left, area.height),
      m_ratio(ratio > 0 && std::isfinite(ratio) ? ratio : 1),
      m_deviceBottom(m_bottom.OnDevice(m_ratio, area.left)),
      m_deviceArea(DevicePlotArea(area, m_ratio)) {}

double PlotMapping::XOfValue(double value) const noexcept {
  return m_area.left + kPixelCentre + m_bottom.ToPixel(value);
}

double PlotMapping::YOf(double value) const noexcept {
  // Subtracted because y grows downwards.
  return m_area.Bottom() + kPixelCentre - m_left.ToPixel(value);
}

double PlotMapping::BottomValueAt(double x) const noexcept {
  return m_bottom.ToValue(x - m_area.left - kPixelCentre);
}

double PlotMapping::LeftValueAt(double y) const noexcept {
  return m_left.ToValue(m_area.Bottom() + kPixelCentre - y);
}

}  // namespace chart
