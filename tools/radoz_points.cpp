// radoz-points [--summary] [--reference] PERIOD RESOLUTION MIN MAX
// Runs the waveform generator on the four texts as typed into the window's fields and prints
// the points ("X Y label", Y in shortest round-trip form) or a one-line summary. The points go
// into the chart's own series, as the window's do, on every platform. --reference runs the
// plain reference loop instead, as a yardstick for the generator's time as a whole process.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/point_text.h"
#include "graph/failures.h"
#include "graph/int_text.h"
#include "graph/reference_waveform.h"
#include "graph/waveform.h"
#include "tools/console.h"
#include "ui/series_adapter.h"

namespace {

int Usage() {
  radoz::tools::Print(stderr,
                      "usage: radoz-points [--summary] [--reference] PERIOD RESOLUTION MIN MAX\n");
  return 2;
}

void PrintSummary(radoz::tools::Output& output, std::span<const double> y) {
  if (y.empty()) {
    output.Print("points=0\n");
    return;
  }
  double sum = 0;
  double least = y.front();
  double greatest = y.front();
  for (const double v : y) {
    sum += v;
    least = v < least ? v : least;
    greatest = v > greatest ? v : greatest;
  }
  char line[128];
  std::snprintf(line, sizeof(line), "points=%zu sum=%.17g min=%.17g max=%.17g\n", y.size(), sum,
                least, greatest);
  output.Print(line);
}

// Labels are the points' own indices: the chart series' labels, or for the reference the
// index in decimal.
template <class LabelOf>
void PrintPoints(radoz::tools::Output& output, std::span<const double> y, LabelOf labelOf) {
  std::string out;
  constexpr std::size_t kFlushAt = 1 << 16;
  for (std::size_t i = 0; i < y.size(); ++i) {
    chart::AppendValue(out, static_cast<double>(i));
    out += ' ';
    chart::AppendValue(out, y[i]);
    out += ' ';
    out += labelOf(i);
    out += '\n';
    if (out.size() >= kFlushAt) {
      output.Print(out);
      out.clear();
    }
  }
  output.Print(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = radoz::tools::Arguments(argc, argv);
  std::size_t first = 0;
  bool summary = false;
  bool reference = false;
  for (; first < arguments.size(); ++first) {
    const std::string_view option(arguments[first]);
    if (option == "--summary") {
      summary = true;
    } else if (option == "--reference") {
      reference = true;
    } else {
      break;
    }
  }
  constexpr std::size_t kTexts = 4;
  if (arguments.size() - first != kTexts)
    return Usage();

  const radoz::ParameterTexts texts{arguments[first], arguments[first + 1], arguments[first + 2],
                                    arguments[first + 3]};
  chart::LineSeries series;
  radoz::ReferenceRun plain;
  try {
    if (reference) {
      plain = radoz::ReferenceWaveform(texts);
    } else {
      radoz::ChartSeriesSink sink(series);
      radoz::GenerateWaveform(texts, sink);
    }
  } catch (const radoz::Exception& failure) {
    radoz::tools::Print(stderr, std::string(failure.ClassName()) + ": " + failure.Message() + "\n");
    return 1;
  }
  const std::span<const double> y = reference ? std::span<const double>(plain.y) : series.Values();
  const auto indexLabel = [](std::size_t i) {
    return radoz::IntToStr(static_cast<std::int64_t>(i));
  };
  radoz::tools::Output output("radoz-points");
  if (summary) {
    PrintSummary(output, y);
  } else if (reference) {
    PrintPoints(output, y, indexLabel);
  } else {
    PrintPoints(output, y, [&series](std::size_t i) { return series.Label(i); });
  }
  return output.Finish();
}
