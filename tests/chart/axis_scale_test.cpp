// The axis arithmetic: mapping, tick steps, which bottom labels show.
#include "chart/scene/axis_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace chart {
namespace {

// Checks the axis arithmetic with numbers small enough to work out by hand. AxisMap turns values
// into pixels and rounded columns and back, ChooseStep picks a tick step, and TickValues lists the
// labelled values of a range. ChooseBottomLabels is held against EveryIndexTried, a slow search
// that must give the same answer, and a count of its width calls shows how little it tries. The
// tests share no state.
TEST(AxisMap, PutsTheEndsOfTheRangeOnTheOutermostPixels) {
  const AxisMap map({-5, 5}, 11);
  EXPECT_DOUBLE_EQ(map.ToPixel(-5), 0);
  EXPECT_DOUBLE_EQ(map.ToPixel(5), 10);
  EXPECT_DOUBLE_EQ(map.ToPixel(0.5), 5.5);
  EXPECT_DOUBLE_EQ(map.ToValue(2.5), -2.5);
  EXPECT_EQ(map.Column(0.49), 5);
  // A half rounds up: 0.5 lies at pixel 5.5 and belongs to column 6. Values outside the range are
  // not clamped, so -7 gives column -2.
  EXPECT_EQ(map.Column(0.5), 6);
  EXPECT_EQ(map.Column(-7), -2);
}

TEST(AxisMap, ShowsASingleValueAtTheMiddleAtOnePixelPerUnit) {
  for (const AxisRange range : {AxisRange{0, 0}, AxisRange{3, 3}}) {
    const AxisMap map(range, 11);
    // A range of no width has no scale to divide by, so its value goes to pixel (11 - 1) / 2 = 5.
    EXPECT_DOUBLE_EQ(map.ToPixel(range.min), 5);
    EXPECT_DOUBLE_EQ(map.ToPixel(range.min + 2), 7);
    EXPECT_DOUBLE_EQ(map.ToValue(4), range.min - 1);
  }
  EXPECT_DOUBLE_EQ(AxisMap({1, 1}, 10).ToPixel(1), 4);  // an even count: the upper of the two
}

TEST(AxisMap, FindsTheFirstIndexOfAColumn) {
  // 100 points over 10 pixels: point i at pixel i / 11.
  const AxisMap map({0, 99}, 10);
  EXPECT_EQ(map.FirstIndexAtColumn(-3, 100), 0u);
  EXPECT_EQ(map.FirstIndexAtColumn(0, 100), 0u);
  EXPECT_EQ(map.FirstIndexAtColumn(1, 100), 6u);  // 5.5 / 11 rounds up to column 1
  EXPECT_EQ(map.FirstIndexAtColumn(9, 100), 94u);
  EXPECT_EQ(map.FirstIndexAtColumn(10, 100), 100u);
  // The two checks together pin the smallest index: it has reached the column and the one before
  // it has not. For column 9, 94 / 11 = 8.55 rounds to 9 and 93 / 11 = 8.45 to 8.
  for (std::int64_t column = 0; column < 10; ++column) {
    const std::size_t first = map.FirstIndexAtColumn(column, 100);
    EXPECT_GE(map.Column(static_cast<double>(first)), column);
    if (first > 0) {
      EXPECT_LT(map.Column(static_cast<double>(first - 1)), column);
    }
  }
}

struct StepCase {
  double span;
  double pixels;
  double minSpacing;
  double step;
};

TEST(ChooseStep, TakesTheFinestOneTwoOrFiveStepThatFits) {
  // The spacing, step * pixels / span, may equal the minimum: {7, 700, 100} takes 1 at exactly 100
  // pixels. In {10, 100, 15} a step of 1 gives 10 pixels, too few, so 2 is next. Steps end at
  // 0.001: a span of 0.001 over 100 pixels has room for 0.0001, yet 0.001 is expected.
  const std::vector<StepCase> cases{
      {10, 100, 15, 2},        {1, 300, 15, 0.05},     {2.4, 300, 15, 0.2}, {1000, 100, 10, 100},
      {7, 700, 100, 1},        {3e6, 300, 15, 200000}, {0.5, 100, 20, 0.1}, {9, 10, 10, 10},
      {0.001, 100, 10, 0.001}, {1e-9, 100, 10, 0.001}, {0, 100, 10, 0.001}, {1e300, 100, 10, 1e299},
  };
  for (const StepCase& c : cases) {
    const double step = ChooseStep(c.span, c.pixels, c.minSpacing);
    EXPECT_NEAR(step, c.step, c.step * 1e-12) << c.span << " over " << c.pixels;
  }
}

TEST(TickValues, LabelsTheMultiplesOfTheStepInsideTheRange) {
  EXPECT_EQ(TickValues({0, 10}, 101, 15), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  // With 200 pixels for 2.2 units, a step of 0.2 would stand 18 pixels apart, under the 20 asked
  // for, so 0.5 is used.
  EXPECT_EQ(TickValues({-1.1, 1.1}, 201, 20), (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // One value: one label, at the middle.
  EXPECT_EQ(TickValues({0, 0}, 300, 15), std::vector<double>{0});
  EXPECT_EQ(TickValues({-2.5, -2.5}, 300, 15), std::vector<double>{-2.5});
  // The ends of a range that fall on a tick are labelled despite rounding in the division.
  const std::vector<double> tenths = TickValues({0.1, 0.7}, 601, 15);
  ASSERT_FALSE(tenths.empty());
  EXPECT_NEAR(tenths.front(), 0.1, 1e-12);
  EXPECT_NEAR(tenths.back(), 0.7, 1e-12);
  EXPECT_EQ(TickValues({0, std::numeric_limits<double>::infinity()}, 300, 15),
            std::vector<double>{});
}

TEST(TickValues, KeepsOneLabelAtARoundValueWhereNoStepFits) {
  struct Case {
    const char* name;
    AxisRange range;
    int pixels;
    double value;
  };
  // The expected value is a multiple of the coarsest 1, 2 or 5 step that has one inside the range.
  // In 1.00012..1.00018 the step 0.0001 has none, and 0.00005 has 1.00015.
  const std::vector<Case> cases{
      {"too few pixels for the step", {0.3, 0.7}, 5, 0.5},
      {"one pixel", {-1.77, 1.77}, 1, 0},
      {"narrower than the finest step", {1.00012, 1.00018}, 300, 1.00015},
      {"far narrower", {2.51e-9, 2.69e-9}, 300, 2.6e-9},
      {"negative", {-1.0006, -1.0002}, 300, -1.0005},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = TickValues(c.range, c.pixels, 15);
    ASSERT_EQ(ticks.size(), 1u) << c.name;
    EXPECT_NEAR(ticks[0], c.value, 1e-12 * std::abs(c.value) + 1e-300) << c.name;
    EXPECT_GE(ticks[0], c.range.min) << c.name;
    EXPECT_LE(ticks[0], c.range.max) << c.name;
  }
}

TEST(AxisRange, IsUsableOnlyWhenFiniteAndWide) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(IsUsable({0, 1}));
  EXPECT_TRUE(IsUsable({-1e300, 1e300 - 1e290}));
  // Finite ends are not enough: -1e308 to 1e308 is 2e308 wide, which overflows a double to
  // infinity.
  for (const AxisRange range :
       {AxisRange{0, 0}, AxisRange{1, 0}, AxisRange{0, kInf}, AxisRange{-kInf, 0},
        AxisRange{nan, 1}, AxisRange{-1e308, 1e308}, AxisRange{1e20, std::nextafter(1e20, 0.0)}}) {
    EXPECT_FALSE(IsUsable(range)) << range.min << ".." << range.max;
  }
  // A range given the wrong way round is put in order; one that stays unusable is refused.
  EXPECT_EQ(UsableRange({1, 0}), (AxisRange{0, 1}));
  EXPECT_EQ(UsableRange({0, 1}), (AxisRange{0, 1}));
  EXPECT_FALSE(UsableRange({0, 0}));
  EXPECT_FALSE(UsableRange({kInf, 0}));
  EXPECT_FALSE(UsableRange({1, nan}));
}

// Labels as wide as 6 pixels per digit of their index.
[[nodiscard]] double DigitWidth(std::size_t index) {
  return 6.0 * static_cast<double>(std::to_string(index).size());
}

// The plain rule, trying every index in turn.
[[nodiscard]] std::vector<std::size_t> EveryIndexTried(const AxisMap& map, std::size_t first,
                                                       std::size_t last, double gap) {
  std::vector<std::size_t> shown{first};
  double right =
      static_cast<double>(map.Column(static_cast<double>(first))) + DigitWidth(first) / 2;
  for (std::size_t index = first + 1; index <= last; ++index) {
    const auto column = static_cast<double>(map.Column(static_cast<double>(index)));
    // A label is centred on its column, so half its width lies before it. An index that fails
    // leaves `right` as it was: a skipped label takes no room.
    if (column - DigitWidth(index) / 2 >= right + gap) {
      shown.push_back(index);
      right = column + DigitWidth(index) / 2;
    }
  }
  return shown;
}

TEST(ChooseBottomLabels, ShowsTheFirstAndKeepsTheGap) {
  // One pixel per point: "0" ends at 3, so the next label needs its left edge at 11 or more.
  const AxisMap map({0, 200}, 201);
  const std::vector<std::size_t> shown = ChooseBottomLabels(map, 0, 200, DigitWidth, 8);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], 0u);
  EXPECT_EQ(shown[1], 17u);  // "17" spans 11..23
  EXPECT_EQ(shown[2], 37u);  // 23 + 8 = 31 = 37 - 6
  // 201 pixels for 0..200 make one pixel per index, so a difference of indexes is a distance in
  // pixels.
  for (std::size_t k = 1; k < shown.size(); ++k) {
    const double gap = static_cast<double>(shown[k] - shown[k - 1]) - DigitWidth(shown[k]) / 2 -
                       DigitWidth(shown[k - 1]) / 2;
    EXPECT_GE(gap, 8) << shown[k];
  }
}

TEST(ChooseBottomLabels, MatchesTryingEveryIndex) {
  struct Case {
    AxisRange range;
    int pixels;
    std::size_t first;
    std::size_t last;
  };
  // The cases cover more pixels than points, about 400 points per pixel, a range that starts
  // between two points, and a single pixel, where the six indexes share a column and just the
  // first is shown.
  for (const Case& c : {Case{{0, 200}, 300, 0, 200}, Case{{0, 99999}, 250, 0, 99999},
                        Case{{1000.4, 1060.2}, 400, 1001, 1060}, Case{{0, 5}, 1, 0, 5}}) {
    const AxisMap map(c.range, c.pixels);
    EXPECT_EQ(ChooseBottomLabels(map, c.first, c.last, DigitWidth, 8),
              EveryIndexTried(map, c.first, c.last, 8))
        << c.range.max << " over " << c.pixels;
  }
}

TEST(ChooseBottomLabels, LeavesOutAWholeLabelThatComesTooClose) {
  // A wide first label hides its narrow neighbours, which would fit on their own.
  const AxisMap map({0, 9}, 91);  // ten pixels per point
  // Index 0 reaches to pixel 20, so the next left edge must be at 24 or more: 1 starts at 8, 2 at
  // 18 and 3 at 28.
  const auto widthOf = [](std::size_t index) { return index == 0 ? 40.0 : 4.0; };
  EXPECT_EQ(ChooseBottomLabels(map, 0, 9, widthOf, 4),
            (std::vector<std::size_t>{0, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ChooseBottomLabels, TriesNoMoreLabelsThanThereArePixels) {
  constexpr std::size_t kPoints = 100'000'000;
  constexpr int kPixels = 1000;
  const AxisMap map({0, kPoints - 1}, kPixels);
  std::size_t tried = 0;
  const auto widthOf = [&tried](std::size_t index) {
    ++tried;
    return DigitWidth(index);
  };
  const std::vector<std::size_t> shown = ChooseBottomLabels(map, 0, kPoints - 1, widthOf, 8);
  // About 100,000 indexes share a column, so going index by index would ask for 100 million
  // widths. The second check keeps the bound from being met by showing next to nothing.
  EXPECT_LE(tried, static_cast<std::size_t>(kPixels) + 1);
  EXPECT_GT(shown.size(), 5u);
}

}  // namespace
}  // namespace chart
