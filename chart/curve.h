#pragma once

#include <QPointF>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chart/axis_scale.h"

class QPainter;

namespace chart {

class LineSeries;

// Where the points of a series land in a plotting area. Where points stand closer than a pixel
// apart, a point's x is the centre of the pixel column it falls in, so that every point of a
// column is drawn at one x, the same whether all of them are drawn or only the ones that matter
// for the column (ReducedCurve); points further apart keep their exact x.
class PlotMapping final {
 public:
  PlotMapping(QRect area, AxisRange bottom, AxisRange left) noexcept;

  [[nodiscard]] const AxisMap& Bottom() const noexcept { return m_bottom; }
  [[nodiscard]] const AxisMap& Left() const noexcept { return m_left; }
  [[nodiscard]] const QRect& Area() const noexcept { return m_area; }

  [[nodiscard]] std::int64_t ColumnOf(std::size_t index) const noexcept {
    return m_bottom.Column(static_cast<double>(index));
  }
  [[nodiscard]] double XOfColumn(std::int64_t column) const noexcept;
  [[nodiscard]] double YOf(double value) const noexcept;
  [[nodiscard]] QPointF PointOf(std::size_t index, double value) const noexcept {
    const auto x = static_cast<double>(index);
    return {m_snapped ? XOfColumn(m_bottom.Column(x)) : XOfValue(x), YOf(value)};
  }
  // Device coordinates back to axis values.
  [[nodiscard]] double BottomValueAt(double x) const noexcept;
  [[nodiscard]] double LeftValueAt(double y) const noexcept;
  [[nodiscard]] double XOfValue(double value) const noexcept;

 private:
  QRect m_area;
  AxisMap m_bottom;
  AxisMap m_left;
  bool m_snapped;
};

// A point of the polyline that draws a series: which point it is and where it lands.
struct CurvePoint {
  std::size_t index;
  QPointF position;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// Every point that shows in the area, and the nearest point outside it on each side so that
// the segments that cross the area's left and right edges are drawn too.
[[nodiscard]] std::vector<CurvePoint> EveryPointCurve(const LineSeries& series,
                                                      const PlotMapping& mapping);

// The same drawing with at most four points per pixel column: the column's first, least,
// greatest and last point, in their order (the M4 aggregation). A column of one colour
// drawn this way covers the same pixels as all its points; a column in which the colour
// changes, or that holds no more than four points, keeps every point. The work grows with
// the area's width, not with the number of points.
[[nodiscard]] std::vector<CurvePoint> ReducedCurve(const LineSeries& series,
                                                   const PlotMapping& mapping);

// Draws the polyline through `points` with one-pixel solid segments, each in the colour of the
// point at its end, in the painter's current clip and render hints.
void DrawCurve(QPainter& painter, const LineSeries& series, std::span<const CurvePoint> points);

// The segment of `points` nearest to `at` and no farther than `radius`, as the index in `points`
// of its end point; none when no segment is that near.
[[nodiscard]] std::optional<std::size_t> SegmentNear(std::span<const CurvePoint> points, QPointF at,
                                                     double radius) noexcept;

}  // namespace chart
