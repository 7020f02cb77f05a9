#include "chart/curve.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "chart/line_series.h"
#include "chart/minmax_index.h"

namespace chart {

namespace {

// A column with no more points than M4 keeps is drawn as it is.
constexpr std::size_t kReducedPerColumn = 4;
// The centre of a pixel, from its top left corner.
constexpr double kPixelCentre = 0.5;

// The points first..last that show in the area, plus one neighbour outside on each side.
struct Span {
  std::size_t first = 0;
  std::size_t last = 0;
};

[[nodiscard]] Span DrawnSpan(const PlotMapping& mapping, std::size_t count) noexcept {
  const AxisMap& bottom = mapping.Bottom();
  const std::size_t firstInside = bottom.FirstIndexAtColumn(0, count);
  const std::size_t firstAfter = bottom.FirstIndexAtColumn(bottom.Pixels(), count);
  return {firstInside > 0 ? firstInside - 1 : 0, std::min(firstAfter, count - 1)};
}

void AppendPoint(std::vector<CurvePoint>& curve, const PlotMapping& mapping,
                 std::span<const double> values, std::size_t index) {
  if (!curve.empty() && curve.back().index == index) {
    return;
  }
  curve.push_back({index, mapping.PointOf(index, values[index])});
}

}  // namespace

PlotMapping::PlotMapping(QRect area, AxisRange bottom, AxisRange left) noexcept
    : m_area(area),
      m_bottom(bottom, area.width()),
      m_left(left, area.height()),
      m_snapped(m_bottom.PixelsPerUnit() < 1) {}

double PlotMapping::XOfColumn(std::int64_t column) const noexcept {
  return m_area.left() + static_cast<double>(column) + kPixelCentre;
}

double PlotMapping::YOf(double value) const noexcept {
  return m_area.bottom() + kPixelCentre - m_left.ToPixel(value);
}

double PlotMapping::BottomValueAt(double x) const noexcept {
  return m_bottom.ToValue(x - m_area.left() - kPixelCentre);
}

double PlotMapping::LeftValueAt(double y) const noexcept {
  return m_left.ToValue(m_area.bottom() + kPixelCentre - y);
}

double PlotMapping::XOfValue(double value) const noexcept {
  return m_area.left() + kPixelCentre + m_bottom.ToPixel(value);
}

std::vector<CurvePoint> EveryPointCurve(const LineSeries& series, const PlotMapping& mapping) {
  std::vector<CurvePoint> curve;
  const std::span<const double> values = series.Values();
  if (values.empty()) {
    return curve;
  }
  const Span span = DrawnSpan(mapping, values.size());
  curve.reserve(span.last - span.first + 1);
  for (std::size_t index = span.first; index <= span.last; ++index) {
    AppendPoint(curve, mapping, values, index);
  }
  return curve;
}

std::vector<CurvePoint> ReducedCurve(const LineSeries& series, const PlotMapping& mapping) {
  std::vector<CurvePoint> curve;
  const std::span<const double> values = series.Values();
  if (values.empty()) {
    return curve;
  }
  const MinMaxIndex& index = series.Index();
  const Span span = DrawnSpan(mapping, values.size());
  const AxisMap& bottom = mapping.Bottom();
  for (std::size_t first = span.first; first <= span.last;) {
    const std::int64_t column = mapping.ColumnOf(first);
    const std::size_t last =
        std::min(bottom.FirstIndexAtColumn(column + 1, values.size()) - 1, span.last);
    if (last - first < kReducedPerColumn || !series.IsOneColor(first, last)) {
      for (std::size_t point = first; point <= last; ++point) {
        AppendPoint(curve, mapping, values, point);
      }
    } else {
      const MinMaxIndex::Extremes extremes = index.Find(values, first, last);
      AppendPoint(curve, mapping, values, first);
      if (extremes.least != MinMaxIndex::Extremes::npos) {
        AppendPoint(curve, mapping, values, std::min(extremes.least, extremes.greatest));
        AppendPoint(curve, mapping, values, std::max(extremes.least, extremes.greatest));
      }
      AppendPoint(curve, mapping, values, last);
    }
    first = last + 1;
  }
  return curve;
}

void DrawCurve(QPainter& painter, const LineSeries& series, std::span<const CurvePoint> points) {
  if (points.size() < 2) {
    return;
  }
  painter.save();
  QPen pen(Qt::SolidLine);
  pen.setWidth(1);
  pen.setCosmetic(true);
  QRgb current = series.Rgba(points[1].index);
  pen.setColor(QColor::fromRgba(current));
  painter.setPen(pen);
  // Segment by segment, not as one polyline: a lone line covers both its end pixels, so the
  // pixels of a column's segments are the same whether all of them are drawn or only those
  // through its extremes. A polyline leaves out pixels where it turns back, depending on the
  // points around.
  for (std::size_t end = 1; end < points.size(); ++end) {
    const QRgb rgba = series.Rgba(points[end].index);
    if (rgba != current) {
      current = rgba;
      pen.setColor(QColor::fromRgba(rgba));
      painter.setPen(pen);
    }
    painter.drawLine(points[end - 1].position, points[end].position);
  }
  painter.restore();
}

std::optional<std::size_t> SegmentNear(std::span<const CurvePoint> points, QPointF at,
                                       double radius) noexcept {
  std::optional<std::size_t> nearest;
  double best = radius * radius;
  for (std::size_t end = 1; end < points.size(); ++end) {
    const QPointF a = points[end - 1].position;
    const QPointF ab = points[end].position - a;
    const double length = QPointF::dotProduct(ab, ab);
    const double along =
        length > 0 ? std::clamp(QPointF::dotProduct(at - a, ab) / length, 0.0, 1.0) : 0.0;
    const QPointF off = at - (a + along * ab);
    const double distance = QPointF::dotProduct(off, off);
    if (distance <= best) {
      best = distance;
      nearest = end;
    }
  }
  return nearest;
}

}  // namespace chart
