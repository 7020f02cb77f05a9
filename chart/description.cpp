#include "chart/description.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "chart/data/line_series.h"
#include "chart/data/minmax_index.h"

namespace chart {

namespace {

// Czech counts its nouns in three forms: 1 bod, 2 to 4 body, 0 and 5 on bodů.
[[nodiscard]] std::string_view PointsNoun(std::size_t count) {
  if (count == 1) {
    return "bod";
  }
  return count >= 2 && count <= 4 ? "body" : "bodů";
}

}  // namespace

std::string DescribeChart(const LineSeries& series, const AxisRange& bottom, const AxisRange& left,
                          bool zoomed, const NumberFormat& numbers) {
  const std::size_t count = series.Count();
  if (count == 0) {
    return "Graf je prázdný, nemá žádné body.";
  }
  const auto number = [&numbers](double value) { return FormatAxisValue(value, numbers); };
  std::string text = std::to_string(count);
  text += ' ';
  text += PointsNoun(count);
  text += ". Vodorovně od " + number(bottom.min) + " do " + number(bottom.max) + ".";
  // The points in view are those whose index lies in the horizontal range.
  const double last = static_cast<double>(count - 1);
  const double first = std::ceil(std::fmax(bottom.min, 0.0));
  const double end = std::floor(std::fmin(bottom.max, last));
  MinMaxIndex::Extremes extremes;
  if (first <= end) {
    extremes = series.Index().Find(series.Values(), static_cast<std::size_t>(first),
                                   static_cast<std::size_t>(end));
  }
  if (extremes.least == MinMaxIndex::Extremes::npos) {
    text += " V zobrazeném rozsahu není žádný bod.";
  } else {
    text += " Nejnižší hodnota " + number(series.Y(extremes.least)) + ", nejvyšší " +
            number(series.Y(extremes.greatest)) + ".";
  }
  if (zoomed) {
    text += " Přiblíženo, svisle od " + number(left.min) + " do " + number(left.max) + ".";
  }
  return text;
}

}  // namespace chart
