#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// The one place for the facts about x87 double-extended that the generator's code and its
// tests share.

#include <limits>

namespace radoz::detail {

// Quotients and sums are rounded to the extended significand before they are stored.
using Extended = long double;

// Where long double is x87 double-extended (x86 with GCC, Clang or mingw-w64) it has a 64-bit
// significand and results are those of the x87 unit to the bit: the Windows cross build's
// are the Linux build's. Elsewhere long double has another width, results follow it in their
// last bits, the AVX2 path is not built, and tests widen their tolerance.
//
// A compiler whose long double is double (MSVC on x86-64, where the x87 unit is not used)
// must not take long double for Extended if results are to stay the same. Only three steps
// round to the extended significand: the quotients 2 pi / R and the envelope step in
// PrepareRun, and the envelope's sum (StoredSum, which needs it only for the rare sums near a
// tie). Each must then be done exactly in doubles (the quotient's remainder, or the sum's
// error, by fma) and rounded to 64 bits, then to 53, by hand. The phase and the sine need no
// long double; kTwoPi would then be held as two doubles.
inline constexpr bool kExtendedIsX87 = std::numeric_limits<Extended>::digits == 64;

// 2 pi rounded to the extended significand: 6.2831853071795864770 (0xc.90fdaa22168c235p-1).
inline constexpr Extended kTwoPi = 6.28318530717958647692528676655900577L;

}  // namespace radoz::detail
