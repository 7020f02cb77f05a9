#include "ui/layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace radoz {
namespace {

struct ScaleRow {
  const char* name;
  int length;
  int textHeight;
  int scaled;
  int dpi = kDesignDpi;
};

void PrintTo(const ScaleRow& row, std::ostream* out) {
  *out << row.name;
}

class ScaleLengthTest : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ScaleLengthTest, RoundsLikeMulDiv) {
  const ScaleRow& row = GetParam();
  EXPECT_EQ(ScaleLength(row.length, row.textHeight, row.dpi), row.scaled);
  if (row.dpi == kDesignDpi) {
    EXPECT_EQ(ScaleLength(row.length, row.textHeight), row.scaled);
  }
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
                      ScaleRow{"Zero", 0, 16, 0}, ScaleRow{"NegativeAwayFromZero", -24, 16, -30},
                      // At 144 dpi a font of 19 pixels is 12.67, so 13, as 96 dpi shows it: the
                      // layout as designed, then times 1.5 (73 * 1.5 = 109.5)
                      ScaleRow{"OneAndAHalfLeft", 104, 19, 156, 144},
                      ScaleRow{"OneAndAHalfWidthHalfAway", 73, 19, 110, 144},
                      // 16 pixels at 120 dpi are 12.8, so 13: 208 * 1.25 (not 208 * 16 / 13)
                      ScaleRow{"TheFontAsA96DpiScreenShowsIt", 208, 16, 260, 120},
                      // 18 pixels at 144 dpi are 12: 484 * 12 / 13 = 446.77, 447 * 1.5 = 670.5
                      // (one step, 484 * 18 / 13 = 670.15, would give 670)
                      ScaleRow{"RoundsAtEachStep", 484, 18, 671, 144}),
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
  const std::pair<Field, std::pair<std::string_view, std::string_view>> fields[] = {
      {Field::edtPerioda, {"edtPerioda", "Label2"}},
      {Field::edtRes, {"edtRes", "Label3"}},
      {Field::edtMin, {"edtMin", "Label4"}},
      {Field::edtMax, {"edtMax", "Label5"}}};
  for (const auto& [field, names] : fields) {
    const ControlEntry& edit = kControls.at(FieldIndex(field));
    const ControlEntry& label = kControls.at(LabelIndex(field));
    EXPECT_EQ(edit.name, names.first);
    EXPECT_EQ(edit.kind, ControlKind::Field);
    EXPECT_EQ(label.name, names.second);
    EXPECT_EQ(label.kind, ControlKind::Label);
    EXPECT_EQ(label.geometry.top, edit.geometry.top + kLabelDrop) << label.name;
  }
  // The chart ends 27 pixels inside the client area, and the margins that FormResize takes
  // off the outer size are those and the chart's left and top edges.
  constexpr int kChartInset = 27;
  const Rect chart = Control("Chart1").geometry;
  EXPECT_EQ(chart.left + chart.width + kChartInset, kDesignClientSize.width);
  EXPECT_EQ(chart.top + chart.height + kChartInset, kDesignClientSize.height);
  EXPECT_THROW(static_cast<void>(Control("Label1")), std::out_of_range);
  EXPECT_EQ(ControlIndex("Chart1"), 4U);
  EXPECT_THROW(static_cast<void>(ControlIndex("Series1")), std::out_of_range);
}

// A label is as wide as its caption and as high as a line of the window font, where it was
// scaled to; every other control keeps its scaled place, whatever its text measures.
TEST(ControlPlace, OnlyALabelTakesItsCaptionsMeasure) {
  const Rect scaled{30, 44, 80, 17};
  const Size caption{57, 15};
  struct Row {
    std::string_view name;
    Rect place;
  };
  const Row rows[] = {{"Label2", {30, 44, 57, 15}},
                      {"Label5", {30, 44, 57, 15}},
                      {"edtMin", scaled},
                      {"Button1", scaled},
                      {"Chart1", scaled}};
  for (const auto& [name, place] : rows) {
    EXPECT_EQ(ControlPlace(Control(name), scaled, caption), place) << name;
  }
}

