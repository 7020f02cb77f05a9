// The curve's own rasteriser, which the Windows chart runs where Qt's painter would on Linux:
// the curve of a sparse run (polylines straight onto the frame) and of a dense one (the curve
// layer of spans and polylines), each beside Qt's painter drawing the same strokes, the layer
// blended onto a frame, and the highlighted segment.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/ripple.h"
#include "chart/data/line_series.h"
#include "chart/display/display_list.h"
#include "chart/qt/painter_replay.h"
#include "chart/raster/curve_raster.h"
#include "chart/raster/span_raster.h"
#include "chart/scene/curve.h"
#include "chart/scene/plot_mapping.h"

namespace {

// The plotting area of a chart of 1000 x 600, as the paint benchmarks draw it.
constexpr chart::Rect kArea{60, 30, 920, 520};
constexpr chart::Size kFrame{1000, 600};
constexpr chart::Argb kRed{0xffff0000U};

// A slow sine with a fast ripple, as in the paint benchmarks, with the axes fitted to the
// points (a thousand of them zigzag over the area's whole height), reduced to the area's device
// columns and stroked.
[[nodiscard]] std::vector<double> Ripple(std::size_t count) {
  std::vector<double> ys(count);
  for (std::size_t i = 0; i < count; ++i) {
    ys[i] = radoz::bench::RippleAt(i);
  }
  return ys;
}

struct Curve {
  Curve(std::size_t count, double ratio) : ys(Ripple(count)), mapping(MappingOf(ys, ratio)) {
    series.AddIndexed(ys, kRed);
    strokes = chart::StrokeCurve(series, chart::ReducedCurve(series, mapping),
                                 chart::CurveWidthAt(ratio));
  }
  [[nodiscard]] static chart::PlotMapping MappingOf(const std::vector<double>& ys, double ratio) {
    const auto [least, greatest] = std::minmax_element(ys.begin(), ys.end());
    return {kArea, {0, static_cast<double>(ys.size() - 1)}, {*least, *greatest}, ratio};
  }
  std::vector<double> ys;
  chart::LineSeries series;
  chart::PlotMapping mapping;
  chart::CurveStrokes strokes;
};

// A frame's pixels, and the raster over them.
class Pixels {
 public:
  explicit Pixels(double ratio)
      : m_image(static_cast<int>(kFrame.width * ratio), static_cast<int>(kFrame.height * ratio),
                QImage::Format_ARGB32_Premultiplied) {
    m_image.fill(Qt::white);
  }
  [[nodiscard]] chart::SpanRaster Raster() {
    return {reinterpret_cast<std::uint32_t*>(m_image.bits()),
            m_image.bytesPerLine(),
            {m_image.width(), m_image.height()},
            {0, 0}};
  }
  [[nodiscard]] QImage& Image() { return m_image; }

 private:
  QImage m_image;
};

[[nodiscard]] chart::DisplayList CurveList(const Curve& curve, std::uint64_t key) {
  chart::DisplayList list;
  list.ratio = curve.mapping.Ratio();
  chart::AppendCurve(list, curve.strokes, curve.mapping.DeviceArea(), key);
  return list;
}

// The sparse curve's polylines, straight onto the frame, every frame.
void BM_RasterPolylines(benchmark::State& state) {
  const Curve curve(static_cast<std::size_t>(state.range(0)), 1);
  Pixels pixels(1);
  chart::SpanRaster frame = pixels.Raster();
  const chart::DisplayList list = CurveList(curve, 1);
  chart::CurveReplay replay;
  for (auto _ : state) {
    for (const chart::DrawCommand& command : list.commands) {
      replay.Draw(frame, std::get<chart::Polyline>(command));
    }
    benchmark::DoNotOptimize(pixels.Image().constBits());
  }
}

void BM_QtPolylines(benchmark::State& state) {
  const Curve curve(static_cast<std::size_t>(state.range(0)), 1);
  Pixels pixels(1);
  const chart::DisplayList list = CurveList(curve, 1);
  chart::qt::PainterReplay replay;
  for (auto _ : state) {
    QPainter painter(&pixels.Image());
    replay.Replay(painter, list, QFont());
    painter.end();
    benchmark::DoNotOptimize(pixels.Image().constBits());
  }
}

// The dense curve's layer made anew, as after each change of the scene: a new key each frame.
void BM_RasterCurveLayer(benchmark::State& state) {
  const Curve curve(static_cast<std::size_t>(state.range(0)), 1);
  Pixels pixels(1);
  chart::SpanRaster frame = pixels.Raster();
  chart::CurveReplay replay;
  std::uint64_t key = 0;
  for (auto _ : state) {
    const chart::DisplayList list = CurveList(curve, ++key);
    replay.Draw(frame, std::get<chart::CurveLayer>(list.commands.front()));
    benchmark::DoNotOptimize(pixels.Image().constBits());
  }
}

void BM_QtCurveLayer(benchmark::State& state) {
  const Curve curve(static_cast<std::size_t>(state.range(0)), 1);
  Pixels pixels(1);
  chart::qt::PainterReplay replay;
  std::uint64_t key = 0;
  for (auto _ : state) {
    QPainter painter(&pixels.Image());
    replay.Replay(painter, CurveList(curve, ++key), QFont());
    painter.end();
    benchmark::DoNotOptimize(pixels.Image().constBits());
  }
}

// The kept layer blended onto a frame, as a hover or a repaint does with it.
void BM_RasterKeptLayer(benchmark::State& state) {
  const Curve curve(static_cast<std::size_t>(state.range(0)), 1);
  Pixels pixels(1);
  chart::SpanRaster frame = pixels.Raster();
  chart::CurveReplay replay;
  const chart::DisplayList list = CurveList(curve, 1);
  for (auto _ : state) {
    replay.Draw(frame, std::get<chart::CurveLayer>(list.commands.front()));
    benchmark::DoNotOptimize(pixels.Image().constBits());
  }
}

// The highlighted segment: three logical pixels wide, steep, across the area.
void BM_RasterHighlight(benchmark::State& state) {
  Pixels pixels(2);
  chart::SpanRaster frame = pixels.Raster();
  chart::CurveReplay replay;
  constexpr double kRatio = 2;
  const chart::SmoothLine line{
      kRatio * chart::PointF{400.3, 60.2}, kRatio * chart::PointF{402.9, 520.7},
      chart::kHighlightWidth * kRatio, kRed, chart::DeviceRect(kArea, kRatio)};
  for (auto _ : state) {
    replay.Draw(frame, line);
    benchmark::DoNotOptimize(pixels.Image().constBits());
  }
}

}  // namespace

BENCHMARK(BM_RasterPolylines)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtPolylines)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterCurveLayer)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtCurveLayer)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterKeptLayer)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterHighlight)->Unit(benchmark::kMicrosecond);
