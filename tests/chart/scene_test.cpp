// The laid-out frame: where the area, the ticks and the texts go, at any size and zoom.
#include "chart/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/scene/axis_scale.h"
#include "colors.h"
#include "default_scene.h"
#include "fixed_measure.h"

namespace chart {
namespace {

using SceneTest = testing::DefaultSceneTest;

[[nodiscard]] std::vector<Rect> TextBoxes(const Scene& scene) {
  std::vector<Rect> boxes;
  for (const auto& box : {scene.title, scene.bottomTitle, scene.leftTitle}) {
    if (box) {
      boxes.push_back(box->box);
    }
  }
  for (const LeftTick& tick : scene.leftTicks) {
    boxes.push_back(tick.label.box);
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    boxes.push_back(tick.label.box);
  }
  return boxes;
}

// Whether `value` is a multiple of a step of 1, 2 or 5 times a power of ten no finer than
// `finest`.
[[nodiscard]] bool IsStepValue(double value, double finest) {
  for (double decade = std::pow(10.0, std::floor(std::log10(finest))); decade < 1e300;
       decade *= 10) {
    for (const double step : {decade, 2 * decade, 5 * decade}) {
      if (step >= finest * (1 - 1e-9) && std::abs(value / step - std::round(value / step)) < 1e-6) {
        return true;
      }
    }
    if (decade > std::abs(value) * 10 + finest) {
      break;
    }
  }
  return false;
}

TEST_F(SceneTest, TextsNeverOverlapAndLabelsStandAtStepsAtAnySize) {
  for (const int width : {20, 35, 50, 70, 90, 110, 130, 150, 200, 400}) {
    for (const int height : {20, 35, 50, 70, 90, 110, 130, 150, 200, 425}) {
      m_input.size = Size{width, height};
      const Scene scene = BuildScene(m_input);
      const std::string at = std::to_string(width) + " x " + std::to_string(height);
      const std::vector<Rect> boxes = TextBoxes(scene);
      for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
          EXPECT_FALSE(boxes[a].Intersects(boxes[b])) << at << ": " << a << ", " << b;
        }
      }
      const Rect& area = scene.Area();
      const double span = m_input.left.max - m_input.left.min;
      for (const LeftTick& tick : scene.leftTicks) {
        EXPECT_TRUE(IsStepValue(tick.value, span / 30)) << at << ": " << tick.value;
        EXPECT_GE(tick.row, area.top);
        EXPECT_LE(tick.row, area.Bottom());
      }
      if (height >= 90) {
        EXPECT_FALSE(scene.leftTicks.empty()) << at;
      }
    }
  }
}

TEST_F(SceneTest, DrawsNoGridLineBesideTheFrame) {
  // The range's ends on ticks: 0 and 200 at the area's edges, -2 and 2 at its top and bottom.
  m_input.left = {-2, 2};
  const Scene scene = BuildScene(m_input);
  const Rect& area = scene.Area();
  ASSERT_FALSE(scene.bottomTicks.empty());
  EXPECT_EQ(scene.bottomTicks.front().x, area.left);
  EXPECT_FALSE(scene.bottomTicks.front().grid);
  bool top = false;
  bool bottom = false;
  for (const LeftTick& tick : scene.leftTicks) {
    if (tick.row == area.top || tick.row == area.Bottom()) {
      top = top || tick.row == area.top;
      bottom = bottom || tick.row == area.Bottom();
      EXPECT_FALSE(tick.grid) << tick.value;
    } else {
      EXPECT_TRUE(tick.grid) << tick.value;
    }
  }
  EXPECT_TRUE(top && bottom);
  for (const BottomTick& tick : scene.bottomTicks) {
    EXPECT_EQ(tick.grid, tick.x > area.left && tick.x < area.Right()) << tick.index;
  }
}

TEST_F(SceneTest, KeepsALeftLabelWithItsGridLineAtAnyZoom) {
  struct Case {
    const char* name;
    AxisRange left;
    const char* text;
  };
  for (const Case& c : {Case{"a thousandth", {0.9995, 1.0005}, "1"},
                        Case{"finer than the format", {1.00012, 1.00018}, "1"},
                        Case{"far finer", {-2.000000123, -2.000000121}, "-2"},
                        Case{"huge", {1e12 - 2e-4, 1e12 + 3e-4}, "1,000,000,000,000"}}) {
    m_input.left = c.left;
    const Scene scene = BuildScene(m_input);
    ASSERT_FALSE(scene.leftTicks.empty()) << c.name;
    for (const LeftTick& tick : scene.leftTicks) {
      EXPECT_GE(tick.value, c.left.min) << c.name;
      EXPECT_LE(tick.value, c.left.max) << c.name;
    }
    EXPECT_TRUE(scene.leftTicks.front().grid) << c.name;
    EXPECT_EQ(scene.leftTicks.front().label.text, c.text) << c.name;
  }
}

