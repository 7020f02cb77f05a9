/*
 * Drives the waveform generator from four parameter texts into test series and checks points,
 * failures, memory limits and the sharing of work among threads. A run clears the series, takes
 * room for its points in one append, fills that room and reports the filled blocks, possibly from
 * several threads. Expected points come from selected numbers, from a plain reference, and from
 * one pass of the block function over the whole run. A failed run must leave the series empty and
 * its storage released.
 */
#include "graph/waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graph/detail/extended.h"
#include "graph/detail/sine.h"
#include "graph/failures.h"
#include "graph/reference_waveform.h"

namespace radoz {
namespace {

// Where long double is not x87 extended, the reference follows another precision.
constexpr double kRelativeTolerance = detail::kExtendedIsX87 ? 0x1p-51 : 1e-9;

// All four are strings, so a swapped pair would compile; the order is periods, resolution,
// minimum, maximum.
ParameterTexts Texts(std::string perioda, std::string res, std::string min, std::string max) {
  return {std::move(perioda), std::move(res), std::move(min), std::move(max)};
}

// Records what the generator does to its series.
class RecordingSeries final : public SeriesSink {
 public:
  void Clear() override {
    ++clears;
    values.clear();
  }
  void Release() noexcept override {
    ++releases;
    values.clear();
  }
  // The returned span points into values, so values must not grow while the room is being filled.
  // The reports are reset without the lock, which requires that no thread is still reporting;
  // afterwards they describe the latest room alone.
  std::span<double> AppendIndexed(std::size_t count, TColor c) override {
    EXPECT_GT(clears, 0) << "points added before the series was cleared";
    ++appends;
    color = c;
    room = values.size();
    values.resize(values.size() + count);
    written.clear();
    writers.clear();
    return std::span(values).last(count);
  }
  // Filling threads may report at the same time, hence the lock. The position counts from the
  // start of the latest room, not of the whole series.
  void Written(std::size_t first, std::size_t count) noexcept override {
    const std::lock_guard lock(mutex);
    written.emplace_back(first, count);
    writers.insert(std::this_thread::get_id());
  }
  void Reserve(std::size_t count) override { values.reserve(count); }
  [[nodiscard]] double BytesPerPoint() const override { return sizeof(double); }

  // Whether the reports of the last room cover it once, in blocks of kWrittenBlock from its
  // start.
  [[nodiscard]] bool WrittenInBlocks() {
    // Threads report in no fixed order, so the reports are sorted by position first. No lock is
    // taken: call this after the generator has returned.
    std::ranges::sort(written);
    std::size_t next = 0;
    for (const auto& [first, count] : written) {
      // A gap or an overlap shows as a start other than the end of the block before. A block may
      // be short only if it ends exactly at the end of the room.
      if (first != next || (count != kWrittenBlock && first + count != values.size() - room))
        return false;
      next = first + count;
    }
    return next == values.size() - room;
  }

