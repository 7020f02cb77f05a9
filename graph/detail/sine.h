#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// The generator's inner loop: the extended phase of each point, its sine and the envelope.
// Private to graph/ and its tests.

#include <cstddef>
#include <cstdint>

namespace radoz::detail {

// The phase of point i is the product i * dilek rounded to the 64-bit significand of x87
// double-extended, held exactly as the unevaluated sum hi + lo of two doubles.
struct ExtendedPhase {
  double hi;
  double lo;
};

// The extended product of a point index (0 <= i < 2^53) and the phase step, exactly.
[[nodiscard]] ExtendedPhase PhaseOf(std::int64_t i, double dilek) noexcept;

// sin of the extended phase, within 0.65 of a double's place.
[[nodiscard]] double SineOfPhase(ExtendedPhase phase) noexcept;

// The points first, first + 1, ... of a run in one pass: before each point `start` moves by
// one step, up by `inkrement` while the index is at most `peak` and down after it (each sum
// rounded to the extended significand, then stored); then out[j] = sin(phase) * start,
// rounded to double. `start` is left at the last point's envelope. Takes the AVX2 path where
// the processor has it; both paths give the same results to the bit.
void SineWaveBlock(double dilek, double inkrement, std::int32_t peak, double& start,
                   std::int64_t first, double* out, std::size_t count) noexcept;

// The portable path of SineWaveBlock.
void SineWaveBlockPortable(double dilek, double inkrement, std::int32_t peak, double& start,
                           std::int64_t first, double* out, std::size_t count) noexcept;

// True when SineWaveBlock takes the AVX2 path on this processor.
[[nodiscard]] bool SineUsesVectorPath() noexcept;

}  // namespace radoz::detail
