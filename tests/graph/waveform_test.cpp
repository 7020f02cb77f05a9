#include "graph/waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graph/failures.h"
#include "graph/reference_waveform.h"

namespace radoz {
namespace {

constexpr bool kExtendedIsX87 = std::numeric_limits<long double>::digits == 64;
// Where long double is not x87 extended, the reference follows another precision.
constexpr double kRelativeTolerance = kExtendedIsX87 ? 0x1p-51 : 1e-9;

struct Texts final : ParameterSource {
  Texts(std::string p, std::string r, std::string mn, std::string mx)
      : perioda(std::move(p)), res(std::move(r)), min(std::move(mn)), max(std::move(mx)) {}
  [[nodiscard]] std::string Text(Field field) const override {
    reads.push_back(field);
    switch (field) {
      case Field::Perioda:
        return perioda;
      case Field::Res:
        return res;
      case Field::Min:
        return min;
      case Field::Max:
        return max;
    }
    return {};
  }
  std::string perioda, res, min, max;
  mutable std::vector<Field> reads;
};

// Records what the generator does to its series.
class RecordingSeries final : public SeriesSink {
 public:
  void Clear() override {
    ++clears;
    values.clear();
  }
  void AddIndexed(std::span<const double> ys, TColor c) override {
    EXPECT_GT(clears, 0) << "points added before the series was cleared";
    values.insert(values.end(), ys.begin(), ys.end());
    color = c;
  }
  void Reserve(std::size_t count) override { values.reserve(count); }
  [[nodiscard]] double BytesPerPoint() const override { return sizeof(double); }

