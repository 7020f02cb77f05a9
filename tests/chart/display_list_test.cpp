// The frame as drawing commands: what is drawn, in which order, where and in which colour.
#include "chart/display/display_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/display/contrast.h"
#include "chart/scene/scene.h"
#include "colors.h"
#include "default_run.h"
#include "default_scene.h"
#include "printers.h"

namespace chart {
namespace {

constexpr Argb kFace{0xfff0f0f0U};

class DisplayListTest : public testing::DefaultSceneTest {
 protected:
  DisplayListTest() { m_input.left = {-2, 2}; }

  [[nodiscard]] DisplayList ListOf(const Scene& scene) const {
    return BuildDisplayList(scene, m_overlay);
  }

  Overlay m_overlay{kFace, std::nullopt, {}, std::nullopt, 7};
};

template <typename Command>
[[nodiscard]] std::vector<Command> All(const DisplayList& list) {
  std::vector<Command> found;
  for (const DrawCommand& command : list.commands) {
    if (const auto* c = std::get_if<Command>(&command)) {
      found.push_back(*c);
    }
  }
  return found;
}

// Where a command belongs in the paint order.
enum class Layer { kFace, kGrid, kFrame, kAxes, kLabels, kTitles, kCurve, kHighlight, kBand };

[[nodiscard]] Layer LayerOf(const DrawCommand& command) {
  if (std::holds_alternative<FillRect>(command)) {
    return Layer::kFace;
  }
  if (const auto* line = std::get_if<Line>(&command)) {
    if (line->dash == Dash::kDot) {
      return Layer::kGrid;
    }
    return line->smooth ? Layer::kHighlight : Layer::kAxes;
  }
  if (const auto* outline = std::get_if<RectOutline>(&command)) {
    return outline->dash == Dash::kDash ? Layer::kBand : Layer::kFrame;
  }
  if (const auto* text = std::get_if<Text>(&command)) {
    return text->clip || text->color == kTitleColor ? Layer::kTitles : Layer::kLabels;
  }
  return Layer::kCurve;
}

TEST_F(DisplayListTest, DrawsEachPartOverTheOnesBeforeIt) {
  const Scene scene = BuildScene(m_input);
  m_overlay.highlight = 50;
  m_overlay.highlightColor = testing::kBlue;
  m_overlay.rubberBand = Rect{100, 100, 50, 40};
  const DisplayList list = ListOf(scene);
  std::vector<Layer> layers;
  for (const DrawCommand& command : list.commands) {
    layers.push_back(LayerOf(command));
  }
  EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
  for (const Layer layer : {Layer::kFace, Layer::kGrid, Layer::kFrame, Layer::kAxes, Layer::kLabels,
                            Layer::kTitles, Layer::kCurve, Layer::kHighlight, Layer::kBand}) {
    EXPECT_NE(std::find(layers.begin(), layers.end(), layer), layers.end())
        << static_cast<int>(layer);
  }
  EXPECT_EQ(list.size, (Size{400, 425}));
  // The face covers the whole frame, first.
  const auto* face = std::get_if<FillRect>(&list.commands.front());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->rect, (Rect{0, 0, 400, 425}));
  EXPECT_EQ(face->color, kFace);
}

TEST_F(DisplayListTest, FramesTheAreaAndDrawsAxesTicksAndGridWhereTheSceneSays) {
  const Scene scene = BuildScene(m_input);
  const Rect& area = scene.Area();
  const DisplayList list = ListOf(scene);

  const std::vector<RectOutline> outlines = All<RectOutline>(list);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].rect, (Rect{area.left - 1, area.top - 1, area.width + 2, area.height + 2}));
  EXPECT_EQ(outlines[0].color, kFrameColor);
  EXPECT_EQ(outlines[0].dash, Dash::kSolid);

  std::vector<Line> grid;
  std::vector<Line> axes;
  for (const Line& line : All<Line>(list)) {
    (line.dash == Dash::kDot ? grid : axes).push_back(line);
    EXPECT_FALSE(line.smooth);
    EXPECT_FALSE(line.clip);
  }
  // A dotted grey hairline across the area at each tick that has one.
  std::vector<Line> expected;
  for (const LeftTick& tick : scene.leftTicks) {
    if (tick.grid) {
      expected.push_back({{double(area.left), double(tick.row)},
                          {double(area.Right()), double(tick.row)},
                          kGridColor,
                          kHairline,
                          Dash::kDot,
                          false,
                          {}});
    }
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    if (tick.grid) {
      expected.push_back({{double(tick.x), double(area.top)},
                          {double(tick.x), double(area.Bottom())},
                          kGridColor,
                          kHairline,
                          Dash::kDot,
                          false,
                          {}});
    }
  }
  ASSERT_EQ(grid.size(), expected.size());
  for (std::size_t k = 0; k < grid.size(); ++k) {
    EXPECT_EQ(grid[k].from, expected[k].from) << k;
    EXPECT_EQ(grid[k].to, expected[k].to) << k;
    EXPECT_EQ(grid[k].color, kGridColor);
    EXPECT_EQ(grid[k].width, kHairline);
  }
  // The two axes along the frame's left and bottom edges, then a tick outside for each label.
  ASSERT_EQ(axes.size(), 2 + scene.leftTicks.size() + scene.bottomTicks.size());
  const double axisX = area.left - 1;
  const double axisY = area.Bottom() + 1;
  EXPECT_EQ(axes[0].from, (PointF{axisX, area.top - 1.0}));
  EXPECT_EQ(axes[0].to, (PointF{axisX, axisY}));
  EXPECT_EQ(axes[1].from, (PointF{axisX, axisY}));
  EXPECT_EQ(axes[1].to, (PointF{area.Right() + 1.0, axisY}));
  for (std::size_t k = 0; k < scene.leftTicks.size(); ++k) {
    const Line& tick = axes[2 + k];
    const double row = scene.leftTicks[k].row;
    EXPECT_EQ(tick.from, (PointF{axisX - kTickLength, row}));
    EXPECT_EQ(tick.to, (PointF{axisX - 1, row}));
  }
  const Line& firstBottom = axes[2 + scene.leftTicks.size()];
  EXPECT_EQ(firstBottom.from, (PointF{double(scene.bottomTicks[0].x), axisY + 1}));
  EXPECT_EQ(firstBottom.to, (PointF{double(scene.bottomTicks[0].x), axisY + kTickLength}));
  for (const Line& line : axes) {
    EXPECT_EQ(line.color, kAxisColor);
    EXPECT_EQ(line.width, kAxisWidth);
  }
}

