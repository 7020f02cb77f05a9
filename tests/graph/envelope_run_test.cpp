/*
 * Compares EnvelopeAfter, which gives the envelope after a whole range of steps, with EnvelopeStep
 * applied index by index, and core counts with fake control group files and the thread's real CPU
 * mask. The envelope tests ask for equal bits, not for closeness, first over a table of rounding
 * edge cases and then over random runs split in two. The Linux test at the end narrows the calling
 * thread's CPU mask for one count and then puts it back.
 */
#include "graph/detail/envelope_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "graph/detail/stored_sum.h"
#include "graph/detail/usable_cores.h"
#include "tests/graph/fake_root.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace radoz::detail {
namespace {

// The envelope one step at a time, as the generator's single pass moves it.
double StepByStep(double start, std::int64_t first, std::int64_t end, std::int32_t peak,
                  double inkrement) {
  // The end is exclusive, so an empty range returns start unchanged. Each rounded result feeds the
  // next step, which is why the order and number of additions matter to the last bit.
  for (std::int64_t i = first; i < end; ++i) {
    start = EnvelopeStep(start, i, peak, inkrement);
  }
  return start;
}

// One run over the indices first to end - 1. A peak of -1 lies before all of them, so the envelope
// only falls; a peak beyond end leaves it only rising.
struct EnvelopeCase {
  const char* name;
  double start;
  std::int64_t first;
  std::int64_t end;
  std::int32_t peak;
  double inkrement;
};

// The binade [1, 2) has places of 2^-52.
constexpr double kPlace = 0x1p-52;

// In places above 1, the parity row starts at 1 and adds 2.5: 3.5 is a tie and goes to the even 4,
// then 6.5 goes to 6 and 8.5 to 8, so the first step moves by 3 and the next ones by 2. With 2^-66
// less, rounding straight to double gives 3, but a 64-bit significand first loses the 2^-66,
// making it a tie again that ends at 4.
const EnvelopeCase kEnvelopeCases[] = {
    {"the default run", 1, 0, 201, 100, 0.01},
    {"no steps", 1.5, 7, 7, 100, 0.01},
    {"up across many binades", 1e-3, 0, 1'000'000, 2'000'000, 1e-7},
    {"down through zero into the negatives", 1, 0, 1000, -1, 0.003},
    {"the turn inside the range", 0, 0, 1001, 500, 0.1},
    {"from the middle of the run, after the turn", 25.0, 600, 1001, 500, 0.1},
    {"a step too small to move the sum", 1e6, 0, 1'000'000, 2'000'000, 1e-12},
    {"a step of exactly half a place: ties every time", 1, 0, 100'000, 200'000, 0.5 * kPlace},
    {"a step of one and a half places", 1, 0, 100'000, 200'000, 1.5 * kPlace},
    {"within an extended place of half a place", 1, 0, 100'000, 200'000, 1.5 * kPlace + 0x1p-66},
    {"ties from an odd sum: the steps change with the parity", 1 + kPlace, 0, 100'000, 200'000,
     2.5 * kPlace},
    {"just short of a tie from an odd sum: extended and double rounding part", 1 + kPlace, 0,
     100'000, 200'000, 2.5 * kPlace - 0x1p-66},
    {"clear of half a place", 1, 0, 100'000, 200'000, 1.25 * kPlace},
    {"steps of a few places up to a binade's end", 2 - 400 * kPlace, 0, 1000, 5000, 3.3 * kPlace},
    {"steps of a few places down to a binade's start", 1 + 400 * kPlace, 0, 1000, -1, 3.3 * kPlace},
    {"steps of a few places that would land on a binade's start", 1 + 402 * kPlace, 0, 1000, -1,
     3.3 * kPlace},
    {"huge steps", -2147483648.0, 0, 5000, 2500, 858993.4588},
    {"subnormal sums", 1e-310, 0, 10'000, 20'000, 3e-314},
    {"from subnormal to normal", 0, 0, 100'000, 200'000, 1e-312},
};

TEST(EnvelopeAfter, AgreesWithTheStepsOneAtATime) {
  for (const EnvelopeCase& c : kEnvelopeCases) {
    SCOPED_TRACE(c.name);
    const double want = StepByStep(c.start, c.first, c.end, c.peak, c.inkrement);
    const double got = EnvelopeAfter(c.start, c.first, c.end, c.peak, c.inkrement);
    // Comparing the bits also tells -0.0 from 0.0, which == on doubles would let pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
        << got << " for " << want;
  }
}

// Starts, steps and lengths of every magnitude, each run split at a random point: the two
// parts together must give what the whole gives.
TEST(EnvelopeAfter, AgreesOverRandomRunsAndSplits) {
  // The fixed seed repeats the same runs each time, so a failure can be reproduced.
  std::mt19937_64 random(21);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-60, 40);
  std::uniform_int_distribution<std::int64_t> length(0, 20'000);
  std::bernoulli_distribution negative(0.3);
  for (int k = 0; k < 300; ++k) {
    const double start =
        (negative(random) ? -1 : 1) * std::ldexp(mantissa(random), exponent(random));
    // The step's exponent is drawn apart from the start's, from -80 to 20, so a step may be far
    // too small to move the sum or may dwarf it.
    const double inkrement =
        (negative(random) ? -1 : 1) * std::ldexp(mantissa(random), exponent(random) - 20);
    const std::int64_t end = length(random);
    // Both bounds are included: -1 puts the whole run after the turn, and end puts the turn beyond
    // the last index.
    const auto peak =
        static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(-1, end)(random));
    const std::int64_t split = std::uniform_int_distribution<std::int64_t>(0, end)(random);
    SCOPED_TRACE(testing::Message() << "start " << start << " step " << inkrement << " end " << end
                                    << " peak " << peak << " split " << split);
    const double want = StepByStep(start, 0, end, peak, inkrement);
    const double half = EnvelopeAfter(start, 0, split, peak, inkrement);
    // The first part is checked by itself, so that a wrong half is reported here and not as a
    // fault of the second part.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(half),
              std::bit_cast<std::uint64_t>(StepByStep(start, 0, split, peak, inkrement)));
    // The second part goes on with the run's own indices from split, not from 0, because the turn
    // at peak is counted from the run's start.
    const double got = EnvelopeAfter(half, split, end, peak, inkrement);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
        << got << " for " << want;
  }
}

