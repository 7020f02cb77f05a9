// The generator, into the chart's series as the window fills it, against the plain yardstick;
// time per point. Kept storage: the series keeps its room from one run to the next, as between
// two presses of "Vykresli" for the same run. Fresh storage: the room is taken from the system
// for each run, after a rest, as at a user's first press.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "chart/data/line_series.h"
#include "chart/qt/chart_view.h"
#include "graph/reference_waveform.h"
#include "graph/waveform.h"
#include "ui/series_adapter.h"

namespace {

// Long enough after a free that a virtual machine has handed the freed memory back to its
// host (Linux reports free pages two seconds after they are freed): a first press finds
// memory in that state.
constexpr std::chrono::seconds kRest{3};

// One period of N points: R = N, P = 1, so the run makes N + 1 points.
radoz::ParameterTexts OnePeriod(std::int64_t points) {
  return {"1", std::to_string(points), "1", "2"};
}

void SetTimePerPoint(benchmark::State& state) {
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0) + 1),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every repetition, the first iteration of each included, runs on storage kept from a run
// before, so that none times the taking of memory.
void BM_GenerateKept(benchmark::State& state) {
  static std::map<std::int64_t, std::unique_ptr<chart::LineSeries>> kept;
  const radoz::ParameterTexts texts = OnePeriod(state.range(0));
  std::unique_ptr<chart::LineSeries>& series = kept[state.range(0)];
  if (!series) {
    series = std::make_unique<chart::LineSeries>();
  }
  radoz::ChartSeriesSink sink(*series);
  if (series->Count() == 0) {
    radoz::GenerateWaveform(texts, sink);
  }
  for (auto _ : state) {
    radoz::GenerateWaveform(texts, sink);
    benchmark::DoNotOptimize(series->Values().data());
  }
  SetTimePerPoint(state);
}

// Each run on storage taken afresh, given back by the run before and left to rest first.
void BM_GenerateFresh(benchmark::State& state) {
  const radoz::ParameterTexts texts = OnePeriod(state.range(0));
  chart::LineSeries series;
  radoz::ChartSeriesSink sink(series);
  for (auto _ : state) {
    state.PauseTiming();
    series.Release();
    std::this_thread::sleep_for(kRest);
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

}  // namespace

// The run's threads work beside the caller's: wall time is what a user waits.
BENCHMARK(BM_GenerateKept)
    ->Arg(200)
    ->Arg(100000)
    ->Arg(10000000)
    ->Arg(100000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// One run a repetition, each after its rest: the repetitions show the spread.
BENCHMARK(BM_GenerateFresh)
    ->Arg(10000000)
    ->Arg(100000000)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Arg(200)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
