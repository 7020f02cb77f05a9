// The vector path of the generator's inner loop: eight points a step. This file alone is built
// with AVX2 and FMA; besides intrinsics it uses only functions of internal linkage, so nothing
// compiled here can stand in for the portable code's copy.
#include <immintrin.h>

#include <cstring>

#include "graph/detail/sine.h"
#include "graph/detail/sine_kernel.h"
#include "graph/detail/stored_sum.h"

namespace radoz::detail {

namespace {

// Four doubles as one lane of the shared sine arithmetic. Both constructors are implicit, as
// double's own conversions are in the portable lane: the kernel mixes lanes and constants.
struct Quad {
  Quad(__m256d value) : v(value) {}
  Quad(double value) : v(_mm256_set1_pd(value)) {}
  __m256d v;
};

inline Quad operator+(Quad a, Quad b) {
  return _mm256_add_pd(a.v, b.v);
}
inline Quad operator-(Quad a, Quad b) {
  return _mm256_sub_pd(a.v, b.v);
}
inline Quad operator*(Quad a, Quad b) {
  return _mm256_mul_pd(a.v, b.v);
}
inline Quad Fma(Quad a, Quad b, Quad c) {
  return _mm256_fmadd_pd(a.v, b.v, c.v);
}
inline Quad Fms(Quad a, Quad b, Quad c) {
  return _mm256_fmsub_pd(a.v, b.v, c.v);
}
inline Quad Fnma(Quad a, Quad b, Quad c) {
  return _mm256_fnmadd_pd(a.v, b.v, c.v);
}

inline __m256i Broadcast(std::uint64_t bits) {
  return _mm256_set1_epi64x(static_cast<std::int64_t>(bits));
}

// sin of the extended phases of four indices: PhaseOf and SineOfPhase four at a time.
inline __m256d SineOfIndex(__m256d index, __m256d dilek) {
  // The exact product p + e, then e rounded to a multiple of u, ties to even: adding and
  // taking away a constant whose last place is u does it in two steps.
  const __m256d p = _mm256_mul_pd(index, dilek);
  const __m256d e = _mm256_fmsub_pd(index, dilek, p);
  const __m256i pBits = _mm256_castpd_si256(p);
  const __m256i pExponent = _mm256_and_si256(pBits, Broadcast(kExponentMask));
  __m256i magicBits =
      _mm256_or_si256(_mm256_sub_epi64(pExponent, Broadcast(std::uint64_t{kExtraBits} << 52)),
                      Broadcast(std::uint64_t{1} << 51));
  // A power of two moving toward zero drops into the binade below, whose places are half.
  const __m256i powerOfTwo =
      _mm256_cmpeq_epi64(_mm256_and_si256(pBits, Broadcast(kMantissaMask)), _mm256_setzero_si256());
  const __m256i towardZero =
      _mm256_castpd_si256(_mm256_cmp_pd(_mm256_mul_pd(p, e), _mm256_setzero_pd(), _CMP_LT_OQ));
  magicBits = _mm256_sub_epi64(magicBits, _mm256_and_si256(_mm256_and_si256(powerOfTwo, towardZero),
                                                           Broadcast(kOneExponent)));
  // p = 0 only at index 0, where e is 0 too; any constant serves there.
  const __m256d pIsZero = _mm256_cmp_pd(p, _mm256_setzero_pd(), _CMP_EQ_OQ);
  const __m256d magicOfU =
      _mm256_blendv_pd(_mm256_castsi256_pd(magicBits), _mm256_set1_pd(1.0), pIsZero);
  const __m256d lo = _mm256_sub_pd(_mm256_add_pd(e, magicOfU), magicOfU);

  const __m256d kShifted =
      _mm256_fmadd_pd(p, _mm256_set1_pd(kOneOverPi), _mm256_set1_pd(kRoundingMagic));
  const __m256d k = _mm256_sub_pd(kShifted, _mm256_set1_pd(kRoundingMagic));
  const Pair<Quad> r = ReduceByPi<Quad>(p, lo, k);
  const __m256d sine = SinOfReduced<Quad>(r.hi, r.lo).v;
  return _mm256_xor_pd(sine,
                       _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(kShifted), 63)));
}

// Which of the four sums s = a + d need the extended sum: StoredSum's test, four at a time,
// as a bit mask. A sum too small to have a normal half place gives a threshold of zero or
// below from the same subtraction, and so is always a hazard, as there.
inline int Hazards(__m256d a, __m256d d, __m256d s) {
  const __m256d dBack = _mm256_sub_pd(s, a);
  const __m256d error =
      _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, dBack)), _mm256_sub_pd(d, dBack));
  const __m256i bits = _mm256_castpd_si256(s);
  const __m256d halfPlace = _mm256_castsi256_pd(_mm256_sub_epi64(
      _mm256_and_si256(bits, Broadcast(kSumExponentMask)), Broadcast(kHalfPlaceShift)));
  const __m256d absError = _mm256_andnot_pd(_mm256_set1_pd(-0.0), error);
  const __m256d near = _mm256_cmp_pd(
      absError, _mm256_mul_pd(halfPlace, _mm256_set1_pd(kBelowHalfPlace)), _CMP_GE_OQ);
  // An odd significand's last bit moved to the sign, which movemask reads.
  const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(bits, 63));
  return _mm256_movemask_pd(_mm256_and_pd(near, odd));
}

