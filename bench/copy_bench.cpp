// Ctrl+C on the chart as the window has it (400 x 425, painted once, as on the screen): the key
// alone, which takes the picture and the points in view; the key and a paste of the text at
// once; and the core's writing of the text; for 10^6 points in view (every point listed) and
// 10^8 (the one line); and the picture's files for Windows' clipboard.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <map>
#include <memory>

#include "bench/ripple.h"
#include "chart/chart_copy.h"
#include "chart/data/line_series.h"
#include "chart/picture_file.h"
#include "chart/qt/chart_view.h"
#include "chart/raster/span_raster.h"

namespace {

constexpr QSize kChartSize{400, 425};

// One chart per point count, filled and painted once.
chart::ChartView& ChartWith(std::size_t count) {
  static std::map<std::size_t, std::unique_ptr<chart::ChartView>> charts;
  auto& view = charts[count];
  if (!view) {
    view = std::make_unique<chart::ChartView>();
    view->resize(kChartSize);
    view->SetTitle(QStringLiteral("Zkušební graf"));
    view->SetBottomAxisTitle(QStringLiteral("Perioda"));
    view->SetLeftAxisTitle(QStringLiteral("Amplituda"));
    radoz::bench::FillRipple(view->Series(), count);
    QImage screen(kChartSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    view->Paint(painter);
  }
  return *view;
}

void PressCopy(chart::ChartView& view) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(&view, &press);
}

void BM_CopyKey(benchmark::State& state) {
  chart::ChartView& view = ChartWith(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    PressCopy(view);
  }
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasImage()) {
    state.SkipWithError("nothing was copied");
  }
}
BENCHMARK(BM_CopyKey)->Arg(1'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

// A paste at once after the key, the worst case for the window: it waits for the rest of the
// text, which a thread writes from the key on.
void BM_CopyAndPasteAtOnce(benchmark::State& state) {
  chart::ChartView& view = ChartWith(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    PressCopy(view);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    bytes = static_cast<std::size_t>(data->data(QStringLiteral("text/plain")).size());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  if (bytes == 0) {
    state.SkipWithError("no text");
  }
}
BENCHMARK(BM_CopyAndPasteAtOnce)->Arg(1'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

// The core's text alone, from the points taken to the bytes.
void BM_PointsText(benchmark::State& state) {
  const chart::LineSeries& series = ChartWith(static_cast<std::size_t>(state.range(0))).Series();
  const chart::AxisRange all{0, static_cast<double>(series.Count() - 1)};
  for (auto _ : state) {
    const chart::PointsCopy copy(series, all);
    benchmark::DoNotOptimize(copy.Text());
  }
}
BENCHMARK(BM_PointsText)->Arg(1'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

// The picture as Windows' clipboard takes it: the core's PNG and bitmap of the chart's pixels.
void BM_PictureFiles(benchmark::State& state) {
  chart::ChartView& view = ChartWith(1'000'000);
  QImage image(kChartSize, QImage::Format_RGB32);
  QPainter painter(&image);
  view.Paint(painter);
  painter.end();
  const chart::SpanRaster pixels(reinterpret_cast<std::uint32_t*>(image.bits()),
                                 image.bytesPerLine(), {image.width(), image.height()}, {});
  std::size_t png = 0;
  std::size_t dib = 0;
  for (auto _ : state) {
    png = chart::EncodePng(pixels).size();
    dib = chart::EncodeDib(pixels).size();
  }
  state.counters["png_bytes"] = static_cast<double>(png);
  state.counters["dib_bytes"] = static_cast<double>(dib);
}
BENCHMARK(BM_PictureFiles)->Unit(benchmark::kMillisecond);

}  // namespace
