/*
 * Builds the text sentence by sentence: the point count picks the noun, the bottom range picks the
 * points in view, and the series' index finds their extremes, whose positions are turned back into
 * values.
 */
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
  // The whole count decides, not its last digit: 22 gives "bodů".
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
  MinMaxIndex::Extremes extremes;
  // Find takes its last point inclusively: first 10 and count 5 ask for 10 to 14. With a count of
  // 0 the subtraction would name a point before the first.
  if (const PointSpan view = PointsInView(bottom, count); view.count > 0) {
    extremes = series.Index().Find(series.Values(), view.first, view.first + view.count - 1);
  }
  // Also the case where Find was skipped.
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
