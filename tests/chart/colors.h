#pragma once

#include "chart/values/color.h"

namespace chart::testing {

inline constexpr Argb kRed{0xffff0000U};
inline constexpr Argb kGreen{0xff00ff00U};
inline constexpr Argb kBlue{0xff0000ffU};

}  // namespace chart::testing
