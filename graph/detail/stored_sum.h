#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// The envelope's one arithmetic step, shared by the portable code and the AVX2 file. It has
// internal linkage and calls only C library functions, so the copy compiled for AVX2 can
// never stand in for the portable one.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "graph/detail/extended.h"

namespace radoz::detail {

// The hazard test below, in constants the AVX2 file applies to four sums at once.
inline constexpr std::uint64_t kSumExponentMask = std::uint64_t{0x7FF} << 52;
// Half a double's place lies 53 binary places below the sum's leading bit.
inline constexpr std::uint64_t kHalfPlaceShift = std::uint64_t{53} << 52;
inline constexpr std::uint64_t kOneExponent = std::uint64_t{1} << 52;
// Within one extended place (2^-11 of half a double place) of half a place.
inline constexpr double kBelowHalfPlace = 1.0 - 0x1p-11;

// a + b rounded to the extended significand, then stored as a double, the slow and sure way.
[[nodiscard]] static inline double ExtendedSum(double a, double b) noexcept {
  return static_cast<double>(static_cast<Extended>(a) + static_cast<Extended>(b));
}

// Whether s, the double sum of a and b, may differ from the extended sum stored as a double.
// Two roundings can differ from one only where the double result has an odd significand and
// the exact error lies within an extended place of half a double place: there the extended
// value is the midpoint, and its tie goes to the even neighbour.
[[nodiscard]] static inline bool SumIsHazard(double a, double b, double s) noexcept {
  const double bBack = s - a;
  const double error = (a - (s - bBack)) + (b - bBack);
  std::uint64_t bits;
  std::memcpy(&bits, &s, sizeof(bits));
  const std::uint64_t exponent = bits & kSumExponentMask;
  const bool odd = (bits & 1) != 0;
  // Below this exponent half a place is not a normal double; such sums take the slow path.
  const bool tiny = exponent <= kHalfPlaceShift;
  const std::uint64_t halfPlaceBits =
      (tiny ? kHalfPlaceShift + kOneExponent : exponent) - kHalfPlaceShift;
  double halfPlace;
  std::memcpy(&halfPlace, &halfPlaceBits, sizeof(halfPlace));
  return odd & (tiny | (std::fabs(error) >= halfPlace * kBelowHalfPlace));
}

// a + b rounded to the extended significand, then stored as a double. Done in long double
// this is a trip through the x87 unit and memory per point, on the run's critical path; so
// the sum is taken in double, and only the rare sums that SumIsHazard finds go through long
// double.
[[nodiscard]] static inline double StoredSum(double a, double b) noexcept {
  if constexpr (!kExtendedIsX87) {
    return ExtendedSum(a, b);
  }
  const double s = a + b;
  if (SumIsHazard(a, b, s)) [[unlikely]] {
    return ExtendedSum(a, b);
  }
  return s;
}

// The step before point i: up by `inkrement` while i is at most `peak`, down after it.
[[nodiscard]] static inline double EnvelopeDelta(std::int64_t i, std::int32_t peak,
                                                 double inkrement) noexcept {
  return i > peak ? -inkrement : inkrement;
}

// The envelope before point i, one step on from `start`. The one rule every path of the
// generator moves the envelope by.
[[nodiscard]] static inline double EnvelopeStep(double start, std::int64_t i, std::int32_t peak,
                                                double inkrement) noexcept {
  return StoredSum(start, EnvelopeDelta(i, peak, inkrement));
}

}  // namespace radoz::detail
