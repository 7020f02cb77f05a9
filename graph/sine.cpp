#include "graph/sine.h"

#include <sleef.h>

#include <bit>
#include <cmath>

#include "graph/sine_internal.h"
#include "graph/stored_sum.h"

namespace radoz {

namespace {

using namespace sine_detail;

struct Reduced {
  double hi;
  double lo;
  bool negate;
};

// Reduces an extended phase to r in about [-pi/2, pi/2] with phase = r + k pi, keeping r to
// about 100 bits; sin(phase) = (-1)^k sin(r).
Reduced Reduce(ExtendedPhase phase) noexcept {
  const double k = std::nearbyint(phase.hi * kOneOverPi);
  // Exact: the result is a multiple of phase.hi's ulp or 2^-51 and below 2 in magnitude.
  const double r1 = std::fma(-k, kPiHi, phase.hi);
  const double tHi = k * kPiMid;
  const double tLo = std::fma(k, kPiMid, -tHi);

  const double a = r1 - tHi;
  const double aBack = a - r1;
  const double aErr = (r1 - (a - aBack)) + (-tHi - aBack);
  const double b = a + phase.lo;
  const double bBack = b - a;
  const double bErr = (a - (b - bBack)) + (phase.lo - bBack);
  const double low = aErr + bErr - tLo - k * kPiLo;

  const double hi = b + low;
  const double lo = low - (hi - b);
  return {hi, lo, std::fmod(k, 2.0) != 0.0};
}

double SineOfReduced(Reduced r) noexcept {
  const double z = r.hi * r.hi;
  const double cosine = 1.0 + z * (kCos2 + z * (kCos4 + z * (kCos6 + z * kCos8)));
  // sin(hi + lo) = sin(hi) + cos(hi) lo, lo being far below hi's last place.
  const double sine = Sleef_sin_u10(r.hi) + cosine * r.lo;
  return r.negate ? -sine : sine;
}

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
  const double e = std::fma(x, dilek, -p);
  const auto bits = std::bit_cast<std::uint64_t>(p);
  auto u = std::bit_cast<double>((bits & kExponentMask) - (std::uint64_t{52 + kExtraBits} << 52));
  if ((bits & kMantissaMask) == 0 && p * e < 0.0)
    u *= 0.5;
  // nearbyint rounds ties to even, which is the extended significand's own tie rule: its last
  // bit is the last bit of this quotient.
  return {p, std::nearbyint(e / u) * u};
}

double SineTimesEnvelopeScalar(double dilek, std::int64_t i, double envelope) noexcept {
  return SineOfReduced(Reduce(PhaseOf(i, dilek))) * envelope;
}

bool SineUsesVectorPath() noexcept {
#ifdef RADOZ_HAVE_AVX2_PATH
  static const bool avx2 = DetectAvx2();
  return avx2;
#else
  return false;
#endif
}

void SineTimesEnvelope(double dilek, std::int64_t first, const double* envelope, double* out,
                       std::size_t count) noexcept {
#ifdef RADOZ_HAVE_AVX2_PATH
  if (SineUsesVectorPath()) {
    sine_detail::SineTimesEnvelopeAvx2(dilek, first, envelope, out, count);
    return;
  }
#endif
  for (std::size_t j = 0; j < count; ++j) {
    out[j] = SineTimesEnvelopeScalar(dilek, first + static_cast<std::int64_t>(j), envelope[j]);
  }
}

void SineWaveBlock(double dilek, double inkrement, std::int32_t peak, double& start,
                   std::int64_t first, double* out, std::size_t count) noexcept {
#ifdef RADOZ_HAVE_AVX2_PATH
  if (SineUsesVectorPath()) {
    sine_detail::SineWaveBlockAvx2(dilek, inkrement, peak, start, first, out, count);
    return;
  }
#endif
  for (std::size_t j = 0; j < count; ++j) {
    const std::int64_t i = first + static_cast<std::int64_t>(j);
    start = detail::EnvelopeStep(start, i, peak, inkrement);
    out[j] = SineTimesEnvelopeScalar(dilek, i, start);
  }
}

}  // namespace radoz
