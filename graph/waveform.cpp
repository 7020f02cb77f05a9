#include "graph/waveform.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

#include "graph/failures.h"
#include "graph/int_text.h"
#include "graph/sine.h"

namespace radoz {

namespace {

// Where long double is x87 double-extended (x86 with GCC or Clang), every quotient and sum
// below is rounded to 64 significand bits before it is stored as a double, as the rules ask.
// Elsewhere long double has another width and the results follow it in their last bits; the
// tests read this same fact to choose their tolerance.
using Extended = long double;

// 2 pi rounded to the extended significand: 6.2831853071795864770 (0xc.90fdaa22168c235p-1).
constexpr Extended kTwoPi = 6.28318530717958647692528676655900577L;
constexpr Extended kTwo = 2.0L;

// 32-bit two's complement product and difference, without signed overflow.
std::int32_t WrapMul(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr bool kExtendedIsX87 = std::numeric_limits<Extended>::digits == 64;

// a + b rounded to the extended significand, then stored as a double. Done in long double
// this is a load and store through the x87 unit per point, which is the whole run's critical
// path; so the sum is taken in double and only the rare sums where two roundings can differ
// from one go through long double. Those are the sums whose double result has an odd
// significand and whose exact error lies within half an extended place of half a double
// place: then the extended value is the midpoint, and its tie goes to the even neighbour.
double StoredSum(double a, double b) noexcept {
  if constexpr (!kExtendedIsX87) {
    return static_cast<double>(static_cast<Extended>(a) + static_cast<Extended>(b));
  }
  constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
  constexpr std::uint64_t kHalfPlaceShift = std::uint64_t{53} << 52;
  constexpr double kBelowHalfPlace = 1.0 - 0x1p-11;

  const double s = a + b;
  const double bBack = s - a;
  const double error = (a - (s - bBack)) + (b - bBack);
  const auto bits = std::bit_cast<std::uint64_t>(s);
  const std::uint64_t exponent = bits & kExponentMask;
  const bool odd = (bits & 1) != 0;
  // Below this exponent half a place is not a normal double; such sums take the slow path.
  const bool tiny = exponent <= kHalfPlaceShift;
  const double threshold =
      std::bit_cast<double>((tiny ? kHalfPlaceShift + (std::uint64_t{1} << 52) : exponent) -
                            kHalfPlaceShift) *
      kBelowHalfPlace;
  if (odd & (tiny | (std::abs(error) >= threshold))) [[unlikely]] {
    return static_cast<double>(static_cast<Extended>(a) + static_cast<Extended>(b));
  }
  return s;
}

double StoredDifference(double a, double b) noexcept {
  return StoredSum(a, -b);
}

// Points are made and handed to the series a block at a time.
constexpr std::size_t kBlock = 2048;

}  // namespace

std::optional<WaveformRun> PrepareRun(const ParameterSource& fields) {
  WaveformRun run;
  const std::int32_t r = StrToInt(fields.Text(Field::Res));
  if (r == 0)
    throw EZeroDivide();
  run.dilek = static_cast<double>(kTwoPi / static_cast<Extended>(r));

  const std::int32_t p = StrToInt(fields.Text(Field::Perioda));
  run.peak = WrapMul(r, p) / 2;

  const std::int32_t max = StrToInt(fields.Text(Field::Max));
  const std::int32_t min = StrToInt(fields.Text(Field::Min));
  const std::int32_t difference = WrapSub(max, min);

  const Extended halfProduct = static_cast<Extended>(WrapMul(p, r)) / kTwo;
  if (halfProduct == 0) {
    if (difference != 0)
      throw EZeroDivide();
    throw EInvalidOp();
  }
  run.inkrement = static_cast<double>(static_cast<Extended>(difference) / halfProduct);
  run.start = static_cast<double>(min);
  run.n = WrapMul(r, p);
  if (run.n < 0)
    return std::nullopt;
  return run;
}

void AdvanceEnvelope(double& start, const WaveformRun& run, std::int64_t first,
                     std::span<double> out) noexcept {
  const std::int64_t count = static_cast<std::int64_t>(out.size());
  // Split at the peak so that each half is a loop without a branch.
  std::int64_t rising = static_cast<std::int64_t>(run.peak) + 1 - first;
  rising = rising < 0 ? 0 : (rising > count ? count : rising);
  double s = start;
  for (std::int64_t j = 0; j < rising; ++j) {
    s = StoredSum(s, run.inkrement);
    out[static_cast<std::size_t>(j)] = s;
  }
  for (std::int64_t j = rising; j < count; ++j) {
    s = StoredDifference(s, run.inkrement);
    out[static_cast<std::size_t>(j)] = s;
  }
  start = s;
}

void VykresliGraf(const ParameterSource& fields, SeriesSink& series, std::uint64_t memoryBudget) {
  series.Clear();
  const std::optional<WaveformRun> prepared = PrepareRun(fields);
  if (!prepared)
    return;
  WaveformRun run = *prepared;

  const std::uint64_t points = static_cast<std::uint64_t>(run.n) + 1;
  if (static_cast<double>(points) * series.BytesPerPoint() > static_cast<double>(memoryBudget)) {
    throw EOutOfMemory();
  }
  try {
    series.Reserve(static_cast<std::size_t>(points));
  } catch (const std::bad_alloc&) {
    series.Clear();
    throw EOutOfMemory();
  }

  std::array<double, kBlock> block;
  double start = run.start;
  for (std::uint64_t first = 0; first < points; first += kBlock) {
    const std::size_t count =
        static_cast<std::size_t>(points - first < kBlock ? points - first : kBlock);
    const std::span<double> values(block.data(), count);
    AdvanceEnvelope(start, run, static_cast<std::int64_t>(first), values);
    SineTimesEnvelope(run.dilek, static_cast<std::int64_t>(first), values.data(), values.data(),
                      count);
    series.AddIndexed(values, clRed);
  }
}

}  // namespace radoz
