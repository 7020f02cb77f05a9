// The vector path of the sine: four points a step, the same reduction as the portable path.
// This file alone is built with AVX2 and FMA; it uses intrinsics only, so no inline function
// compiled here can stand in for the portable code's copy.
#include <immintrin.h>
#include <sleef.h>

#include "graph/sine.h"
#include "graph/sine_internal.h"

namespace radoz::sine_detail {

void SineTimesEnvelopeAvx2(double dilek, std::int64_t first, const double* envelope, double* out,
                           std::size_t count) noexcept {
  const __m256d d = _mm256_set1_pd(dilek);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d magic = _mm256_set1_pd(kRoundingMagic);
  const __m256i mantissaMask = _mm256_set1_epi64x(static_cast<std::int64_t>(kMantissaMask));
  const __m256i exponentMask = _mm256_set1_epi64x(static_cast<std::int64_t>(kExponentMask));
  // 1.5 * 2^52 times the extended significand's last place u = ulp(p) * 2^-11: an exponent
  // 52 - 11 - 52 = 11 below p's, with the mantissa of 1.5.
  const __m256i toMagicOfU = _mm256_set1_epi64x(std::int64_t{kExtraBits} << 52);
  const __m256i halfMantissa = _mm256_set1_epi64x(std::int64_t{1} << 51);
  const __m256i oneExponent = _mm256_set1_epi64x(std::int64_t{1} << 52);
  const __m256i lowBit = _mm256_set1_epi64x(1);
  const __m256d piHi = _mm256_set1_pd(kPiHi);
  const __m256d piMid = _mm256_set1_pd(kPiMid);
  const __m256d piLo = _mm256_set1_pd(kPiLo);
  const __m256d oneOverPi = _mm256_set1_pd(kOneOverPi);
  const __m256d cos2 = _mm256_set1_pd(kCos2);
  const __m256d cos4 = _mm256_set1_pd(kCos4);
  const __m256d cos6 = _mm256_set1_pd(kCos6);
  const __m256d cos8 = _mm256_set1_pd(kCos8);

  __m256d index = _mm256_set_pd(static_cast<double>(first + 3), static_cast<double>(first + 2),
                                static_cast<double>(first + 1), static_cast<double>(first));
  const __m256d step = _mm256_set1_pd(4.0);

  std::size_t j = 0;
  for (; j + 4 <= count; j += 4, index = _mm256_add_pd(index, step)) {
    // The exact product p + e, then e rounded to a multiple of u, ties to even: adding and
    // taking away a constant whose last place is u does it in two steps.
    const __m256d p = _mm256_mul_pd(index, d);
    const __m256d e = _mm256_fmsub_pd(index, d, p);
    const __m256i pBits = _mm256_castpd_si256(p);
    const __m256i pExponent = _mm256_and_si256(pBits, exponentMask);
    __m256i magicBits = _mm256_or_si256(_mm256_sub_epi64(pExponent, toMagicOfU), halfMantissa);
    // A power of two moving toward zero drops into the binade below, whose places are half.
    const __m256i powerOfTwo =
        _mm256_cmpeq_epi64(_mm256_and_si256(pBits, mantissaMask), _mm256_setzero_si256());
    const __m256i towardZero =
        _mm256_castpd_si256(_mm256_cmp_pd(_mm256_mul_pd(p, e), zero, _CMP_LT_OQ));
    magicBits = _mm256_sub_epi64(
        magicBits, _mm256_and_si256(_mm256_and_si256(powerOfTwo, towardZero), oneExponent));
    // p = 0 only at index 0, where e is 0 too; any constant serves there.
    const __m256d pIsZero = _mm256_cmp_pd(p, zero, _CMP_EQ_OQ);
    const __m256d magicOfU = _mm256_blendv_pd(_mm256_castsi256_pd(magicBits), one, pIsZero);
    const __m256d lo = _mm256_sub_pd(_mm256_add_pd(e, magicOfU), magicOfU);

    // k = round(p / pi), its parity from the low bit of the rounding sum.
    const __m256d kShifted = _mm256_fmadd_pd(p, oneOverPi, magic);
    const __m256d k = _mm256_sub_pd(kShifted, magic);
    const __m256i kOdd = _mm256_and_si256(_mm256_castpd_si256(kShifted), lowBit);

    const __m256d r1 = _mm256_fnmadd_pd(k, piHi, p);
    const __m256d tHi = _mm256_mul_pd(k, piMid);
    const __m256d tLo = _mm256_fmsub_pd(k, piMid, tHi);
    const __m256d a = _mm256_sub_pd(r1, tHi);
    const __m256d aBack = _mm256_sub_pd(a, r1);
    const __m256d aErr =
        _mm256_sub_pd(_mm256_sub_pd(r1, _mm256_sub_pd(a, aBack)), _mm256_add_pd(tHi, aBack));
    const __m256d b = _mm256_add_pd(a, lo);
    const __m256d bBack = _mm256_sub_pd(b, a);
    const __m256d bErr =
        _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(b, bBack)), _mm256_sub_pd(lo, bBack));
    const __m256d low = _mm256_fnmadd_pd(k, piLo, _mm256_sub_pd(_mm256_add_pd(aErr, bErr), tLo));
    const __m256d rHi = _mm256_add_pd(b, low);
    const __m256d rLo = _mm256_sub_pd(low, _mm256_sub_pd(rHi, b));

    const __m256d z = _mm256_mul_pd(rHi, rHi);
    __m256d cosine = _mm256_fmadd_pd(z, cos8, cos6);
    cosine = _mm256_fmadd_pd(z, cosine, cos4);
    cosine = _mm256_fmadd_pd(z, cosine, cos2);
    cosine = _mm256_fmadd_pd(z, cosine, one);
    __m256d sine = _mm256_fmadd_pd(cosine, rLo, Sleef_sind4_u10avx2(rHi));
    // (-1)^k: the parity bit moved to the sign.
    sine = _mm256_xor_pd(sine, _mm256_castsi256_pd(_mm256_slli_epi64(kOdd, 63)));
    _mm256_storeu_pd(out + j, _mm256_mul_pd(sine, _mm256_loadu_pd(envelope + j)));
  }
  for (; j < count; ++j) {
    out[j] = SineTimesEnvelopeScalar(dilek, first + static_cast<std::int64_t>(j), envelope[j]);
  }
}

}  // namespace radoz::sine_detail
