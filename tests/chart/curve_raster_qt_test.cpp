// The curve drawn into plain pixels by the program's own rasteriser (what the Windows chart
// shows) against the same strokes drawn by Qt's painter (what the Linux chart shows), at device
// pixel ratios 1, 1.5 and 2.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/display/display_list.h"
#include "chart/qt/conversions.h"
#include "chart/qt/painter_replay.h"
#include "chart/raster/curve_raster.h"
#include "chart/raster/span_raster.h"
#include "chart/scene/curve.h"
#include "colors.h"
#include "curve_cases.h"
#include "default_run.h"
#include "qt_pictures.h"
#include "wide_reference.h"

namespace chart {
namespace {

using testing::DefaultRun;

using testing::ColumnInk;
using testing::Columns;
using testing::Compare;
using testing::Difference;
using testing::kMostChannelDifference;
using testing::kMostInkShare;
using testing::ZoomCase;

constexpr Rect kArea = testing::kZoomArea;
constexpr QSize kImageSize{440, 320};

[[nodiscard]] SpanRaster RasterOf(QImage& image) {
  return {reinterpret_cast<std::uint32_t*>(image.bits()),
          image.bytesPerLine(),
          {image.width(), image.height()},
          {0, 0}};
}

[[nodiscard]] QImage White(double ratio) {
  QImage image(kImageSize * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  return image;
}

// A display list's curve commands replayed by Qt, as the Linux chart does.
[[nodiscard]] QImage ByQt(const DisplayList& list) {
  QImage image = White(list.ratio);
  QPainter painter(&image);
  qt::PainterReplay().Replay(painter, testing::OnWhite(list, image), QFont());
  painter.end();
  return image;
}

// The same commands drawn by the rasteriser into the image's pixels, as the Windows chart does.
[[nodiscard]] QImage ByRaster(const DisplayList& list) {
  QImage image = White(list.ratio);
  SpanRaster frame = RasterOf(image);
  CurveReplay replay;
  for (const DrawCommand& command : list.commands) {
    if (const auto* polyline = std::get_if<Polyline>(&command)) {
      replay.Draw(frame, *polyline);
    } else if (const auto* layer = std::get_if<CurveLayer>(&command)) {
      replay.Draw(frame, *layer);
    } else if (const auto* line = std::get_if<SmoothLine>(&command)) {
      replay.Draw(frame, *line);
    }
  }
  return image;
}

[[nodiscard]] DisplayList CurveList(const CurveStrokes& strokes, const Rect& deviceArea,
                                    double ratio) {
  DisplayList list;
  list.ratio = ratio;
  AppendCurve(list, strokes, deviceArea, 1);
  return list;
}

class ChartCurve : public ::testing::TestWithParam<std::tuple<ZoomCase, double>> {};

// Sparse curves are polylines straight onto the frame, dense ones a layer of spans and
// polylines: both as Qt draws them.
TEST_P(ChartCurve, LooksAsQtDrawsIt) {
  const auto& [c, ratio] = GetParam();
  LineSeries series;
  const PlotMapping mapping = testing::ZoomMapping(series, c, ratio);
  const CurveStrokes strokes =
      StrokeCurve(series, ReducedCurve(series, mapping), CurveWidthAt(ratio));
  const DisplayList list = CurveList(strokes, mapping.DeviceArea(), ratio);

  const Difference difference = Compare(ByQt(list), ByRaster(list));
  EXPECT_LE(difference.largest, kMostChannelDifference);
  EXPECT_LE(difference.apart, kMostInkShare * difference.ink)
      << "apart " << difference.apart / difference.ink << " of the ink";
}

INSTANTIATE_TEST_SUITE_P(Zooms, ChartCurve,
                         ::testing::Combine(::testing::ValuesIn(testing::kZoomCases),
                                            ::testing::Values(1.0, 1.5, 2.0)),
                         testing::ZoomName);

class SmoothRasterCurve : public ::testing::TestWithParam<std::tuple<int, double>> {};

// The default run, column by column, as smooth as Qt's polyline through every point at its
// exact place (above a ratio of 1, one logical pixel wide, as an ideal drawing covers it): no
// column carries more or less ink (a join drawn twice, a gap) or stands higher or lower (a
// point or a step moved off its place).
TEST_P(SmoothRasterCurve, HasNoKinksAgainstQtsPolylineThroughEveryPoint) {
  const auto [width, ratio] = GetParam();
  LineSeries series;
  const PlotMapping mapping = testing::DefaultRunMapping(series, width, ratio);
  std::vector<PointF> exact;
  for (std::size_t i = 0; i < series.Count(); ++i) {
    exact.push_back({mapping.DeviceXOf(static_cast<double>(i)), mapping.DeviceYOf(series.Y(i))});
  }
  DisplayList plain;
  plain.ratio = ratio;
  plain.commands.emplace_back(Polyline{exact, testing::kRed, mapping.DeviceArea()});
  std::vector<QPointF> qtExact;
  for (const PointF& p : exact) {
    qtExact.push_back(qt::ToQPointF(p));
  }
  const std::vector<ColumnInk> reference =
      Columns(CurveWidthAt(ratio) > 1
                  ? testing::WideReference(qtExact, mapping.DeviceArea(), kImageSize * ratio, ratio,
                                           CurveWidthAt(ratio))
                  : ByQt(plain),
              mapping.DeviceArea());
  const CurveStrokes strokes =
      StrokeCurve(series, ReducedCurve(series, mapping), CurveWidthAt(ratio));
  const std::vector<ColumnInk> drawn =
      Columns(ByRaster(CurveList(strokes, mapping.DeviceArea(), ratio)), mapping.DeviceArea());
  EXPECT_EQ(testing::Kinks(reference, drawn), 0) << "of " << drawn.size() << " columns";
}

INSTANTIATE_TEST_SUITE_P(DefaultRun, SmoothRasterCurve,
                         ::testing::Combine(::testing::ValuesIn(testing::kDefaultRunWidths),
                                            ::testing::ValuesIn(testing::kDefaultRunRatios)),
                         testing::DefaultRunName);

// Polylines of many shapes, none of them a chart's: how each pixel is reached must agree with
// Qt's, not only on the chart's curves.
struct ShapeCase {
  const char* name;
  int lines;
  int points;       // most points of a polyline
  double shortest;  // of a segment, in device pixels
  double longest;
  double outside;  // how far beyond the picture's edges points may lie
  bool clipped;    // drawn through a clip smaller than the picture
  friend void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }
};

class PolylineShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PolylineShapes, ReachTheSamePixelsAsQt) {
  const ShapeCase& c = GetParam();
  constexpr int kSide = 64;
  const Rect clip = c.clipped ? Rect{8, 6, 40, 44} : Rect{0, 0, kSide, kSide};
  std::mt19937 random(static_cast<unsigned>(c.lines * 7 + c.points));
  std::uniform_real_distribution<double> unit(0, 1);
  double ink = 0;
  double apart = 0;
  for (int n = 0; n < c.lines; ++n) {
    std::vector<PointF> points{{16 + unit(random) * 32, 16 + unit(random) * 32}};
    const int wanted = 2 + static_cast<int>(unit(random) * (c.points - 1));
    while (static_cast<int>(points.size()) < wanted) {
      const double angle = unit(random) * 2 * std::numbers::pi;
      const double length = c.shortest + unit(random) * (c.longest - c.shortest);
      const PointF next =
          points.back() + PointF{std::cos(angle) * length, std::sin(angle) * length};
      if (std::min(next.x, next.y) >= -c.outside && std::max(next.x, next.y) <= kSide + c.outside) {
        points.push_back(next);
      }
    }
    QImage qt(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    qt.fill(Qt::white);
    QImage raster = qt;
    {
      QPainter painter(&qt);
      DisplayList list;
      list.commands.emplace_back(Polyline{points, testing::kRed, clip});
      qt::PainterReplay().Replay(painter, testing::OnWhite(list, qt), QFont());
    }
    SpanRaster frame = RasterOf(raster);
    DrawPolyline(frame, points, testing::kRed, clip);
    const Difference difference = Compare(qt, raster);
    ink += difference.ink;
    apart += difference.apart;
  }
  // Rare pixels differ where a point lies within a rounding step of a pixel's middle, which
  // decides on which side Qt starts; otherwise the two agree to a few levels.
  EXPECT_LE(apart, 0.01 * ink) << "apart " << apart / ink << " of the ink";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PolylineShapes,
                         ::testing::Values(ShapeCase{"Sparse", 300, 8, 2, 16, 0, false},
                                           ShapeCase{"SubPixel", 300, 8, 0, 1.2, 0, false},
                                           ShapeCase{"Leaving", 300, 6, 10, 50, 30, false},
                                           ShapeCase{"LeavingClipped", 300, 6, 10, 50, 30, true},
                                           ShapeCase{"SparseClipped", 300, 8, 2, 16, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Wide polylines of many shapes, as an ideal drawing of their union covers them: sharp turns
// and segments shorter than a pixel overlap, and no pixel is covered twice.
struct WideCase {
  const char* name;
  double width;
  double shortest;  // of a segment, in device pixels
  double longest;
  double outside;  // how far beyond the picture's edges points may lie
  friend void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }
};

class WidePolylines : public ::testing::TestWithParam<WideCase> {};

TEST_P(WidePolylines, CoverWhatTheirUnionCovers) {
  const WideCase& c = GetParam();
  constexpr int kSide = 64;
  constexpr int kPoints = 8;
  constexpr int kFinest = 16;  // segments shorter than a pixel need it
  std::mt19937 random(static_cast<unsigned>(c.width * 100 + c.longest));
  std::uniform_real_distribution<double> unit(0, 1);
  double ink = 0;
  double apart = 0;
  int largest = 0;
  for (int n = 0; n < 100; ++n) {
    CurveStrokes strokes;
    strokes.width = c.width;
    strokes.points.push_back({16 + unit(random) * 32, 16 + unit(random) * 32});
    while (strokes.points.size() < kPoints) {
      const double angle = unit(random) * 2 * std::numbers::pi;
      const double length = c.shortest + unit(random) * (c.longest - c.shortest);
      const PointF next =
          strokes.points.back() + PointF{std::cos(angle) * length, std::sin(angle) * length};
      if (std::min(next.x, next.y) >= -c.outside && std::max(next.x, next.y) <= kSide + c.outside) {
        strokes.points.push_back(next);
      }
    }
    strokes.polylines.push_back({0, strokes.points.size(), testing::kRed});
    QImage drawn(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    SpanRaster frame = RasterOf(drawn);
    CurveReplay().Draw(frame, CurveLayer{{0, 0, kSide, kSide}, 1, &strokes});
    std::vector<QPointF> points;
    for (const PointF& p : strokes.points) {
      points.push_back(qt::ToQPointF(p));
    }
    const Difference difference = Compare(
        testing::WideReference(points, {0, 0, kSide, kSide}, {kSide, kSide}, 1, c.width, kFinest),
        drawn);
    ink += difference.ink;
    apart += difference.apart;
    largest = std::max(largest, difference.largest);
  }
  // Taken at 16 heights a row, an edge along a row is off by at most 1/32 of a pixel: 8 levels.
  EXPECT_LE(largest, 12);
  EXPECT_LE(apart, 0.005 * ink) << "apart " << apart / ink << " of the ink";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WidePolylines,
                         ::testing::Values(WideCase{"SparseAt125", 1.25, 2, 16, 0},
                                           WideCase{"SparseAt150", 1.5, 2, 16, 0},
                                           WideCase{"SparseAt200", 2, 2, 16, 0},
                                           WideCase{"SparseAt300", 3, 2, 16, 0},
                                           WideCase{"SubPixelAt150", 1.5, 0, 1.2, 0},
                                           WideCase{"SubPixelAt200", 2, 0, 1.2, 0},
                                           WideCase{"LeavingAt200", 2, 10, 50, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The highlighted segment, three logical pixels wide, as Qt's smooth pen draws it.
TEST(HighlightLine, CoversWhatQtsWidePenCovers) {
  std::mt19937 random(18);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const double ratio : {1.0, 1.5, 2.0}) {
    double ink = 0;
    double apart = 0;
    int largest = 0;
    for (int n = 0; n < 40; ++n) {
      const PointF from{20 + unit(random) * 380, 20 + unit(random) * 260};
      const PointF to{from.x + (unit(random) - 0.5) * 60, from.y + (unit(random) - 0.5) * 200};
      DisplayList list;
      list.ratio = ratio;
      list.commands.emplace_back(SmoothLine{ratio * from, ratio * to, kHighlightWidth * ratio,
                                            testing::kRed, DeviceRect(kArea, ratio)});
      const Difference difference = Compare(ByQt(list), ByRaster(list));
      ink += difference.ink;
      apart += difference.apart;
      largest = std::max(largest, difference.largest);
    }
    EXPECT_LE(largest, kMostChannelDifference) << "at ratio " << ratio;
    EXPECT_LE(apart, kMostInkShare * ink) << "at ratio " << ratio << ": apart " << apart / ink;
  }
}

}  // namespace
}  // namespace chart
