// The vector path of the sine: four points a step, the same reduction as the portable path.
// This file alone is built with AVX2 and FMA; besides intrinsics it uses only functions of
// internal linkage, so nothing compiled here can stand in for the portable code's copy.
#include <immintrin.h>
#include <sleef.h>

#include "graph/sine.h"
#include "graph/sine_internal.h"
#include "graph/stored_sum.h"

namespace radoz::sine_detail {

namespace {

// Everything the vector loop needs besides the index, in registers.
struct Constants {
  explicit Constants(double dilek) : d(_mm256_set1_pd(dilek)) {}
  __m256d zero = _mm256_setzero_pd();
  __m256d one = _mm256_set1_pd(1.0);
  __m256d magic = _mm256_set1_pd(kRoundingMagic);
  __m256i mantissaMask = _mm256_set1_epi64x(static_cast<std::int64_t>(kMantissaMask));
  __m256i exponentMask = _mm256_set1_epi64x(static_cast<std::int64_t>(kExponentMask));
  __m256i toMagicOfU = _mm256_set1_epi64x(std::int64_t{kExtraBits} << 52);
  __m256i halfMantissa = _mm256_set1_epi64x(std::int64_t{1} << 51);
  __m256i oneExponent = _mm256_set1_epi64x(std::int64_t{1} << 52);
  __m256i lowBit = _mm256_set1_epi64x(1);
  __m256d piHi = _mm256_set1_pd(kPiHi);
  __m256d piMid = _mm256_set1_pd(kPiMid);
  __m256d piLo = _mm256_set1_pd(kPiLo);
  __m256d oneOverPi = _mm256_set1_pd(kOneOverPi);
  __m256d cos2 = _mm256_set1_pd(kCos2);
  __m256d cos4 = _mm256_set1_pd(kCos4);
  __m256d cos6 = _mm256_set1_pd(kCos6);
  __m256d cos8 = _mm256_set1_pd(kCos8);
  __m256d d;
};

// sin of the extended phases of four indices, to about one double ulp.
inline __m256d SineOfIndex(const Constants& c, __m256d index) {
  // The exact product p + e, then e rounded to a multiple of u, ties to even: adding and
  // taking away a constant whose last place is u does it in two steps.
  const __m256d p = _mm256_mul_pd(index, c.d);
  const __m256d e = _mm256_fmsub_pd(index, c.d, p);
  const __m256i pBits = _mm256_castpd_si256(p);
  const __m256i pExponent = _mm256_and_si256(pBits, c.exponentMask);
  __m256i magicBits = _mm256_or_si256(_mm256_sub_epi64(pExponent, c.toMagicOfU), c.halfMantissa);
  // A power of two moving toward zero drops into the binade below, whose places are half.
  const __m256i powerOfTwo =
      _mm256_cmpeq_epi64(_mm256_and_si256(pBits, c.mantissaMask), _mm256_setzero_si256());
  const __m256i towardZero =
      _mm256_castpd_si256(_mm256_cmp_pd(_mm256_mul_pd(p, e), c.zero, _CMP_LT_OQ));
  magicBits = _mm256_sub_epi64(
      magicBits, _mm256_and_si256(_mm256_and_si256(powerOfTwo, towardZero), c.oneExponent));
  // p = 0 only at index 0, where e is 0 too; any constant serves there.
  const __m256d pIsZero = _mm256_cmp_pd(p, c.zero, _CMP_EQ_OQ);
  const __m256d magicOfU = _mm256_blendv_pd(_mm256_castsi256_pd(magicBits), c.one, pIsZero);
  const __m256d lo = _mm256_sub_pd(_mm256_add_pd(e, magicOfU), magicOfU);

  // k = round(p / pi), its parity from the low bit of the rounding sum.
  const __m256d kShifted = _mm256_fmadd_pd(p, c.oneOverPi, c.magic);
  const __m256d k = _mm256_sub_pd(kShifted, c.magic);
  const __m256i kOdd = _mm256_and_si256(_mm256_castpd_si256(kShifted), c.lowBit);

  const __m256d r1 = _mm256_fnmadd_pd(k, c.piHi, p);
  const __m256d tHi = _mm256_mul_pd(k, c.piMid);
  const __m256d tLo = _mm256_fmsub_pd(k, c.piMid, tHi);
  const __m256d a = _mm256_sub_pd(r1, tHi);
  const __m256d aBack = _mm256_sub_pd(a, r1);
  const __m256d aErr =
      _mm256_sub_pd(_mm256_sub_pd(r1, _mm256_sub_pd(a, aBack)), _mm256_add_pd(tHi, aBack));
  const __m256d b = _mm256_add_pd(a, lo);
  const __m256d bBack = _mm256_sub_pd(b, a);
  const __m256d bErr =
      _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(b, bBack)), _mm256_sub_pd(lo, bBack));
  const __m256d low = _mm256_fnmadd_pd(k, c.piLo, _mm256_sub_pd(_mm256_add_pd(aErr, bErr), tLo));
  const __m256d rHi = _mm256_add_pd(b, low);
  const __m256d rLo = _mm256_sub_pd(low, _mm256_sub_pd(rHi, b));

