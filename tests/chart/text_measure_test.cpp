// The widths a front end's measure keeps: each text measured once until the kept ones are
// forgotten.
#include "chart/values/text_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace chart {
namespace {

TEST(KeptWidths, MeasuresEachTextOnceUntilCleared) {
  KeptWidths kept;
  int measured = 0;
  const auto measure = [&measured](std::string_view text) {
    ++measured;
    return static_cast<int>(text.size()) * 3;
  };
  EXPECT_EQ(kept.Width("-0,5", measure), 12);
  EXPECT_EQ(kept.Width("1", measure), 3);
  EXPECT_EQ(kept.Width(std::string("-0,5"), measure), 12);
  EXPECT_EQ(measured, 2);
  kept.Clear();
  EXPECT_EQ(kept.Width("-0,5", measure), 12);
  EXPECT_EQ(measured, 3);
}

// Zooming through many points meets ever new labels: the kept widths stay bounded, and a
// width is right whether it was kept or measured anew.
TEST(KeptWidths, StaysBoundedAndRightOverManyTexts) {
  KeptWidths kept;
  int measured = 0;
  const auto measure = [&measured](std::string_view text) {
    ++measured;
    return static_cast<int>(text.size());
  };
  constexpr int kTexts = 20000;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kTexts; ++i) {
      const std::string text = std::to_string(i);
      ASSERT_EQ(kept.Width(text, measure), static_cast<int>(text.size())) << text;
    }
  }
  // Far more than once each: only the lately measured ones are kept.
  EXPECT_GT(measured, kTexts);
}

}  // namespace
}  // namespace chart
