#pragma once

// The one place for the facts about x87 double-extended that the generator's code and its
// tests share.

#include <limits>

namespace radoz::detail {

// Quotients and sums are rounded to the extended significand before they are stored.
using Extended = long double;

// Where long double is x87 double-extended (x86 with GCC, Clang or mingw-w64) it has a 64-bit
// significand and results are those of the x87 unit to the bit. Elsewhere long double has
// another width, results follow it in their last bits, and tests widen their tolerance.
inline constexpr bool kExtendedIsX87 = std::numeric_limits<Extended>::digits == 64;

// 2 pi rounded to the extended significand: 6.2831853071795864770 (0xc.90fdaa22168c235p-1).
inline constexpr Extended kTwoPi = 6.28318530717958647692528676655900577L;

}  // namespace radoz::detail
