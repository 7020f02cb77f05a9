#include "graph/detail/sine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "graph/detail/extended.h"
#include "graph/detail/fused.h"
#include "graph/reference_waveform.h"

namespace radoz::detail {
namespace {

// Phase steps as 2 pi / R produces them, over the whole range of R.
std::vector<double> Steps() {
  std::vector<double> steps;
  std::mt19937_64 random(7);
  for (const long r : {1L, -1L, 2L, 3L, 4L, 7L, 100L, -100L, 1000003L, 2147483647L, -2147483647L}) {
    steps.push_back(static_cast<double>(kTwoPi / r));
  }
  for (int k = 0; k < 20; ++k) {
    const long r = static_cast<long>(random() % 2147483647) + 1;
    steps.push_back(static_cast<double>(kTwoPi / r));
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

// How far `got` lies from `exact`, in places of the double nearest to `exact`.
double PlacesOff(double got, long double exact) {
  const double nearest = static_cast<double>(exact);
  if (nearest == 0)
    return got == 0 ? 0 : HUGE_VAL;
  const long double place = std::ldexp(1.0L, std::ilogb(nearest) - 52);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / place);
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

// The software fused multiply-add against the library's, where that rounds once: random
// operands, products that cancel against the addend, and a product of 1 / a and a, which
// rounds to a power of two with an error left over, beside an addend whose place is twice
// that power: the sum without its error lies on a tie, which rounding twice breaks the wrong
// way.
TEST(SoftwareFma, RoundsOnce) {
  if (!kLibraryFmaRoundsOnce)
    GTEST_SKIP() << "this C library's fma rounds twice; the vector path's agreement tests it";
  std::mt19937_64 random(13);
  const auto draw = [&random](int scale) {
    return std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, scale) *
           ((random() & 1) ? 1 : -1);
  };
  constexpr int kKinds = 4;
  for (int k = 0; k < 1000000; ++k) {
    const double a = draw(static_cast<int>(random() % 80) - 40);
    double b = draw(static_cast<int>(random() % 80) - 40);
    double c = 0;
    switch (k % kKinds) {
      case 0:
        c = draw(static_cast<int>(random() % 160) - 80);
        break;
      case 1:
        c = -(a * b);
        break;
      case 2:
        c = -(a * b) + draw(std::ilogb(a * b) - 50 - static_cast<int>(random() % 10));
        break;
      default:
        b = 1.0 / a;
        c = draw(std::ilogb(a * b) + 53);
        break;
    }
    ASSERT_EQ(std::bit_cast<std::uint64_t>(SoftwareFma(a, b, c)),
              std::bit_cast<std::uint64_t>(std::fma(a, b, c)))
        << std::hexfloat << a << " * " << b << " + " << c;
  }
}

// The bound the sine is held to, in places of the result; its fit alone adds a fortieth.
constexpr double kSinePlaces = 0.75;

TEST(SineOfPhase, ReducedArgumentsAgainstSinl) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  // Uniform over the reduced range, and spread over magnitudes down to 2^-40, each with a
  // low part anywhere within half a place of its high part. sinl of the sum, rounded to 64
  // bits, is good to a two-thousandth of a place.
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> uniform(-1.5712, 1.5712);
  std::uniform_real_distribution<double> exponent(-40.0, 0.65);
  std::uniform_real_distribution<double> half(-0.5, 0.5);
  double worst = 0;
  double worstAt = 0;
  constexpr int kSamples = 2000000;
  for (int k = 0; k < kSamples; ++k) {
    double hi =
        (k % 2 == 0) ? uniform(random) : std::exp2(exponent(random)) * ((random() & 1) ? 1 : -1);
    if (std::fabs(hi) > 1.5712)
      hi = std::copysign(1.5712, hi);
    const double lo = std::ldexp(half(random), std::ilogb(hi) - 52);
    const long double exact = sinl(static_cast<long double>(hi) + static_cast<long double>(lo));
    const double off = PlacesOff(SineOfPhase({hi, lo}), exact);
    if (off > worst) {
      worst = off;
      worstAt = hi;
    }
  }
  std::printf("worst of %d reduced arguments: %.3f places, at %a\n", kSamples, worst, worstAt);
  EXPECT_LE(worst, kSinePlaces);
}

// The yardstick, both ways it can be taken: extended phases and their
// sines to 21 digits (mpmath, 300 bits), near multiples of pi and far out.
TEST(ReferenceSine, KnownValues) {
  struct Row {
    const char* name;
    long double phase;
    long double sine;
  };
  const Row rows[] = {
      {"2 pi as a double", 0xc90fdaa22168c000p-61L, -2.44929359829470635445e-16L},
      {"point 50 of the default run", 0xc90fdaa22168c500p-62L, -1.55091076241553817383e-16L},
      {"point 200 of the default run", 0xc90fdaa22168c500p-60L, 6.20364304966215269533e-16L},
      {"the last point at 2 pi / 7", 0xe5c8f9dc11780c44p-33L, 0.781831435599019043305L},
      {"negative", -0xc1ea30c2f79f2532p-54L, -0.309016994374911032656L},
  };
  for (const Row& row : rows) {
    for (const long double got : {SineReducedFirst(row.phase), ReferenceSine(row.phase)}) {
      EXPECT_LE(std::fabs(got - row.sine), std::fabs(row.sine) * 0x1p-62L)
          << row.name << ": " << static_cast<double>(got);
    }
  }
}

TEST(SineReducedFirst, AgreesWithSinlWhereThatReducesExactly) {
  if (!kLibrarySinlReducesExactly)
    GTEST_SKIP() << "this C library's sinl does not reduce by pi exactly";
  for (const double step : Steps()) {
    for (const std::int64_t i : Indices()) {
      const long double phase = static_cast<long double>(i) * static_cast<long double>(step);
      const long double exact = sinl(phase);
      ASSERT_LE(std::fabs(SineReducedFirst(phase) - exact), std::fabs(exact) * 0x1p-61L)
          << "i " << i << " step " << step;
    }
  }
}

TEST(SineOfPhase, WholeRunsOfPhasesAgainstTheReference) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  double worst = 0;
  for (const double step : Steps()) {
    for (const std::int64_t i : Indices()) {
      if (i == 0)
        continue;
      const long double phase = static_cast<long double>(i) * static_cast<long double>(step);
      const double off = PlacesOff(SineOfPhase(PhaseOf(i, step)), ReferenceSine(phase));
      worst = std::max(worst, off);
      ASSERT_LE(off, kSinePlaces) << "i " << i << " step " << step;
    }
  }
  std::printf("worst over the phases of whole runs: %.3f places\n", worst);
  EXPECT_EQ(SineOfPhase(PhaseOf(0, 0.5)), 0.0);
}

using BlockFunction = void (*)(double, double, std::int32_t, double&, std::int64_t, double*,
                               std::size_t) noexcept;

struct Path {
  const char* name;
  BlockFunction block;
};

// Both paths where the processor has the vector one; SineWaveBlock is then the vector path.
std::vector<Path> Paths() {
  std::vector<Path> paths = {{"portable", &SineWaveBlockPortable}};
  if (SineUsesVectorPath())
    paths.push_back({"vector", &SineWaveBlock});
  return paths;
}

TEST(SineWaveBlock, VectorAndPortablePathsAgreeToTheBit) {
  if (!SineUsesVectorPath())
    GTEST_SKIP() << "no vector path on this processor";
  // Peaks before, inside and after the block, and counts that leave a tail.
  std::mt19937_64 random(5);
  for (const double step : Steps()) {
    for (int k = 0; k < 8; ++k) {
      const auto first = static_cast<std::int64_t>(random() % 2000000000);
      const std::size_t count = 1 + random() % 300;
      const auto peak =
          static_cast<std::int32_t>(first + static_cast<std::int64_t>(random() % 400) - 50);
      const double inkrement = static_cast<double>(random() % 2000) / 7.0 - 100.0;
      double vectorStart = 3.0;
      double portableStart = 3.0;
      std::vector<double> vector(count);
      std::vector<double> portable(count);
      SineWaveBlock(step, inkrement, peak, vectorStart, first, vector.data(), count);
      SineWaveBlockPortable(step, inkrement, peak, portableStart, first, portable.data(), count);
      ASSERT_EQ(vector, portable) << "step " << step << " first " << first;
      ASSERT_EQ(vectorStart, portableStart);
    }
  }
}

// The envelope the rules define: each sum taken in long double, then stored.
std::vector<double> LiteralEnvelope(double start, double inkrement, std::int32_t peak,
                                    std::int64_t first, std::size_t count) {
  std::vector<double> envelope(count);
  for (std::size_t j = 0; j < count; ++j) {
    const std::int64_t i = first + static_cast<std::int64_t>(j);
    start =
        static_cast<double>(static_cast<long double>(start) + (i > peak ? -inkrement : inkrement));
    envelope[j] = start;
  }
  return envelope;
}

// With a flat envelope of 1 a block is the sine alone; with any other, each point must then
// be that sine times the literal envelope, which shows an envelope off by one place.
void ExpectEnvelope(const Path& path, double dilek, double start, double inkrement,
                    std::int32_t peak, std::int64_t first, std::size_t count) {
  std::vector<double> sine(count);
  double one = 1.0;
  path.block(dilek, 0.0, peak, one, first, sine.data(), count);
  const std::vector<double> envelope = LiteralEnvelope(start, inkrement, peak, first, count);
  std::vector<double> out(count);
  double running = start;
  path.block(dilek, inkrement, peak, running, first, out.data(), count);
  for (std::size_t j = 0; j < count; ++j) {
    ASSERT_EQ(out[j], sine[j] * envelope[j]) << path.name << std::hexfloat << " start " << start
                                             << " inkrement " << inkrement << " point " << j;
  }
  ASSERT_EQ(running, envelope.back()) << path.name;
}

TEST(SineWaveBlock, EnvelopeIsTheRunningExtendedSum) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  struct Case {
    const char* name;
    double start;
    double inkrement;
    std::int32_t peak;
    std::int64_t first;
    std::size_t count;
  };
  const Case cases[] = {
      // 1 + (2^-53 + 2^-105) lies just above the midpoint between 1 and its successor:
      // rounded once it goes up, rounded to the extended significand first it ties to 1.
      {"rising tie", 1.0, 0x1.0000000000001p-53, 1000, 1, 8},
      // Every sum of this step from 1 on lies just off a midpoint: no group may be skipped.
      {"ties all along", 1.0, 0x1.0000000000001p-53, 1000, 1, 64},
      // Below 1 the same step rounds safely; the ties begin in the binade above.
      {"ties past a binade", 0x1.ffffffffffff0p-1, 0x1.0000000000001p-53, 1000, 1, 64},
      {"ties past a binade, later", 0x1.fffffffffffe0p-1, 0x1.0000000000001p-53, 1000, 1, 64},
      // (1 + 2^-51) - (2^-53 + 2^-105), just below a midpoint, stays where it was.
      {"falling tie", 0x1.0000000000002p+0, 0x1.0000000000001p-53, -1, 1, 8},
      {"defaults, across the peak", 1.0, 0.01, 100, 0, 201},
      {"peak inside a group of four", -3.0, 0.25, 6, 1, 13},
      {"last index", 1.0, 3.0, 2147483646, 2147483600, 48},
      // Sums that cross from one binade into the next, and through zero.
      {"across binades", 0.99, 0.001, 100000, 1, 2000},
      {"through zero", -1.0, 0.003, 100000, 1, 700},
      {"falling through zero", 1.0, 0.003, 0, 1, 700},
  };
  for (const Path& path : Paths()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ExpectEnvelope(path, 0.7, c.start, c.inkrement, c.peak, c.first, c.count);
    }
  }
  // Random sums, and sums built to land within a few extended places of a double midpoint,
  // where the fast test must hand over to the exact sum.
  std::mt19937_64 random(17);
  for (int k = 0; k < 100000; ++k) {
    const int scale = static_cast<int>(random() % 80) - 40;
    const double a = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, scale) *
                     ((random() & 1) ? 1 : -1);
    double b;
    if (k % 2 == 0) {
      b = std::ldexp(static_cast<double>(random() >> 11) * 0x1p-53,
                     scale - static_cast<int>(random() % 60));
    } else {
      const double halfPlace = std::ldexp(std::abs(a), -53);
      b = halfPlace + std::ldexp(halfPlace, -11) * (static_cast<double>(random() % 9) - 4.0) +
          std::ldexp(halfPlace, -40) * (static_cast<double>(random() % 3) - 1.0);
    }
    if (random() & 1)
      b = -b;
    const std::int32_t peak = (random() & 1) ? 1000 : -1;
    // Three steps of the vector loop: a binade found safe in one is taken as safe after.
    for (const Path& path : Paths()) {
      ExpectEnvelope(path, 0.7, a, b, peak, 1, 24);
    }
  }
}

}  // namespace
}  // namespace radoz::detail
