#include "chart/win32/locale_format.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "base/wide_text.h"

namespace chart::win32 {

namespace {

// LOCALE_IDIGITSUBSTITUTION: the locale's own digits stand for 0 to 9.
constexpr wchar_t kNationalDigits = L'2';
constexpr int kDecimalBase = 10;
// No locale groups more digits than this; a longer figure stands for it.
constexpr int kLongestGroup = 100;
// What the system lets a locale value be, terminating null included.
constexpr int kMostUnits = 80;

// A locale value as the system gives it; empty where it gives none.
[[nodiscard]] std::wstring LocaleValue(LCTYPE type) {
  std::array<wchar_t, kMostUnits> buffer{};
  const int units = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer.data(),
                                      static_cast<int>(buffer.size()));
  return units > 1 ? std::wstring(buffer.data(), static_cast<std::size_t>(units - 1))
                   : std::wstring();
}

}  // namespace

void ApplyGrouping(std::wstring_view grouping, NumberFormat& format) {
  std::vector<int> sizes;
  int size = 0;
  bool digits = false;
  for (const wchar_t unit : grouping) {
    if (unit >= L'0' && unit <= L'9') {
      size = std::min(size * kDecimalBase + (unit - L'0'), kLongestGroup);
      digits = true;
    } else if (unit == L';') {
      sizes.push_back(digits ? size : 0);
      size = 0;
      digits = false;
    }
  }
  if (digits) {
    sizes.push_back(size);
  }
  format.leastGrouped = 1;
  if (sizes.empty() || sizes.front() <= 0) {
    format.firstGroup = 0;
    format.otherGroups = 0;
    return;
  }
  format.firstGroup = sizes.front();
  if (sizes.size() >= 2 && sizes[1] > 0) {
    // A group size given after the first repeats (where the system would stop repeating it
    // without a final 0, as no locale does, it repeats here too).
    format.otherGroups = sizes[1];
  } else if (sizes.size() >= 2) {
    format.otherGroups = sizes.front();  // "3;0"
  } else {
    // "3": the digits beyond the first group stay together.
    format.otherGroups = std::numeric_limits<int>::max();
  }
}

NumberFormat UserNumberFormat() {
  NumberFormat format;
  const auto take = [](LCTYPE type, std::string& into) {
    const std::wstring value = LocaleValue(type);
    if (!value.empty()) {
      into = radoz::Utf8FromWide(value);
    }
  };
  take(LOCALE_SDECIMAL, format.decimalPoint);
  take(LOCALE_STHOUSAND, format.groupSeparator);
  take(LOCALE_SNEGATIVESIGN, format.minus);
  const std::wstring grouping = LocaleValue(LOCALE_SGROUPING);
  if (!grouping.empty()) {
    ApplyGrouping(grouping, format);
  }
  const std::wstring substitution = LocaleValue(LOCALE_IDIGITSUBSTITUTION);
  const std::wstring native = LocaleValue(LOCALE_SNATIVEDIGITS);
  if (!substitution.empty() && substitution.front() == kNationalDigits &&
      native.size() == kDecimalBase) {
    for (std::size_t digit = 0; digit < kDecimalBase; ++digit) {
      format.digits[digit] = radoz::Utf8FromWide(std::wstring_view(native).substr(digit, 1));
    }
  }
  return format;
}

}  // namespace chart::win32
