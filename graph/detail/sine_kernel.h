#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// The sine's arithmetic, written once for the portable path (Lane = double) and the AVX2 path
// (Lane = four doubles), so the two give the same results to the bit. Lane needs +, -, *, a
// constructor from double, and Fma(a, b, c) = a * b + c, Fms(a, b, c) = a * b - c and
// Fnma(a, b, c) = c - a * b, each rounded once. Everything here has
// internal linkage: the copy compiled for AVX2 can never stand in for the portable one.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graph/detail/fused.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RADOZ_HAVE_AVX2_PATH 1
#endif

namespace radoz::detail {
namespace {

// pi as the sum of three doubles (about 160 bits), for Cody-Waite reduction.
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiMid = 0x1.1a62633145c07p-53;
constexpr double kPiLo = -0x1.f1976b7ed8fbcp-109;
constexpr double kOneOverPi = 0x1.45f306dc9c883p-2;

constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
// The 64-bit significand ends 11 bits below a double's last bit.
constexpr int kExtraBits = 11;

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer (ties to even) and
// leaves that integer's low bits in the sum's low mantissa bits.
constexpr double kRoundingMagic = 0x1.8p+52;

// -1/6 as the sum of two doubles, the double nearest it and the double nearest what is left
// (exact rational arithmetic): the cubic term is taken to about 106 bits.
constexpr double kSin3Hi = -0x1.5555555555555p-3;
constexpr double kSin3Lo = -0x1.5555555555555p-57;

// sin(r) = r - r^3/6 + r^5 * (c5 + c7 r^2 + ... + c19 r^14) for |r| <= 1.5712 (pi/2 and room
// for a quotient rounded the other way). graph/detail/fit_sine.py derived them: a Remez fit of
// the error relative to sin(r) in 80-digit arithmetic, each coefficient rounded to double in
// turn from c5 up and the higher ones fitted again after it. The fit's worst relative error
// is 2.5e-18 (2^-58.5), a fortieth of a double's place.
constexpr double kSin5 = 0x1.1111111111111p-7;
constexpr double kSin7 = -0x1.a01a01a019fefp-13;
constexpr double kSin9 = 0x1.71de3a5569e1bp-19;
constexpr double kSin11 = -0x1.ae64567ce2acbp-26;
constexpr double kSin13 = 0x1.61245ff705dc3p-33;
constexpr double kSin15 = -0x1.ae7e849480566p-41;
constexpr double kSin17 = 0x1.94f23bd1937a7p-49;
constexpr double kSin19 = -0x1.25bbea2836460p-57;

// cos(r) to about 1e-5 for |r| <= pi/2 (Taylor's terms): enough for the correction
// cos(hi) * lo, whose lo is below 2^-52 |hi|.
constexpr double kCos2 = -1.0 / 2;
constexpr double kCos4 = 1.0 / 24;
constexpr double kCos6 = -1.0 / 720;
constexpr double kCos8 = 1.0 / 40320;

// The portable lane's fused operations; the vector lane brings its own.
[[nodiscard]] inline double Fma(double a, double b, double c) noexcept {
  return FusedMultiplyAdd(a, b, c);
}
[[nodiscard]] inline double Fms(double a, double b, double c) noexcept {
  return FusedMultiplyAdd(a, b, -c);
}
[[nodiscard]] inline double Fnma(double a, double b, double c) noexcept {
  return FusedMultiplyAdd(-a, b, c);
}

template <class Lane>
struct Pair {
  Lane hi;
  Lane lo;
};

// phase - k pi for the extended phase hi + lo, k = round(hi / pi) as `k`, to about 100 bits:
// the result lies in about [-pi/2, pi/2].
template <class Lane>
[[nodiscard]] inline Pair<Lane> ReduceByPi(Lane hi, Lane lo, Lane k) noexcept {
  // Exact: the result is a multiple of hi's place or 2^-51 and below 2 in magnitude.
  const Lane r1 = Fnma(k, Lane(kPiHi), hi);
  const Lane tHi = k * Lane(kPiMid);
  const Lane tLo = Fms(k, Lane(kPiMid), tHi);

  const Lane a = r1 - tHi;
  const Lane aBack = a - r1;
  const Lane aErr = (r1 - (a - aBack)) - (tHi + aBack);
  const Lane b = a + lo;
  const Lane bBack = b - a;
  const Lane bErr = (a - (b - bBack)) + (lo - bBack);
  const Lane low = Fnma(k, Lane(kPiLo), (aErr + bErr) - tLo);

  const Lane rHi = b + low;
  return {rHi, low - (rHi - b)};
}

// sin(hi + lo) for |hi| <= 1.5712 and |lo| at most half of hi's place, within 0.65 of a
// place of the result. The terms r and -r^3/6 carry the value and are summed in double-double;
// the rest, below a twelfth of it, needs little more than plain double.
template <class Lane>
[[nodiscard]] inline Lane SinOfReduced(Lane hi, Lane lo) noexcept {
  const Lane z = hi * hi;
  const Lane zLo = Fms(hi, hi, z);
  const Lane cube = hi * z;
  const Lane cubeLo = Fma(hi, zLo, Fms(hi, z, cube));
  const Lane third = cube * Lane(kSin3Hi);
  const Lane thirdLo =
      Fma(cube, Lane(kSin3Lo), Fma(cubeLo, Lane(kSin3Hi), Fms(cube, Lane(kSin3Hi), third)));
  // |third| <= |hi| / 2, so the rounding error of this sum is exact as written.
  const Lane head = hi + third;
  const Lane headLo = third - (head - hi);

  Lane p = Fma(z, Lane(kSin19), Lane(kSin17));
  p = Fma(z, p, Lane(kSin15));
  p = Fma(z, p, Lane(kSin13));
  p = Fma(z, p, Lane(kSin11));
  p = Fma(z, p, Lane(kSin9));
  p = Fma(z, p, Lane(kSin7));
  p = Fma(z, p, Lane(kSin5));
  Lane cosine = Fma(z, Lane(kCos8), Lane(kCos6));
  cosine = Fma(z, cosine, Lane(kCos4));
  cosine = Fma(z, cosine, Lane(kCos2));
  cosine = Fma(z, cosine, Lane(1.0));
  // hi^5 = fifth + fifthLo from the exact parts of hi^2 and hi^3: rounded once more it would
  // cost a quarter of a place near pi/2, where the fifth power's term is 0.07.
  const Lane fifth = cube * z;
  const Lane fifthLo = Fma(cubeLo, z, Fma(cube, zLo, Fms(cube, z, fifth)));
  // sin(hi + lo) = sin(hi) + cos(hi) lo, lo being far below hi's last place.
  const Lane small = Fma(fifthLo, p, Fma(lo, cosine, headLo + thirdLo));
  return head + Fma(fifth, p, small);
}

}  // namespace

#ifdef RADOZ_HAVE_AVX2_PATH
// Built with AVX2 and FMA enabled; call only where the processor has both.
void SineWaveBlockAvx2(double dilek, double inkrement, std::int32_t peak, double& start,
                       std::int64_t first, double* out, std::size_t count) noexcept;
#endif

}  // namespace radoz::detail
