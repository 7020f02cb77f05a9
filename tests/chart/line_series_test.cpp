// The series: what it keeps per point, what it tells the chart, what it costs.
#include "chart/data/line_series.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <malloc.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chart/data/minmax_index.h"
#include "colors.h"

namespace chart {
namespace {

TEST(LineSeries, KeepsIndexedPointsWithTheirIndexAsLabel) {
  LineSeries series;
  const std::vector<double> ys{0.5, -1, 2};
  series.AddIndexed(ys, testing::kRed);
  series.AddIndexed(ys, testing::kRed);
  ASSERT_EQ(series.Count(), 6u);
  for (std::size_t i = 0; i < series.Count(); ++i) {
    EXPECT_EQ(series.X(i), static_cast<double>(i));
    EXPECT_EQ(series.Y(i), ys[i % 3]);
    EXPECT_EQ(series.Label(i), std::to_string(i));
    EXPECT_EQ(series.Color(i), testing::kRed);
  }
}

TEST(LineSeries, KeepsOwnLabelsAndColoursWhereTheyOccur) {
  LineSeries series;
  EXPECT_EQ(series.Add(1, "0", testing::kRed), 0u);
  EXPECT_EQ(series.Add(2, "jedna", testing::kRed), 1u);
  EXPECT_EQ(series.Add(3, "02", testing::kBlue), 2u);
  EXPECT_EQ(series.Add(4, "3", testing::kBlue), 3u);
  EXPECT_EQ(series.Add(5, "", testing::kRed), 4u);
  const std::vector<double> more{6, 7};
  series.AddIndexed(more, testing::kGreen);

  const std::vector<std::string> labels{"0", "jedna", "02", "3", "", "5", "6"};
  const std::vector<Argb> colors{testing::kRed, testing::kRed,   testing::kBlue, testing::kBlue,
                                 testing::kRed, testing::kGreen, testing::kGreen};
  ASSERT_EQ(series.Count(), labels.size());
  for (std::size_t i = 0; i < series.Count(); ++i) {
    EXPECT_EQ(series.Y(i), static_cast<double>(i + 1));
    EXPECT_EQ(series.Label(i), labels[i]) << i;
    EXPECT_EQ(series.Color(i), colors[i]) << i;
  }
  EXPECT_TRUE(series.IsOneColor(0, 1));
  EXPECT_FALSE(series.IsOneColor(1, 2));
  EXPECT_TRUE(series.IsOneColor(2, 3));
  EXPECT_TRUE(series.IsOneColor(4, 4));
  EXPECT_FALSE(series.IsOneColor(3, 6));
  EXPECT_TRUE(series.IsOneColor(5, 6));
}

TEST(LineSeries, ReportsEveryChangeAndForgetsAllOnClear) {
  LineSeries series;
  int changes = 0;
  series.SetChangedCallback([&changes] { ++changes; });
  const std::vector<double> ys{1, 2, 3};
  series.Reserve(10);
  series.AddIndexed(ys, testing::kRed);
  series.Add(4, "x", testing::kBlue);
  EXPECT_EQ(changes, 2);
  series.Clear();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(series.Count(), 0u);
  EXPECT_TRUE(series.Values().empty());
  // Nothing of the old points survives: labels and colours start afresh.
  series.AddIndexed(ys, testing::kGreen);
  series.Add(9, "3", testing::kGreen);
  EXPECT_EQ(series.Label(3), "3");
  EXPECT_EQ(series.Color(3), testing::kGreen);
  EXPECT_EQ(series.Index().Find(series.Values(), 0, 3).greatest, 3u);
}

TEST(LineSeries, IndexFollowsTheLatestPoints) {
  LineSeries series;
  const std::vector<double> first{1, 5, 3};
  series.AddIndexed(first, testing::kRed);
  EXPECT_EQ(series.Index().Find(series.Values(), 0, 2).greatest, 1u);
  series.Add(7, "3", testing::kRed);
  EXPECT_EQ(series.Index().Find(series.Values(), 0, 3).greatest, 3u);
}

// The memory figures below are glibc's and Linux's; the sanitizer keeps a heap of its own.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsCounted = true;
#else
constexpr bool kHeapIsCounted = false;
#endif

// The address space the process holds, heap and mappings alike.
std::size_t AddressSpace() {
#if defined(__linux__)
  std::size_t pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &pages) != 1) {
      pages = 0;
    }
    std::fclose(statm);
  }
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#else
  return 0;
#endif
}

// The bytes the heap has handed out.
std::size_t HeapInUse() {
#if defined(__linux__)
  return mallinfo2().uordblks + mallinfo2().hblkhd;
#else
  return 0;
#endif
}

