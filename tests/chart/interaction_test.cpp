// The mouse behaviours as a state machine over a scene, without a widget.
#include "chart/interaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/scene/axis_scale.h"
#include "chart/scene/curve.h"
#include "chart/scene/scene.h"
#include "colors.h"
#include "fixed_measure.h"
#include "gestures.h"
#include "printers.h"
#include "reference_scene.h"

namespace chart {
namespace {

// A plotting area of 101 x 51 pixels at (20, 10): on the bottom axis 0..100 a value v stands at
// x = 20.5 + v, on the left axis 0..10 at y = 60.5 - 5 v.
constexpr Rect kArea{20, 10, 101, 51};
constexpr AxisRange kBottom{0, 100};
constexpr AxisRange kLeft{0, 10};

class InteractionTest : public ::testing::Test {
 protected:
  // A scene of `ys` over the area, with the curve the chart would draw.
  [[nodiscard]] const Scene& SceneOf(const std::vector<double>& ys, AxisRange bottom,
                                     AxisRange left) {
    m_series.Clear();
    m_series.AddIndexed(ys, testing::kRed);
    m_scene.emplace(Size{400, 425}, PlotMapping(kArea, bottom, left), 13);
    m_scene->curve = ReducedCurve(m_series, m_scene->mapping);
    return *m_scene;
  }
  // Point i at i / 10: a straight line from the lower left corner to the upper right.
  [[nodiscard]] const Scene& Ramp() {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) {
      ys.push_back(i / 10.0);
    }
    return SceneOf(ys, kBottom, kLeft);
  }

