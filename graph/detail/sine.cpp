#include "graph/detail/sine.h"

#include <bit>
#include <cmath>

#include "graph/detail/sine_kernel.h"
#include "graph/detail/stored_sum.h"

namespace radoz::detail {

namespace {

#ifdef RADOZ_HAVE_AVX2_PATH

bool DetectAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

#endif

}  // namespace

ExtendedPhase PhaseOf(std::int64_t i, double dilek) noexcept {
  const auto x = static_cast<double>(i);
  const double p = x * dilek;
  if (p == 0.0)
    return {p, 0.0};
  const double e = Fms(x, dilek, p);
  const auto bits = std::bit_cast<std::uint64_t>(p);
  auto u = std::bit_cast<double>((bits & kExponentMask) - (std::uint64_t{52 + kExtraBits} << 52));
  if ((bits & kMantissaMask) == 0 && p * e < 0.0)
    u *= 0.5;
  // nearbyint rounds ties to even, which is the extended significand's own tie rule: its last
  // bit is the last bit of this quotient.
  return {p, std::nearbyint(e / u) * u};
}

double SineOfPhase(ExtendedPhase phase) noexcept {
  // k = round(hi / pi) with one rounding, its parity from the low bit of the rounding sum.
  const double kShifted = Fma(phase.hi, kOneOverPi, kRoundingMagic);
  const double k = kShifted - kRoundingMagic;
  const Pair<double> r = ReduceByPi(phase.hi, phase.lo, k);
  const double sine = SinOfReduced(r.hi, r.lo);
  // (-1)^k: the parity bit moved to the sign.
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(sine) ^
                               (std::bit_cast<std::uint64_t>(kShifted) << 63));
}

bool SineUsesVectorPath() noexcept {
#ifdef RADOZ_HAVE_AVX2_PATH
  static const bool avx2 = DetectAvx2();
  return avx2;
#else
  return false;
#endif
}

void SineWaveBlockPortable(double dilek, double inkrement, std::int32_t peak, double& start,
                           std::int64_t first, double* out, std::size_t count) noexcept {
  for (std::size_t j = 0; j < count; ++j) {
    const std::int64_t i = first + static_cast<std::int64_t>(j);
    start = EnvelopeStep(start, i, peak, inkrement);
    out[j] = SineOfPhase(PhaseOf(i, dilek)) * start;
  }
}

void SineWaveBlock(double dilek, double inkrement, std::int32_t peak, double& start,
                   std::int64_t first, double* out, std::size_t count) noexcept {
#ifdef RADOZ_HAVE_AVX2_PATH
  if (SineUsesVectorPath()) {
    SineWaveBlockAvx2(dilek, inkrement, peak, start, first, out, count);
    return;
  }
#endif
  SineWaveBlockPortable(dilek, inkrement, peak, start, first, out, count);
}

}  // namespace radoz::detail
