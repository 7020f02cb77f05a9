// The frame as drawing commands: what is drawn, in which order, where and in which colour.
#include "chart/display/display_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/display/contrast.h"
#include "chart/raster/curve_raster.h"
#include "chart/raster/span_raster.h"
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
  if (const auto* fill = std::get_if<FillRect>(&command)) {
    if (fill->dashes == kDots) {
      return Layer::kGrid;
    }
    if (fill->dashes == kDashes) {
      return Layer::kBand;
    }
    if (fill->color == kFrameColor) {
      return Layer::kFrame;
    }
    return fill->color == kFace ? Layer::kFace : Layer::kAxes;
  }
  if (std::holds_alternative<SmoothLine>(command)) {
    return Layer::kHighlight;
  }
  if (const auto* text = std::get_if<Text>(&command)) {
    return text->clip || text->color == kTitleColor ? Layer::kTitles : Layer::kLabels;
  }
  return Layer::kCurve;
}

// The box round the rectangles, in device pixels.
[[nodiscard]] Rect Around(const std::vector<Rect>& rects) {
  Rect box = rects.front();
  for (const Rect& r : rects) {
    box = Rect::Spanning({std::min(box.left, r.left), std::min(box.top, r.top)},
                         {std::max(box.Right(), r.Right()), std::max(box.Bottom(), r.Bottom())});
  }
  return box;
}

[[nodiscard]] std::vector<FillRect> FillsIn(const DisplayList& list, Argb color,
                                            Dashes dashes = {}) {
  std::vector<FillRect> found;
  for (const FillRect& fill : All<FillRect>(list)) {
    if (fill.color == color && fill.dashes == dashes) {
      found.push_back(fill);
    }
  }
  return found;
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
  // Every device pixel of the frame, where a fractional ratio leaves a part of one over.
  m_input.ratio = 1.5;
  m_input.size = {401, 425};
  const DisplayList fractional = ListOf(BuildScene(m_input));
  EXPECT_EQ(fractional.device, (Size{602, 638}));
  EXPECT_EQ(std::get<FillRect>(fractional.commands.front()).rect, (Rect{0, 0, 602, 638}));
}