// A straight line's device pixels. At whole ratios Qt's painter's own (a pen of one logical
// pixel at ratio 2 is centred on the logical position: the device pixels 2x - 1 and 2x); at
// every ratio one width across wherever the line stands, the curve's too, and a line ending a
// pixel short of another's place meets it with no gap between them.
TEST(DeviceLineRect, IsOneWidthAcrossAnywhereAndMeetsTheNextLine) {
  EXPECT_EQ(DeviceLineRect({5, 3}, {5, 8}, kAxisWidth, 1), (Rect{5, 3, 1, 6}));
  EXPECT_EQ(DeviceLineRect({5, 3}, {5, 8}, kAxisWidth, 2), (Rect{9, 5, 2, 12}));
  EXPECT_EQ(DeviceLineRect({3, 5}, {8, 5}, kAxisWidth, 2), (Rect{5, 9, 12, 2}));
  EXPECT_EQ(DeviceLineRect({3, 5}, {8, 5}, kHairline, 1.5), (Rect{4, 7, 9, 1}));
  EXPECT_TRUE(DeviceLineRect({3, 5}, {8, 6}, kAxisWidth, 1).IsEmpty());
  for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    SCOPED_TRACE(ratio);
    const int across = DeviceLineWidth(kAxisWidth, ratio);
    EXPECT_EQ(across, static_cast<int>(std::lround(ratio)));
    // The curve, of the same logical width, is as wide.
    EXPECT_EQ(CurveWidthAt(ratio), across);
    for (int at = 0; at < 12; ++at) {
      const Rect column = DeviceLineRect({double(at), 0}, {double(at), 20}, kAxisWidth, ratio);
      const Rect row = DeviceLineRect({0, double(at)}, {20, double(at)}, kAxisWidth, ratio);
      EXPECT_EQ(column.width, across) << at;
      EXPECT_EQ(row.height, across) << at;
      // A tick to the left of the column ends where the column begins, or inside it.
      const Rect tick = DeviceLineRect({at - 4.0, 10}, {at - 1.0, 10}, kAxisWidth, ratio);
      EXPECT_GE(tick.left + tick.width, column.left) << at;
      EXPECT_LE(tick.left + tick.width, column.left + column.width) << at;
    }
  }
}

