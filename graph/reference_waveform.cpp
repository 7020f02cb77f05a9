#include "graph/reference_waveform.h"

#include <cmath>
#include <cstdint>

#include "graph/detail/extended.h"
#include "graph/failures.h"
#include "graph/int_text.h"

namespace radoz {

namespace {

struct ExtendedSum {
  long double hi;
  long double lo;
};

// a + b = hi + lo exactly.
ExtendedSum TwoSum(long double a, long double b) noexcept {
  const long double hi = a + b;
  const long double bBack = hi - a;
  return {hi, (a - (hi - bBack)) + (b - bBack)};
}

// pi as four long doubles, the first three of 31 bits each, so that k times each of them is
// exact for k below 2^33.
constexpr long double kPi1 = 0x6487ed51p-29L;
constexpr long double kPi2 = 0x42d1846ap-63L;
constexpr long double kPi3 = -0x76733ae9p-95L;
constexpr long double kPi4 = 0xdc1cd129024e088ap-166L;
constexpr long double kPi = kPi1 + kPi2;

}  // namespace

long double SineReducedFirst(long double phase) noexcept {
  const long double k = nearbyintl(phase / kPi);
  // Exact: k pi1 lies within a factor of two of the phase (or k is 0).
  const long double a = phase - k * kPi1;
  const ExtendedSum s1 = TwoSum(a, -(k * kPi2));
  const ExtendedSum s2 = TwoSum(s1.hi, -(k * kPi3));
  const long double tail = (s1.lo + s2.lo) - k * kPi4;
  const long double hi = s2.hi + tail;
  const long double lo = tail - (hi - s2.hi);
  // sin(hi + lo) = sin(hi) + cos(hi) lo, lo being below hi's last place.
  const long double sine = sinl(hi) + cosl(hi) * lo;
  return fmodl(k, 2.0L) == 0 ? sine : -sine;
}

long double ReferenceSine(long double phase) noexcept {
  if constexpr (kLibrarySinlReducesExactly) {
    return sinl(phase);
  } else {
    return SineReducedFirst(phase);
  }
}

ReferenceRun ReferenceWaveform(const ParameterTexts& texts) {
  // Each value is converted anew where a formula uses it: ten conversions in all.
  const auto res = [&] { return static_cast<std::int64_t>(StrToInt(texts.res)); };
  const auto per = [&] { return static_cast<std::int64_t>(StrToInt(texts.perioda)); };
  const auto max = [&] { return static_cast<std::int64_t>(StrToInt(texts.max)); };
  const auto min = [&] { return static_cast<std::int64_t>(StrToInt(texts.min)); };
  const auto wrap = [](std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
  };

  const std::int64_t r1 = res();
  if (r1 == 0)
    throw EZeroDivide();
  const double dilek = static_cast<double>(detail::kTwoPi / static_cast<long double>(r1));
  // Operands are read into named values first: C++ leaves the order within an expression open.
  const std::int64_t r2 = res();
  const std::int64_t p3 = per();
  const std::int32_t peak = wrap(r2 * p3) / 2;
  const std::int64_t max4 = max();
  const std::int64_t min5 = min();
  const std::int32_t difference = wrap(max4 - min5);
  const long double half = static_cast<long double>(wrap(per() * res())) / 2.0L;
  if (half == 0) {
    if (difference != 0)
      throw EZeroDivide();
    throw EInvalidOp();
  }
  const double inkrement = static_cast<double>(static_cast<long double>(difference) / half);
  double start = static_cast<double>(min());
  const std::int32_t n = wrap(res() * per());

  ReferenceRun run;
  for (std::int64_t i = 0; i <= n; ++i) {
    start = i > peak ? static_cast<double>(static_cast<long double>(start) - inkrement)
                     : static_cast<double>(static_cast<long double>(start) + inkrement);
    const long double phase = static_cast<long double>(i) * static_cast<long double>(dilek);
    run.start.push_back(start);
    run.y.push_back(static_cast<double>(ReferenceSine(phase) * static_cast<long double>(start)));
  }
  return run;
}

}  // namespace radoz