TEST_F(DisplayListTest, FramesTheAreaAndDrawsAxesTicksAndGridWhereTheSceneSays) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    const Rect& area = scene.Area();
    const DisplayList list = ListOf(scene);
    const auto line = [ratio](PointF from, PointF to, double width) {
      return DeviceLineRect(from, to, width, ratio);
    };

    // The frame's four sides, solid, on the device pixels of its lines.
    const std::vector<FillRect> frame = FillsIn(list, kFrameColor);
    const Rect outline{area.left - 1, area.top - 1, area.width + 2, area.height + 2};
    ASSERT_EQ(frame.size(), 4u);
    const auto edges = OutlineEdges(outline);
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& [from, to] = edges[k];
      EXPECT_EQ(frame[k].rect, line(from, to, kAxisWidth)) << k;
    }
    if (ratio == 1) {
      EXPECT_EQ(Around({frame[0].rect, frame[1].rect, frame[2].rect, frame[3].rect}), outline);
    }

    // A dotted grey hairline across the area at each tick that has one: one device pixel
    // drawn, two left out, from its first pixel.
    std::vector<Rect> expected;
    std::vector<bool> alongRow;
    for (const LeftTick& tick : scene.leftTicks) {
      if (tick.grid) {
        expected.push_back(line({double(area.left), double(tick.row)},
                                {double(area.Right()), double(tick.row)}, kHairline));
        alongRow.push_back(true);
      }
    }
    for (const BottomTick& tick : scene.bottomTicks) {
      if (tick.grid) {
        expected.push_back(line({double(tick.x), double(area.top)},
                                {double(tick.x), double(area.Bottom())}, kHairline));
        alongRow.push_back(false);
      }
    }
    const std::vector<FillRect> grid = FillsIn(list, kGridColor, kDots);
    ASSERT_EQ(grid.size(), expected.size());
    for (std::size_t k = 0; k < grid.size(); ++k) {
      EXPECT_EQ(grid[k].rect, expected[k]) << k;
      EXPECT_EQ(grid[k].alongRow, alongRow[k]) << k;
      EXPECT_EQ(std::min(grid[k].rect.width, grid[k].rect.height), 1) << k;
      std::vector<int> dots;
      ForEachDash(grid[k], [&](const Rect& dot) {
        EXPECT_EQ(dot.width * dot.height, 1) << k;
        dots.push_back(grid[k].alongRow ? dot.left - grid[k].rect.left
                                        : dot.top - grid[k].rect.top);
      });
      ASSERT_GT(dots.size(), 2u) << k;
      EXPECT_EQ(dots[0], 0) << k;
      EXPECT_EQ(dots[1], 3) << k;
      EXPECT_EQ(dots[2], 6) << k;
    }

    // The two axes along the frame's left and bottom edges, then a tick outside for each label.
    const std::vector<FillRect> axes = FillsIn(list, kAxisColor);
    ASSERT_EQ(axes.size(), 2 + scene.leftTicks.size() + scene.bottomTicks.size());
    const double axisX = area.left - 1;
    const double axisY = area.Bottom() + 1;
    EXPECT_EQ(axes[0].rect, line({axisX, area.top - 1.0}, {axisX, axisY}, kAxisWidth));
    EXPECT_EQ(axes[1].rect, line({axisX, axisY}, {area.Right() + 1.0, axisY}, kAxisWidth));
    for (std::size_t k = 0; k < scene.leftTicks.size(); ++k) {
      const double row = scene.leftTicks[k].row;
      EXPECT_EQ(axes[2 + k].rect, line({axisX - kTickLength, row}, {axisX - 1, row}, kAxisWidth));
    }
    const double x = scene.bottomTicks[0].x;
    EXPECT_EQ(axes[2 + scene.leftTicks.size()].rect,
              line({x, axisY + 1}, {x, axisY + kTickLength}, kAxisWidth));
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
  m_input.ratio = 1.5;
  const Scene scene = BuildScene(m_input);
  const std::vector<Text> texts = All<Text>(ListOf(scene));
  ASSERT_EQ(texts.size(), scene.leftTicks.size() + scene.bottomTicks.size() + 3);
  std::size_t k = 0;
  for (const LeftTick& tick : scene.leftTicks) {
    const Text& text = texts[k++];
    EXPECT_EQ(text.box, tick.label.box);
    EXPECT_EQ(text.device, DeviceRect(tick.label.box, scene.mapping.Ratio()));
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
    EXPECT_EQ(text.device, DeviceRect(e.box.box, 1.5)) << e.name;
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

TEST_F(DisplayListTest, HighlightsTheSegmentInDevicePixelsInsideTheArea) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    m_overlay.highlight = 80;
    m_overlay.highlightColor = testing::kGreen;
    const DisplayList list = ListOf(scene);
    EXPECT_EQ(list.ratio, ratio);
    const std::vector<SmoothLine> smooth = All<SmoothLine>(list);
    ASSERT_EQ(smooth.size(), 1u) << ratio;
    EXPECT_EQ(smooth[0].from, scene.curve[79].position);
    EXPECT_EQ(smooth[0].to, scene.curve[80].position);
    EXPECT_EQ(smooth[0].color, testing::kGreen);
    EXPECT_EQ(smooth[0].width, kHighlightWidth * ratio);
    EXPECT_EQ(smooth[0].deviceClip, DeviceRect(scene.Area(), ratio));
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
    EXPECT_TRUE(All<SmoothLine>(ListOf(scene)).empty()) << end;
  }
}

