// The reduced curve against every point, drawn at device pixel ratios 1, 1.5 and 2, and the
// strokes that draw it.
#include "chart/curve.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "chart/chart_painter.h"
#include "chart/line_series.h"
#include "default_run.h"

namespace chart {
namespace {

using testing::DefaultRun;

constexpr QRect kArea{10, 10, 400, 300};
constexpr QSize kImageSize{440, 320};
// Tolerances of the anti-aliased comparison: a pixel solid in one picture and empty in the other
// differs by 255 in green.
constexpr int kMostChannelDifference = 160;
constexpr double kMostInkShare = 0.06;

// A rough signal: a sine with a random walk on top, so that columns hold real extremes.
void FillNoisy(LineSeries& series, std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<double> ys(count);
  double walk = 0;
  for (std::size_t i = 0; i < count; ++i) {
    walk += step(random);
    ys[i] = 50 * std::sin(static_cast<double>(i) * 12.0 / static_cast<double>(count)) + walk;
  }
  series.AddIndexed(ys, Qt::red);
}

[[nodiscard]] std::vector<QPointF> Positions(const std::vector<CurvePoint>& curve) {
  std::vector<QPointF> points;
  for (const CurvePoint& point : curve) {
    points.push_back(point.position);
  }
  return points;
}

// An image at `ratio` and a painter on it that takes device pixels, clipped to the area.
class Picture {
 public:
  Picture(double ratio, const PlotMapping& mapping, bool antialiased)
      : m_image(kImageSize * ratio, QImage::Format_ARGB32_Premultiplied) {
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::white);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing, antialiased);
    m_ratio = ratio;
    m_clip = mapping.DeviceArea();
  }
  // What another drawing of a polyline would do: the pen the chart uses, in device pixels.
  QPainter& Device() {
    m_painter.scale(1 / m_ratio, 1 / m_ratio);
    m_painter.setClipRect(m_clip);
    QPen pen(Qt::red);
    pen.setWidth(1);
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    return m_painter;
  }
  QPainter& Logical() { return m_painter; }
  QImage Done() {
    m_painter.end();
    return m_image;
  }

 private:
  QImage m_image;
  QPainter m_painter;
  double m_ratio = 1;
  QRect m_clip;
};

[[nodiscard]] QImage Segments(const std::vector<CurvePoint>& curve, const PlotMapping& mapping,
                              double ratio) {
  Picture picture(ratio, mapping, false);
  QPainter& painter = picture.Device();
  for (std::size_t end = 1; end < curve.size(); ++end) {
    painter.drawLine(curve[end - 1].position, curve[end].position);
  }
  return picture.Done();
}

[[nodiscard]] QImage Polyline(const std::vector<QPointF>& points, const PlotMapping& mapping,
                              double ratio) {
  Picture picture(ratio, mapping, true);
  picture.Device().drawPolyline(points.data(), static_cast<int>(points.size()));
  return picture.Done();
}

[[nodiscard]] QImage Strokes(const LineSeries& series, const std::vector<CurvePoint>& curve,
                             const PlotMapping& mapping, double ratio) {
  Picture picture(ratio, mapping, true);
  DrawStrokes(picture.Logical(), StrokeCurve(series, curve), ratio, mapping.DeviceArea());
  return picture.Done();
}

struct Difference {
  int pixels = 0;
  int largest = 0;   // the largest difference in one channel
  double ink = 0;    // how much the first image darkens the white, summed over its pixels
  double apart = 0;  // the pixels' differences, summed on the same scale
};

[[nodiscard]] Difference Compare(const QImage& a, const QImage& b) {
  Difference difference;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      difference.ink += 255 - qGreen(p);
      if (p != q) {
        difference.apart += std::abs(qGreen(p) - qGreen(q));
        ++difference.pixels;
        difference.largest =
            std::max({difference.largest, std::abs(qRed(p) - qRed(q)),
                      std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      }
    }
  }
  return difference;
}

struct ZoomCase {
  const char* name;
  std::size_t count;
  double from;  // share of the points where the bottom axis starts
  double to;
  double yShrink;  // share of the Y range kept, around its middle, to clip the curve
};

class ReducedDrawing : public ::testing::TestWithParam<std::tuple<ZoomCase, double>> {};

