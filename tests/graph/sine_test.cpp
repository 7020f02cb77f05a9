#include "graph/sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace radoz {
namespace {

constexpr bool kExtendedIsX87 = std::numeric_limits<long double>::digits == 64;

// Phase steps as 2 pi / R produces them, over the whole range of R.
std::vector<double> Steps() {
  std::vector<double> steps;
  std::mt19937_64 random(7);
  for (const long r : {1L, -1L, 2L, 3L, 4L, 7L, 100L, -100L, 1000003L, 2147483647L, -2147483647L}) {
    steps.push_back(static_cast<double>(6.28318530717958647692528676655900577L / r));
  }
  for (int k = 0; k < 20; ++k) {
    const long r = static_cast<long>(random() % 2147483647) + 1;
    steps.push_back(static_cast<double>(6.28318530717958647692528676655900577L / r));
  }
  return steps;
}

std::vector<std::int64_t> Indices() {
  std::vector<std::int64_t> indices = {0,   1,    2,    3,     4,     5,          50,
                                       100, 1023, 1024, 65535, 65536, 2147483646, 2147483647};
  std::mt19937_64 random(11);
  for (int k = 0; k < 2000; ++k)
    indices.push_back(static_cast<std::int64_t>(random() % 2147483648));
  for (int shift = 1; shift < 31; ++shift) {
    indices.push_back(std::int64_t{1} << shift);
    indices.push_back((std::int64_t{1} << shift) - 1);
  }
  return indices;
}

// hi + lo must be the extended product itself, lo already rounded: adding the two in long
// double would round again and hide an unrounded lo.
void ExpectExtendedProduct(std::int64_t i, double step) {
  const ExtendedPhase phase = PhaseOf(i, step);
  const long double expected = static_cast<long double>(i) * static_cast<long double>(step);
  ASSERT_EQ(static_cast<long double>(phase.hi),
            static_cast<long double>(static_cast<double>(i) * step));
  ASSERT_EQ(static_cast<long double>(phase.lo), expected - static_cast<long double>(phase.hi))
      << "i " << i << " step " << step;
}

TEST(PhaseOf, IsTheExtendedProductExactly) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  for (const double step : Steps()) {
    for (const std::int64_t i : Indices()) {
      ExpectExtendedProduct(i, step);
    }
  }
}

TEST(PhaseOf, RoundsTiesToEvenAndCrossesPowersOfTwo) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  // Steps with long significands around powers of two make the rounding cases common.
  std::mt19937_64 random(3);
  for (int k = 0; k < 200000; ++k) {
    const double step = std::ldexp(1.0 + static_cast<double>(random() >> 11) * 0x1p-53,
                                   static_cast<int>(random() % 40) - 30) *
                        ((random() & 1) ? 1 : -1);
    const auto i = static_cast<std::int64_t>(random() % 2147483648);
    ExpectExtendedProduct(i, step);
  }
}

TEST(SineTimesEnvelope, MatchesSinlOfTheExtendedPhase) {
  const double tolerance = kExtendedIsX87 ? 0x1p-52 : 1e-6;
  std::vector<double> envelope(64, 1.0);
  std::vector<double> out(64);
  for (const double step : Steps()) {
    for (const std::int64_t i : Indices()) {
      // Blocks of 64 from each index exercise the vector path and its scalar tail alike.
      const std::int64_t first = i > 2147483647 - 63 ? 2147483647 - 63 : i;
      SineTimesEnvelope(step, first, envelope.data(), out.data(), 61);
      for (std::size_t j = 0; j < 61; ++j) {
        const long double phase = static_cast<long double>(first + static_cast<std::int64_t>(j)) *
                                  static_cast<long double>(step);
        const double expected = static_cast<double>(sinl(phase));
        ASSERT_LE(std::abs(out[j] - expected), tolerance)
            << "i " << first + static_cast<std::int64_t>(j) << " step " << step;
      }
    }
  }
}

TEST(SineTimesEnvelope, VectorAndPortablePathsAgree) {
  if (!SineUsesVectorPath())
    GTEST_SKIP() << "no vector path on this processor";
  std::mt19937_64 random(5);
  std::vector<double> envelope(1000);
  for (double& e : envelope)
    e = static_cast<double>(random() % 2000) / 7.0 - 100.0;
  std::vector<double> out(envelope.size());
  for (const double step : Steps()) {
    const auto first = static_cast<std::int64_t>(random() % 2000000000);
    SineTimesEnvelope(step, first, envelope.data(), out.data(), out.size());
    for (std::size_t j = 0; j < out.size(); ++j) {
      const double scalar =
          SineTimesEnvelopeScalar(step, first + static_cast<std::int64_t>(j), envelope[j]);
      ASSERT_LE(std::abs(out[j] - scalar), 0x1p-52 * std::abs(envelope[j])) << j;
    }
  }
}

TEST(SineWaveBlock, EqualsTheEnvelopeThenTheSineToTheBit) {
  // Envelope steps near double-rounding ties, peaks before, inside and after the block, and
  // counts that leave a tail for the scalar code.
  struct Case {
    double inkrement;
    std::int32_t peak;
    std::int64_t first;
    std::size_t count;
  };
  const Case cases[] = {
      {0.01, 100, 0, 201},   {0x1.0000000000001p-53, 5, 0, 13}, {-0.25, -1, 7, 64},
      {1e-9, 1000, 990, 23}, {3.0, 2147483646, 2147483600, 47},
  };
  for (const double dilek : Steps()) {
    for (const Case& c : cases) {
      double fusedStart = 1.0;
      std::vector<double> fused(c.count);
      SineWaveBlock(dilek, c.inkrement, c.peak, fusedStart, c.first, fused.data(), c.count);

      double start = 1.0;
      std::vector<double> envelope(c.count);
      for (std::size_t j = 0; j < c.count; ++j) {
        const std::int64_t i = c.first + static_cast<std::int64_t>(j);
        start = static_cast<double>(static_cast<long double>(start) +
                                    (i > c.peak ? -c.inkrement : c.inkrement));
        envelope[j] = start;
      }
      std::vector<double> separate(c.count);
      SineTimesEnvelope(dilek, c.first, envelope.data(), separate.data(), c.count);
      ASSERT_EQ(fused, separate) << "step " << dilek << " first " << c.first;
      ASSERT_EQ(fusedStart, start);
    }
  }
}

}  // namespace
}  // namespace radoz
