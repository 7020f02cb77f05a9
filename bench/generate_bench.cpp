// The generator, into the chart's series as the window fills it, against the plain yardstick;
// time per point. Then what a press of "Vykresli" costs until the chart is painted again.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "chart/line_series.h"
#include "chart/qt/chart_view.h"
#include "graph/reference_waveform.h"
#include "graph/waveform.h"
#include "ui/series_adapter.h"

namespace {

// One period of N points: R = N, P = 1, so the run makes N + 1 points.
radoz::ParameterTexts OnePeriod(std::int64_t points) {
  return {"1", std::to_string(points), "1", "2"};
}

void SetTimePerPoint(benchmark::State& state) {
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0) + 1),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs after the first: the series keeps its storage, as it does between two presses.
void BM_Generate(benchmark::State& state) {
  const radoz::ParameterTexts texts = OnePeriod(state.range(0));
  chart::LineSeries series;
  radoz::ChartSeriesSink sink(series);
  for (auto _ : state) {
    radoz::GenerateWaveform(texts, sink);
    benchmark::DoNotOptimize(series.Values().data());
  }
  SetTimePerPoint(state);
}

// Each run on fresh storage, as after a run that failed (say "Out of memory") or made no
// points gave it back: what the next large run then pays for faulting its pages in.
void BM_GenerateFresh(benchmark::State& state) {
  const radoz::ParameterTexts texts = OnePeriod(state.range(0));
  chart::LineSeries series;
  radoz::ChartSeriesSink sink(series);
  for (auto _ : state) {
    state.PauseTiming();
    series.Release();
    state.ResumeTiming();
    radoz::GenerateWaveform(texts, sink);
    benchmark::DoNotOptimize(series.Values().data());
  }
  SetTimePerPoint(state);
}

void BM_Reference(benchmark::State& state) {
  const radoz::ParameterTexts texts = OnePeriod(state.range(0));
  for (auto _ : state) {
    radoz::ReferenceRun run = radoz::ReferenceWaveform(texts);
    benchmark::DoNotOptimize(run.y.data());
  }
  SetTimePerPoint(state);
}

// A press of "Vykresli" for R = 10^6, P = 100 (10^8 points): the run, then the chart's first
// paint of it (which brings the series' index up to date). Arg 1: the storage is fresh, as
// after a failed run or at the first press; arg 0: it is kept from the press before.
void BM_PressAndPaint(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  const radoz::ParameterTexts texts{"100", "1000000", "1", "2"};
  chart::ChartView chart;
  chart.resize(1000, 600);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  radoz::ChartSeriesSink sink(chart.Series());
  radoz::GenerateWaveform(texts, sink);
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      chart.Series().Release();
      state.ResumeTiming();
    }
    radoz::GenerateWaveform(texts, sink);
    QPainter painter(&image);
    chart.Paint(painter);
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace

BENCHMARK(BM_Generate)->Arg(200)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateFresh)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Arg(200)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressAndPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