TEST_P(ReducedDrawing, LooksTheSameAsEveryPoint) {
  const auto& [c, ratio] = GetParam();
  LineSeries series;
  FillNoisy(series, c.count, static_cast<unsigned>(c.count));
  const auto [least, greatest] =
      std::minmax_element(series.Values().begin(), series.Values().end());
  const double middle = (*least + *greatest) / 2;
  const double half = (*greatest - *least) / 2 * c.yShrink;
  const double last = static_cast<double>(c.count - 1);
  const PlotMapping mapping(kArea, {c.from * last, c.to * last}, {middle - half, middle + half},
                            ratio);

  const std::vector<CurvePoint> every = EveryPointCurve(series, mapping);
  const std::vector<CurvePoint> reduced = ReducedCurve(series, mapping);
  EXPECT_LE(reduced.size(), 4 * static_cast<std::size_t>(mapping.DeviceArea().width()) + 2);

  // Segment by segment without anti-aliasing, the reduction covers the very same pixels.
  const Difference aliased =
      Compare(Segments(every, mapping, ratio), Segments(reduced, mapping, ratio));
  EXPECT_EQ(aliased.pixels, 0) << "largest channel difference " << aliased.largest;
  // The chart's strokes of the reduced curve against a plain anti-aliased polyline through every
  // point: the many overlapping segments of a dense column blend its end pixels a little darker
  // than the span that stands for them; no pixel is drawn in one picture and left out in the
  // other.
  const Difference smooth =
      Compare(Polyline(Positions(every), mapping, ratio), Strokes(series, reduced, mapping, ratio));
  EXPECT_LE(smooth.largest, kMostChannelDifference);
  EXPECT_LE(smooth.apart, kMostInkShare * smooth.ink);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, ReducedDrawing,
    ::testing::Combine(::testing::Values(ZoomCase{"Thousand", 1000, 0, 1, 1},
                                         ZoomCase{"TenThousand", 10000, 0, 1, 1},
                                         ZoomCase{"MillionWhole", 1000000, 0, 1, 1},
                                         ZoomCase{"MillionTenth", 1000000, 0.4, 0.5, 1},
                                         ZoomCase{"MillionClipped", 1000000, 0.2, 0.3, 0.3},
                                         ZoomCase{"MillionFewPerColumn", 1000000, 0.5, 0.5008, 1},
                                         ZoomCase{"MillionSparse", 1000000, 0.5, 0.50002, 1}),
                       ::testing::Values(1.0, 1.5, 2.0)),
    [](const auto& info) {
      const double ratio = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + "AtRatio" +
             std::to_string(static_cast<int>(ratio * 10));
    });

// A column's ink, summed over its pixels, and where its middle lies.
struct ColumnInk {
  double ink = 0;
  double middle = 0;
};

[[nodiscard]] std::vector<ColumnInk> Columns(const QImage& image, const QRect& area) {
  std::vector<ColumnInk> columns;
  for (int x = area.left(); x <= area.right(); ++x) {
    ColumnInk column;
    double moment = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const double ink = (255 - qGreen(image.pixel(x, y))) / 255.0;
      column.ink += ink;
      moment += ink * y;
    }
    column.middle = column.ink > 0 ? moment / column.ink : 0;
    columns.push_back(column);
  }
  return columns;
}

class SmoothCurve : public ::testing::TestWithParam<std::tuple<int, double>> {};

// Against a polyline drawn by the same painter through every point at its exact place, no
// column of the chart's curve carries more or less ink (a join drawn twice) or stands higher
// or lower (a point moved sideways onto a pixel's centre).
TEST_P(SmoothCurve, HasNoKinksAgainstAPolylineThroughEveryPoint) {
  const auto [width, ratio] = GetParam();
  LineSeries series;
  series.AddIndexed(DefaultRun(), Qt::red);
  const auto [least, greatest] =
      std::minmax_element(series.Values().begin(), series.Values().end());
  const PlotMapping mapping(QRect(40, 20, width, 240), {0, 200}, {*least, *greatest}, ratio);
  std::vector<QPointF> exact;
  for (std::size_t i = 0; i < series.Count(); ++i) {
    exact.emplace_back(mapping.DeviceXOf(static_cast<double>(i)), mapping.DeviceYOf(series.Y(i)));
  }
  const std::vector<ColumnInk> reference =
      Columns(Polyline(exact, mapping, ratio), mapping.DeviceArea());
  const std::vector<ColumnInk> drawn =
      Columns(Strokes(series, ReducedCurve(series, mapping), mapping, ratio), mapping.DeviceArea());
  int kinks = 0;
  for (std::size_t x = 0; x < drawn.size(); ++x) {
    const bool inkOff = std::abs(drawn[x].ink - reference[x].ink) > 0.2 * reference[x].ink + 0.05;
    const bool moved = std::abs(drawn[x].middle - reference[x].middle) > 0.25;
    kinks += inkOff || moved ? 1 : 0;
  }
  EXPECT_EQ(kinks, 0) << "of " << drawn.size() << " columns";
}

