#pragma once

#include <array>
#include <string>

namespace chart {

// What the axis labels take from the user's locale, in UTF-8; each front end fills it from its
// platform's locale. The defaults are those of the C locale with grouped thousands.
struct NumberFormat {
  std::string decimalPoint = ".";
  std::string groupSeparator = ",";
  std::string minus = "-";
  std::array<std::string, 10> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Digits in the group next to the decimal point, and in each group beyond it (3 and 3 in
  // most locales; 3 and 2 where lakhs and crores are grouped); 0 groups nothing.
  int firstGroup = 3;
  int otherGroups = 3;
  // The fewest digits that stand before the first group separator: 1 groups "1,000"; 2, as in
  // some locales, leaves "1000" whole, groups "10 000" and writes "1234 567".
  int leastGrouped = 1;
  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

// A value in the pattern "#,##0.###" of `format`: grouped thousands, at most three decimals
// (rounded to the nearest, halves away from zero) with trailing zeros dropped, the format's
// decimal point, digits and minus sign; a value that rounds to nothing reads "0", never "-0".
[[nodiscard]] std::string FormatAxisValue(double value, const NumberFormat& format);

}  // namespace chart
