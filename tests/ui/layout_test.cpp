#include "ui/layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace radoz {
namespace {

struct ScaleRow {
  const char* name;
  int length;
  int textHeight;
  int scaled;
};

void PrintTo(const ScaleRow& row, std::ostream* out) {
  *out << row.name;
}

class ScaleLengthTest : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ScaleLengthTest, RoundsLikeMulDiv) {
  const ScaleRow& row = GetParam();
  EXPECT_EQ(ScaleLength(row.length, row.textHeight), row.scaled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaleLengthTest,
    ::testing::Values(ScaleRow{"DesignedHeightKeepsEverything", 635, 13, 635},
                      ScaleRow{"DoubleHeightDoubles", 208, 26, 416},
                      // 120 dpi: 208 * 16 / 13 = 255.99 and 24 * 16 / 13 = 29.54
                      ScaleRow{"RoundsUp", 208, 16, 256}, ScaleRow{"RoundsToNearest", 24, 16, 30},
                      // 75 * 14 / 13 = 80.77; 35 * 14 / 13 = 37.69; 21 * 14 / 13 = 22.62
                      ScaleRow{"SlightlyTallerFont", 75, 14, 81}, ScaleRow{"Top", 35, 14, 38},
                      ScaleRow{"FieldHeight", 21, 14, 23},
                      // 484 * 11 / 13 = 409.54: down-scaling rounds to nearest too
                      ScaleRow{"ShorterFont", 484, 11, 410},
                      // 3 * 6 / 13 = 1.38, 1 * 6 / 13 = 0.46: down to the nearest
                      ScaleRow{"RoundsDown", 3, 6, 1}, ScaleRow{"RoundsToZero", 1, 6, 0},
                      ScaleRow{"Zero", 0, 16, 0}, ScaleRow{"NegativeAwayFromZero", -24, 16, -30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutTable, EveryControlKeepsItsDesignedRelations) {
  // The left column ends at 177 for every field and the button; labels sit 3 below fields.
  constexpr int kColumnEnd = 177;
  constexpr int kLabelDrop = 3;
  for (const char* field : {"edtPerioda", "edtRes", "edtMin", "edtMax", "Button1"}) {
    const Rect rect = Control(field).geometry;
    EXPECT_EQ(rect.left + rect.width, kColumnEnd) << field;
  }
  // Each label names the field beside it, every field has one.
  const std::string_view fields[] = {"edtPerioda", "edtRes", "edtMin", "edtMax"};
  ASSERT_EQ(kFieldLabels.size(), std::size(fields));
  for (std::size_t i = 0; i < kFieldLabels.size(); ++i) {
    const auto [label, field] = kFieldLabels[i];
    EXPECT_TRUE(label.starts_with("Label")) << label;
    EXPECT_EQ(field, fields[i]);
    EXPECT_EQ(Control(label).geometry.top, Control(field).geometry.top + kLabelDrop) << label;
  }
  // The chart ends 27 pixels inside the client area, and the margins that FormResize takes
  // off the outer size are those and the chart's left and top edges.
  constexpr int kChartInset = 27;
  const Rect chart = Control("Chart1").geometry;
  EXPECT_EQ(chart.left + chart.width + kChartInset, kDesignClientSize.width);
  EXPECT_EQ(chart.top + chart.height + kChartInset, kDesignClientSize.height);
  EXPECT_THROW(static_cast<void>(Control("Label1")), std::out_of_range);
}

TEST(WindowFontPixels, EightPointsInWholePixels) {
  EXPECT_EQ(WindowFontPixels(96), 11);   // 10.67
  EXPECT_EQ(WindowFontPixels(120), 13);  // 13.33
  EXPECT_EQ(WindowFontPixels(144), 16);
  EXPECT_EQ(WindowFontPixels(108), 12);  // exactly
  EXPECT_EQ(WindowFontPixels(72), 8);
}

}  // namespace
}  // namespace radoz