// Sign and exponent of a double: which binade it lies in.
constexpr std::uint64_t kBinadeMask = std::uint64_t{0xFFF} << 52;
// A pattern that no binade has (its low bit is set): nothing learnt yet.
constexpr std::uint64_t kNoBinade = 1;

[[nodiscard]] inline std::uint64_t BinadeOf(double value) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits & kBinadeMask;
}

// The envelope's sums before four points, from `s`, which it leaves at the last of them.
//
// Where a sum and the value it adds to lie in one binade, whose places are u, its rounding
// error is the step's own remainder modulo u: the same for every such sum of one step. So
// once one sum of a binade has been found safe from double rounding, every later one in that
// binade is too, and `safe` remembers that binade. Other groups are tested, four sums at once;
// a group with a hazard is redone through StoredSum.
inline __m256d EnvelopeOfFour(double& s, std::uint64_t& safe, std::int64_t i, std::int32_t peak,
                              double inkrement) {
  const double delta = EnvelopeDelta(i, peak, inkrement);
  double d0 = delta;
  double d1 = delta;
  double d2 = delta;
  double d3 = delta;
  // The group where the envelope turns has steps of both signs.
  const bool turns = i <= peak && i + 3 > peak;
  if (turns) [[unlikely]] {
    d1 = EnvelopeDelta(i + 1, peak, inkrement);
    d2 = EnvelopeDelta(i + 2, peak, inkrement);
    d3 = EnvelopeDelta(i + 3, peak, inkrement);
    safe = kNoBinade;
  }
  // The serial sums run in the shadow of the sine's independent work. With one step, the sums
  // move one way, so s and s3 in the safe binade put all four there.
  double s0 = s + d0;
  double s1 = s0 + d1;
  double s2 = s1 + d2;
  double s3 = s2 + d3;
  const __m256d sums = _mm256_set_pd(s3, s2, s1, s0);
  if (BinadeOf(s3) == safe) [[likely]] {
    s = s3;
    return sums;
  }
  // The four addends: the sum before each, s and then the first three of the four.
  const __m256d before = _mm256_blend_pd(_mm256_permute4x64_pd(sums, _MM_SHUFFLE(2, 1, 0, 0)),
                                         _mm256_set1_pd(s), 0b0001);
  const __m256d deltas = _mm256_set_pd(d3, d2, d1, d0);
  if (Hazards(before, deltas, sums) != 0) [[unlikely]] {
    s0 = StoredSum(s, d0);
    s1 = StoredSum(s0, d1);
    s2 = StoredSum(s1, d2);
    s3 = StoredSum(s2, d3);
    s = s3;
    safe = kNoBinade;
    return _mm256_set_pd(s3, s2, s1, s0);
  }
  // The last sum, safe and within one binade, vouches for the binade. The test is the scalar
  // one, which also refuses sums too small to have a normal half place.
  safe =
      !turns && BinadeOf(s2) == BinadeOf(s3) && !SumIsHazard(s2, d3, s3) ? BinadeOf(s3) : kNoBinade;
  s = s3;
  return sums;
}

// Two groups of four a step: the sine's chain of dependent steps is long, and two groups
// keep the processor busy while each waits on the last.
constexpr std::size_t kStep = 8;

}  // namespace

void SineWaveBlockAvx2(double dilek, double inkrement, std::int32_t peak, double& start,
                       std::int64_t first, double* out, std::size_t count) noexcept {
  static_assert(kExtendedIsX87, "the AVX2 path is built only where long double is x87");
  const __m256d d = _mm256_set1_pd(dilek);
  const __m256d four = _mm256_set1_pd(4.0);
  const __m256d step = _mm256_set1_pd(static_cast<double>(kStep));
  __m256d index = _mm256_set_pd(static_cast<double>(first + 3), static_cast<double>(first + 2),
                                static_cast<double>(first + 1), static_cast<double>(first));
  double s = start;
  std::uint64_t safe = kNoBinade;
  std::size_t j = 0;
  for (; j + kStep <= count; j += kStep, index = _mm256_add_pd(index, step)) {
    const auto i = first + static_cast<std::int64_t>(j);
    const __m256d sine0 = SineOfIndex(index, d);
    const __m256d sine1 = SineOfIndex(_mm256_add_pd(index, four), d);
    const __m256d envelope0 = EnvelopeOfFour(s, safe, i, peak, inkrement);
    const __m256d envelope1 = EnvelopeOfFour(s, safe, i + 4, peak, inkrement);
    _mm256_storeu_pd(out + j, _mm256_mul_pd(sine0, envelope0));
    _mm256_storeu_pd(out + j + 4, _mm256_mul_pd(sine1, envelope1));
  }
  start = s;
  if (j < count) {
    SineWaveBlockPortable(dilek, inkrement, peak, start, first + static_cast<std::int64_t>(j),
                          out + j, count - j);
  }
}

}  // namespace radoz::detail