TEST_F(DisplayListTest, DrawsTheZoomRectangleDashedOverEverything) {
  const Scene scene = BuildScene(m_input);
  m_overlay.rubberBand = Rect::Spanning({120, 80}, {60, 200});
  const DisplayList list = ListOf(scene);
  ASSERT_GE(list.commands.size(), 4u);
  std::vector<Rect> sides;
  for (std::size_t k = list.commands.size() - 4; k < list.commands.size(); ++k) {
    const auto* side = std::get_if<FillRect>(&list.commands[k]);
    ASSERT_NE(side, nullptr) << k;
    EXPECT_EQ(side->dashes, kDashes);
    EXPECT_EQ(side->color, kAxisColor);
    // Four pixels drawn, two left out, from the side's first pixel.
    std::vector<Rect> dashes;
    ForEachDash(*side, [&dashes](const Rect& r) { dashes.push_back(r); });
    ASSERT_GE(dashes.size(), 2u);
    const auto along = [side](const Rect& r) { return side->alongRow ? r.left : r.top; };
    const auto length = [side](const Rect& r) { return side->alongRow ? r.width : r.height; };
    EXPECT_EQ(along(dashes[0]), along(side->rect));
    EXPECT_EQ(length(dashes[0]), 4);
    EXPECT_EQ(along(dashes[1]) - along(dashes[0]), 6);
    EXPECT_EQ(std::min(side->rect.width, side->rect.height), 1);
    sides.push_back(side->rect);
  }
  EXPECT_EQ(Around(sides), (Rect{60, 80, 62, 122}));
}

