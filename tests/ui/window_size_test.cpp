#include "ui/window_size.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <string>

namespace radoz {
namespace {

std::string Text(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

constexpr Size kScreen{1600, 1200};

struct HeldRow {
  const char* name;
  Size requested;
  Size freeArea;
  Size held;
};

void PrintTo(const HeldRow& row, std::ostream* out) {
  *out << row.name;
}

class HeldWindowSizeTest : public ::testing::TestWithParam<HeldRow> {};

TEST_P(HeldWindowSizeTest, StaysBetweenTheSmallestWindowAndTheScreen) {
  const HeldRow& row = GetParam();
  EXPECT_EQ(Text(HeldWindowSize(row.requested, row.freeArea)), Text(row.held));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldWindowSizeTest,
    ::testing::Values(HeldRow{"FitsAsItIs", {500, 400}, kScreen, {500, 400}},
                      HeldRow{"ExactlyTheFreeArea", kScreen, kScreen, kScreen},
                      HeldRow{"LargerThanTheScreen", {99999, 99999}, kScreen, kScreen},
                      HeldRow{"OnlyTheWidthTooLarge", {1601, 400}, kScreen, {1600, 400}},
                      HeldRow{"OnlyTheHeightTooLarge", {500, 1201}, kScreen, {500, 1200}},
                      // A panel takes part of the screen: the free area is what counts.
                      HeldRow{"ScreenLessAPanel", {1600, 1200}, {1600, 1170}, {1600, 1170}},
                      HeldRow{"BelowTheSmallest", {-50, 0}, kScreen, {120, 30}},
                      HeldRow{"ExtremeValues", {INT_MAX, INT_MIN}, kScreen, {1600, 30}},
                      HeldRow{
                          "ScreenSmallerThanTheSmallestWindow", {500, 400}, {100, 20}, {120, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window held within the fitting free area stays within the screen in device pixels, as
// the windowing system rounds it: the screen's free area shown rounded to logical pixels,
// the window's frame known in whole logical pixels, its client area's edges rounded to device
// pixels from where it stands. Every screen width of a range, every frame of a few device
// pixels and a few places, at the fractional ratios; at a whole ratio the area is the
// screen's own.
TEST(FittingFreeArea, AWindowOfThatSizeLiesWithinTheScreen) {
  for (const double ratio : {1.25, 1.5, 1.75}) {
    SCOPED_TRACE(ratio);
    for (int device = 1000; device < 1100; ++device) {
      const int logical = static_cast<int>(std::lround(device / ratio));
      const int fitting = FittingFreeArea({logical, logical}, ratio).width;
      // No more than two logical pixels go.
      EXPECT_GE(fitting, logical - 2);
      for (int frame = 0; frame <= 12; ++frame) {
        const int logicalFrame = static_cast<int>(std::lround(frame / ratio));
        for (int left = 0; left < 4; ++left) {
          const long client =
              std::lround((left + fitting - logicalFrame) * ratio) - std::lround(left * ratio);
          EXPECT_LE(client + frame, device) << device << " device pixels, frame " << frame;
        }
      }
    }
  }
  EXPECT_EQ(Text(FittingFreeArea({1600, 1200}, 1.0)), "1600x1200");
  EXPECT_EQ(Text(FittingFreeArea({800, 600}, 2.0)), "800x600");
}

struct ReadRow {
  const char* name;
  double ratio;
  Size reported;  // for the applied 500 x 400
  Size read;
};

void PrintTo(const ReadRow& row, std::ostream* out) {
  *out << row.name;
}

class AppliedSizeTest : public ::testing::TestWithParam<ReadRow> {};

constexpr Size kApplied{500, 400};

// The report as the window reads it, and after the report has been taken in.
TEST_P(AppliedSizeTest, AReportWithinRoundingStandsForTheAppliedSize) {
  const ReadRow& row = GetParam();
  AppliedSize applied;
  applied.Apply(kApplied);
  EXPECT_EQ(Text(applied.Read(row.reported, row.ratio)), Text(row.read));
  applied.Reported(row.reported, row.ratio);
  EXPECT_EQ(Text(applied.Read(row.reported, row.ratio)), Text(row.read));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppliedSizeTest,
    ::testing::Values(ReadRow{"Exact", 1.0, {500, 400}, {500, 400}},
                      // At a whole ratio sizes come back exact: a pixel less is the user's.
                      ReadRow{"WholeRatioOnePixelLess", 1.0, {499, 400}, {499, 400}},
                      ReadRow{"RatioTwoOnePixelLess", 2.0, {500, 399}, {500, 399}},
                      // What X11 reported for 500 x 400 at these ratios.
                      ReadRow{"OnePointFiveHeightOneLess", 1.5, {500, 399}, {500, 400}},
                      ReadRow{"OnePointSevenFiveBothLess", 1.75, {499, 399}, {500, 400}},
                      ReadRow{"OnePointTwoFiveOneMore", 1.25, {501, 401}, {500, 400}},
                      // Rounding goes no further than a pixel above a ratio of one.
                      ReadRow{"OnePointSevenFiveTwoLess", 1.75, {498, 400}, {498, 400}},
                      ReadRow{"OnePointFiveTwoMore", 1.5, {500, 402}, {500, 402}},
                      // Below a ratio of one a logical pixel is less than a device pixel: rounding
                      // reaches further.
                      ReadRow{"BelowOneTwoOff", 0.75, {498, 402}, {500, 400}},
                      ReadRow{"BelowOneThreeOff", 0.75, {497, 400}, {497, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the toolkit draws the decorations, a whole ratio above one rounds them too: a pixel
// more stands for the applied size there, and only there.
TEST(AppliedSize, DrawnDecorationsTakeAPixelAboveARatioOfOne) {
  AppliedSize drawn(true);
  drawn.Apply(kApplied);
  drawn.Reported({501, 401}, 2.0);
  EXPECT_EQ(Text(drawn.Read({501, 401}, 2.0)), "500x400");
  EXPECT_EQ(Text(drawn.Read({502, 400}, 2.0)), "502x400");
  EXPECT_EQ(Text(drawn.Read({501, 400}, 1.0)), "501x400");
  AppliedSize framed;
  framed.Apply(kApplied);
  EXPECT_EQ(Text(framed.Read({501, 401}, 2.0)), "501x401");
}

TEST(AppliedSize, NothingAppliedReadsTheReport) {
  const AppliedSize nothing;
  EXPECT_EQ(Text(nothing.Read({499, 399}, 1.75)), "499x399");
}

// A size changed otherwise (the user drags the frame) ends the applied size: coming back near
// it later is the user's size, not the applied one. A report within rounding keeps it.
TEST(AppliedSize, ASizeChangedOtherwiseForgetsTheAppliedSize) {
  AppliedSize applied;
  applied.Apply(kApplied);
  applied.Reported({499, 399}, 1.75);
  applied.Reported({501, 400}, 1.75);
  EXPECT_EQ(Text(applied.Read({499, 401}, 1.75)), "500x400");
  applied.Reported({640, 480}, 1.75);
  EXPECT_EQ(Text(applied.Read({499, 399}, 1.75)), "499x399");
  // A new size applied counts again.
  applied.Apply({640, 480});
  EXPECT_EQ(Text(applied.Read({639, 479}, 1.75)), "640x480");
}

}  // namespace
}  // namespace radoz
