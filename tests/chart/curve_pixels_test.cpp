// The reduced curve against every point, drawn at device pixel ratios 1, 1.5 and 2 by Qt's own
// painter through every point and by the chart's replay of its strokes.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chart/curve.h"
#include "chart/display_list.h"
#include "chart/line_series.h"
#include "chart/qt/conversions.h"
#include "chart/qt/painter_replay.h"
#include "colors.h"
#include "default_run.h"

namespace chart {
namespace {

using testing::DefaultRun;

constexpr Rect kArea{10, 10, 400, 300};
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
  series.AddIndexed(ys, testing::kRed);
}

[[nodiscard]] std::vector<QPointF> Positions(const std::vector<CurvePoint>& curve) {
  std::vector<QPointF> points;
  for (const CurvePoint& point : curve) {
    points.push_back(qt::ToQPointF(point.position));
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
    m_clip = qt::ToQRect(mapping.DeviceArea());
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
    painter.drawLine(qt::ToQPointF(curve[end - 1].position), qt::ToQPointF(curve[end].position));
  }
  return picture.Done();
}

[[nodiscard]] QImage PlainPolyline(const std::vector<QPointF>& points, const PlotMapping& mapping,
                                   double ratio) {
  Picture picture(ratio, mapping, true);
  picture.Device().drawPolyline(points.data(), static_cast<int>(points.size()));
  return picture.Done();
}

[[nodiscard]] QImage Strokes(const LineSeries& series, const std::vector<CurvePoint>& curve,
                             const PlotMapping& mapping, double ratio) {
  Picture picture(ratio, mapping, true);
  const CurveStrokes strokes = StrokeCurve(series, curve);
  DisplayList list;
  list.ratio = ratio;
  AppendCurve(list, strokes, mapping.DeviceArea(), 1);
  qt::PainterReplay().Replay(picture.Logical(), list, QFont());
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
  EXPECT_LE(reduced.size(), 4 * static_cast<std::size_t>(mapping.DeviceArea().width) + 2);

  // Segment by segment without anti-aliasing, the reduction covers the very same pixels.
  const Difference aliased =
      Compare(Segments(every, mapping, ratio), Segments(reduced, mapping, ratio));
  EXPECT_EQ(aliased.pixels, 0) << "largest channel difference " << aliased.largest;
  // The chart's strokes of the reduced curve against a plain anti-aliased polyline through every
  // point: the many overlapping segments of a dense column blend its end pixels a little darker
  // than the span that stands for them; no pixel is drawn in one picture and left out in the
  // other.
  const Difference smooth = Compare(PlainPolyline(Positions(every), mapping, ratio),
                                    Strokes(series, reduced, mapping, ratio));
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

[[nodiscard]] std::vector<ColumnInk> Columns(const QImage& image, const Rect& area) {
  std::vector<ColumnInk> columns;
  for (int x = area.left; x <= area.Right(); ++x) {
    ColumnInk column;
    double moment = 0;
    for (int y = area.top; y <= area.Bottom(); ++y) {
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
  series.AddIndexed(DefaultRun(), testing::kRed);
  const auto [least, greatest] =
      std::minmax_element(series.Values().begin(), series.Values().end());
  const PlotMapping mapping(Rect{40, 20, width, 240}, {0, 200}, {*least, *greatest}, ratio);
  std::vector<QPointF> exact;
  for (std::size_t i = 0; i < series.Count(); ++i) {
    exact.emplace_back(mapping.DeviceXOf(static_cast<double>(i)), mapping.DeviceYOf(series.Y(i)));
  }
  const std::vector<ColumnInk> reference =
      Columns(PlainPolyline(exact, mapping, ratio), mapping.DeviceArea());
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

}  // namespace
}  // namespace chart