TEST_F(DisplayListTest, SetsEachTextInItsBoxAndTurnsTheLeftTitle) {
  const Scene scene = BuildScene(m_input);
  const std::vector<Text> texts = All<Text>(ListOf(scene));
  ASSERT_EQ(texts.size(), scene.leftTicks.size() + scene.bottomTicks.size() + 3);
  std::size_t k = 0;
  for (const LeftTick& tick : scene.leftTicks) {
    const Text& text = texts[k++];
    EXPECT_EQ(text.box, tick.label.box);
    EXPECT_EQ(text.text, tick.label.text);
    EXPECT_EQ(text.vertical, VAlign::kCentre);
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    const Text& text = texts[k++];
    EXPECT_EQ(text.box, tick.label.box);
    EXPECT_EQ(text.vertical, VAlign::kTop);
  }
  struct Expected {
    const char* name;
    const TextBox& box;
    Argb color;
    bool clip;
    bool upwards;
  };
  for (const Expected& e : {Expected{"bottom title", *scene.bottomTitle, kTextColor, true, false},
                            Expected{"left title", *scene.leftTitle, kTextColor, true, true},
                            Expected{"title", *scene.title, kTitleColor, false, false}}) {
    const Text& text = texts[k++];
    EXPECT_EQ(text.box, e.box.box) << e.name;
    EXPECT_EQ(text.text, e.box.text) << e.name;
    EXPECT_EQ(text.color, e.color) << e.name;
    EXPECT_EQ(text.clip, e.clip) << e.name;
    EXPECT_EQ(text.upwards, e.upwards) << e.name;
    EXPECT_EQ(text.horizontal, HAlign::kCentre) << e.name;
  }
  for (std::size_t label = 0; label < texts.size() - 3; ++label) {
    EXPECT_EQ(texts[label].color, kTextColor);
    EXPECT_FALSE(texts[label].clip);
    EXPECT_FALSE(texts[label].upwards);
  }
}

TEST_F(DisplayListTest, DrawsASparseCurveStraightAndADenseOneAsALayer) {
  const Scene sparse = BuildScene(m_input);
  ASSERT_TRUE(sparse.strokes.spans.empty());
  const DisplayList list = ListOf(sparse);
  EXPECT_TRUE(All<CurveLayer>(list).empty());
  const std::vector<Polyline> lines = All<Polyline>(list);
  ASSERT_EQ(lines.size(), sparse.strokes.polylines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const CurveStrokes::Polyline& stroke = sparse.strokes.polylines[k];
    EXPECT_EQ(lines[k].points.data(), sparse.strokes.points.data() + stroke.first);
    EXPECT_EQ(lines[k].points.size(), stroke.count);
    EXPECT_EQ(lines[k].color, testing::kRed);
    EXPECT_EQ(lines[k].deviceClip, sparse.mapping.DeviceArea());
  }

  // A hundred thousand points over 300-odd columns fill them with spans.
  LineSeries dense;
  std::vector<double> ys(100000);
  for (std::size_t i = 0; i < ys.size(); ++i) {
    ys[i] = std::sin(static_cast<double>(i) / 10);
  }
  dense.AddIndexed(ys, testing::kRed);
  m_input.series = &dense;
  m_input.bottom = {0, 99999};
  m_input.left = {-1, 1};
  const Scene scene = BuildScene(m_input);
  ASSERT_FALSE(scene.strokes.spans.empty());
  const DisplayList layered = ListOf(scene);
  EXPECT_TRUE(All<Polyline>(layered).empty());
  const std::vector<CurveLayer> layers = All<CurveLayer>(layered);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].strokes, &scene.strokes);
  EXPECT_EQ(layers[0].deviceArea, scene.mapping.DeviceArea());
  EXPECT_EQ(layers[0].key, 7u);
}

