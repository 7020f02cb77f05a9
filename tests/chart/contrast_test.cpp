// The contrast of two colours as WCAG measures it, and the focus frame's colour drawn from it.
#include "chart/display/contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace chart {
namespace {

struct ContrastRow {
  const char* name;
  Argb a;
  Argb b;
  double ratio;
};

void PrintTo(const ContrastRow& row, std::ostream* out) {
  *out << row.name;
}

class ContrastTest : public ::testing::TestWithParam<ContrastRow> {};

TEST_P(ContrastTest, Measures) {
  const ContrastRow& row = GetParam();
  EXPECT_NEAR(ContrastRatio(row.a, row.b), row.ratio, 0.005);
  EXPECT_DOUBLE_EQ(ContrastRatio(row.a, row.b), ContrastRatio(row.b, row.a));
}

constexpr Argb kFace = Argb::Opaque(239, 239, 239);  // the Qt style's face

INSTANTIATE_TEST_SUITE_P(
    Table, ContrastTest,
    ::testing::Values(
        ContrastRow{"BlackOnWhite", Argb::Opaque(0, 0, 0), Argb::Opaque(255, 255, 255), 21},
        ContrastRow{"SameColour", kFace, kFace, 1},
        // The style's faint focus frame and its focused field's outline, on its face.
        ContrastRow{"FaintFocusFrame", Argb::Opaque(167, 190, 206), kFace, 1.68},
        ContrastRow{"FieldOutline", Argb::Opaque(38, 112, 158), kFace, 4.69},
        ContrastRow{"MiddleGreyOnBlack", Argb::Opaque(128, 128, 128), Argb::Opaque(0, 0, 0), 5.32}),
    [](const auto& info) { return std::string(info.param.name); });

struct FocusRow {
  const char* name;
  Argb face;
  Argb accent;
};

void PrintTo(const FocusRow& row, std::ostream* out) {
  *out << row.name;
}

class FocusColorTest : public ::testing::TestWithParam<FocusRow> {};

// Clear against the face (as clear as any colour can be on a face of middle grey), and the
// accent's own where it already is.
TEST_P(FocusColorTest, StandsOutFromTheFace) {
  const FocusRow& row = GetParam();
  const Argb color = FocusFrameColor(row.face, row.accent);
  EXPECT_EQ(color.Alpha(), 0xffU);
  const double best = std::max(ContrastRatio(Argb::Opaque(0, 0, 0), row.face),
                               ContrastRatio(Argb::Opaque(255, 255, 255), row.face));
  EXPECT_GE(ContrastRatio(color, row.face), std::min(kFocusContrast, best));
  if (ContrastRatio(row.accent, row.face) >= kFocusContrast) {
    EXPECT_EQ(color, row.accent);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusColorTest,
    ::testing::Values(
        FocusRow{"QtHighlightOnQtFace", kFace, Argb::Opaque(48, 140, 198)},
        FocusRow{"WindowsHighlightOnWindowsFace", Argb::Opaque(240, 240, 240),
                 Argb::Opaque(0, 120, 215)},
        FocusRow{"DarkAccentAsItIs", kFace, Argb::Opaque(0, 0, 128)},
        FocusRow{"DarkFace", Argb::Opaque(45, 45, 45), Argb::Opaque(42, 130, 218)},
        FocusRow{"AccentAsTheFace", kFace, kFace},
        FocusRow{"MiddleGreyFace", Argb::Opaque(118, 118, 118), Argb::Opaque(118, 118, 118)},
        FocusRow{"LighterGreyFace", Argb::Opaque(140, 140, 140), Argb::Opaque(48, 140, 198)}),
    [](const auto& info) { return std::string(info.param.name); });

// A darkened accent keeps its hue: blue stays the strongest channel of a blue highlight.
TEST(FocusColor, KeepsTheAccentsHue) {
  const Argb color = FocusFrameColor(kFace, Argb::Opaque(48, 140, 198));
  EXPECT_GT(color.Blue(), color.Green());
  EXPECT_GT(color.Green(), color.Red());
  EXPECT_LT(color.Blue(), 198U);
}

}  // namespace
}  // namespace chart
