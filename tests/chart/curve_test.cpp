// The reduced curve, the strokes that draw it and the segment under the pointer; how both
// drawings look side by side is curve_pixels_test.cpp's.
#include "chart/scene/curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "chart/data/line_series.h"
#include "colors.h"
#include "printers.h"

namespace chart {
namespace {

using testing::kBlue;
using testing::kRed;

// A plotting area three pixels wide over points 0..14: five points per column.
constexpr Rect kNarrow{0, 0, 3, 100};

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
  series.AddIndexed(ys, kRed);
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
    EXPECT_DOUBLE_EQ(point.position.x,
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
  series.AddIndexed(std::span(ys).first(6), kRed);
  series.AddIndexed(std::span(ys).subspan(6), kBlue);
  const PlotMapping mapping(kNarrow, {0, 14}, {0, 9});
  EXPECT_EQ(Indices(ReducedCurve(series, mapping)),
            (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(ReducedCurve, AddsTheNeighboursOutsideAZoomAndNothingForNoPoints) {
  LineSeries series;
  EXPECT_TRUE(ReducedCurve(series, PlotMapping(kNarrow, {0, 0}, {0, 0})).empty());
  const std::vector<double> ys{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  series.AddIndexed(ys, kRed);
  // 4.2..5.8 shows only point 5; points 4 and 6 carry the segments across the edges.
  const PlotMapping zoomed(Rect{0, 0, 100, 100}, {4.2, 5.8}, {0, 9});
  EXPECT_EQ(Indices(ReducedCurve(series, zoomed)), (std::vector<std::size_t>{4, 5, 6}));
  EXPECT_EQ(Indices(EveryPointCurve(series, zoomed)), (std::vector<std::size_t>{4, 5, 6}));
  // Between two points, the segment that joins them.
  const PlotMapping between(Rect{0, 0, 100, 100}, {5.3, 5.6}, {0, 9});
  EXPECT_EQ(Indices(ReducedCurve(series, between)), (std::vector<std::size_t>{5, 6}));
}

// Curve points by hand: index i at (x, y) in device pixels.
[[nodiscard]] std::vector<CurvePoint> Curve(const std::vector<PointF>& at) {
  std::vector<CurvePoint> curve;
  for (std::size_t i = 0; i < at.size(); ++i) {
    curve.push_back({i, at[i]});
  }
  return curve;
}

TEST(StrokeCurve, DrawsASparseCurveAsOnePolyline) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(4, 0.0), kRed);
  const std::vector<PointF> at{{0.5, 10}, {2.3, 20}, {4.1, 12}, {6.7, 30}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at), kCurveWidth);
  ASSERT_EQ(strokes.polylines.size(), 1u);
  EXPECT_EQ(strokes.polylines[0].count, 4u);
  EXPECT_EQ(strokes.points, at);
  EXPECT_TRUE(strokes.spans.empty());
}

TEST(StrokeCurve, FillsDenseColumnsAndLeavesOutWhatTheyHide) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(10, 0.0), kRed);
  // Two neighbouring columns of first, least, greatest, last, each 10..50, entered and left well
  // inside; then a point further right. The way from the first column to the second lies in
  // both spans' solid rows; so does the crossing of each column from its first to its last.
  const std::vector<PointF> at{{3.5, 30}, {3.5, 10}, {3.5, 50}, {3.5, 25}, {4.5, 28},
                               {4.5, 50}, {4.5, 10}, {4.5, 40}, {9.5, 40}, {12.5, 5}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at), kCurveWidth);
  ASSERT_EQ(strokes.spans.size(), 2u);
  EXPECT_EQ(strokes.spans[0].column, 3);
  EXPECT_EQ(strokes.spans[0].top, 10);
  EXPECT_EQ(strokes.spans[0].bottom, 50);
  EXPECT_EQ(strokes.spans[1].column, 4);
  // Only the way out of the second column is drawn, from its last point on.
  ASSERT_EQ(strokes.polylines.size(), 1u);
  EXPECT_EQ(std::vector<PointF>(strokes.points.begin(), strokes.points.end()),
            (std::vector<PointF>{{4.5, 40}, {9.5, 40}, {12.5, 5}}));
}

