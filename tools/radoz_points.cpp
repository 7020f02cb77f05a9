// radoz-points [--summary] PERIOD RESOLUTION MIN MAX
// Runs the waveform generator on the four texts as typed into the window's fields, into the
// chart's own series as the window does, and prints the points ("X Y label", Y in shortest
// round-trip form) or a one-line summary.
#include <charconv>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "chart/line_series.h"
#include "graph/failures.h"
#include "graph/int_text.h"
#include "graph/waveform.h"
#include "ui/series_adapter.h"

namespace {

class ArgumentFields final : public radoz::ParameterSource {
 public:
  explicit ArgumentFields(char** texts) : m_texts(texts) {}
  [[nodiscard]] std::string Text(radoz::Field field) const override {
    switch (field) {
      case radoz::Field::Perioda:
        return m_texts[0];
      case radoz::Field::Res:
        return m_texts[1];
      case radoz::Field::Min:
        return m_texts[2];
      case radoz::Field::Max:
        return m_texts[3];
    }
    return {};
  }

 private:
  char** m_texts;
};

int Usage() {
  std::fputs("usage: radoz-points [--summary] PERIOD RESOLUTION MIN MAX\n", stderr);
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

void PrintPoints(const chart::LineSeries& series) {
  std::string out;
  constexpr std::size_t kFlushAt = 1 << 16;
  char number[64];
  for (std::size_t i = 0; i < series.Count(); ++i) {
    char* end = std::to_chars(number, number + sizeof(number), series.X(i)).ptr;
    out.append(number, end);
    out += ' ';
    end = std::to_chars(number, number + sizeof(number), series.Y(i)).ptr;
    out.append(number, end);
    out += ' ';
    out += series.Label(i).toStdString();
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
  if (argc > 1 && std::string_view(argv[1]) == "--summary") {
    summary = true;
    first = 2;
  }
  if (argc - first != 4)
    return Usage();

  const ArgumentFields fields(argv + first);
  chart::LineSeries series;
  radoz::ChartSeriesSink sink(series);
  try {
    radoz::VykresliGraf(fields, sink);
  } catch (const radoz::Exception& failure) {
    std::fprintf(stderr, "%s: %s\n", failure.ClassName(), failure.what());
    return 1;
  }
  if (summary) {
    PrintSummary(series.Values());
  } else {
    PrintPoints(series);
  }
  return 0;
}
