#pragma once

#include <string_view>

#include "chart/values/number_format.h"

namespace chart::win32 {

// What the axis labels take from the user's locale settings (the regional format of the
// control panel), read with GetLocaleInfoEx: the decimal point, the group separator and
// grouping, the minus sign, and the locale's own digits where the user has them substituted
// for the Western ones. Anything the system does not give keeps the format's default.
[[nodiscard]] NumberFormat UserNumberFormat();

// The grouping as the system writes it (LOCALE_SGROUPING): group sizes from the decimal point
// leftwards separated by ';', a final 0 repeating the last one ("3;0": 1,234,567; "3;2;0":
// 12,34,567; "3": 1234,567; "0" or nothing: no grouping), set into `format`.
void ApplyGrouping(std::wstring_view grouping, NumberFormat& format);

}  // namespace chart::win32
