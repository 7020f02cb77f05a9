#include "chart/values/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace chart {

namespace {

constexpr int kLabelDecimals = 3;
// Room for the digits of the largest double in fixed notation, its sign, point and decimals.
constexpr std::size_t kFixedRoom = 400;
// Beyond this every double is an even whole number.
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53

// The ASCII digits of `ascii` in the format's own digits, grouped from the right.
void AppendInteger(std::string& out, std::string_view ascii, const NumberFormat& format) {
  const auto count = static_cast<int>(ascii.size());
  const int first = format.firstGroup;
  const int other = format.otherGroups > 0 ? format.otherGroups : first;
  const int least = std::max(format.leastGrouped, 1);
  for (int i = 0; i < count; ++i) {
    // A separator stands before the digit that has a whole number of groups to its right and
    // enough digits to its left.
    const int right = count - i;
    if (first > 0 && i >= least &&
        (right == first || (right > first && (right - first) % other == 0))) {
      out += format.groupSeparator;
    }
    out += format.digits[static_cast<std::size_t>(ascii[static_cast<std::size_t>(i)] - '0')];
  }
}

}  // namespace

std::string FormatAxisValue(double value, const NumberFormat& format) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? format.minus + "inf" : "inf";
  }
  // A value halfway between two thousandths is rounded away from zero, as the platforms'
  // number formatting rounds it; the halfway values are the odd multiples of 1/16.
  const double sixteenths = std::ldexp(value, 4);
  if (std::abs(sixteenths) < kExactIntegers && std::fmod(sixteenths, 2) != 0 &&
      std::trunc(sixteenths) == sixteenths) {
    value = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  char buffer[kFixedRoom];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                     std::chars_format::fixed, kLabelDecimals);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string_view integer = text.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
  while (!decimals.empty() && decimals.back() == '0') {
    decimals.remove_suffix(1);
  }
  std::string out;
  // A value that rounds to nothing reads "0", never "-0".
  if (negative && (integer.find_first_not_of('0') != std::string_view::npos || !decimals.empty())) {
    out += format.minus;
  }
  AppendInteger(out, integer, format);
  if (!decimals.empty()) {
    out += format.decimalPoint;
    for (const char digit : decimals) {
      out += format.digits[static_cast<std::size_t>(digit - '0')];
    }
  }
  return out;
}

}  // namespace chart
