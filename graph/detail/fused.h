#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// The portable path's fused multiply-add, a * b + c rounded once. The sine and the phase are
// exact only if it is, and the AVX2 path's instruction always is. Private to graph/ and its
// tests; internal linkage, so the copy compiled for AVX2 (where std::fma is the instruction)
// can never stand in for the portable one.

#include <bit>
#include <cmath>
#include <cstdint>

namespace radoz::detail {
namespace {

// mingw-w64's C library (libmingwex 10.0, linked into each executable) does not round once:
// its fma is off in the last bit for about a fifth of random operands, and a tenth of the
// time it misses the exact error of a product, a * b - (a * b), that the phase is built on.
// Where the compiler emits the instruction, or the library rounds once (glibc), std::fma
// serves.
#if defined(__MINGW32__) && !defined(__FMA__)
inline constexpr bool kLibraryFmaRoundsOnce = false;
#else
inline constexpr bool kLibraryFmaRoundsOnce = true;
#endif

struct ExactSum {
  double hi;
  double lo;
};

// a + b = hi + lo exactly (Knuth's two-sum).
[[nodiscard]] inline ExactSum TwoSum(double a, double b) noexcept {
  const double hi = a + b;
  const double bBack = hi - a;
  return {hi, (a - (hi - bBack)) + (b - bBack)};
}

// a * b = hi + lo exactly, without a fused operation (Dekker's product, Veltkamp's split).
[[nodiscard]] inline ExactSum TwoProduct(double a, double b) noexcept {
  constexpr double kSplitter = 0x1p27 + 1;
  const auto split = [](double x) {
    const double t = kSplitter * x;
    const double hi = t - (t - x);
    return ExactSum{hi, x - hi};
  };
  const ExactSum x = split(a);
  const ExactSum y = split(b);
  const double hi = a * b;
  return {hi, ((x.hi * y.hi - hi) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// a + b rounded to odd: an inexact sum takes the neighbour with the odd significand.
[[nodiscard]] inline double SumRoundedToOdd(double a, double b) noexcept {
  const ExactSum s = TwoSum(a, b);
  const auto bits = std::bit_cast<std::uint64_t>(s.hi);
  if (s.lo == 0 || (bits & 1) != 0)
    return s.hi;
  // One step away from zero when the error has the sum's sign, else toward it.
  return std::bit_cast<double>((s.lo > 0) == (s.hi > 0) ? bits + 1 : bits - 1);
}

// a * b + c rounded once, in plain double operations (Boldo and Melquiond's emulation: the
// exact product and sum, the low parts rounded to odd so that the last rounding is the only
// one that counts). For finite operands whose product and sum neither overflow nor come
// near the subnormal range (all below 2^995 and, where not zero, above 2^-960), as the
// sine's are.
[[nodiscard]] inline double SoftwareFma(double a, double b, double c) noexcept {
  const ExactSum u = TwoProduct(a, b);
  const ExactSum t = TwoSum(c, u.lo);
  const ExactSum v = TwoSum(u.hi, t.hi);
  return v.hi + SumRoundedToOdd(t.lo, v.lo);
}

[[nodiscard]] inline double FusedMultiplyAdd(double a, double b, double c) noexcept {
  if constexpr (kLibraryFmaRoundsOnce) {
    return std::fma(a, b, c);
  } else {
    return SoftwareFma(a, b, c);
  }
}

}  // namespace
}  // namespace radoz::detail