  int clears = 0;
  std::vector<double> values;
  TColor color = 0;
};

TEST(VykresliGraf, DefaultRunMatchesTheSelectedPoints) {
  Texts fields("2", "100", "1", "2");
  RecordingSeries series;
  VykresliGraf(fields, series);
  ASSERT_EQ(series.values.size(), 201u);
  EXPECT_EQ(series.color, clRed);
  EXPECT_EQ(series.color, 255u);
  EXPECT_EQ(series.clears, 1);

  const std::pair<int, double> selected[] = {
      {1, 0.0640463299199}, {2, 0.129093230571},   {25, 1.26},
      {75, -1.76},          {99, -0.125581039059}, {101, 0.125581039059},
      {125, 1.76},          {175, -1.26},          {199, -0.0640463299199},
  };
  for (const auto& [i, y] : selected) {
    EXPECT_NEAR(series.values[i], y, std::abs(y) * 1e-11) << "point " << i;
  }
  EXPECT_EQ(series.values[0], 0.0);
  for (const int i : {50, 100, 200}) {
    EXPECT_NE(series.values[i], 0.0) << "point " << i;
    EXPECT_LT(std::abs(series.values[i]), 1e-15) << "point " << i;
  }
}

TEST(PrepareRun, WorkingValuesOfTheDefaultRun) {
  const std::optional<WaveformRun> run = PrepareRun(Texts("2", "100", "1", "2"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->dilek, 0.06283185307179587);
  EXPECT_EQ(run->peak, 100);
  EXPECT_EQ(run->inkrement, 0.01);
  EXPECT_EQ(run->start, 1.0);
  EXPECT_EQ(run->n, 200);
}

TEST(AdvanceEnvelope, IsTheRunningSumNotTheClosedForm) {
  const WaveformRun run = *PrepareRun(Texts("2", "100", "1", "2"));
  std::vector<double> envelope(201);
  double start = run.start;
  AdvanceEnvelope(start, run, 0, envelope);
  EXPECT_EQ(envelope[0], 1.01);
  EXPECT_EQ(envelope[100], 2.0100000000000007);
  EXPECT_NEAR(envelope[200], 1.01, 1e-14);
  EXPECT_EQ(start, envelope[200]);

  // Cut into pieces at odd places, around the peak too, the sum is the same to the bit.
  std::vector<double> pieces(201);
  double resumed = run.start;
  for (const auto& [from, to] : {std::pair{0, 7}, {7, 100}, {100, 101}, {101, 150}, {150, 201}}) {
    AdvanceEnvelope(resumed, run, from, std::span(pieces).subspan(from, to - from));
  }
  EXPECT_EQ(pieces, envelope);
}

TEST(AdvanceEnvelope, RoundsEachSumTwice) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  // 1 + (2^-53 + 2^-105) lies just above the midpoint between 1 and its successor: rounded
  // once it goes up, but rounded to the extended significand first it lands on the midpoint
  // and the tie goes to the even 1.
  WaveformRun run;
  run.inkrement = 0x1.0000000000001p-53;
  run.peak = 0;
  double start = 1.0;
  std::vector<double> envelope(1);
  AdvanceEnvelope(start, run, 0, envelope);
  EXPECT_EQ(envelope[0], 1.0);

  // Falling: (1 + 2^-51) - (2^-53 + 2^-105) lies just below the midpoint between the odd
  // 1 + 2^-52 and the even 1 + 2^-51; rounded twice it stays where it was.
  run.peak = -1;
  start = 0x1.0000000000002p+0;
  AdvanceEnvelope(start, run, 0, envelope);
  EXPECT_EQ(envelope[0], 0x1.0000000000002p+0);
}

TEST(AdvanceEnvelope, EachStepIsTheExtendedSumStoredAsDouble) {
  if (!kExtendedIsX87)
    GTEST_SKIP() << "long double is not x87 double-extended here";
  // Random sums, and sums built to land within a few extended places of a double midpoint,
  // where the fast path must hand over to the exact one.
  std::mt19937_64 random(17);
  std::vector<double> one(1);
  for (int k = 0; k < 400000; ++k) {
    const int scale = static_cast<int>(random() % 80) - 40;
    const double a = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, scale) *
                     ((random() & 1) ? 1 : -1);
    double b;
    if (k % 2 == 0) {
      b = std::ldexp(static_cast<double>(random() >> 11) * 0x1p-53,
                     scale - static_cast<int>(random() % 60));
    } else {
      // Half a place of a, plus or minus a few extended places.
      const double half = std::ldexp(std::abs(a), -53);
      b = half + std::ldexp(half, -11) * (static_cast<double>(random() % 9) - 4.0) +
          std::ldexp(half, -40) * (static_cast<double>(random() % 3) - 1.0);
    }
    if (random() & 1)
      b = -b;
    WaveformRun run;
    run.inkrement = b;
    run.peak = (random() & 1) ? 0 : -1;
    double start = a;
    AdvanceEnvelope(start, run, 0, one);
    const long double exact =
        run.peak == 0 ? static_cast<long double>(a) + b : static_cast<long double>(a) - b;
    ASSERT_EQ(one[0], static_cast<double>(exact)) << std::hexfloat << a << " " << b;
  }
}

struct RunCase {
  const char* name;
  const char *perioda, *res, *min, *max;
};

// Runs checked point by point against the plain reference: envelope to the bit, values to
// the reference's own accuracy.
const RunCase kRuns[] = {
    {"defaults", "2", "100", "1", "2"},
    {"four points", "1", "4", "0", "4"},
    {"odd count", "1", "3", "0", "3"},
    {"flat envelope", "2", "100", "5", "5"},
    {"falling first", "2", "100", "2", "1"},
    {"negative periods and resolution", "-2", "-100", "1", "2"},
    {"difference wraps", "2", "100", "-1", "2147483647"},
    {"odd resolution, many periods", "1000", "7", "-3", "8"},
    {"large phases", "100000", "7", "0", "1000"},
    {"huge steps", "1", "5", "-2147483648", "2147483647"},
    {"hexadecimal texts", " $10", "0x20", "-$1", "+7"},
    {"a million points", "10", "100000", "0", "1000"},
};

TEST(VykresliGraf, AgreesWithTheReference) {
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(c.name);
    const Texts fields(c.perioda, c.res, c.min, c.max);
    RecordingSeries series;
    VykresliGraf(fields, series);
    const ReferenceRun reference = ReferenceWaveform(fields);
    ASSERT_EQ(series.values.size(), reference.y.size());

    const WaveformRun run = *PrepareRun(fields);
    std::vector<double> envelope(reference.start.size());
    double start = run.start;
    AdvanceEnvelope(start, run, 0, envelope);

    for (std::size_t i = 0; i < reference.y.size(); ++i) {
      ASSERT_EQ(envelope[i], reference.start[i]) << "envelope of point " << i;
      ASSERT_LE(std::abs(series.values[i] - reference.y[i]),
                kRelativeTolerance * std::abs(reference.start[i]))
          << "point " << i << " got " << series.values[i] << " want " << reference.y[i];
    }
  }
}

TEST(VykresliGraf, NegatedParametersTurnTheSign) {
  RecordingSeries plain;
  RecordingSeries negated;
  VykresliGraf(Texts("2", "100", "1", "2"), plain);
  VykresliGraf(Texts("-2", "-100", "1", "2"), negated);
  ASSERT_EQ(negated.values.size(), 201u);
  for (std::size_t i = 0; i < plain.values.size(); ++i) {
    EXPECT_NEAR(negated.values[i], -plain.values[i], 1e-15) << i;
  }
}

