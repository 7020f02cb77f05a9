#include "graph/detail/envelope_run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "graph/detail/extended.h"
#include "graph/detail/stored_sum.h"

namespace radoz::detail {

namespace {

constexpr int kSignificandBits = 52;
constexpr std::uint64_t kImplicitBit = std::uint64_t{1} << kSignificandBits;
constexpr std::uint64_t kFractionMask = kImplicitBit - 1;
constexpr std::uint64_t kSignAndExponentMask = std::uint64_t{0xFFF} << kSignificandBits;
// A double's exponent field and the bias of its exponent in units of its last place.
constexpr int kExponentFieldMask = 0x7FF;
constexpr int kPlaceBias = 1023 + kSignificandBits;
// Below this exponent field half a place is not a normal double (StoredSum's "tiny").
constexpr int kLeastExponentField = 54;
constexpr std::int64_t kAll = std::numeric_limits<std::int64_t>::max();

// How many more steps of `delta` after the one from `from` to `to` move the sum by exactly
// to - from again, without leaving the binade of both: 0 when that is not sure.
//
// In one binade every double is a whole number of places u, so a step's exact error is the
// same at every sum there; when that error is clear of half a place (the band in which the
// extended and the double rounding could part, at either parity), each step rounds to the
// same multiple of u. The count stops one place short of the binade's ends, where an exact sum
// just outside would round on the neighbouring binade's grid.
std::int64_t LikeSteps(double from, double delta, double to) noexcept {
  if constexpr (!kExtendedIsX87) {
    return 0;
  }
  const auto fromBits = std::bit_cast<std::uint64_t>(from);
  const auto toBits = std::bit_cast<std::uint64_t>(to);
  const auto field = static_cast<int>((toBits >> kSignificandBits) & kExponentFieldMask);
  if ((fromBits & kSignAndExponentMask) != (toBits & kSignAndExponentMask) ||
      field < kLeastExponentField || field == kExponentFieldMask || from + delta != to) {
    return 0;
  }
  const double back = to - from;
  const double error = (from - (to - back)) + (delta - back);
  const double halfPlace = std::ldexp(1.0, field - kPlaceBias - 1);
  if (std::fabs(error) >= halfPlace * kBelowHalfPlace) {
    return 0;
  }
  // The step and the sum in places: both whole numbers below 2^53.
  const auto step = static_cast<std::uint64_t>(std::ldexp(std::fabs(back), kPlaceBias - field));
  if (step == 0) {
    return kAll;
  }
  const std::uint64_t places = (toBits & kFractionMask) | kImplicitBit;
  constexpr std::uint64_t kHighest = 2 * kImplicitBit - 2;
  constexpr std::uint64_t kLowest = kImplicitBit + 1;
  std::uint64_t room = 0;
  if ((back > 0) == (to > 0)) {
    room = places < kHighest ? kHighest - places : 0;
  } else {
    room = places > kLowest ? places - kLowest : 0;
  }
  return static_cast<std::int64_t>(room / step);
}

}  // namespace

double EnvelopeAfter(double start, std::int64_t first, std::int64_t end, std::int32_t peak,
                     double inkrement) noexcept {
  double s = start;
  std::int64_t i = first;
  while (i < end) {
    // Steps up to and with the peak go up, the rest down: one delta within each stretch.
    const std::int64_t stretchEnd = i <= peak ? std::min(end, std::int64_t{peak} + 1) : end;
    const double next = EnvelopeStep(s, i, peak, inkrement);
    ++i;
    const std::int64_t more =
        std::min(LikeSteps(s, EnvelopeDelta(i - 1, peak, inkrement), next), stretchEnd - i);
    // more * (next - s) is a whole number of places below 2^53, and the sum stays in the
    // binade: both exact.
    s = more > 0 ? next + static_cast<double>(more) * (next - s) : next;
    i += more > 0 ? more : 0;
  }
  return s;
}

}  // namespace radoz::detail