TEST_F(DisplayListTest, HighlightsTheSegmentInLogicalPixelsInsideTheArea) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    m_overlay.highlight = 80;
    m_overlay.highlightColor = testing::kGreen;
    const DisplayList list = ListOf(scene);
    EXPECT_EQ(list.ratio, ratio);
    std::vector<Line> smooth;
    for (const Line& line : All<Line>(list)) {
      if (line.smooth) {
        smooth.push_back(line);
      }
    }
    ASSERT_EQ(smooth.size(), 1u) << ratio;
    EXPECT_EQ(smooth[0].from, scene.curve[79].position / ratio);
    EXPECT_EQ(smooth[0].to, scene.curve[80].position / ratio);
    EXPECT_EQ(smooth[0].color, testing::kGreen);
    EXPECT_EQ(smooth[0].width, kHighlightWidth);
    EXPECT_EQ(smooth[0].clip, scene.Area());
  }
}

TEST_F(DisplayListTest, HighlightsNothingForASegmentThatIsNotThere) {
  std::vector<double> ys = testing::DefaultRun();
  ys[10] = std::numeric_limits<double>::quiet_NaN();
  LineSeries gap;
  gap.AddIndexed(ys, testing::kRed);
  m_input.series = &gap;
  const Scene scene = BuildScene(m_input);
  ASSERT_EQ(scene.curve[10].index, 10u);
  for (const std::size_t end :
       {std::size_t{0}, std::size_t{10}, std::size_t{11}, scene.curve.size()}) {
    m_overlay.highlight = end;
    for (const Line& line : All<Line>(ListOf(scene))) {
      EXPECT_FALSE(line.smooth) << end;
    }
  }
}

TEST_F(DisplayListTest, DrawsTheZoomRectangleDashedOverEverything) {
  const Scene scene = BuildScene(m_input);
  m_overlay.rubberBand = Rect::Spanning({120, 80}, {60, 200});
  const DisplayList list = ListOf(scene);
  const auto* band = std::get_if<RectOutline>(&list.commands.back());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->rect, (Rect{60, 80, 62, 122}));
  EXPECT_EQ(band->dash, Dash::kDash);
  EXPECT_EQ(band->width, kHairline);
  EXPECT_EQ(band->color, kAxisColor);
}

// The focus frame is the base's last command: a hover draws over the base and leaves it be.
TEST_F(DisplayListTest, ShowsTheFocusAlongTheInsideOfTheChartInTheBase) {
  const Scene scene = BuildScene(m_input);
  m_overlay.rubberBand = Rect::Spanning({120, 80}, {60, 200});
  m_overlay.highlight = 80;
  EXPECT_TRUE(All<FocusFrame>(ListOf(scene)).empty());
  m_overlay.focused = true;
  const DisplayList list = ListOf(scene);
  ASSERT_GT(list.baseLength, 0u);
  const auto* frame = std::get_if<FocusFrame>(&list.commands[list.baseLength - 1]);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->rect, (Rect{kFocusInset, kFocusInset, scene.size.width - 2 * kFocusInset,
                               scene.size.height - 2 * kFocusInset}));
  EXPECT_EQ(frame->width, kFocusWidth);
  EXPECT_EQ(frame->color, FocusFrameColor(m_overlay.face, m_overlay.accent));
  EXPECT_EQ(All<FocusFrame>(list).size(), 1u);
  EXPECT_TRUE(std::holds_alternative<RectOutline>(list.commands.back()));
}

