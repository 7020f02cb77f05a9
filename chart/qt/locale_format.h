#pragma once

#include "chart/values/number_format.h"

class QLocale;

namespace chart::qt {

// The number format of `locale`, with thousands grouped also where the locale leaves them out
// by default (the C locale).
[[nodiscard]] NumberFormat NumberFormatOf(const QLocale& locale);

}  // namespace chart::qt
