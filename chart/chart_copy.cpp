#include "chart/chart_copy.h"

#include <cmath>
#include <span>

#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/point_text.h"
#include "chart/values/number_format.h"

namespace chart {

namespace {

constexpr std::string_view kHeading = "Index\tHodnota";
// A line's bytes, about: an index, a tab, a value of 17 digits with its sign, point and
// exponent, an end.
constexpr std::size_t kBytesPerLine = 28;
// How often the text asks whether it is still wanted: a few tens of microseconds apart.
constexpr std::size_t kLinesBetweenStops = 1024;
// Czech groups thousands with a no-break space.
constexpr std::string_view kGroupSeparator = "\xC2\xA0";

[[nodiscard]] std::string_view EndOf(LineEnd end) {
  return end == LineEnd::kCrLf ? "\r\n" : "\n";
}

// `count` in decimal, its thousands grouped.
[[nodiscard]] std::string Grouped(std::size_t count) {
  const NumberFormat czech{.groupSeparator = std::string(kGroupSeparator)};
  return FormatAxisValue(static_cast<double>(count), czech);
}

}  // namespace

PointsCopy::PointsCopy(const LineSeries& series, const AxisRange& bottom)
    : m_span(PointsInView(bottom, series.Count())) {
  if (Listed()) {
    const std::span<const double> values = series.Values().subspan(m_span.first, m_span.count);
    m_values.assign(values.begin(), values.end());
  }
}

std::string PointsCopy::Text(LineEnd end, std::stop_token stop) const {
  const std::string_view lineEnd = EndOf(end);
  std::string text;
  if (!Listed()) {
    text = TooManyPointsLine(m_span.count);
    text += lineEnd;
    return text;
  }
  text.reserve(kHeading.size() + lineEnd.size() + m_values.size() * kBytesPerLine);
  text += kHeading;
  text += lineEnd;
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    if (i % kLinesBetweenStops == 0 && stop.stop_requested()) {
      break;
    }
    AppendIndex(text, m_span.first + i);
    text += '\t';
    AppendValue(text, m_values[i]);
    text += lineEnd;
  }
  return text;
}

std::string TooManyPointsLine(std::size_t points) {
  return "Graf zobrazuje " + Grouped(points) + " bodů. Jako text se zkopírují, až jich po " +
         "přiblížení bude nejvýše " + Grouped(kMostCopiedPoints) + ".";
}

ChartCopy CopyChart(ChartState& chart, double ratio, Argb face) {
  return {chart.Picture(ratio, face), PointsCopy(chart.Series(), chart.BottomRange())};
}

}  // namespace chart