// The focus moves in creation order on Windows and by the tab order on Qt: the two must agree.
TEST(TabOrder, IsTheCreationOrderOfTheControlsThatTakeTheFocus) {
  using Order = std::vector<std::string_view>;
  const Order designed(kTabOrder.begin(), kTabOrder.end());
  struct Row {
    const char* name;
    Order order;
    bool agrees;
  };
  const Row rows[] = {
      {"Designed", designed, true},
      {"ButtonBeforeTheResolution",
       {"Chart1", "edtPerioda", "Button1", "edtRes", "edtMin", "edtMax"},
       false},
      {"WithALabel",
       {"Chart1", "Label2", "edtPerioda", "edtRes", "Button1", "edtMin", "edtMax"},
       false},
      {"LastMissing", {"Chart1", "edtPerioda", "edtRes", "Button1", "edtMin"}, false},
      {"OneTooMany",
       {"Chart1", "edtPerioda", "edtRes", "Button1", "edtMin", "edtMax", "Chart1"},
       false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TabOrderIsCreationOrder(kControls, row.order), row.agrees) << row.name;
  }
}

// What each kind of control takes from the window: the focus, the window font.
TEST(ControlKind, TakesTheFocusAndTheWindowFontAsDesigned) {
  struct Row {
    ControlKind kind;
    bool focus;
    bool windowFont;
  };
  const Row rows[] = {{ControlKind::Label, false, true},
                      {ControlKind::Chart, true, false},
                      {ControlKind::Field, true, true},
                      {ControlKind::Button, true, true}};
  for (const Row& row : rows) {
    EXPECT_EQ(TakesFocus(row.kind), row.focus) << static_cast<int>(row.kind);
    EXPECT_EQ(UsesWindowFont(row.kind), row.windowFont) << static_cast<int>(row.kind);
  }
}

// Each field is made once and named by one label, and only fields and labels have one; a
// table that names one twice, leaves one out, gives a field to the chart or has a label that
// names nothing is refused.
TEST(LayoutTable, EachFieldHasOneControlAndOneLabel) {
  using Table = std::array<ControlEntry, kControls.size()>;
  EXPECT_TRUE(EachFieldHasOneControlAndOneLabel(kControls));
  struct Row {
    const char* name;
    std::string_view control;
    std::optional<Field> field;
    std::optional<ControlKind> kind;
  };
  const Row broken[] = {
      {"TwoLabelsForOneField", "Label3", Field::edtPerioda, {}},
      {"AFieldOfNoField", "edtMin", std::nullopt, {}},
      {"TwoControlsForOneField", "edtMax", Field::edtMin, {}},
      {"AChartWithAField", "Chart1", Field::edtRes, {}},
      {"ALabelOfNoField", "Label5", std::nullopt, {}},
      {"ALabelThatNamesNothing", "Button1", std::nullopt, ControlKind::Label},
  };
  for (const Row& row : broken) {
    Table table = kControls;
    ControlEntry& changed = table.at(ControlIndex(row.control));
    changed.field = row.field;
    changed.kind = row.kind.value_or(changed.kind);
    EXPECT_FALSE(EachFieldHasOneControlAndOneLabel(table)) << row.name;
  }
}

TEST(WindowFontPixels, EightPointsInWholePixels) {
  EXPECT_EQ(kWindowFontFamily, "Tahoma");
  EXPECT_EQ(WindowFontPixels(96), 11);   // 10.67
  EXPECT_EQ(WindowFontPixels(120), 13);  // 13.33
  EXPECT_EQ(WindowFontPixels(144), 16);
  EXPECT_EQ(WindowFontPixels(108), 12);  // exactly
  EXPECT_EQ(WindowFontPixels(72), 8);
}

}  // namespace
}  // namespace radoz
