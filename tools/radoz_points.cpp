// radoz-points [--summary] [--reference] PERIOD RESOLUTION MIN MAX
// Runs the waveform generator on the four texts as typed into the window's fields, into the
// chart's own series as the window does, and prints the points ("X Y label", Y in shortest
// round-trip form) or a one-line summary. --reference runs the plain sinl loop instead, as
// a yardstick for the generator's time as a whole process.
#include <charconv>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "chart/line_series.h"
#include "graph/failures.h"
#include "graph/int_text.h"
#include "graph/reference_waveform.h"
#include "graph/waveform.h"
#include "ui/series_adapter.h"

namespace {

int Usage() {
  std::fputs("usage: radoz-points [--summary] [--reference] PERIOD RESOLUTION MIN MAX\n", stderr);
  return 2;
}

void PrintSummary(std::span<const double> y) {
  if (y.empty()) {
    std::puts("points=0");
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
  std::printf("points=%zu sum=%.17g min=%.17g max=%.17g\n", y.size(), sum, least, greatest);
}

// Labels are the points' own indices: the series' labels for the generator's points, the
// index in decimal for the reference's.
template <class LabelOf>
void PrintPoints(std::span<const double> y, LabelOf labelOf) {
  std::string out;
  constexpr std::size_t kFlushAt = 1 << 16;
  char number[64];
  for (std::size_t i = 0; i < y.size(); ++i) {
    char* end = std::to_chars(number, number + sizeof(number), static_cast<double>(i)).ptr;
    out.append(number, end);
    out += ' ';
    end = std::to_chars(number, number + sizeof(number), y[i]).ptr;
    out.append(number, end);
    out += ' ';
    out += labelOf(i);
    out += '\n';
    if (out.size() >= kFlushAt) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool summary = false;
  bool reference = false;
  for (; first < argc; ++first) {
    const std::string_view option(argv[first]);
    if (option == "--summary") {
      summary = true;
    } else if (option == "--reference") {
      reference = true;
    } else {
      break;
    }
  }
  if (argc - first != 4)
    return Usage();

  const radoz::ParameterTexts texts{argv[first], argv[first + 1], argv[first + 2], argv[first + 3]};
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
    std::fprintf(stderr, "%s: %s\n", failure.ClassName(), failure.what());
    return 1;
  }
  const std::span<const double> y = reference ? std::span<const double>(plain.y) : series.Values();
  if (summary) {
    PrintSummary(y);
  } else if (reference) {
    PrintPoints(y, [](std::size_t i) { return radoz::IntToStr(static_cast<std::int64_t>(i)); });
  } else {
    PrintPoints(y, [&series](std::size_t i) { return series.Label(i).toStdString(); });
  }
  return 0;
}
