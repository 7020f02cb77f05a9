// The block min/max index against a plain scan.
#include "chart/data/minmax_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Enough points for three levels above the values.
constexpr std::size_t kPoints = 3 * MinMaxIndex::kFanOut * MinMaxIndex::kFanOut * 25;

[[nodiscard]] std::vector<double> Noise(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1000, 1000);
  std::vector<double> values(count);
  for (double& v : values) {
    v = value(random);
  }
  return values;
}

// One answer against a scan of the range.
[[nodiscard]] ::testing::AssertionResult FindsExtremes(const MinMaxIndex& index,
                                                       const std::vector<double>& values,
                                                       std::size_t first, std::size_t last) {
  double least = std::numeric_limits<double>::infinity();
  double greatest = -least;
  bool any = false;
  for (std::size_t i = first; i <= last; ++i) {
    if (!std::isnan(values[i])) {
      any = true;
      least = std::min(least, values[i]);
      greatest = std::max(greatest, values[i]);
    }
  }
  const MinMaxIndex::Extremes found = index.Find(values, first, last);
  const auto inside = [&](std::size_t at) { return at >= first && at <= last; };
  if (!any) {
    if (found.least == MinMaxIndex::Extremes::npos &&
        found.greatest == MinMaxIndex::Extremes::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << first << ".." << last << " holds no number";
  }
  if (!inside(found.least) || !inside(found.greatest)) {
    return ::testing::AssertionFailure() << first << ".." << last << ": found " << found.least
                                         << " and " << found.greatest << " outside";
  }
  if (values[found.least] != least || values[found.greatest] != greatest) {
    return ::testing::AssertionFailure()
           << first << ".." << last << ": " << values[found.least] << " and "
           << values[found.greatest] << " for " << least << " and " << greatest;
  }
  return ::testing::AssertionSuccess();
}

TEST(MinMaxIndex, AnswersLikeAScanForRangesOfEverySize) {
  std::vector<double> values = Noise(kPoints, 1);
  // A few NaN, and a whole block of them.
  for (std::size_t i = 5; i < kPoints; i += 7919) {
    values[i] = kNaN;
  }
  std::fill_n(values.begin() + 64 * 10, 64, kNaN);
  MinMaxIndex index;
  index.Extend(values);
  ASSERT_EQ(index.IndexedCount(), kPoints);

  std::mt19937 random(2);
  for (int round = 0; round < 400; ++round) {
    // Lengths from one point to the whole series, spread over the powers of the fan-out.
    const auto length = static_cast<std::size_t>(std::pow(
        static_cast<double>(kPoints), std::uniform_real_distribution<double>(0, 1)(random)));
    const std::size_t first =
        std::uniform_int_distribution<std::size_t>(0, kPoints - length)(random);
    EXPECT_TRUE(FindsExtremes(index, values, first, first + length - 1));
  }
  EXPECT_TRUE(FindsExtremes(index, values, 0, kPoints - 1));
  EXPECT_TRUE(FindsExtremes(index, values, 640, 703));  // the NaN block alone
  EXPECT_TRUE(FindsExtremes(index, values, 5, 5));      // a NaN alone
}

TEST(MinMaxIndex, GrowsPieceByPieceAsWhole) {
  const std::vector<double> values = Noise(kPoints / 3, 3);
  MinMaxIndex index;
  // Pieces that end inside blocks, as a generator's blocks and single points do.
  std::size_t end = 0;
  for (const std::size_t piece : {1, 63, 2, 5000, 4096, 77, 100000}) {
    end = std::min(end + piece, values.size());
    index.Extend(std::span(values).first(end));
    EXPECT_TRUE(FindsExtremes(index, values, 0, end - 1));
    EXPECT_TRUE(FindsExtremes(index, values, end / 2, end - 1));
  }
  index.Extend(values);
  EXPECT_TRUE(FindsExtremes(index, values, 0, values.size() - 1));
  EXPECT_TRUE(FindsExtremes(index, values, 12345, values.size() - 2));
}

TEST(MinMaxIndex, FindsTiesAndForgetsOnClear) {
  const std::vector<double> flat(1000, 2.5);
  MinMaxIndex index;
  index.Extend(flat);
  EXPECT_TRUE(FindsExtremes(index, flat, 0, 999));
  EXPECT_TRUE(FindsExtremes(index, flat, 130, 131));
  index.Clear();
  EXPECT_EQ(index.IndexedCount(), 0u);
  const std::vector<double> other{3, -1, 4};
  index.Extend(other);
  EXPECT_TRUE(FindsExtremes(index, other, 0, 2));
}

}  // namespace
}  // namespace chart
