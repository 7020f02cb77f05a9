// The vector path of the sine: four points a step. This file alone is built with AVX2 and
// FMA; it uses intrinsics only, so no inline function compiled here can stand in for the
// portable code's copy.
#include <immintrin.h>
#include <sleef.h>

#include "graph/sine.h"
#include "graph/sine_internal.h"

namespace radoz::sine_detail {

namespace {

inline __m256d Fma(__m256d a, __m256d b, __m256d c) {
  return _mm256_fmadd_pd(a, b, c);
}

}  // namespace

void SineTimesEnvelopeAvx2(double dilek, std::int64_t first, const double* envelope, double* out,
                           std::size_t count) noexcept {
  const __m256d d = _mm256_set1_pd(dilek);
  const __m256d mantissaMask = _mm256_castsi256_pd(_mm256_set1_epi64x(kMantissaMask));
  const __m256d exponentMask = _mm256_castsi256_pd(_mm256_set1_epi64x(kExponentMask));
  const __m256i extraShift = _mm256_set1_epi64x(std::int64_t{52 + kExtraBits} << 52);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d pio2Hi = _mm256_set1_pd(kPio2Hi);
  const __m256d pio2Mid = _mm256_set1_pd(kPio2Mid);
  const __m256d pio2Lo = _mm256_set1_pd(kPio2Lo);
  const __m256d twoOverPi = _mm256_set1_pd(kTwoOverPi);
  const __m256d quarter = _mm256_set1_pd(0.25);
  const __m256d four = _mm256_set1_pd(4.0);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

  __m256d index = _mm256_set_pd(static_cast<double>(first + 3), static_cast<double>(first + 2),
                                static_cast<double>(first + 1), static_cast<double>(first));
  const __m256d step = _mm256_set1_pd(4.0);

  std::size_t j = 0;
  for (; j + 4 <= count; j += 4, index = _mm256_add_pd(index, step)) {
    // Exact product p + e, then e rounded to the extended significand's last place u.
    const __m256d p = _mm256_mul_pd(index, d);
    const __m256d e = Fma(index, d, _mm256_sub_pd(zero, p));
    const __m256d pExp = _mm256_and_pd(p, exponentMask);
    __m256d u = _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(pExp), extraShift));
    // A power of two moving toward zero drops into the binade below, whose places are half.
    const __m256d powerOfTwo = _mm256_cmp_pd(_mm256_and_pd(p, mantissaMask), zero, _CMP_EQ_OQ);
    const __m256d towardZero = _mm256_cmp_pd(_mm256_mul_pd(p, e), zero, _CMP_LT_OQ);
    u = _mm256_blendv_pd(u, _mm256_mul_pd(u, half), _mm256_and_pd(powerOfTwo, towardZero));
    // p = 0 only at index 0, where e is 0 too; keep u away from the exponent's underflow.
    u = _mm256_blendv_pd(u, one, _mm256_cmp_pd(pExp, zero, _CMP_EQ_OQ));
    const __m256d lo = _mm256_mul_pd(_mm256_round_pd(_mm256_div_pd(e, u), kNearest), u);

    const __m256d k = _mm256_round_pd(_mm256_mul_pd(p, twoOverPi), kNearest);
    const __m256d r1 = Fma(_mm256_sub_pd(zero, k), pio2Hi, p);
    const __m256d tHi = _mm256_mul_pd(k, pio2Mid);
    const __m256d tLo = Fma(k, pio2Mid, _mm256_sub_pd(zero, tHi));
    const __m256d a = _mm256_sub_pd(r1, tHi);
    const __m256d aBack = _mm256_sub_pd(a, r1);
    const __m256d aErr = _mm256_add_pd(_mm256_sub_pd(r1, _mm256_sub_pd(a, aBack)),
                                       _mm256_sub_pd(_mm256_sub_pd(zero, tHi), aBack));
    const __m256d b = _mm256_add_pd(a, lo);
    const __m256d bBack = _mm256_sub_pd(b, a);
    const __m256d bErr =
        _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(b, bBack)), _mm256_sub_pd(lo, bBack));
    const __m256d low =
        _mm256_sub_pd(_mm256_sub_pd(_mm256_add_pd(aErr, bErr), tLo), _mm256_mul_pd(k, pio2Lo));
    const __m256d rHi = _mm256_add_pd(b, low);
    const __m256d rLo = _mm256_sub_pd(low, _mm256_sub_pd(rHi, b));

    const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(rHi);
    const __m256d sinR = Fma(sc.y, rLo, sc.x);
    const __m256d cosR = Fma(_mm256_sub_pd(zero, sc.x), rLo, sc.y);
    const __m256d q =
        _mm256_sub_pd(k, _mm256_mul_pd(four, _mm256_floor_pd(_mm256_mul_pd(k, quarter))));
    // Quadrants 1 and 3 take the cosine; 2 and 3 turn the sign.
    const __m256d odd =
        _mm256_cmp_pd(_mm256_sub_pd(q, _mm256_mul_pd(two, _mm256_floor_pd(_mm256_mul_pd(q, half)))),
                      zero, _CMP_NEQ_OQ);
    __m256d s = _mm256_blendv_pd(sinR, cosR, odd);
    const __m256d negate = _mm256_cmp_pd(q, two, _CMP_GE_OQ);
    s = _mm256_xor_pd(s, _mm256_and_pd(negate, signBit));
    _mm256_storeu_pd(out + j, _mm256_mul_pd(s, _mm256_loadu_pd(envelope + j)));
  }
  for (; j < count; ++j) {
    out[j] = SineTimesEnvelopeScalar(dilek, first + static_cast<std::int64_t>(j), envelope[j]);
  }
}

}  // namespace radoz::sine_detail
