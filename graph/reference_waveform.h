#pragma once

#include <vector>

#include "graph/waveform.h"

namespace radoz {

// Whether the C library's sinl reduces any argument by pi exactly. mingw-w64's is the x87
// fsin, whose pi has 66 bits: at 2 pi, as a double, its result is off in the fifth digit.
#ifdef __MINGW32__
inline constexpr bool kLibrarySinlReducesExactly = false;
#else
inline constexpr bool kLibrarySinlReducesExactly = true;
#endif

// sin of an extended phase (|phase| below 2^33 pi) to about the extended precision, however
// the C library reduces: the phase is reduced by pi in 157 bits first, then sinl takes the
// rest. Exact as stated where long double is x87 (the pieces of pi and their products need
// its 64 bits); elsewhere good for smaller phases only.
[[nodiscard]] long double SineReducedFirst(long double phase) noexcept;

// The reference's sine: sinl where the C library reduces exactly, else SineReducedFirst.
[[nodiscard]] long double ReferenceSine(long double phase) noexcept;

// One run computed the plain way: the ten conversions in their order, ReferenceSine of the
// extended phase for every point. Slow on purpose; tests and benchmarks measure against it.
struct ReferenceRun {
  std::vector<double> start;  // the envelope of each point
  std::vector<double> y;      // each point's value
};

// Throws exactly as GenerateWaveform does; a negative N gives an empty run.
[[nodiscard]] ReferenceRun ReferenceWaveform(const ParameterTexts& texts);

}  // namespace radoz