TEST_F(SceneTest, EmptyChartShowsZeroAtTheMiddleOfEachAxis) {
  LineSeries empty;
  m_input.series = &empty;
  m_input.bottom = m_input.left = {};
  const Scene scene = BuildScene(m_input);
  const Rect& area = scene.Area();
  ASSERT_EQ(scene.leftTicks.size(), 1u);
  EXPECT_EQ(scene.leftTicks[0].label.text, "0");
  EXPECT_LE(std::abs(scene.leftTicks[0].row - (area.top + area.Bottom()) / 2.0), 0.5);
  EXPECT_TRUE(scene.leftTicks[0].grid);
  ASSERT_EQ(scene.bottomTicks.size(), 1u);
  EXPECT_EQ(scene.bottomTicks[0].label.text, "0");
  EXPECT_LE(std::abs(scene.bottomTicks[0].x - (area.left + area.Right()) / 2.0), 0.5);
  EXPECT_TRUE(scene.bottomTicks[0].grid);
  EXPECT_TRUE(scene.curve.empty());
}

// The fixed measure's texts are 6 pixels a character, "…" too.
TEST(Fitted, ShortensATextThatDoesNotFitAtItsEndBetweenLetters) {
  const testing::FixedMeasure measure;
  struct Case {
    const char* name;
    const char* text;
    int room;
    const char* fitted;
  };
  for (const Case& c : {
           Case{"fits", "Perioda", 42, "Perioda"},
           Case{"one short", "Perioda", 41, "Perio\u2026"},
           Case{"two-byte letters", "Zkušební graf", 36, "Zkuše\u2026"},
           Case{"no blank before the ellipsis", "Zkušební graf", 60, "Zkušební\u2026"},
           Case{"the ellipsis alone", "Perioda", 11, "\u2026"},
           Case{"not even that", "Perioda", 5, ""},
           Case{"no room at all", "Perioda", -3, ""},
           Case{"empty", "", 0, ""},
           // "e" and a combining acute accent are one letter.
           Case{"a combining mark kept", "Ae\u0301bcd", 24, "Ae\u0301\u2026"},
           Case{"a combining mark not split off", "Ae\u0301bcd", 18, "A\u2026"},
           Case{"bytes that are no UTF-8",
                "ab\xff\xfe"
                "cd",
                24, "ab\xff\u2026"},
       }) {
    const std::string fitted = Fitted(c.text, c.room, measure);
    EXPECT_EQ(fitted, c.fitted) << c.name;
    EXPECT_TRUE(fitted.empty() || measure.Width(fitted) <= c.room) << c.name;
  }
}

// A narrow window (300 x 1150, its chart 49 wide) and a flat one (1590 x 150, 53 high): each
// title whole, shortened with "…" to its room, or left out.
TEST_F(SceneTest, TitlesFitTheirRoomInNarrowAndFlatCharts) {
  const auto textOf = [](const std::optional<TextBox>& box) {
    return box ? box->text : std::string("(none)");
  };
  struct Case {
    const char* name;
    Size size;
    const char* title;
    const char* bottomTitle;
    const char* leftTitle;
  };
  for (const Case& c : {Case{"layout", {400, 425}, "Zkušební graf", "Perioda", "Amplituda"},
                        Case{"narrow", {49, 1053}, "Zkuše\u2026", "(none)", "Amplituda"},
                        Case{"flat", {1339, 53}, "Zkušební graf", "Perioda", "(none)"},
                        Case{"low", {400, 100}, "Zkušební graf", "Perioda", "Ampli\u2026"}}) {
    m_input.size = c.size;
    const Scene scene = BuildScene(m_input);
    EXPECT_EQ(textOf(scene.title), c.title) << c.name;
    EXPECT_EQ(textOf(scene.bottomTitle), c.bottomTitle) << c.name;
    EXPECT_EQ(textOf(scene.leftTitle), c.leftTitle) << c.name;
    if (scene.title) {
      EXPECT_GE(scene.title->box.left, kMargin) << c.name;
      EXPECT_LE(scene.title->box.Right(), c.size.width - 1 - kMargin) << c.name;
    }
    if (scene.bottomTitle) {
      EXPECT_LE(m_measure.Width(scene.bottomTitle->text), scene.bottomTitle->box.width) << c.name;
    }
    if (scene.leftTitle) {
      EXPECT_LE(m_measure.Width(scene.leftTitle->text), scene.leftTitle->box.height) << c.name;
    }
  }
}

TEST_F(SceneTest, LaysOutTheSameAtEveryRatioWithTheCurveInDevicePixels) {
  const Scene one = BuildScene(m_input);
  for (const double ratio : {1.25, 1.5, 2.0}) {
    m_input.ratio = ratio;
    const Scene scene = BuildScene(m_input);
    EXPECT_EQ(scene.Area(), one.Area());
    ASSERT_EQ(scene.leftTicks.size(), one.leftTicks.size());
    ASSERT_EQ(scene.bottomTicks.size(), one.bottomTicks.size());
    // Sparse points keep their exact places, at the ratio's scale.
    ASSERT_EQ(scene.curve.size(), one.curve.size());
    for (std::size_t k = 0; k < scene.curve.size(); ++k) {
      EXPECT_DOUBLE_EQ(scene.curve[k].position.x, ratio * one.curve[k].position.x);
      EXPECT_DOUBLE_EQ(scene.curve[k].position.y, ratio * one.curve[k].position.y);
    }
  }
}

}  // namespace
}  // namespace chart
