// The generator, into the chart's series as the window fills it, against the plain yardstick;
// time per point.
#include <benchmark/benchmark.h>

#include <string>

#include "chart/line_series.h"
#include "graph/reference_waveform.h"
#include "graph/waveform.h"
#include "ui/series_adapter.h"

namespace {

// One period of N points: R = N, P = 1, so the run makes N + 1 points.
class BenchFields final : public radoz::ParameterSource {
 public:
  explicit BenchFields(long points) : m_res(std::to_string(points)) {}
  [[nodiscard]] std::string Text(radoz::Field field) const override {
    switch (field) {
      case radoz::Field::Perioda:
        return "1";
      case radoz::Field::Res:
        return m_res;
      case radoz::Field::Min:
        return "1";
      case radoz::Field::Max:
        return "2";
    }
    return {};
  }

 private:
  std::string m_res;
};

void BM_Generate(benchmark::State& state) {
  const BenchFields fields(state.range(0));
  chart::LineSeries series;
  radoz::ChartSeriesSink sink(series);
  for (auto _ : state) {
    radoz::VykresliGraf(fields, sink);
    benchmark::DoNotOptimize(series.Values().data());
  }
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0) + 1),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Reference(benchmark::State& state) {
  const BenchFields fields(state.range(0));
  for (auto _ : state) {
    radoz::ReferenceRun run = radoz::ReferenceWaveform(fields);
    benchmark::DoNotOptimize(run.y.data());
  }
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0) + 1),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Generate)->Arg(200)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Arg(200)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMillisecond);