// The base is the scene's part of the frame, up to the curve and the focus frame; what the
// mouse adds comes after it, and its key tells when its pixels would change.
TEST_F(DisplayListTest, TellsTheBaseThatHoverFramesShare) {
  const Scene scene = BuildScene(m_input);
  const DisplayList plain = ListOf(scene);
  EXPECT_EQ(plain.baseLength, plain.commands.size());
  m_overlay.highlight = 80;
  m_overlay.rubberBand = Rect::Spanning({120, 80}, {60, 200});
  const DisplayList dressed = ListOf(scene);
  EXPECT_EQ(dressed.baseLength, plain.baseLength);
  EXPECT_EQ(dressed.baseKey, plain.baseKey);
  EXPECT_EQ(dressed.commands.size(), plain.commands.size() + 2);
  const DrawCommand& lastOfBase = dressed.commands[dressed.baseLength - 1];
  EXPECT_TRUE(std::holds_alternative<Polyline>(lastOfBase) ||
              std::holds_alternative<CurveLayer>(lastOfBase));

  Overlay otherScene = m_overlay;
  ++otherScene.curveKey;
  EXPECT_NE(BuildDisplayList(scene, otherScene).baseKey, plain.baseKey);
  Overlay otherFace = m_overlay;
  otherFace.face = Argb{0xffe0e0e0U};
  EXPECT_NE(BuildDisplayList(scene, otherFace).baseKey, plain.baseKey);
  Overlay focused = m_overlay;
  focused.focused = true;
  const DisplayList withFocus = BuildDisplayList(scene, focused);
  EXPECT_NE(withFocus.baseKey, plain.baseKey);
  EXPECT_EQ(withFocus.baseLength, plain.baseLength + 1);
  Overlay otherAccent = focused;
  otherAccent.accent = Argb{0xff308cc6U};
  EXPECT_NE(BuildDisplayList(scene, otherAccent).baseKey, withFocus.baseKey);
}

// What a hover or a drag changes lies inside the areas given for it, so that only they need
// painting again.
TEST_F(DisplayListTest, GivesTheAreasThatTheHighlightAndTheZoomRectangleTouch) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    const Rect& area = scene.Area();
    for (const std::size_t end : {std::size_t{1}, std::size_t{80}, scene.curve.size() - 1}) {
      const std::optional<Rect> touched = HighlightArea(scene, end);
      ASSERT_TRUE(touched) << end;
      // Inside the area, which clips the highlight, and round both its ends with its width.
      EXPECT_TRUE(area.Intersects(*touched));
      EXPECT_GE(touched->left, area.left);
      EXPECT_LE(touched->Right(), area.Right());
      EXPECT_GE(touched->top, area.top);
      EXPECT_LE(touched->Bottom(), area.Bottom());
      for (const PointF p :
           {scene.curve[end - 1].position / ratio, scene.curve[end].position / ratio}) {
        for (const PointF off : {PointF{-1.5, -1.5}, PointF{1.5, 1.5}, PointF{-1.5, 1.5}}) {
          const Point pixel{static_cast<int>(std::floor(p.x + off.x)),
                            static_cast<int>(std::floor(p.y + off.y))};
          EXPECT_TRUE(!area.Contains(pixel) || touched->Contains(pixel))
              << "ratio " << ratio << ", end " << end;
        }
      }
      // No bigger than the segment's box with half the width and a pixel of smoothing round it,
      // in whole pixels.
      const double width = std::abs(scene.curve[end].position.x - scene.curve[end - 1].position.x);
      EXPECT_LE(touched->width, width / ratio + 2 * (kHighlightWidth / 2 + 1) + 3);
    }
    EXPECT_FALSE(HighlightArea(scene, 0));
    EXPECT_FALSE(HighlightArea(scene, scene.curve.size()));
  }

  const Rect band = Rect::Spanning({120, 80}, {60, 200});
  const std::vector<Rect> sides = RubberBandArea(band);
  ASSERT_EQ(sides.size(), 4u);
  // Every pixel of the outline lies in a side; the middle of the band in none.
  m_overlay.rubberBand = band;
  const DisplayList list = ListOf(BuildScene(m_input));
  const Rect outline = std::get<RectOutline>(list.commands.back()).rect;
  const auto inSides = [&](Point p) {
    return std::any_of(sides.begin(), sides.end(), [&](const Rect& r) { return r.Contains(p); });
  };
  for (int x = outline.left; x <= outline.Right(); ++x) {
    EXPECT_TRUE(inSides({x, outline.top}) && inSides({x, outline.Bottom()})) << x;
  }
  for (int y = outline.top; y <= outline.Bottom(); ++y) {
    EXPECT_TRUE(inSides({outline.left, y}) && inSides({outline.Right(), y})) << y;
  }
  EXPECT_FALSE(inSides(band.Centre()));
}

}  // namespace
}  // namespace chart
