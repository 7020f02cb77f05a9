// The reduced drawing against the drawing of every point, and what the reduction keeps.
#include "chart/curve.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "chart/line_series.h"
#include "qt_application.h"

namespace chart {
namespace {

constexpr QRect kArea{10, 10, 400, 300};
constexpr QSize kImageSize{420, 320};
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

[[nodiscard]] QImage Draw(const LineSeries& series, const std::vector<CurvePoint>& curve,
                          bool antialiased) {
  QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setClipRect(kArea);
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
  DrawCurve(painter, series, curve);
  return image;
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

class ReducedDrawing : public ::testing::TestWithParam<ZoomCase> {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
};

TEST_P(ReducedDrawing, LooksTheSameAsEveryPoint) {
  const ZoomCase& c = GetParam();
  LineSeries series;
  FillNoisy(series, c.count, static_cast<unsigned>(c.count));
  double least = series.Y(0);
  double greatest = least;
  for (const double y : series.Values()) {
    least = std::min(least, y);
    greatest = std::max(greatest, y);
  }
  const double middle = (least + greatest) / 2;
  const double half = (greatest - least) / 2 * c.yShrink;
  const double last = static_cast<double>(c.count - 1);
  const PlotMapping mapping(kArea, {c.from * last, c.to * last}, {middle - half, middle + half});

  const std::vector<CurvePoint> every = EveryPointCurve(series, mapping);
  const std::vector<CurvePoint> reduced = ReducedCurve(series, mapping);
  EXPECT_LE(reduced.size(), 4 * static_cast<std::size_t>(kArea.width()) + 2);

  const Difference aliased = Compare(Draw(series, every, false), Draw(series, reduced, false));
  EXPECT_EQ(aliased.pixels, 0) << "largest channel difference " << aliased.largest;
  // Anti-aliased, the many overlapping segments of a dense column blend its end pixels a
  // little darker than the few that the reduction keeps; no pixel is drawn in one picture and
  // left out in the other.
  const Difference smooth = Compare(Draw(series, every, true), Draw(series, reduced, true));
  EXPECT_LE(smooth.largest, kMostChannelDifference);
  EXPECT_LE(smooth.apart, kMostInkShare * smooth.ink);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ReducedDrawing,
                         ::testing::Values(ZoomCase{"Thousand", 1000, 0, 1, 1},
                                           ZoomCase{"TenThousand", 10000, 0, 1, 1},
                                           ZoomCase{"MillionWhole", 1000000, 0, 1, 1},
                                           ZoomCase{"MillionTenth", 1000000, 0.4, 0.5, 1},
                                           ZoomCase{"MillionClipped", 1000000, 0.2, 0.3, 0.3},
                                           ZoomCase{"MillionFewPerColumn", 1000000, 0.5, 0.5008, 1},
                                           ZoomCase{"MillionSparse", 1000000, 0.5, 0.50002, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chart

namespace chart {
namespace {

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
  // Columns of 0-3 (first: 0), 4-9 (second) and 10-14 (third) by the centres 0, 7, 14.
  const std::vector<double> ys{5, 1, 9, 4, 3, 7, 2, 8, 6, 5, 0, 0, 9, 9, 1};
  series.AddIndexed(ys, Qt::red);
  const PlotMapping mapping(kNarrow, {0, 14}, {0, 9});
  ASSERT_EQ(mapping.ColumnOf(3), 0);
  ASSERT_EQ(mapping.ColumnOf(4), 1);
  ASSERT_EQ(mapping.ColumnOf(10), 1);
  ASSERT_EQ(mapping.ColumnOf(11), 2);
  // Column 0 holds four points and keeps them; column 1 (4..10) keeps 4, its least (10, y 0),
  // its greatest (7, y 8) in order, and its last, 10 itself; column 2 (11..14) keeps all four.
  EXPECT_EQ(Indices(ReducedCurve(series, mapping)),
            (std::vector<std::size_t>{0, 1, 2, 3, 4, 7, 10, 11, 12, 13, 14}));
  // Points closer than a pixel stand at their column's centre.
  for (const CurvePoint& point : ReducedCurve(series, mapping)) {
    EXPECT_DOUBLE_EQ(point.position.x(), mapping.ColumnOf(point.index) + 0.5);
  }
  // Points further apart keep their own x.
  const PlotMapping wide(QRect(0, 0, 29, 100), {0, 14}, {0, 9});
  for (const CurvePoint& point : ReducedCurve(series, wide)) {
    EXPECT_DOUBLE_EQ(point.position.x(), 2.0 * static_cast<double>(point.index) + 0.5);
  }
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

TEST(SegmentNear, FindsTheNearestSegmentWithinTheRadius) {
  const std::vector<CurvePoint> curve{{0, {0, 0}}, {1, {10, 0}}, {2, {10, 10}}};
  EXPECT_EQ(SegmentNear(curve, {5, 1}, 2), 1u);
  EXPECT_EQ(SegmentNear(curve, {11, 6}, 2), 2u);
  EXPECT_EQ(SegmentNear(curve, {5, 5}, 2), std::nullopt);
  EXPECT_EQ(SegmentNear(std::span(curve).first(1), {0, 0}, 2), std::nullopt);
}

}  // namespace
}  // namespace chart