// A control group's CPU quota as the cores' time it grants, over fake /proc and /sys files.
TEST(QuotaCores, TheTightestQuotaOverTheGroupsRoundedUp) {
  constexpr const char* kV2 = "0::/app/web\n";
  constexpr const char* kLeaf = "sys/fs/cgroup/app/web/cpu.max";
  constexpr const char* kParent = "sys/fs/cgroup/app/cpu.max";
  // File paths are relative to the fake root; cores is empty where no quota can be worked out.
  struct Row {
    const char* name;
    std::map<std::string, std::string> files;
    std::optional<unsigned> cores;
  };
  // The quota is divided by its period and rounded up: 250000 / 100000 is 2.5 and gives 3. In
  // TighterAbove the group itself allows 8 and its parent 400000 / 200000 = 2, so 2 wins. Missing,
  // zero or unreadable numbers mean no quota, not zero cores.
  const Row rows[] = {
      {"NoQuota", {{"proc/self/cgroup", kV2}, {kLeaf, "max 100000\n"}}, std::nullopt},
      {"TwoAndAHalfCores", {{"proc/self/cgroup", kV2}, {kLeaf, "250000 100000\n"}}, 3},
      {"LessThanOneCore", {{"proc/self/cgroup", kV2}, {kLeaf, "20000 100000\n"}}, 1},
      {"TighterAbove",
       {{"proc/self/cgroup", kV2}, {kLeaf, "800000 100000\n"}, {kParent, "400000 200000\n"}},
       2},
      {"TighterBelow",
       {{"proc/self/cgroup", kV2}, {kLeaf, "100000 100000\n"}, {kParent, "max 100000\n"}},
       1},
      // A container shows its own group as the mount's root.
      {"GroupAtTheMountRoot",
       {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/cpu.max", "300000 100000\n"}},
       3},
      {"V1Quota",
       {{"proc/self/cgroup", "4:memory:/x\n2:cpu,cpuacct:/docker/abc\n"},
        {"sys/fs/cgroup/cpu/docker/abc/cpu.cfs_quota_us", "150000\n"},
        {"sys/fs/cgroup/cpu/docker/abc/cpu.cfs_period_us", "100000\n"}},
       2},
      {"V1WithoutQuota",
       {{"proc/self/cgroup", "2:cpu,cpuacct:/\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      // A quota in a hierarchy without the cpu controller limits nothing.
      {"V1OtherController",
       {{"proc/self/cgroup", "2:cpuacct:/\n"},
        {"sys/fs/cgroup/cpuacct/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpuacct/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"NoGroupFile", {{kLeaf, "100000 100000\n"}}, std::nullopt},
      {"NoPeriod", {{"proc/self/cgroup", kV2}, {kLeaf, "100000\n"}}, std::nullopt},
      {"ZeroPeriod", {{"proc/self/cgroup", kV2}, {kLeaf, "100000 0\n"}}, std::nullopt},
      {"Garbled", {{"proc/self/cgroup", kV2}, {kLeaf, "lots 100000\n"}}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const test::FakeRoot root(row.files);
    EXPECT_EQ(QuotaCores(root.Path()), row.cores);
  }
}

#if defined(__linux__)
TEST(UsableCores, CountsTheCoresTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  const auto affinity = static_cast<unsigned>(CPU_COUNT(&all));
  // Without a quota the affinity count stands in for it, so the minimum is then the affinity
  // alone.
  EXPECT_EQ(UsableCores(), std::min(affinity, QuotaCores("/").value_or(affinity)));
  int one = 0;
  // The search ends because a running thread has at least one core in its mask.
  while (!CPU_ISSET(one, &all)) {
    ++one;
  }
  cpu_set_t single;
  CPU_ZERO(&single);
  CPU_SET(one, &single);
  ASSERT_EQ(sched_setaffinity(0, sizeof(single), &single), 0);
  // The count is taken under the narrowed mask but compared only after the full mask is back.
  const unsigned counted = UsableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
  // A quota cannot lower this, since even a fifth of a core is rounded up to 1.
  EXPECT_EQ(counted, 1u);
}
#endif

}  // namespace
}  // namespace radoz::detail