// The focus frame is the base's last commands: a hover draws over the base and leaves it be.
TEST_F(DisplayListTest, ShowsTheFocusAlongTheInsideOfTheChartInTheBase) {
  for (const double ratio : {1.0, 1.5}) {
    SCOPED_TRACE(ratio);
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    m_overlay.rubberBand = Rect::Spanning({120, 80}, {60, 200});
    m_overlay.highlight = 80;
    m_overlay.focused = false;
    const std::size_t unfocused = ListOf(scene).baseLength;
    m_overlay.focused = true;
    const DisplayList list = ListOf(scene);
    ASSERT_EQ(list.baseLength, unfocused + 4);
    const Rect inside{kFocusInset, kFocusInset, scene.size.width - 2 * kFocusInset,
                      scene.size.height - 2 * kFocusInset};
    const Argb color = FocusFrameColor(m_overlay.face, m_overlay.accent);
    // A solid ring kFocusWidth logical pixels wide: the device pixels of the inside rectangle
    // that the one kFocusWidth further in leaves.
    const auto w = static_cast<int>(kFocusWidth);
    const Rect outer = DeviceRect(inside, ratio);
    const Rect inner = DeviceRect(inside.Grown(-w, -w, -w, -w), ratio);
    std::vector<int> covered(static_cast<std::size_t>(list.device.width * list.device.height));
    for (std::size_t k = unfocused; k < list.baseLength; ++k) {
      const auto& band = std::get<FillRect>(list.commands[k]);
      EXPECT_EQ(band.color, color);
      EXPECT_EQ(band.dashes, Dashes{});
      for (int y = band.rect.top; y <= band.rect.Bottom(); ++y) {
        for (int x = band.rect.left; x <= band.rect.Right(); ++x) {
          ++covered[static_cast<std::size_t>(y * list.device.width + x)];
        }
      }
    }
    for (int y = 0; y < list.device.height; ++y) {
      for (int x = 0; x < list.device.width; ++x) {
        const bool ring = outer.Contains({x, y}) && !inner.Contains({x, y});
        ASSERT_EQ(covered[static_cast<std::size_t>(y * list.device.width + x)], ring ? 1 : 0)
            << x << ", " << y;
      }
    }

    // The system's look: every other pixel along the inside rectangle's edge, where column and
    // row add up to an even number, the face inverted.
    m_overlay.focusLook = FocusLook::kSystemDots;
    const DisplayList dotted = ListOf(scene);
    ASSERT_EQ(dotted.baseLength, unfocused + 4);
    EXPECT_NE(dotted.baseKey, list.baseKey);
    std::vector<Point> dots;
    for (std::size_t k = unfocused; k < dotted.baseLength; ++k) {
      const auto& edge = std::get<FillRect>(dotted.commands[k]);
      EXPECT_EQ(edge.color, Argb::Opaque(0x0f, 0x0f, 0x0f));
      ForEachDash(edge, [&dots](const Rect& r) {
        EXPECT_EQ(r.width * r.height, 1);
        dots.push_back(r.TopLeft());
      });
    }
    std::size_t onEdge = 0;
    for (int y = outer.top; y <= outer.Bottom(); ++y) {
      for (int x = outer.left; x <= outer.Right(); ++x) {
        const bool edge =
            x == outer.left || x == outer.Right() || y == outer.top || y == outer.Bottom();
        onEdge += edge && (x + y) % 2 == 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(dots.size(), onEdge);
    for (const Point p : dots) {
      EXPECT_EQ((p.x + p.y) % 2, 0) << p.x << ", " << p.y;
      EXPECT_TRUE(p.x == outer.left || p.x == outer.Right() || p.y == outer.top ||
                  p.y == outer.Bottom())
          << p.x << ", " << p.y;
    }
    m_overlay.focusLook = FocusLook::kFrame;
  }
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
  EXPECT_EQ(dressed.commands.size(), plain.commands.size() + 1 + 4);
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
  EXPECT_EQ(withFocus.baseLength, plain.baseLength + 4);
  Overlay otherAccent = focused;
  otherAccent.accent = Argb{0xff308cc6U};
  EXPECT_NE(BuildDisplayList(scene, otherAccent).baseKey, withFocus.baseKey);
}

// A hover's frame built from the last one's base is the frame built afresh, whatever either
// overlay holds.
TEST_F(DisplayListTest, ReplacesTheOverlayOverTheBaseAsAFreshBuildWould) {
  m_input.ratio = 1.5;
  const Scene scene = BuildScene(m_input);
  std::vector<Overlay> overlays(4, m_overlay);
  overlays[1].highlight = 80;
  overlays[2].rubberBand = Rect::Spanning({120, 80}, {60, 200});
  overlays[3].highlight = 30;
  overlays[3].rubberBand = Rect::Spanning({20, 30}, {200, 100});
  for (std::size_t from = 0; from < overlays.size(); ++from) {
    for (std::size_t to = 0; to < overlays.size(); ++to) {
      DisplayList list = ListOf(scene);
      ReplaceOverlay(list, scene, overlays[from]);
      ReplaceOverlay(list, scene, overlays[to]);
      const DisplayList fresh = BuildDisplayList(scene, overlays[to]);
      EXPECT_EQ(list.baseKey, BaseKeyOf(overlays[to]));
      ASSERT_EQ(list.commands.size(), fresh.commands.size()) << from << " to " << to;
      EXPECT_EQ(list.baseLength, fresh.baseLength);
      for (std::size_t k = 0; k < list.commands.size(); ++k) {
        EXPECT_EQ(list.commands[k].index(), fresh.commands[k].index()) << k;
        EXPECT_EQ(BoundsOf(list.commands[k]), BoundsOf(fresh.commands[k])) << k;
      }
    }
  }
}

// Dashes along a row or a column from the rectangle's first pixel, or `phase` pixels into the
// pattern there, cut at its end; solid where there is no pattern.
TEST(ForEachDash, CutsThePatternAlongTheRectangle) {
  struct Row {
    const char* name;
    FillRect fill;
    std::vector<Rect> dashes;
  };
  const Argb c = testing::kRed;
  for (const Row& row : {
           Row{"solid", {{3, 4, 5, 2}, c, {}, true}, {{3, 4, 5, 2}}},
           Row{"dots", {{3, 4, 8, 1}, c, kDots, true}, {{3, 4, 1, 1}, {6, 4, 1, 1}, {9, 4, 1, 1}}},
           Row{"dashes cut at the end",
               {{0, 2, 1, 9}, c, kDashes, false},
               {{0, 2, 1, 4}, {0, 8, 1, 3}}},
           Row{"wide dashes", {{0, 0, 2, 7}, c, Dashes{2, 3}, false}, {{0, 0, 2, 2}, {0, 5, 2, 2}}},
           Row{"phase one", {{5, 0, 4, 1}, c, Dashes{1, 1, 1}, true}, {{6, 0, 1, 1}, {8, 0, 1, 1}}},
           Row{"phase into the dash",
               {{0, 0, 8, 1}, c, Dashes{4, 2, 2}, true},
               {{0, 0, 2, 1}, {4, 0, 4, 1}}},
           Row{"empty", {{0, 0, 0, 4}, c, kDots, false}, {}},
       }) {
    std::vector<Rect> found;
    ForEachDash(row.fill, [&found](const Rect& r) { found.push_back(r); });
    EXPECT_EQ(found, row.dashes) << row.name;
  }
}

// Where a hover repaints: every device pixel that drawing the overlay changes lies in the bounds
// given for its commands, which stay near what they draw.
TEST_F(DisplayListTest, BoundsTheOverlayWhereItsCommandsDraw) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    for (const std::size_t end : {std::size_t{1}, std::size_t{80}, scene.curve.size() - 1}) {
      SCOPED_TRACE(::testing::Message() << "ratio " << ratio << ", end " << end);
      m_overlay.highlight = end;
      m_overlay.highlightColor = testing::kBlue;
      m_overlay.rubberBand = Rect::Spanning({120, 80}, {60, 200});
      const DisplayList list = ListOf(scene);
      const std::vector<Rect> bounds = OverlayBounds(scene, m_overlay);
      ASSERT_EQ(bounds.size(), list.commands.size() - list.baseLength);
      // The overlay drawn on an empty frame, as a back end draws it.
      std::vector<std::uint32_t> pixels(
          static_cast<std::size_t>(list.device.width * list.device.height));
      SpanRaster raster(pixels.data(), list.device.width * 4, list.device, {0, 0});
      CurveReplay replay;
      for (std::size_t k = list.baseLength; k < list.commands.size(); ++k) {
        if (const auto* fill = std::get_if<FillRect>(&list.commands[k])) {
          FillDevicePixels(raster, *fill);
        } else {
          replay.Draw(raster, std::get<SmoothLine>(list.commands[k]));
        }
      }
      int drawn = 0;
      for (int y = 0; y < list.device.height; ++y) {
        for (int x = 0; x < list.device.width; ++x) {
          if (raster.At(x, y) != 0) {
            ++drawn;
            EXPECT_TRUE(std::any_of(bounds.begin(), bounds.end(),
                                    [&](const Rect& r) {
                                      return r.Contains({x, y});
                                    }))
                << x << ", " << y;
          }
        }
      }
      EXPECT_GT(drawn, 0);
      // The highlight's bounds: inside the area's device pixels, and no bigger than the
      // segment's box with half the width and a pixel of smoothing round it.
      const Rect& line = bounds.front();
      const Rect clip = DeviceRect(scene.Area(), ratio);
      EXPECT_GE(line.left, clip.left);
      EXPECT_LE(line.Right(), clip.Right());
      const double width = std::abs(scene.curve[end].position.x - scene.curve[end - 1].position.x);
      EXPECT_LE(line.width,
                width + 2 * (kHighlightWidth * ratio / 2 * std::numbers::sqrt2 + 1) + 2);
      // The band's sides, not its middle.
      for (std::size_t k = 1; k < bounds.size(); ++k) {
        EXPECT_EQ(std::min(bounds[k].width, bounds[k].height), 1);
      }
    }
  }
}

}  // namespace
}  // namespace chart