  Interaction::Outcome Drag(const Scene& scene, MouseButton button, Point from, Point to) {
    m_interaction.Press(scene, button, At(from));
    m_interaction.Move(scene, At(Point{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    const Interaction::Outcome moved = m_interaction.Move(scene, At(to));
    const Interaction::Outcome released = m_interaction.Release(scene, button, At(to));
    return button == MouseButton::kRight ? moved : released;
  }
  [[nodiscard]] static PointF At(Point p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
  }

  LineSeries m_series;
  std::optional<Scene> m_scene;
  Interaction m_interaction;
};

[[nodiscard]] ::testing::AssertionResult RangeIs(const std::optional<AxisRange>& actual, double min,
                                                 double max) {
  if (!actual) {
    return ::testing::AssertionFailure() << "no range";
  }
  const double tolerance = 1e-12 * std::max(1.0, std::abs(max - min));
  if (std::abs(actual->min - min) > tolerance || std::abs(actual->max - max) > tolerance) {
    return ::testing::AssertionFailure() << actual->min << ".." << actual->max;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(InteractionTest, LeftDragZoomsToTheRectangleShowingARubberBand) {
  const Scene& scene = Ramp();
  ASSERT_EQ(scene.Area(), kArea);
  // From the pixel of (10, 9) to the pixel of (60, 1), both given by their centres.
  EXPECT_TRUE(m_interaction.Press(scene, MouseButton::kLeft, {30, 15}).handled);
  EXPECT_TRUE(m_interaction.Move(scene, {80, 55}).repaint);
  EXPECT_EQ(m_interaction.RubberBand(), (Rect{30, 15, 51, 41}));
  const Interaction::Outcome zoom = m_interaction.Release(scene, MouseButton::kLeft, {80, 55});
  EXPECT_TRUE(zoom.handled);
  EXPECT_FALSE(m_interaction.RubberBand());
  EXPECT_TRUE(RangeIs(zoom.bottom, 10, 60));
  EXPECT_TRUE(RangeIs(zoom.left, 1, 9));
}

TEST_F(InteractionTest, ThePointerStandsAtTheNearestPixel) {
  const Scene& scene = Ramp();
  m_interaction.Press(scene, MouseButton::kLeft, {29.6, 15.4});
  m_interaction.Move(scene, {80.5, 54.5});
  EXPECT_EQ(m_interaction.RubberBand(), (Rect{30, 15, 52, 41}));
  const Interaction::Outcome zoom = m_interaction.Release(scene, MouseButton::kLeft, {80.5, 54.5});
  EXPECT_TRUE(RangeIs(zoom.bottom, 10, 61));
  EXPECT_TRUE(RangeIs(zoom.left, 1, 9));
}

TEST_F(InteractionTest, ReleasesThatZoomNothingOrUndo) {
  struct Case {
    const char* name;
    Point by;
    bool undo;
  };
  const Scene& scene = Ramp();
  const Point at = scene.Area().Centre();
  for (const Case& c : {Case{"click", {2, 2}, false}, Case{"flat right", {80, 1}, false},
                        Case{"flat down", {1, 40}, false}, Case{"up left", {-40, -40}, true},
                        Case{"flat left", {-40, 1}, true}, Case{"flat up", {1, -20}, true},
                        Case{"just too short", {3, 30}, false}}) {
    const Interaction::Outcome outcome = Drag(scene, MouseButton::kLeft, at, at + c.by);
    EXPECT_FALSE(outcome.bottom || outcome.left) << c.name;
    EXPECT_EQ(outcome.undoZoom, c.undo) << c.name;
  }
  // Four pixels each way is a rectangle.
  const Interaction::Outcome least = Drag(scene, MouseButton::kLeft, at, at + Point{4, 4});
  EXPECT_TRUE(RangeIs(least.bottom, 50, 54));
}

TEST_F(InteractionTest, RightDragScrollsBothAxesWithThePointer) {
  const Scene& scene = Ramp();
  // 20 pixels right and 10 down: the content follows, so the axes show values 20 and 2 lower.
  const Interaction::Outcome outcome =
      Drag(scene, MouseButton::kRight, Point{70, 35}, Point{90, 45});
  EXPECT_TRUE(RangeIs(outcome.bottom, -20, 80));
  EXPECT_TRUE(RangeIs(outcome.left, 2, 12));
  // Each move counts from the press, not from the move before.
  m_interaction.Press(scene, MouseButton::kRight, {70, 35});
  m_interaction.Move(scene, {75, 35});
  const Interaction::Outcome back = m_interaction.Move(scene, {65, 35});
  EXPECT_TRUE(RangeIs(back.bottom, 5, 105));
  EXPECT_FALSE(m_interaction.Release(scene, MouseButton::kLeft, {65, 35}).handled);
  EXPECT_TRUE(m_interaction.Release(scene, MouseButton::kRight, {65, 35}).handled);
}

TEST_F(InteractionTest, WheelScrollsTheVerticalAxisByATenthOfTheArea) {
  const Scene& scene = Ramp();
  // Two notches: 2 x 5.1 pixels of an area 51 high, at 5 pixels per unit.
  const Interaction::Outcome outcome = m_interaction.Wheel(scene, 2);
  EXPECT_TRUE(outcome.handled);
  EXPECT_FALSE(outcome.bottom);
  EXPECT_TRUE(RangeIs(outcome.left, 2.04, 12.04));
  EXPECT_TRUE(RangeIs(m_interaction.Wheel(scene, -1).left, -1.02, 8.98));
  EXPECT_FALSE(m_interaction.Wheel(scene, 0).handled);
}

// No zoom or scroll stores an axis of zero width or a non-finite one; on an axis of zero width
// a scroll does nothing.
TEST_F(InteractionTest, NeverLeavesAnAxisOfZeroWidthOrNotFinite) {
  constexpr double kBig = std::numeric_limits<double>::max() / 2;
  struct Case {
    const char* name;
    std::vector<double> ys;
    AxisRange bottom;
    AxisRange left;
    bool bottomMoves;  // by a scroll or a zoom
    bool leftMoves;    // by the wheel or a scroll
    bool leftZooms;
  };
  const std::vector<Case> cases{
      {"empty", {}, {0, 0}, {0, 0}, false, false, false},
      {"flat", std::vector<double>(201, 0.0), {0, 200}, {0, 0}, true, false, false},
      // The wheel and the scroll would move the left axis up past the largest double.
      {"at the end of the doubles", {0, 1}, {0, 1}, {kBig, 2 * kBig * 0.9}, true, false, true},
  };
  for (const Case& c : cases) {
    const Scene& scene = SceneOf(c.ys, c.bottom, c.left);
    const Point at = scene.Area().Centre();
    const std::vector<std::pair<const char*, Interaction::Outcome>> outcomes{
        {"wheel", m_interaction.Wheel(scene, 1000)},
        {"scroll", Drag(scene, MouseButton::kRight, at, at + Point{-50, 20})},
        {"zoom", Drag(scene, MouseButton::kLeft, at - Point{20, 20}, at + Point{20, 20})},
    };
    for (const auto& [what, outcome] : outcomes) {
      const std::string name = std::string(c.name) + ", " + what;
      if (outcome.bottom) {
        EXPECT_TRUE(IsUsable(*outcome.bottom)) << name;
      }
      if (outcome.left) {
        EXPECT_TRUE(IsUsable(*outcome.left)) << name;
      }
      EXPECT_EQ(outcome.bottom.has_value(), c.bottomMoves && what != std::string("wheel")) << name;
      EXPECT_EQ(outcome.left.has_value(), what == std::string("zoom") ? c.leftZooms : c.leftMoves)
          << name;
    }
  }
}

TEST_F(InteractionTest, HoversTheSegmentUnderThePointer) {
  const Scene& scene = Ramp();
  // The pixel (51, 45), whose centre lies within half a pixel of the segment from point 30 at
  // (50.5, 45.5) to point 31 at (51.5, 45).
  const PointF on{51, 45};
  Interaction::Outcome outcome = m_interaction.Move(scene, on);
  EXPECT_TRUE(outcome.repaint);
  ASSERT_TRUE(m_interaction.Hovered());
  EXPECT_EQ(scene.curve[*m_interaction.Hovered()].index, 31u);
  EXPECT_FALSE(m_interaction.Move(scene, on).repaint);  // unchanged: no repaint
  // 2.5 pixels above the ramp (2.2 from the line) still hovers it, 4.5 (4 from it) no longer.
  m_interaction.Move(scene, {51, 42});
  EXPECT_TRUE(m_interaction.Hovered());
  EXPECT_TRUE(m_interaction.Move(scene, {51, 40}).repaint);
  EXPECT_FALSE(m_interaction.Hovered());
  // Outside the area nothing is hovered, even on the curve's line.
  m_interaction.Move(scene, on);
  EXPECT_TRUE(m_interaction.Move(scene, {19, 61}).repaint);
  EXPECT_FALSE(m_interaction.Hovered());
  m_interaction.Move(scene, on);
  EXPECT_TRUE(m_interaction.Leave().repaint);
  EXPECT_FALSE(m_interaction.Hovered());
  // A press forgets it too, and a middle button is not the chart's.
  m_interaction.Move(scene, on);
  const Interaction::Outcome middle = m_interaction.Press(scene, MouseButton::kMiddle, on);
  EXPECT_FALSE(middle.handled);
  EXPECT_TRUE(middle.repaint);
  EXPECT_FALSE(m_interaction.Hovered());
}

// The shared gestures through the chart's core: the state over the interaction, laid out by
// the fixed text measure, the pointer at whole logical pixels.
class Gestures : public ::testing::TestWithParam<testing::Gesture> {};

TEST_P(Gestures, LeaveTheAxesWithinTheirRanges) {
  const testing::Gesture& gesture = GetParam();
  testing::FixedMeasure measure;
  ChartState state(measure);
  testing::FillReference(state);
  state.SetView(testing::kReferenceSize, 1);
  state.SetFocused(true);
  const Rect area = state.PlotArea();
  for (const testing::Stroke& stroke : gesture.strokes) {
    if (stroke.kind == testing::Stroke::Kind::kWheel) {
      EXPECT_TRUE(state.Wheel(stroke.notches));
      continue;
    }
    const Point from = testing::PixelOf(area, stroke.from);
    const Point to = testing::PixelOf(area, stroke.to);
    const auto at = [](Point p) {
      return PointF{static_cast<double>(p.x), static_cast<double>(p.y)};
    };
    state.Press(stroke.button, at(from));
    state.Move(at(Point{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    state.Move(at(to));
    state.Release(stroke.button, at(to));
  }
  EXPECT_EQ(testing::Missed(gesture, state.IsZoomed(), state.BottomRange(), state.LeftRange()), "");
}

INSTANTIATE_TEST_SUITE_P(Table, Gestures, ::testing::ValuesIn(testing::Gestures()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chart