TEST(VykresliGraf, NegativeCountMakesNoPointAndNoFailure) {
  RecordingSeries series;
  VykresliGraf(Texts("2", "100", "1", "2"), series);
  VykresliGraf(Texts("2", "-100", "1", "2"), series);
  EXPECT_TRUE(series.values.empty());
  EXPECT_EQ(series.clears, 2);
}

struct FailureCase {
  const char* name;
  const char *perioda, *res, *min, *max;
  const char* kind;
  const char* message;
};

const FailureCase kFailures[] = {
    {"resolution first", "a", "x", "b", "c", "EConvertError", "'x' is not a valid integer value"},
    {"resolution with a trailing blank", "2", "100 ", "1", "2", "EConvertError",
     "'100 ' is not a valid integer value"},
    {"zero resolution before other texts", "a", "0", "b", "c", "EZeroDivide",
     "Floating point division by zero"},
    {"periods next", "a", "100", "b", "c", "EConvertError", "'a' is not a valid integer value"},
    {"maximum before minimum", "2", "100", "b", "c", "EConvertError",
     "'c' is not a valid integer value"},
    {"minimum", "2", "100", "", "2", "EConvertError", "'' is not a valid integer value"},
    {"conversion before the zero product", "0", "100", "b", "2", "EConvertError",
     "'b' is not a valid integer value"},
    {"zero periods", "0", "100", "1", "2", "EZeroDivide", "Floating point division by zero"},
    {"zero periods, equal bounds", "0", "100", "5", "5", "EInvalidOp",
     "Invalid floating point operation"},
    {"product wraps to zero", "65536", "65536", "1", "2", "EZeroDivide",
     "Floating point division by zero"},
    {"product wraps to zero, equal bounds", "65536", "65536", "3", "3", "EInvalidOp",
     "Invalid floating point operation"},
};

TEST(VykresliGraf, FailuresComeInOrderAndLeaveTheSeriesEmpty) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    RecordingSeries series;
    VykresliGraf(Texts("2", "100", "1", "2"), series);
    ASSERT_FALSE(series.values.empty());
    try {
      VykresliGraf(Texts(c.perioda, c.res, c.min, c.max), series);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), c.kind);
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(series.values.empty());
    EXPECT_EQ(series.clears, 2);

    // The reference reads the fields ten times in the literal order; it must agree.
    try {
      (void)ReferenceWaveform(Texts(c.perioda, c.res, c.min, c.max));
      ADD_FAILURE() << "the reference does not fail";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(VykresliGraf, ReadsEachFieldInTheOrderOfFirstUse) {
  const Texts fields("2", "100", "1", "2");
  RecordingSeries series;
  VykresliGraf(fields, series);
  const std::vector<Field> expected = {Field::Res, Field::Perioda, Field::Max, Field::Min};
  EXPECT_EQ(fields.reads, expected);

  // A zero resolution stops before any other field is read.
  const Texts zero("2", "0", "1", "2");
  EXPECT_THROW(VykresliGraf(zero, series), EZeroDivide);
  EXPECT_EQ(zero.reads, std::vector<Field>{Field::Res});
}

TEST(VykresliGraf, RunAboveTheBudgetFailsBeforeAnyPoint) {
  RecordingSeries series;
  VykresliGraf(Texts("2", "100", "1", "2"), series);
  const std::uint64_t budget = 1000 * sizeof(double);
  EXPECT_NO_THROW(VykresliGraf(Texts("1", "999", "1", "2"), series, budget));
  EXPECT_EQ(series.values.size(), 1000u);
  try {
    VykresliGraf(Texts("1", "1000", "1", "2"), series, budget);
    ADD_FAILURE() << "no failure";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
  }
  EXPECT_TRUE(series.values.empty());
}

// A series that cannot get the memory it asks for.
class RefusingSeries final : public SeriesSink {
 public:
  void Clear() override { cleared = true; }
  void AddIndexed(std::span<const double>, TColor) override { ++adds; }
  void Reserve(std::size_t) override { throw std::bad_alloc(); }
  [[nodiscard]] double BytesPerPoint() const override { return sizeof(double); }
  bool cleared = false;
  int adds = 0;
};

TEST(VykresliGraf, RefusedAllocationIsAnOrderlyFailure) {
  RefusingSeries series;
  EXPECT_THROW(VykresliGraf(Texts("2", "100", "1", "2"), series), EOutOfMemory);
  EXPECT_TRUE(series.cleared);
  EXPECT_EQ(series.adds, 0);
}

}  // namespace
}  // namespace radoz