TEST(StrokeCurve, DrawsWhatASpanDoesNotHide) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(9, 0.0), kRed);
  // The way into a span at its very top shows, and of the way across it from its first point
  // to its last only the stub at the top, which covers the span's end pixel; the way out into a
  // column too flat to hide anything shows, and that column is drawn point by point.
  const std::vector<PointF> at{{2.5, 10}, {3.5, 10},   {3.5, 50}, {3.5, 30}, {4.5, 31},
                               {4.5, 30}, {4.5, 31.5}, {4.5, 31}, {5.5, 31}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at), kCurveWidth);
  ASSERT_EQ(strokes.spans.size(), 1u);
  ASSERT_EQ(strokes.polylines.size(), 2u);
  EXPECT_EQ(strokes.polylines[0].count, 3u);
  EXPECT_EQ(std::vector<PointF>(strokes.points.begin(), strokes.points.end()),
            (std::vector<PointF>{{2.5, 10},
                                 {3.5, 10},
                                 {3.5, 12},
                                 {3.5, 30},
                                 {4.5, 31},
                                 {4.5, 30},
                                 {4.5, 31.5},
                                 {4.5, 31},
                                 {5.5, 31}}));
}

TEST(StrokeCurve, HidesOnlyWhatLiesHalfTheWidthInsideTheSpans) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(8, 0.0), kRed);
  // Two neighbouring columns 10..50; the way from the first to the second runs at 11.5 and 12,
  // one and a half pixels inside the spans' tops.
  const std::vector<PointF> at{{3.5, 30}, {3.5, 10}, {3.5, 50}, {3.5, 11.5},
                               {4.5, 12}, {4.5, 10}, {4.5, 50}, {4.5, 30}};
  const auto wayShown = [&](double width) {
    const CurveStrokes strokes = StrokeCurve(series, Curve(at), width);
    EXPECT_EQ(strokes.width, width);
    EXPECT_EQ(strokes.spans.size(), 2u);
    return std::find(strokes.points.begin(), strokes.points.end(), PointF{4.5, 12}) !=
           strokes.points.end();
  };
  // A hairline blends a pixel beyond its way; a curve 2 wide reaches a pixel to each side, one
  // 4 wide two.
  EXPECT_FALSE(wayShown(kCurveWidth));
  EXPECT_FALSE(wayShown(2));
  EXPECT_TRUE(wayShown(4));
}

TEST(StrokeCurve, BreaksAtColourChangesAndAtNoNumbers) {
  LineSeries series;
  series.AddIndexed(std::vector<double>(3, 0.0), kRed);
  series.AddIndexed(std::vector<double>(3, 0.0), kBlue);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<PointF> at{{0.5, 1}, {1.5, 2}, {2.5, 3}, {3.5, 4}, {4.5, nan}, {5.5, 6}};
  const CurveStrokes strokes = StrokeCurve(series, Curve(at), kCurveWidth);
  // Red 0..2; blue from 2 to 3, the segment that ends in the blue point 3; nothing to or from
  // the gap at 4.
  ASSERT_EQ(strokes.polylines.size(), 2u);
  EXPECT_EQ(strokes.polylines[0].color, kRed);
  EXPECT_EQ(strokes.polylines[0].count, 3u);
  EXPECT_EQ(strokes.polylines[1].color, kBlue);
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

// The search looks only near the pointer's column; it must find what a look at every segment
// finds, ties included: long segments that cross the column with both ends far from it,
// several points in one column, a gap, points exactly at the radius.
TEST(SegmentNear, FindsWhatEverySegmentWouldGive) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<PointF> at{{0, 50},   {40, 10}, {40, 90}, {40, 30},  {41, 60},
                               {41, nan}, {42, 20}, {90, 20}, {90, 80},  {90, 40},
                               {90, 40},  {95, 45}, {99, 45}, {100, 10}, {160, 90}};
  std::vector<CurvePoint> curve;
  for (std::size_t i = 0; i < at.size(); ++i) {
    curve.push_back({i, at[i]});
  }
  const auto everySegment = [&curve](PointF p, double radius) {
    std::optional<std::size_t> nearest;
    double best = radius * radius;
    for (std::size_t end = 1; end < curve.size(); ++end) {
      const PointF a = curve[end - 1].position;
      const PointF b = curve[end].position;
      const double dx = b.x - a.x;
      const double dy = b.y - a.y;
      const double length = dx * dx + dy * dy;
      const double t =
          length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
      const double ox = p.x - (a.x + t * dx);
      const double oy = p.y - (a.y + t * dy);
      if (ox * ox + oy * oy <= best) {
        best = ox * ox + oy * oy;
        nearest = end;
      }
    }
    return nearest;
  };
  int found = 0;
  for (const double radius : {2.0, 5.0}) {
    for (double y = 0; y <= 100; y += 1) {
      for (double x = -10; x <= 170; x += 0.5) {
        const std::optional<std::size_t> expected = everySegment({x, y}, radius);
        ASSERT_EQ(SegmentNear(curve, {x, y}, radius), expected)
            << "at " << x << ", " << y << " within " << radius;
        found += expected.has_value() ? 1 : 0;
      }
    }
  }
  EXPECT_GT(found, 1000);  // the grid does reach the curve
}

}  // namespace
}  // namespace chart