// What the process holds for what it has made: the heap's handed-out bytes and the mappings
// made apart from the heap (large storage maps its own), without the heap's own growth. Free
// heap that earlier work left is then counted when it is handed out again, whatever ran
// before.
std::size_t Held() {
#if defined(__linux__)
  const struct mallinfo2 heap = mallinfo2();
  return AddressSpace() - heap.arena - heap.hblkhd + HeapInUse();
#else
  return 0;
#endif
}

TEST(LineSeries, CostsWhatItReportsPerIndexedPoint) {
  if (!kHeapIsCounted) {
    GTEST_SKIP() << "the heap is not glibc's";
  }
  // 32 MiB of values: a whole number of pages, so that rounding the storage up to them adds
  // nothing.
  constexpr std::size_t kPoints = std::size_t{1} << 22;
  constexpr std::size_t kBlock = 4096;  // as the generator hands points over
  const std::vector<double> block(kBlock, 1.0);
  const std::size_t before = Held();
  {
    LineSeries series;
    series.Reserve(kPoints);
    for (std::size_t added = 0; added < kPoints; added += kBlock) {
      series.AddIndexed(std::span(block).first(std::min(kBlock, kPoints - added)), testing::kRed);
    }
    EXPECT_EQ(series.Index().IndexedCount(), kPoints);
    const std::size_t used = Held() - before;
    const double perPoint = static_cast<double>(used) / kPoints;
    EXPECT_NEAR(perPoint, LineSeries::BytesPerIndexedPoint(), 0.01);
    EXPECT_LT(LineSeries::BytesPerIndexedPoint(), 8.3);
  }
}

TEST(LineSeries, KeepsItsStorageForTheNextRunAndGivesBackWhatASmallerOneDoesNotNeed) {
  if (!kHeapIsCounted) {
    GTEST_SKIP() << "the heap is not glibc's";
  }
  const std::vector<double> big(1'000'000, 1.0);
  std::vector<double> small(1000, 1.0);
  small[7] = 5.0;
  const std::size_t before = HeapInUse();
  LineSeries series;
  series.Reserve(big.size());
  series.AddIndexed(big, testing::kRed);
  const std::size_t full = HeapInUse() - before;

  // The same run again reuses the storage.
  series.Clear();
  series.Reserve(big.size());
  EXPECT_EQ(HeapInUse() - before, full);
  series.AddIndexed(big, testing::kRed);

  // A run a thousand times smaller lets the rest go.
  series.Clear();
  series.Reserve(small.size());
  series.AddIndexed(small, testing::kRed);
  EXPECT_LT(HeapInUse() - before, full / 100);
  EXPECT_EQ(series.Count(), small.size());
  // The index was let go with the storage and describes the new points alone.
  EXPECT_EQ(series.Index().Find(series.Values(), 0, small.size() - 1).greatest, 7u);
}

// Whether the series' index finds, over random ranges, the extremes that an index built over
// `expected` afterwards finds.
::testing::AssertionResult IndexAnswersAsOneBuiltAfter(const LineSeries& series,
                                                       const std::vector<double>& expected,
                                                       std::mt19937_64& random) {
  MinMaxIndex whole;
  whole.Extend(expected);
  constexpr int kRanges = 300;
  for (int k = 0; k < kRanges; ++k) {
    std::size_t a = random() % expected.size();
    std::size_t b = random() % expected.size();
    if (a > b) {
      std::swap(a, b);
    }
    const MinMaxIndex::Extremes got = series.Index().Find(series.Values(), a, b);
    const MinMaxIndex::Extremes want = whole.Find(expected, a, b);
    if (expected[got.least] != expected[want.least] ||
        expected[got.greatest] != expected[want.greatest]) {
      return ::testing::AssertionFailure() << "the extremes of " << a << ".." << b;
    }
  }
  return ::testing::AssertionSuccess();
}

