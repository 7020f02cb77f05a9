#include "ui/layout.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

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
                      ScaleRow{"ShorterFont", 484, 11, 410}, ScaleRow{"Zero", 0, 16, 0},
                      ScaleRow{"NegativeAwayFromZero", -24, 16, -30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutTable, EveryControlKeepsItsDesignedRelations) {
  // The left column ends at 177 for every field and the button; labels sit 3 below fields.
  constexpr int kColumnEnd = 177;
  constexpr int kLabelDrop = 3;
  const auto find = [](std::string_view name) {
    for (const ControlEntry& entry : kControls) {
      if (entry.name == name) {
        return entry.geometry;
      }
    }
    ADD_FAILURE() << name;
    return QRect();
  };
  for (const char* field : {"edtPerioda", "edtRes", "edtMin", "edtMax", "Button1"}) {
    EXPECT_EQ(find(field).left() + find(field).width(), kColumnEnd) << field;
  }
  const std::pair<const char*, const char*> rows[] = {
      {"Label2", "edtPerioda"}, {"Label3", "edtRes"}, {"Label4", "edtMin"}, {"Label5", "edtMax"}};
  for (const auto& [label, field] : rows) {
    EXPECT_EQ(find(label).top(), find(field).top() + kLabelDrop) << label;
  }
  // The chart ends 27 pixels inside the client area.
  constexpr int kChartInset = 27;
  EXPECT_EQ(find("Chart1").right() + 1 + kChartInset, kDesignClientSize.width());
  EXPECT_EQ(find("Chart1").bottom() + 1 + kChartInset, kDesignClientSize.height());
}

TEST(WindowFont, IsEightPointTahomaInWholePixels) {
  EXPECT_EQ(WindowFont(96).pixelSize(), 11);
  EXPECT_EQ(WindowFont(120).pixelSize(), 13);
  EXPECT_EQ(WindowFont(144).pixelSize(), 16);
  EXPECT_EQ(WindowFont(96).family(), "Tahoma");
}

}  // namespace
}  // namespace radoz