// 189 pixels for 201 points, as in the default window, and 389, as in a window of 700 x 540.
INSTANTIATE_TEST_SUITE_P(DefaultRun, SmoothCurve,
                         ::testing::Combine(::testing::Values(189, 389),
                                            ::testing::Values(1.0, 1.25, 1.5, 2.0)),
                         [](const auto& info) {
                           return "Width" + std::to_string(std::get<0>(info.param)) + "AtRatio" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param) * 100));
                         });

// A plotting area three pixels wide over points 0..14: five points per column.
constexpr QRect kNarrow{0, 0, 3, 100};

[[nodiscard]] std::vector<std::size_t> Indices(const std::vector<CurvePoint>& curve) {
  std::vector<std::size_t> indices;
  for (const CurvePoint& point : curve) {
    indices.push_back(point.index);
  }
  return indices;
}

TEST(ReducedCurve, KeepsFirstExtremesAndLastOfEachColumn) {
  LineSeries series;
  // Columns of 0-3, 4-10 and 11-14 by the centres 0, 7, 14.
  const std::vector<double> ys{5, 1, 9, 4, 3, 7, 2, 8, 6, 5, 0, 0, 9, 9, 1};
  series.AddIndexed(ys, Qt::red);
  const PlotMapping mapping(kNarrow, {0, 14}, {0, 9});
  ASSERT_EQ(mapping.ColumnOf(3), 0);
  ASSERT_EQ(mapping.ColumnOf(4), 1);
  ASSERT_EQ(mapping.ColumnOf(10), 1);
  ASSERT_EQ(mapping.ColumnOf(11), 2);
  // Column 0 holds four points and keeps them; column 1 (4..10) keeps 4, its least (10, y 0),
  // its greatest (7, y 8) in order, and its last, 10 itself; column 2 (11..14) keeps all four.
  const std::vector<CurvePoint> reduced = ReducedCurve(series, mapping);
  EXPECT_EQ(Indices(reduced), (std::vector<std::size_t>{0, 1, 2, 3, 4, 7, 10, 11, 12, 13, 14}));
  // The points of the column of more than four stand at its centre, the others where they are.
  for (const CurvePoint& point : reduced) {
    const bool crowded = mapping.ColumnOf(point.index) == 1;
    EXPECT_DOUBLE_EQ(point.position.x(),
                     crowded ? 1.5 : mapping.XOfValue(static_cast<double>(point.index)))
        << point.index;
  }
  // Twice as many device pixels: no column holds more than three points, and all stay.
  const PlotMapping fine(kNarrow, {0, 14}, {0, 9}, 2);
  EXPECT_EQ(ReducedCurve(series, fine), EveryPointCurve(series, fine));
  EXPECT_EQ(ReducedCurve(series, fine).size(), ys.size());
}

TEST(ReducedCurve, KeepsEveryPointOfAColumnWhereTheColourChanges) {
  LineSeries series;
  const std::vector<double> ys{5, 1, 9, 4, 3, 7, 2, 8, 6, 5, 0, 0, 9, 9, 1};
  series.AddIndexed(std::span(ys).first(6), Qt::red);
  series.AddIndexed(std::span(ys).subspan(6), Qt::blue);
  const PlotMapping mapping(kNarrow, {0, 14}, {0, 9});
  EXPECT_EQ(Indices(ReducedCurve(series, mapping)),
            (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(ReducedCurve, AddsTheNeighboursOutsideAZoomAndNothingForNoPoints) {
  LineSeries series;
  EXPECT_TRUE(ReducedCurve(series, PlotMapping(kNarrow, {0, 0}, {0, 0})).empty());
  const std::vector<double> ys{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  series.AddIndexed(ys, Qt::red);
  // 4.2..5.8 shows only point 5; points 4 and 6 carry the segments across the edges.
  const PlotMapping zoomed(QRect(0, 0, 100, 100), {4.2, 5.8}, {0, 9});
  EXPECT_EQ(Indices(ReducedCurve(series, zoomed)), (std::vector<std::size_t>{4, 5, 6}));
  EXPECT_EQ(Indices(EveryPointCurve(series, zoomed)), (std::vector<std::size_t>{4, 5, 6}));
  // Between two points, the segment that joins them.
  const PlotMapping between(QRect(0, 0, 100, 100), {5.3, 5.6}, {0, 9});
  EXPECT_EQ(Indices(ReducedCurve(series, between)), (std::vector<std::size_t>{5, 6}));
}

// Curve points by hand: index i at (x, y) in device pixels.
[[nodiscard]] std::vector<CurvePoint> Curve(const std::vector<QPointF>& at) {
  std::vector<CurvePoint> curve;
  for (std::size_t i = 0; i < at.size(); ++i) {
    curve.push_back({i, at[i]});
  }
  return curve;
}

TEST(StrokeCurve, DrawsASparseCurveAsOnePolyline) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(4, 0.0), Qt::red);
  const std::vector<QPointF> at{{0.5, 10}, {2.3, 20}, {4.1, 12}, {6.7, 30}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at));
  ASSERT_EQ(strokes.polylines.size(), 1u);
  EXPECT_EQ(strokes.polylines[0].count, 4u);
  EXPECT_EQ(strokes.points, at);
  EXPECT_TRUE(strokes.spans.empty());
}

TEST(StrokeCurve, FillsDenseColumnsAndLeavesOutWhatTheyHide) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(10, 0.0), Qt::red);
  // Two neighbouring columns of first, least, greatest, last, each 10..50, entered and left well
  // inside; then a point further right. The way from the first column to the second lies in
  // both spans' solid rows; so does the crossing of each column from its first to its last.
  const std::vector<QPointF> at{{3.5, 30}, {3.5, 10}, {3.5, 50}, {3.5, 25}, {4.5, 28},
                                {4.5, 50}, {4.5, 10}, {4.5, 40}, {9.5, 40}, {12.5, 5}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at));
  ASSERT_EQ(strokes.spans.size(), 2u);
  EXPECT_EQ(strokes.spans[0].column, 3);
  EXPECT_EQ(strokes.spans[0].top, 10);
  EXPECT_EQ(strokes.spans[0].bottom, 50);
  EXPECT_EQ(strokes.spans[1].column, 4);
  // Only the way out of the second column is drawn, from its last point on.
  ASSERT_EQ(strokes.polylines.size(), 1u);
  EXPECT_EQ(std::vector<QPointF>(strokes.points.begin(), strokes.points.end()),
            (std::vector<QPointF>{{4.5, 40}, {9.5, 40}, {12.5, 5}}));
}

