// The axis labels' number format over the facts a front end takes from its locale.
#include "chart/values/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace chart {
namespace {

[[nodiscard]] NumberFormat Format(std::string point, std::string group, std::string minus = "-") {
  NumberFormat format;
  format.decimalPoint = std::move(point);
  format.groupSeparator = std::move(group);
  format.minus = std::move(minus);
  return format;
}

struct FormatCase {
  double value;
  const char* c;
  const char* czech;   // decimal comma, grouped with a no-break space
  const char* german;  // decimal comma, grouped with a full stop
};

TEST(FormatAxisValue, GroupsThousandsAndKeepsAtMostThreeDecimals) {
  const std::vector<FormatCase> cases{
      {0, "0", "0", "0"},
      {1.5, "1.5", "1,5", "1,5"},
      {-1.5, "-1.5", "-1,5", "-1,5"},
      {1234.5, "1,234.5", "1\u00a0234,5", "1.234,5"},
      {-1234567, "-1,234,567", "-1\u00a0234\u00a0567", "-1.234.567"},
      {0.1 + 0.2, "0.3", "0,3", "0,3"},
      {1.23456, "1.235", "1,235", "1,235"},
      {2.000001, "2", "2", "2"},
      {-0.0004, "0", "0", "0"},
      {-0.0, "0", "0", "0"},
      {999.9996, "1,000", "1\u00a0000", "1.000"},
      {0.0996, "0.1", "0,1", "0,1"},
      {123456, "123,456", "123\u00a0456", "123.456"},
      {0.0625, "0.063", "0,063", "0,063"},  // halfway: away from zero
      {-2.0625, "-2.063", "-2,063", "-2,063"},
      {0.0635, "0.064", "0,064", "0,064"},  // not halfway as a double, but above it
      {1e12, "1,000,000,000,000", "1\u00a0000\u00a0000\u00a0000\u00a0000", "1.000.000.000.000"},
  };
  const NumberFormat c = Format(".", ",");
  const NumberFormat czech = Format(",", "\u00a0");
  const NumberFormat german = Format(",", ".");
  for (const FormatCase& row : cases) {
    EXPECT_EQ(FormatAxisValue(row.value, c), row.c) << row.value;
    EXPECT_EQ(FormatAxisValue(row.value, czech), row.czech) << row.value;
    EXPECT_EQ(FormatAxisValue(row.value, german), row.german) << row.value;
  }
  EXPECT_EQ(NumberFormat{}, c);  // the defaults are the C locale's, grouped
}

TEST(FormatAxisValue, FollowsTheLocalesGroupingDigitsAndSigns) {
  NumberFormat indian = Format(".", ",");
  indian.otherGroups = 2;
  NumberFormat leastTwo = Format(",", "\u00a0");
  leastTwo.leastGrouped = 2;
  NumberFormat none = Format(".", ",");
  none.firstGroup = 0;
  NumberFormat arabic = Format("\u066b", "\u066c", "\u061c-");
  for (int d = 0; d < 10; ++d) {
    arabic.digits[static_cast<std::size_t>(d)] = std::string("\xd9") + static_cast<char>(0xa0 + d);
  }
  const NumberFormat swedish = Format(",", "\u00a0", "\u2212");
  struct Case {
    const char* name;
    const NumberFormat& format;
    double value;
    const char* text;
  };
  const std::vector<Case> cases{
      {"lakhs and crores", indian, 1234567890, "1,23,45,67,890"},
      {"lakhs, short", indian, -12345.25, "-12,345.25"},
      {"a thousand left whole", leastTwo, 1234, "1234"},
      {"ten thousand grouped", leastTwo, 12345, "12\u00a0345"},
      {"a million: the first separator too needs two digits before it", leastTwo, 1234567,
       "1234\u00a0567"},
      {"ten million", leastTwo, -12345678, "-12\u00a0345\u00a0678"},
      {"no grouping", none, -1234567.5, "-1234567.5"},
      {"own digits and signs", arabic, -1234.5,
       "\u061c-\u0661\u066c\u0662\u0663\u0664\u066b\u0665"},
      {"a minus of its own", swedish, -0.25, "\u22120,25"},
      {"no minus for a rounded zero", swedish, -0.0001, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatAxisValue(c.value, c.format), c.text) << c.name;
  }
}

TEST(FormatAxisValue, WritesTheWholeNumberOfAHugeValue) {
  const NumberFormat c;
  EXPECT_EQ(FormatAxisValue(1e21, c), "1,000,000,000,000,000,000,000");
  const std::string largest = FormatAxisValue(-std::numeric_limits<double>::max(), c);
  EXPECT_EQ(largest.substr(0, 8), "-179,769");
  EXPECT_EQ(largest.size(), 1 + 309 + 102U);  // minus, 309 digits, a separator per group
  EXPECT_EQ(FormatAxisValue(std::numeric_limits<double>::infinity(), c), "inf");
}

}  // namespace
}  // namespace chart
