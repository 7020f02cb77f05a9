#pragma once

// The envelope's one arithmetic step, shared by the portable code and the AVX2 file. It has
// internal linkage and calls only C library functions, so the copy compiled for AVX2 can
// never stand in for the portable one.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace radoz::detail {

// Where long double is x87 double-extended (x86 with GCC or Clang), sums are rounded to its
// 64 significand bits before they are stored as doubles. Elsewhere long double has another
// width and results follow it in their last bits; the tests read this same fact to choose
// their tolerance.
inline constexpr bool kExtendedIsX87 = std::numeric_limits<long double>::digits == 64;

// a + b rounded to the extended significand, then stored as a double. Done in long double
// this is a trip through the x87 unit and memory per point, on the run's critical path; so
// the sum is taken in double, and only the rare sums where two roundings can differ from one
// go through long double. Those are the sums whose double result has an odd significand and
// whose exact error lies within half an extended place of half a double place: there the
// extended value is the midpoint, and its tie goes to the even neighbour.
static inline double StoredSum(double a, double b) noexcept {
  if constexpr (!kExtendedIsX87) {
    return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
  }
  constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
  constexpr std::uint64_t kHalfPlaceShift = std::uint64_t{53} << 52;
  constexpr std::uint64_t kOneExponent = std::uint64_t{1} << 52;
  constexpr double kBelowHalfPlace = 1.0 - 0x1p-11;

  const double s = a + b;
  const double bBack = s - a;
  const double error = (a - (s - bBack)) + (b - bBack);
  std::uint64_t bits;
  std::memcpy(&bits, &s, sizeof(bits));
  const std::uint64_t exponent = bits & kExponentMask;
  const bool odd = (bits & 1) != 0;
  // Below this exponent half a place is not a normal double; such sums take the slow path.
  const bool tiny = exponent <= kHalfPlaceShift;
  const std::uint64_t halfPlaceBits =
      (tiny ? kHalfPlaceShift + kOneExponent : exponent) - kHalfPlaceShift;
  double halfPlace;
  std::memcpy(&halfPlace, &halfPlaceBits, sizeof(halfPlace));
  if (odd & (tiny | (std::fabs(error) >= halfPlace * kBelowHalfPlace))) [[unlikely]] {
    return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
  }
  return s;
}

// The envelope before point i: one step up from `start` while i is at most `peak`, one step
// down after it. The one rule every path of the generator moves the envelope by.
static inline double EnvelopeStep(double start, std::int64_t i, std::int32_t peak,
                                  double inkrement) noexcept {
  return StoredSum(start, i > peak ? -inkrement : inkrement);
}

}  // namespace radoz::detail