  int clears = 0;
  int releases = 0;
  int appends = 0;
  std::vector<double> values;
  TColor color = 0;
  // Index in values at which the latest room begins.
  std::size_t room = 0;
  std::mutex mutex;
  std::vector<std::pair<std::size_t, std::size_t>> written;
  // Distinct threads that reported on the latest room.
  std::set<std::thread::id> writers;
};

TEST(GenerateWaveform, DefaultRunMatchesTheSelectedPoints) {
  RecordingSeries series;
  GenerateWaveform(Texts("2", "100", "1", "2"), series);
  // Two periods of 100 steps make n = 200, and both ends are points, which gives 201.
  ASSERT_EQ(series.values.size(), 201u);
  EXPECT_EQ(series.color, clRed);
  EXPECT_EQ(series.color, 255u);
  EXPECT_EQ(series.clears, 1);

  // Each value is sine times envelope. At point 25 the sine is 1 and the envelope has risen 26
  // times: 1 + 0.26 = 1.26. At point 125 it has risen 101 times and fallen 25 times: 2.01 - 0.25 =
  // 1.76.
  const std::pair<int, double> selected[] = {
      {1, 0.0640463299199}, {2, 0.129093230571},   {25, 1.26},
      {75, -1.76},          {99, -0.125581039059}, {101, 0.125581039059},
      {125, 1.76},          {175, -1.26},          {199, -0.0640463299199},
  };
  for (const auto& [i, y] : selected) {
    EXPECT_NEAR(series.values[i], y, std::abs(y) * 1e-11) << "point " << i;
  }
  EXPECT_EQ(series.values[0], 0.0);
  // These phases are multiples of pi only up to rounding, so their sines are tiny but not zero. An
  // exact zero would mean that the phase had been rounded off to the multiple.
  for (const int i : {50, 100, 200}) {
    EXPECT_NE(series.values[i], 0.0) << "point " << i;
    EXPECT_LT(std::abs(series.values[i]), 1e-15) << "point " << i;
  }
}

TEST(PrepareRun, WorkingValuesOfTheDefaultRun) {
  const std::optional<WaveformRun> run = PrepareRun(Texts("2", "100", "1", "2"));
  ASSERT_TRUE(run);
  // The phase step is 2 pi / 100. The envelope turns at point 100, halfway through the run, and
  // climbs from 1 to 2 in steps of 0.01 on the way.
  EXPECT_EQ(run->dilek, 0.06283185307179587);
  EXPECT_EQ(run->peak, 100);
  EXPECT_EQ(run->inkrement, 0.01);
  EXPECT_EQ(run->start, 1.0);
  EXPECT_EQ(run->n, 200);
}

TEST(ReferenceWaveform, EnvelopeIsTheRunningSumNotTheClosedForm) {
  const ReferenceRun run = ReferenceWaveform(Texts("2", "100", "1", "2"));
  ASSERT_EQ(run.start.size(), 201u);
  // The step is added before a point is made, so point 0 already has 1.01. By point 100 the
  // rounding of 101 additions has piled up to the trailing 7, which 1 + 101 * 0.01 computed
  // directly would not show. Point 200 has 101 rises and 100 falls behind it.
  EXPECT_EQ(run.start[0], 1.01);
  EXPECT_EQ(run.start[100], 2.0100000000000007);
  EXPECT_NEAR(run.start[200], 1.01, 1e-14);
}

struct RunCase {
  const char* name;
  const char *perioda, *res, *min, *max;
};

// Runs checked point by point against the plain reference: each value within 2^-51 of its
// envelope. (That the envelope is the reference's to the bit, the sine tests show.)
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

TEST(GenerateWaveform, AgreesWithTheReference) {
  double worst = 0;
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(c.name);
    const ParameterTexts texts = Texts(c.perioda, c.res, c.min, c.max);
    RecordingSeries series;
    GenerateWaveform(texts, series);
    const ReferenceRun reference = ReferenceWaveform(texts);
    ASSERT_EQ(series.values.size(), reference.y.size());
    for (std::size_t i = 0; i < reference.y.size(); ++i) {
      const double error = std::abs(series.values[i] - reference.y[i]);
      // The error is measured against the envelope, not the value, because the value nears zero
      // wherever the sine does. Where the envelope is 0 the tolerance is 0 too, so the point must
      // match exactly, and the ratio below is skipped to avoid dividing by zero.
      const double envelope = std::abs(reference.start[i]);
      ASSERT_LE(error, kRelativeTolerance * envelope)
          << "point " << i << " got " << series.values[i] << " want " << reference.y[i];
      if (envelope > 0)
        worst = std::max(worst, error / envelope);
    }
  }
  std::printf("worst error over the runs: %.3f * 2^-53 of the envelope\n", worst / 0x1p-53);
}

// Runs of at least eight threads' worth of points, the envelope's turn in the middle of a
// thread's share: each filled on 1, 2, 3 and 8 threads must give the points that one pass over
// the whole run gives, to the bit, with every point reported written once.
const RunCase kThreadedRuns[] = {
    {"climbing steps of 0.01", "20", "100000", "1", "2"},
    {"falling first, through zero", "3", "700001", "5", "-5"},
    {"odd count, the turn at a share's end", "1", "2097151", "0", "3"},
    {"steps of a few places of a large envelope", "2", "1000000", "2147483000", "2147483001"},
    {"huge steps", "1", "1500000", "-2147483648", "2147483647"},
};

TEST(GenerateWaveform, PointsAreTheSameOnAnyNumberOfThreads) {
  for (const RunCase& c : kThreadedRuns) {
    SCOPED_TRACE(c.name);
    const ParameterTexts texts = Texts(c.perioda, c.res, c.min, c.max);
    const std::optional<WaveformRun> run = PrepareRun(texts);
    ASSERT_TRUE(run);
    std::vector<double> whole(static_cast<std::size_t>(run->n) + 1);
    // A copy, because the block function takes the envelope by reference and leaves its last value
    // there.
    double start = run->start;
    detail::SineWaveBlock(run->dilek, run->inkrement, run->peak, start, 0, whole.data(),
                          whole.size());
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(threads);
      RecordingSeries series;
      GenerateWaveform(texts, series, std::nullopt, threads);
      // One append for the whole run: a second could move the storage under a span that is still
      // being filled.
      EXPECT_EQ(series.appends, 1);
      ASSERT_EQ(series.values.size(), whole.size());
      // The streamed message is evaluated on failure alone, so the end iterator is not
      // dereferenced when all points agree.
      const auto [got, want] = std::ranges::mismatch(series.values, whole);
      EXPECT_TRUE(got == series.values.end())
          << "point " << (got - series.values.begin()) << ": " << *got << " for " << *want;
      EXPECT_TRUE(series.WrittenInBlocks());
      // An upper bound is all that can be asked, since the id of a finished thread may be used
      // again.
      EXPECT_LE(series.writers.size(), threads);
    }
  }
}

