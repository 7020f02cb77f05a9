// The reduced curve against every point, drawn at device pixel ratios 1, 1.5 and 2 by Qt's own
// painter through every point and by the chart's replay of its strokes, one logical pixel wide:
// a hairline at a ratio of 1, wider above it, where every point is drawn as an ideal drawing
// covers it (wide_reference.h).
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/display/display_list.h"
#include "chart/qt/conversions.h"
#include "chart/qt/painter_replay.h"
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

constexpr QSize kImageSize{440, 320};
// A wide curve against the ideal drawing of every point.
constexpr int kMostWideChannelDifference = 100;
constexpr double kMostWideInkShare = 0.03;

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
  // What another drawing of a polyline would do: a pen of the chart's width, in device pixels.
  // A wide one is squared off beyond the points (Qt's default), so that a segment shorter than
  // a pixel does not leave to chance which pixels it covers.
  QPainter& Device() {
    m_painter.scale(1 / m_ratio, 1 / m_ratio);
    m_painter.setClipRect(m_clip);
    QPen pen(Qt::red);
    const double width = CurveWidthAt(m_ratio);
    if (width > 1) {
      pen.setWidthF(width);
    } else {
      pen.setWidth(1);
      pen.setCosmetic(true);
    }
    m_painter.setPen(pen);
    return m_painter;
  }
  QPainter& Logical() { return m_painter; }
  [[nodiscard]] const QImage& Image() const { return m_image; }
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

// Qt's smooth one-pixel pen through `points`, or a wide curve's ideal drawing.
[[nodiscard]] QImage PlainPolyline(const std::vector<QPointF>& points, const PlotMapping& mapping,
                                   double ratio) {
  if (CurveWidthAt(ratio) > 1) {
    return testing::WideReference(points, mapping.DeviceArea(), kImageSize * ratio, ratio,
                                  CurveWidthAt(ratio));
  }
  Picture picture(ratio, mapping, true);
  picture.Device().drawPolyline(points.data(), static_cast<int>(points.size()));
  return picture.Done();
}

[[nodiscard]] QImage Strokes(const LineSeries& series, const std::vector<CurvePoint>& curve,
                             const PlotMapping& mapping, double ratio) {
  Picture picture(ratio, mapping, true);
  const CurveStrokes strokes = StrokeCurve(series, curve, CurveWidthAt(ratio));
  DisplayList list;
  list.ratio = ratio;
  AppendCurve(list, strokes, mapping.DeviceArea(), 1);
  qt::PainterReplay().Replay(picture.Logical(), testing::OnWhite(list, picture.Image()), QFont());
  return picture.Done();
}

class ReducedDrawing : public ::testing::TestWithParam<std::tuple<ZoomCase, double>> {};

TEST_P(ReducedDrawing, LooksTheSameAsEveryPoint) {
  const auto& [c, ratio] = GetParam();
  LineSeries series;
  const PlotMapping mapping = testing::ZoomMapping(series, c, ratio);

  const std::vector<CurvePoint> every = EveryPointCurve(series, mapping);
  const std::vector<CurvePoint> reduced = ReducedCurve(series, mapping);
  EXPECT_LE(reduced.size(), 4 * static_cast<std::size_t>(mapping.DeviceArea().width) + 2);

  // Segment by segment without anti-aliasing, at the chart's width, the reduction covers the
  // very same pixels.
  const Difference aliased =
      Compare(Segments(every, mapping, ratio), Segments(reduced, mapping, ratio));
  EXPECT_EQ(aliased.pixels, 0) << "largest channel difference " << aliased.largest;
  // The chart's strokes of the reduced curve against a plain anti-aliased polyline through every
  // point: the many overlapping segments of a dense column blend its end pixels a little darker
  // than the span that stands for them; no pixel is drawn in one picture and left out in the
  // other. A wide curve covers what every point covers, to the sampling of either drawing.
  const Difference smooth = Compare(PlainPolyline(Positions(every), mapping, ratio),
                                    Strokes(series, reduced, mapping, ratio));
  const bool wide = CurveWidthAt(ratio) > 1;
  EXPECT_LE(smooth.largest, wide ? kMostWideChannelDifference : kMostChannelDifference);
  EXPECT_LE(smooth.apart, (wide ? kMostWideInkShare : kMostInkShare) * smooth.ink)
      << "apart " << smooth.apart / smooth.ink << " of the ink";
}

INSTANTIATE_TEST_SUITE_P(Zooms, ReducedDrawing,
                         ::testing::Combine(::testing::ValuesIn(testing::kZoomCases),
                                            ::testing::Values(1.0, 1.5, 2.0)),
                         testing::ZoomName);

class SmoothCurve : public ::testing::TestWithParam<std::tuple<int, double>> {};

// Against a polyline drawn by the same painter through every point at its exact place, no
// column of the chart's curve carries more or less ink (a join drawn twice) or stands higher
// or lower (a point moved sideways onto a pixel's centre).
TEST_P(SmoothCurve, HasNoKinksAgainstAPolylineThroughEveryPoint) {
  const auto [width, ratio] = GetParam();
  LineSeries series;
  const PlotMapping mapping = testing::DefaultRunMapping(series, width, ratio);
  std::vector<QPointF> exact;
  for (std::size_t i = 0; i < series.Count(); ++i) {
    exact.emplace_back(mapping.DeviceXOf(static_cast<double>(i)), mapping.DeviceYOf(series.Y(i)));
  }
  const std::vector<ColumnInk> reference =
      Columns(PlainPolyline(exact, mapping, ratio), mapping.DeviceArea());
  const std::vector<ColumnInk> drawn =
      Columns(Strokes(series, ReducedCurve(series, mapping), mapping, ratio), mapping.DeviceArea());
  EXPECT_EQ(testing::Kinks(reference, drawn), 0) << "of " << drawn.size() << " columns";
}

INSTANTIATE_TEST_SUITE_P(DefaultRun, SmoothCurve,
                         ::testing::Combine(::testing::ValuesIn(testing::kDefaultRunWidths),
                                            ::testing::ValuesIn(testing::kDefaultRunRatios)),
                         testing::DefaultRunName);

}  // namespace
}  // namespace chart
