#pragma once

#include <cstddef>
#include <cstdint>

namespace radoz {

// The phase of point i is the product i * dilek rounded to the 64-bit significand of x87
// double-extended, held exactly as the unevaluated sum hi + lo of two doubles.
struct ExtendedPhase {
  double hi;
  double lo;
};

// The extended product of a point index (0 <= i < 2^53) and the phase step, exactly.
[[nodiscard]] ExtendedPhase PhaseOf(std::int64_t i, double dilek) noexcept;

// out[j] = sin(phase of first + j) * envelope[j], rounded to double, for j < count. The sine
// is accurate to about one double ulp of the extended phase; the AVX2 path is picked at run
// time where the processor has it. `out` may alias `envelope`.
void SineTimesEnvelope(double dilek, std::int64_t first, const double* envelope, double* out,
                       std::size_t count) noexcept;

// The points first, first + 1, ... of a run in one pass: before each point `start` moves by
// one step, up by `inkrement` while the index is at most `peak` and down after it (each sum
// rounded to the extended significand, then stored); then out[j] = sin(phase) * start. The
// same results as the envelope followed by SineTimesEnvelope, to the bit.
void SineWaveBlock(double dilek, double inkrement, std::int32_t peak, double& start,
                   std::int64_t first, double* out, std::size_t count) noexcept;

// The portable one-point path, kept callable so tests can hold both paths to the same results.
[[nodiscard]] double SineTimesEnvelopeScalar(double dilek, std::int64_t i,
                                             double envelope) noexcept;

// True when SineTimesEnvelope uses the vector path on this processor.
[[nodiscard]] bool SineUsesVectorPath() noexcept;

}  // namespace radoz