// Points written in place, as the generator writes them, in blocks of several sizes and into
// storage both small and large (the large mapped on its own): the values are the ones
// written, and the index built along the way answers as one built afterwards.
TEST(LineSeries, PointsWrittenInPlaceAreKeptAndIndexed) {
  struct Case {
    const char* name;
    std::size_t points;
    std::size_t block;
    bool reserved;
  };
  const Case cases[] = {
      {"one block", 100, 100, true},
      {"blocks not a multiple of the index's fan-out", 10'000, 1000, true},
      {"growing without Reserve", 10'000, 2048, false},
      {"storage mapped on its own", 3'000'000, 2048, true},
  };
  std::mt19937_64 random(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> expected(c.points);
    for (double& value : expected) {
      value = static_cast<double>(random() % 100000) - 50000.0;
    }
    LineSeries series;
    int changes = 0;
    series.SetChangedCallback([&changes] { ++changes; });
    if (c.reserved) {
      series.Reserve(c.points);
    }
    for (std::size_t first = 0; first < c.points; first += c.block) {
      const std::size_t count = std::min(c.block, c.points - first);
      const std::span<double> room = series.AppendIndexed(count, testing::kRed);
      ASSERT_EQ(room.size(), count);
      std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(first), count, room.begin());
    }
    EXPECT_GT(changes, 0);
    ASSERT_EQ(series.Count(), c.points);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), series.Values().begin()));
    EXPECT_EQ(series.Label(c.points - 1), std::to_string(c.points - 1));
    EXPECT_EQ(series.Color(c.points - 1), testing::kRed);

    EXPECT_TRUE(IndexAnswersAsOneBuiltAfter(series, expected, random));
  }
}

// One room filled by several threads, each reporting the blocks it wrote, as the generator
// does: the index then answers as one built afterwards, also where a block went unreported,
// a report is not aligned to the index's blocks, or the room itself does not start on one.
TEST(LineSeries, PointsWrittenByThreadsAreIndexedAsReported) {
  struct Case {
    const char* name;
    std::size_t before;   // points added before the room
    std::size_t skipped;  // a block left unreported, or npos
    std::size_t shifted;  // reports begin this far into their block
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"every block reported", 0, kNone, 0},
      {"a block never reported", 0, 5, 0},
      {"reports not on the index's blocks", 0, kNone, 3},
      {"a room that begins inside a block of the index", 3, kNone, 0},
  };
  constexpr std::size_t kPoints = 100'000;
  constexpr std::size_t kBlock = 2048;
  constexpr std::size_t kThreads = 4;
  std::mt19937_64 random(17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> expected(c.before + kPoints);
    for (double& value : expected) {
      value = static_cast<double>(random() % 100000) - 50000.0;
    }
    LineSeries series;
    int changes = 0;
    series.SetChangedCallback([&changes] { ++changes; });
    series.Reserve(expected.size());
    series.AddIndexed(std::span(expected).first(c.before), testing::kRed);
    changes = 0;
    const std::span<double> room = series.AppendIndexed(kPoints, testing::kRed);
    EXPECT_EQ(changes, 1);
    {
      std::vector<std::jthread> writers;
      for (std::size_t t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
          for (std::size_t first = t * kBlock; first < kPoints; first += kThreads * kBlock) {
            const std::size_t count = std::min(kBlock, kPoints - first);
            std::copy_n(expected.begin() + static_cast<std::ptrdiff_t>(c.before + first), count,
                        room.begin() + static_cast<std::ptrdiff_t>(first));
            if (first / kBlock != c.skipped) {
              const std::size_t from = first == 0 ? 0 : first + c.shifted;
              series.IndexWritten(from, first + count - from);
            }
          }
        });
      }
    }
    ASSERT_TRUE(std::ranges::equal(series.Values(), expected));
    EXPECT_EQ(series.Index().IndexedCount(), expected.size());
    EXPECT_TRUE(IndexAnswersAsOneBuiltAfter(series, expected, random));
  }
}

TEST(LineSeries, ReleaseGivesEveryByteBack) {
  constexpr std::size_t kPoints = 3'000'000;
  LineSeries series;
  // The thread that gives large storage back keeps its stack and heap arena once it has run:
  // the program's, not the series'.
  series.Reserve(kPoints);
  series.Release();
  series.Clear();
  const std::size_t before = AddressSpace();
  series.Reserve(kPoints);
  std::ranges::fill(series.AppendIndexed(kPoints, testing::kRed), 1.0);
  EXPECT_EQ(series.Index().IndexedCount(), kPoints);
  EXPECT_GE(series.Capacity(), kPoints);

  int changes = 0;
  series.SetChangedCallback([&changes] { ++changes; });
  series.Release();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(series.Count(), 0u);
  EXPECT_EQ(series.Capacity(), 0u);
  EXPECT_EQ(series.Index().IndexedCount(), 0u);
  // The large storage goes back on a thread of its own, which the next run waits for.
  series.Clear();
  if (kHeapIsCounted) {
    EXPECT_LT(AddressSpace() - before, kPoints) << "less than a byte a point left";
  }
  // And the series takes points again afterwards.
  const std::vector<double> ys{4, -2};
  series.AddIndexed(ys, testing::kRed);
  EXPECT_EQ(series.Index().Find(series.Values(), 0, 1).least, 1u);
}

}  // namespace
}  // namespace chart