TEST(StrokeCurve, DrawsWhatASpanDoesNotHide) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(9, 0.0), Qt::red);
  // The way into a span at its very top shows, and of the way across it from its first point
  // to its last only the stub at the top, which covers the span's end pixel; the way out into a
  // column too flat to hide anything shows, and that column is drawn point by point.
  const std::vector<QPointF> at{{2.5, 10}, {3.5, 10},   {3.5, 50}, {3.5, 30}, {4.5, 31},
                                {4.5, 30}, {4.5, 31.5}, {4.5, 31}, {5.5, 31}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at));
  ASSERT_EQ(strokes.spans.size(), 1u);
  ASSERT_EQ(strokes.polylines.size(), 2u);
  EXPECT_EQ(strokes.polylines[0].count, 3u);
  EXPECT_EQ(std::vector<QPointF>(strokes.points.begin(), strokes.points.end()),
            (std::vector<QPointF>{{2.5, 10},
                                  {3.5, 10},
                                  {3.5, 12},
                                  {3.5, 30},
                                  {4.5, 31},
                                  {4.5, 30},
                                  {4.5, 31.5},
                                  {4.5, 31},
                                  {5.5, 31}}));
}

TEST(StrokeCurve, BreaksAtColourChangesAndAtNoNumbers) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(3, 0.0), Qt::red);
  series.AddIndexed(std::vector<double>(3, 0.0), Qt::blue);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<QPointF> at{{0.5, 1}, {1.5, 2}, {2.5, 3}, {3.5, 4}, {4.5, nan}, {5.5, 6}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at));
  // Red 0..2; blue from 2 to 3, the segment that ends in the blue point 3; nothing to or from
  // the gap at 4.
  ASSERT_EQ(strokes.polylines.size(), 2u);
  EXPECT_EQ(strokes.polylines[0].rgba, QColor(Qt::red).rgba());
  EXPECT_EQ(strokes.polylines[0].count, 3u);
  EXPECT_EQ(strokes.polylines[1].rgba, QColor(Qt::blue).rgba());
  EXPECT_EQ(strokes.points[strokes.polylines[1].first], at[2]);
  EXPECT_EQ(strokes.polylines[1].count, 2u);
}

TEST(SegmentNear, FindsTheNearestSegmentWithinTheRadius) {
  const std::vector<CurvePoint> curve{{0, {0, 0}}, {1, {10, 0}}, {2, {10, 10}}};
  EXPECT_EQ(SegmentNear(curve, {5, 1}, 2), 1u);
  EXPECT_EQ(SegmentNear(curve, {11, 6}, 2), 2u);
  EXPECT_EQ(SegmentNear(curve, {5, 5}, 2), std::nullopt);
  EXPECT_EQ(SegmentNear(std::span(curve).first(1), {0, 0}, 2), std::nullopt);
}

}  // namespace
}  // namespace chart
