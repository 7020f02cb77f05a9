// The mouse behaviours as a state machine over a scene, without a widget.
#include "chart/interaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/line_series.h"
#include "chart/scene.h"
#include "fixed_measure.h"

namespace chart {
namespace {

// A scene of `ys` on the given ranges, 400 x 425.
class InteractionTest : public ::testing::Test {
 protected:
  [[nodiscard]] const Scene& SceneOf(std::vector<double> ys, AxisRange bottom, AxisRange left) {
    m_series.Clear();
    m_series.AddIndexed(ys, Qt::red);
    SceneInput input;
    input.size = QSize(400, 425);
    input.text = &m_measure;
    input.series = &m_series;
    input.bottom = bottom;
    input.left = left;
    m_scene.emplace(BuildScene(input));
    return *m_scene;
  }
  [[nodiscard]] const Scene& Ramp() {
    std::vector<double> ys;
    for (int i = 0; i <= 100; ++i) {
      ys.push_back(i / 10.0);
    }
    return SceneOf(ys, {0, 100}, {0, 10});
  }

  Interaction::Outcome Drag(const Scene& scene, Qt::MouseButton button, QPoint from, QPoint to) {
    m_interaction.Press(scene, button, from);
    m_interaction.Move(scene, (from + to) / 2);
    const Interaction::Outcome moved = m_interaction.Move(scene, to);
    const Interaction::Outcome released = m_interaction.Release(scene, button, to);
    if (button == Qt::RightButton) {
      return moved;
    }
    return released;
  }

  testing::FixedMeasure m_measure;
  LineSeries m_series;
  std::optional<Scene> m_scene;
  Interaction m_interaction;
};

void ExpectRange(const std::optional<AxisRange>& actual, double min, double max) {
  ASSERT_TRUE(actual.has_value());
  const double tolerance = 1e-9 * std::max(1.0, std::abs(max - min));
  EXPECT_NEAR(actual->min, min, tolerance);
  EXPECT_NEAR(actual->max, max, tolerance);
}

TEST_F(InteractionTest, LeftDragZoomsToTheRectangleShowingARubberBand) {
  const Scene& scene = Ramp();
  const PlotMapping& m = scene.mapping;
  const QPoint from = scene.Area().topLeft() + QPoint(50, 40);
  const QPoint to = scene.Area().topLeft() + QPoint(150, 200);
  EXPECT_TRUE(m_interaction.Press(scene, Qt::LeftButton, from).handled);
  EXPECT_TRUE(m_interaction.Move(scene, to).repaint);
  EXPECT_EQ(m_interaction.RubberBand(), QRect(from, to));
  const Interaction::Outcome zoom = m_interaction.Release(scene, Qt::LeftButton, to);
  EXPECT_TRUE(zoom.handled);
  EXPECT_FALSE(m_interaction.RubberBand());
  ExpectRange(zoom.bottom, m.BottomValueAt(from.x() + 0.5), m.BottomValueAt(to.x() + 0.5));
  ExpectRange(zoom.left, m.LeftValueAt(to.y() + 0.5), m.LeftValueAt(from.y() + 0.5));
}

TEST_F(InteractionTest, ReleasesThatZoomNothingOrUndo) {
  struct Case {
    const char* name;
    QPoint by;
    bool undo;
  };
  const Scene& scene = Ramp();
  const QPoint at = scene.Area().center();
  for (const Case& c : {Case{"click", {2, 2}, false}, Case{"flat right", {80, 1}, false},
                        Case{"flat down", {1, 80}, false}, Case{"up left", {-80, -80}, true},
                        Case{"flat left", {-80, 1}, true}, Case{"flat up", {1, -80}, true}}) {
    const Interaction::Outcome outcome = Drag(scene, Qt::LeftButton, at, at + c.by);
    EXPECT_FALSE(outcome.bottom || outcome.left) << c.name;
    EXPECT_EQ(outcome.undoZoom, c.undo) << c.name;
  }
}

TEST_F(InteractionTest, RightDragScrollsBothAxesWithThePointer) {
  const Scene& scene = Ramp();
  const QRect& area = scene.Area();
  const double dx = 60 * 100.0 / (area.width() - 1);
  const double dy = 30 * 10.0 / (area.height() - 1);
  const Interaction::Outcome outcome =
      Drag(scene, Qt::RightButton, area.center(), area.center() + QPoint(60, 30));
  ExpectRange(outcome.bottom, -dx, 100 - dx);
  ExpectRange(outcome.left, dy, 10 + dy);
}

TEST_F(InteractionTest, WheelScrollsTheVerticalAxisByATenthOfTheArea) {
  const Scene& scene = Ramp();
  const double by = 2 * 0.1 * scene.Area().height() * 10.0 / (scene.Area().height() - 1);
  const Interaction::Outcome outcome = m_interaction.Wheel(scene, 2);
  EXPECT_TRUE(outcome.handled);
  EXPECT_FALSE(outcome.bottom);
  ExpectRange(outcome.left, by, 10 + by);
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
    const QPoint at = scene.Area().center();
    const std::vector<std::pair<const char*, Interaction::Outcome>> outcomes{
        {"wheel", m_interaction.Wheel(scene, 1000)},
        {"scroll", Drag(scene, Qt::RightButton, at, at + QPoint(-90, 120))},
        {"zoom", Drag(scene, Qt::LeftButton, at - QPoint(20, 20), at + QPoint(20, 20))},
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
  const PlotMapping& m = scene.mapping;
  // On the ramp, halfway between points 30 and 31.
  const QPointF on(m.XOfValue(30.5) - 0.5, m.YOf(3.05) - 0.5);
  Interaction::Outcome outcome = m_interaction.Move(scene, on);
  EXPECT_TRUE(outcome.repaint);
  ASSERT_TRUE(m_interaction.Hovered());
  EXPECT_EQ(scene.curve[*m_interaction.Hovered()].index, 31u);
  EXPECT_FALSE(m_interaction.Move(scene, on).repaint);  // unchanged: no repaint
  EXPECT_TRUE(m_interaction.Move(scene, scene.Area().topLeft() + QPoint(2, 2)).repaint);
  EXPECT_FALSE(m_interaction.Hovered());
  m_interaction.Move(scene, on);
  EXPECT_TRUE(m_interaction.Leave().repaint);
  EXPECT_FALSE(m_interaction.Hovered());
  // A press forgets it too, and a middle button is not the chart's.
  m_interaction.Move(scene, on);
  const Interaction::Outcome middle = m_interaction.Press(scene, Qt::MiddleButton, on);
  EXPECT_FALSE(middle.handled);
  EXPECT_FALSE(m_interaction.Hovered());
}

}  // namespace
}  // namespace chart
