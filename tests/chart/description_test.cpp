// The chart told in words: what it says for each kind of series and view, and that the chart's
// state tells of each change once.
#include "chart/description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "colors.h"
#include "default_run.h"
#include "fixed_measure.h"

namespace chart {
namespace {

// Stands for a point without a value, so that a series can hold points and still have neither a
// least nor a greatest one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One case of the table: the series and view handed to DescribeChart and the exact sentences it
// must give back. The rows are filled by position, so a field added or moved here shifts the
// meaning of each row below.
struct DescriptionRow {
  // Also becomes the last part of the test's name, so GoogleTest needs it unique in the table and
  // made of letters, digits and underscores.
  const char* name;
  // A value's place in the list is its horizontal position: {1, -1.5, 0.25} puts -1.5 at 1.
  std::vector<double> values;
  std::optional<AxisRange> bottom;  // a zoom's or scroll's; else fitted to the points
  // The vertical range shown. It appears in the expected words ("svisle od -2 do 2") in the rows
  // that give a bottom range; the other rows' words leave it out.
  AxisRange left;
  NumberFormat numbers;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DescriptionRow; without it a failing row would be printed as raw bytes.
void PrintTo(const DescriptionRow& row, std::ostream* out) {
  *out << row.name;
}

class DescriptionTest : public ::testing::TestWithParam<DescriptionRow> {};

// Builds a fresh series for the row and compares the whole text, so a changed space or full stop
// fails too.
TEST_P(DescriptionTest, Says) {
  const DescriptionRow& row = GetParam();
  LineSeries series;
  series.AddIndexed(row.values, testing::kRed);
  // The range from the first index to the last: three values give 0..2. An empty list is handled
  // apart because size() is unsigned and size() - 1 would wrap to a huge number.
  const AxisRange fitted{0, row.values.empty() ? 0 : static_cast<double>(row.values.size() - 1)};
  // A row that gives a bottom range counts as zoomed: has_value() is passed as the flag that
  // brings in the "Přiblíženo" sentence.
  EXPECT_EQ(DescribeChart(series, row.bottom.value_or(fitted), row.left, row.bottom.has_value(),
                          row.numbers),
            row.expected);
}

// A decimal comma and a no-break space between groups of digits, so 1500.5 reads 1 500,5 and
// cannot be broken across lines.
NumberFormat Czech() {
  NumberFormat czech;
  czech.decimalPoint = ",";
  czech.groupSeparator = "\u00a0";
  return czech;
}

// The counts 1, 3 and 5 cover the three Czech forms: bod, body, bodů. In Zoomed the range
// 0.5..2.25 holds indices 1 and 2, so the extremes are -1.5 and 0.25, while 1 at index 0 and 3 at
// index 3 stay out although the count still says 4. The range's end belongs to it: -3..0 still
// finds the point at 0. Points that are no numbers are counted, yet give no extremes.
INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionTest,
    ::testing::Values(
        DescriptionRow{"Empty", {}, {}, {}, {}, "Graf je prázdný, nemá žádné body."},
        DescriptionRow{"OnePoint",
                       {2},
                       {},
                       {2, 2},
                       {},
                       "1 bod. Vodorovně od 0 do 0. Nejnižší hodnota 2, nejvyšší 2."},
        DescriptionRow{"ThreePoints",
                       {1, -1.5, 0.25},
                       {},
                       {-1.5, 1},
                       {},
                       "3 body. Vodorovně od 0 do 2. Nejnižší hodnota -1.5, nejvyšší 1."},
        DescriptionRow{"FivePoints",
                       {0, 1, 2, 3, 4},
                       {},
                       {0, 4},
                       {},
                       "5 bodů. Vodorovně od 0 do 4. Nejnižší hodnota 0, nejvyšší 4."},
        // Only the points whose index lies in the range shown count.
        DescriptionRow{"Zoomed",
                       {1, -1.5, 0.25, 3},
                       AxisRange{0.5, 2.25},
                       {-2, 2},
                       {},
                       "4 body. Vodorovně od 0.5 do 2.25. Nejnižší hodnota -1.5, nejvyšší "
                       "0.25. Přiblíženo, svisle od -2 do 2."},
        DescriptionRow{"ZoomedBetweenPoints",
                       {1, -1.5, 0.25},
                       AxisRange{0.25, 0.75},
                       {0, 1},
                       {},
                       "3 body. Vodorovně od 0.25 do 0.75. V zobrazeném rozsahu není žádný "
                       "bod. Přiblíženo, svisle od 0 do 1."},
        DescriptionRow{"ScrolledPastTheEnd",
                       {1, 2},
                       AxisRange{5, 9},
                       {1, 2},
                       {},
                       "2 body. Vodorovně od 5 do 9. V zobrazeném rozsahu není žádný bod. "
                       "Přiblíženo, svisle od 1 do 2."},
        DescriptionRow{"ScrolledBeforeTheStart",
                       {1, 2},
                       AxisRange{-3, 0},
                       {1, 2},
                       {},
                       "2 body. Vodorovně od -3 do 0. Nejnižší hodnota 1, nejvyšší 1. "
                       "Přiblíženo, svisle od 1 do 2."},
        DescriptionRow{"NoNumbers",
                       {kNaN, kNaN},
                       {},
                       {},
                       {},
                       "2 body. Vodorovně od 0 do 1. V zobrazeném rozsahu není žádný bod."},
        DescriptionRow{"CzechNumbers",
                       {1500.5, -0.125},
                       {},
                       {-0.125, 1500.5},
                       Czech(),
                       "2 body. Vodorovně od 0 do 1. Nejnižší hodnota -0,125, nejvyšší "
                       "1\u00a0500,5."}),
    [](const auto& info) { return std::string(info.param.name); });

// The chart's state tells of a changed description once after each change of what it shows:
// a draw, a zoom, a scroll and the zoom's undoing; not of its first words, nor after a frame
// that shows the same.
TEST(ChartDescription, ToldOnceAfterEachChange) {
  // Declared before the state that is built with it, and so destroyed after it.
  testing::FixedMeasure measure;
  ChartState state(measure);
  state.SetView({400, 425}, 1);
  EXPECT_FALSE(state.DescriptionChanged());
  EXPECT_EQ(state.Description(), "Graf je prázdný, nemá žádné body.");
  // Reading the description is no change either.
  EXPECT_FALSE(state.DescriptionChanged());

  state.Series().AddIndexed(testing::DefaultRun(), testing::kRed);
  EXPECT_TRUE(state.DescriptionChanged());
  // Kept to compare with the words after the zoom is undone.
  const std::string drawn = state.Description();
  EXPECT_TRUE(drawn.starts_with("201 bodů. Vodorovně od 0 do 200.")) << drawn;
  EXPECT_EQ(drawn.find("Přiblíženo"), std::string::npos) << drawn;
  // The frame itself is not looked at, hence the cast; the point is that drawing one does not
  // count as a change.
  static_cast<void>(state.Frame(1, Argb{0xfff0f0f0U}));
  EXPECT_FALSE(state.DescriptionChanged());

  // The same points drawn again say the same.
  state.Series().Clear();
  // The question follows only after both calls. Asked between them, it would meet an empty series,
  // whose words differ from those of the drawn one.
  state.Series().AddIndexed(testing::DefaultRun(), testing::kRed);
  EXPECT_FALSE(state.DescriptionChanged());

  state.ZoomTo({10, 20}, {-1, 1});
  EXPECT_TRUE(state.DescriptionChanged());
  const std::string zoomed = state.Description();
  EXPECT_NE(zoomed.find("Vodorovně od 10 do 20."), std::string::npos) << zoomed;
  EXPECT_NE(zoomed.find("Přiblíženo, svisle od -1 do 1."), std::string::npos) << zoomed;

  // Asserted, because a wheel step that moved nothing would leave the checks after it without a
  // meaning.
  ASSERT_TRUE(state.Wheel(1));
  EXPECT_TRUE(state.DescriptionChanged());
  EXPECT_NE(state.Description(), zoomed);

  // One call takes back both the zoom and the wheel step after it: the words are those of the full
  // view again.
  state.UndoZoom();
  EXPECT_TRUE(state.DescriptionChanged());
  EXPECT_EQ(state.Description(), drawn);
  EXPECT_FALSE(state.DescriptionChanged());
}

}  // namespace
}  // namespace chart