  const __m256d z = _mm256_mul_pd(rHi, rHi);
  __m256d cosine = _mm256_fmadd_pd(z, c.cos8, c.cos6);
  cosine = _mm256_fmadd_pd(z, cosine, c.cos4);
  cosine = _mm256_fmadd_pd(z, cosine, c.cos2);
  cosine = _mm256_fmadd_pd(z, cosine, c.one);
  const __m256d sine = _mm256_fmadd_pd(cosine, rLo, Sleef_sind4_u10avx2(rHi));
  // (-1)^k: the parity bit moved to the sign.
  return _mm256_xor_pd(sine, _mm256_castsi256_pd(_mm256_slli_epi64(kOdd, 63)));
}

inline __m256d FirstIndices(std::int64_t first) {
  return _mm256_set_pd(static_cast<double>(first + 3), static_cast<double>(first + 2),
                       static_cast<double>(first + 1), static_cast<double>(first));
}

constexpr double kLanes = 4.0;

}  // namespace

void SineTimesEnvelopeAvx2(double dilek, std::int64_t first, const double* envelope, double* out,
                           std::size_t count) noexcept {
  const Constants c(dilek);
  const __m256d step = _mm256_set1_pd(kLanes);
  __m256d index = FirstIndices(first);
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4, index = _mm256_add_pd(index, step)) {
    _mm256_storeu_pd(out + j, _mm256_mul_pd(SineOfIndex(c, index), _mm256_loadu_pd(envelope + j)));
  }
  for (; j < count; ++j) {
    out[j] = SineTimesEnvelopeScalar(dilek, first + static_cast<std::int64_t>(j), envelope[j]);
  }
}

void SineWaveBlockAvx2(double dilek, double inkrement, std::int32_t peak, double& start,
                       std::int64_t first, double* out, std::size_t count) noexcept {
  const Constants c(dilek);
  const __m256d step = _mm256_set1_pd(kLanes);
  __m256d index = FirstIndices(first);
  double s = start;
  // The envelope's serial sums run in the shadow of the sine's independent work.
  const auto next = [&](std::int64_t i) {
    s = detail::EnvelopeStep(s, i, peak, inkrement);
    return s;
  };
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4, index = _mm256_add_pd(index, step)) {
    const auto i = first + static_cast<std::int64_t>(j);
    const double e0 = next(i);
    const double e1 = next(i + 1);
    const double e2 = next(i + 2);
    const double e3 = next(i + 3);
    _mm256_storeu_pd(out + j, _mm256_mul_pd(SineOfIndex(c, index), _mm256_set_pd(e3, e2, e1, e0)));
  }
  for (; j < count; ++j) {
    const auto i = first + static_cast<std::int64_t>(j);
    out[j] = SineTimesEnvelopeScalar(dilek, i, next(i));
  }
  start = s;
}

}  // namespace radoz::sine_detail