TEST(GenerateWaveform, SmallRunsStayOnTheCallingThread) {
  // The larger run has 262143 points, one short of 2^18, and must still not start a thread
  // although eight are allowed.
  for (const char* res : {"200", "262142"}) {
    SCOPED_TRACE(res);
    RecordingSeries series;
    GenerateWaveform(Texts("1", res, "1", "2"), series, std::nullopt, 8);
    EXPECT_TRUE(series.WrittenInBlocks());
    EXPECT_EQ(series.writers, std::set{std::this_thread::get_id()});
  }
}

// The product of -2 and -100 is still 200, so the count stays, while the phase step becomes
// negative. Sine is odd, so each point changes its sign under the same envelope.
TEST(GenerateWaveform, NegatedParametersTurnTheSign) {
  RecordingSeries plain;
  RecordingSeries negated;
  GenerateWaveform(Texts("2", "100", "1", "2"), plain);
  GenerateWaveform(Texts("-2", "-100", "1", "2"), negated);
  ASSERT_EQ(negated.values.size(), 201u);
  for (std::size_t i = 0; i < plain.values.size(); ++i) {
    EXPECT_NEAR(negated.values[i], -plain.values[i], 1e-15) << i;
  }
}

// The product is -200, which leaves no index to fill. The first run puts points into the series so
// that the second has something to clear; over both there are two clears and one release.
TEST(GenerateWaveform, NegativeCountMakesNoPointAndNoFailure) {
  RecordingSeries series;
  GenerateWaveform(Texts("2", "100", "1", "2"), series);
  GenerateWaveform(Texts("2", "-100", "1", "2"), series);
  EXPECT_TRUE(series.values.empty());
  EXPECT_EQ(series.clears, 2);
  EXPECT_EQ(series.releases, 1);
}

struct FailureCase {
  const char* name;
  const char *perioda, *res, *min, *max;
  const char* kind;
  const char* message;
};

// The rows fix the order of the checks: resolution, its zero test, periods, maximum, minimum, and
// last the division by periods times resolution. That product is taken in 32 bits, so 65536 *
// 65536 is 2^32 and wraps to 0. A nonzero difference of the bounds over zero is EZeroDivide; equal
// bounds make it 0 / 0, which is EInvalidOp.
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

TEST(GenerateWaveform, FailuresComeInOrderAndLeaveTheSeriesEmpty) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    RecordingSeries series;
    // A good run first, so that an empty series afterwards proves that the failed run removed the
    // old points.
    GenerateWaveform(Texts("2", "100", "1", "2"), series);
    ASSERT_FALSE(series.values.empty());
    try {
      GenerateWaveform(Texts(c.perioda, c.res, c.min, c.max), series);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      // The catch takes the base class, so the name is what tells the kinds of failure apart.
      EXPECT_STREQ(e.ClassName(), c.kind);
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(series.values.empty());
    EXPECT_EQ(series.clears, 2);
    EXPECT_EQ(series.releases, 1) << "a failed run keeps its storage";

    // The reference converts the texts ten times in the literal order; it must agree.
    try {
      (void)ReferenceWaveform(Texts(c.perioda, c.res, c.min, c.max));
      ADD_FAILURE() << "the reference does not fail";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(GenerateWaveform, RunAboveTheBudgetFailsBeforeAnyPoint) {
  RecordingSeries series;
  GenerateWaveform(Texts("2", "100", "1", "2"), series);
  // Room for exactly 1000 points at the 8 bytes each that the series reports. A resolution of 999
  // makes points 0 to 999 and just fits; 1000 makes one point more and must fail.
  const std::uint64_t budget = 1000 * sizeof(double);
  EXPECT_NO_THROW(GenerateWaveform(Texts("1", "999", "1", "2"), series, budget));
  EXPECT_EQ(series.values.size(), 1000u);
  try {
    GenerateWaveform(Texts("1", "1000", "1", "2"), series, budget);
    ADD_FAILURE() << "no failure";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
  }
  EXPECT_TRUE(series.values.empty());
  EXPECT_EQ(series.releases, 1);
}

// A series that cannot get the memory it asks for.
class RefusingSeries final : public SeriesSink {
 public:
  void Clear() override { cleared = true; }
  void Release() noexcept override { released = true; }
  // Counted along with the reports, so that adds stays 0 only if neither call is reached.
  std::span<double> AppendIndexed(std::size_t, TColor) override {
    ++adds;
    return {};
  }
  void Written(std::size_t, std::size_t) noexcept override { ++adds; }
  // Fails as a container does when memory runs out; the generator must turn this into its own
  // EOutOfMemory.
  void Reserve(std::size_t) override { throw std::bad_alloc(); }
  [[nodiscard]] double BytesPerPoint() const override { return sizeof(double); }
  bool cleared = false;
  bool released = false;
  int adds = 0;
};

TEST(GenerateWaveform, RefusedAllocationIsAnOrderlyFailure) {
  RefusingSeries series;
  EXPECT_THROW(GenerateWaveform(Texts("2", "100", "1", "2"), series), EOutOfMemory);
  EXPECT_TRUE(series.cleared);
  EXPECT_TRUE(series.released);
  // Storage is reserved before the append, so a refusal comes before any point exists.
  EXPECT_EQ(series.adds, 0);
}

}  // namespace
}  // namespace radoz
