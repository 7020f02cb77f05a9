// A press of "Vykresli" until the chart is painted again, as the window runs it: the
// generator into the chart's series, then the chart's first paint of the new points (which
// completes the series' index). The large run is R = 10^6, P = 100 (10^8 points), the chart
// 1000 x 600.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/backed_memory.h"
#include "chart/qt/chart_view.h"
#include "graph/waveform.h"
#include "ui/series_adapter.h"

namespace {

// As in generate_bench.cpp: long enough after a free for a virtual machine's host to have
// taken the memory back.
constexpr std::chrono::seconds kRest{3};

const radoz::ParameterTexts kLargeRun{"100", "1000000", "1", "2"};
const radoz::ParameterTexts kDefaultRun{"2", "100", "1", "2"};

class PressedChart {
 public:
  PressedChart() : m_image(QSize(1000, 600), QImage::Format_ARGB32_Premultiplied) {
    m_chart.resize(m_image.size());
  }
  void Press(const radoz::ParameterTexts& texts) {
    radoz::ChartSeriesSink sink(m_chart.Series());
    radoz::GenerateWaveform(texts, sink);
  }
  void Paint() {
    QPainter painter(&m_image);
    m_chart.Paint(painter);
    benchmark::DoNotOptimize(m_image.constBits());
  }

 private:
  chart::ChartView m_chart;
  QImage m_image;
};

// The first press of the large run: the chart shows the default run, and the memory the
// large one takes was given back seconds before (the host may still back it).
void BM_PressAndPaintFresh(benchmark::State& state) {
  PressedChart chart;
  for (auto _ : state) {
    state.PauseTiming();
    chart.Press(kDefaultRun);
    chart.Paint();
    std::this_thread::sleep_for(kRest);
    state.ResumeTiming();
    chart.Press(kLargeRun);
    chart.Paint();
  }
}

// The same first press on memory the host has taken back, as a user's first press finds it
// long after other programs freed theirs: the backed free memory is held by the benchmark
// while the press runs. taken_GiB is what it held; unbacked is 1 where it reached memory the
// host had taken back, 0 where its bound stopped it first (then the press may have found
// backed memory too).
void BM_PressAndPaintReclaimed(benchmark::State& state) {
  PressedChart chart;
  radoz::bench::BackedMemoryTaker taker;
  double taken = 0;
  double unbacked = 1;
  for (auto _ : state) {
    state.PauseTiming();
    chart.Press(kDefaultRun);
    chart.Paint();
    std::this_thread::sleep_for(kRest);
    taker.Take();
    taken = std::max(taken, static_cast<double>(taker.Held()) / (1 << 30));
    unbacked = std::min(unbacked, taker.ReachedUnbacked() ? 1.0 : 0.0);
    state.ResumeTiming();
    chart.Press(kLargeRun);
    chart.Paint();
    state.PauseTiming();
    taker.GiveBack();
    state.ResumeTiming();
  }
  state.counters["taken_GiB"] = taken;
  state.counters["unbacked"] = unbacked;
}

// The large run pressed again: the series keeps its storage from the press before.
void BM_PressAndPaintKept(benchmark::State& state) {
  PressedChart chart;
  chart.Press(kLargeRun);
  chart.Paint();
  for (auto _ : state) {
    chart.Press(kLargeRun);
    chart.Paint();
  }
}

// The default run pressed after itself: what BM_SmallPressAfterLarge is measured against.
void BM_SmallPressAfterSmall(benchmark::State& state) {
  PressedChart chart;
  chart.Press(kDefaultRun);
  chart.Paint();
  for (auto _ : state) {
    chart.Press(kDefaultRun);
    chart.Paint();
  }
}

// The default run pressed right after the large one: the large run's storage is let go.
void BM_SmallPressAfterLarge(benchmark::State& state) {
  PressedChart chart;
  for (auto _ : state) {
    state.PauseTiming();
    chart.Press(kLargeRun);
    chart.Paint();
    state.ResumeTiming();
    chart.Press(kDefaultRun);
    chart.Paint();
  }
}

}  // namespace

// Wall time, the run's threads beside the caller's; one press a repetition where each needs a
// rest or a large press before it.
BENCHMARK(BM_PressAndPaintFresh)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressAndPaintReclaimed)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressAndPaintKept)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPressAfterSmall)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPressAfterLarge)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
