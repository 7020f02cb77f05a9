// The chart's state as a front end drives it: fitted and zoomed axes, the scene kept between
// frames, the mouse's outcomes applied, and the repaints it asks for.
#include "chart/chart_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/display/contrast.h"
#include "chart/interaction.h"
#include "chart/scene/scene.h"
#include "colors.h"
#include "default_run.h"
#include "fixed_measure.h"
#include "printers.h"

namespace chart {
namespace {

// Drives ChartState as a front end would, without a window: the fixture gives it a text measure, a
// view and titles, and counts the repaints it asks for. Tests fill the series, send mouse events,
// and read back the axis ranges, the scene or the commands that Frame returns. Order matters in
// them. Frame lays out the scene for a ratio, and mouse events are looked up in that scene, so a
// hover needs a scene first; changes such as a new title drop the hover again.
constexpr Size kSize{400, 425};
constexpr Argb kFace{0xfff0f0f0U};

class ChartStateTest : public ::testing::Test {
 protected:
  // These setters and later draws may ask for repaints themselves, so a test that counts sets
  // m_repaints back to 0 first.
  ChartStateTest() {
    m_state.SetRepaintCallback([this] { ++m_repaints; });
    m_state.SetView(kSize, 1);
    m_state.SetTitle("Zkušební graf");
    m_state.SetBottomAxisTitle("Perioda");
    m_state.SetLeftAxisTitle("Amplituda");
  }

  void DrawDefaultRun() {
    m_state.Series().Clear();
    m_state.Series().AddIndexed(testing::DefaultRun(), testing::kRed);
  }

  // What the next frame at `ratio` draws besides the scene: the highlight, the zoom
  // rectangle's outline (the box round its dashed sides), and the key of its curve layer, if
  // any; in device pixels.
  struct Drawn {
    std::optional<SmoothLine> highlight;
    std::optional<Rect> band;
    std::optional<std::uint64_t> layerKey;
  };
  [[nodiscard]] Drawn Frame(double ratio = 1) {
    Drawn drawn;
    for (const DrawCommand& command : m_state.Frame(ratio, kFace).commands) {
      if (const auto* line = std::get_if<SmoothLine>(&command)) {
        drawn.highlight = *line;
      } else if (const auto* fill = std::get_if<FillRect>(&command);
                 fill && fill->dashes == kDashes) {
        const Rect& r = fill->rect;
        drawn.band = drawn.band ? Rect::Spanning({std::min(drawn.band->left, r.left),
                                                  std::min(drawn.band->top, r.top)},
                                                 {std::max(drawn.band->Right(), r.Right()),
                                                  std::max(drawn.band->Bottom(), r.Bottom())})
                                : r;
      } else if (const auto* layer = std::get_if<CurveLayer>(&command)) {
        drawn.layerKey = layer->key;
      }
    }
    return drawn;
  }

  // A pixel of the curve's segment that ends at the point of `index`, in logical pixels.
  [[nodiscard]] PointF OnSegmentTo(std::size_t index) {
    const Scene& scene = m_state.CurrentScene();
    const double ratio = scene.mapping.Ratio();
    // Starts at 1 because the first point ends no segment. Scene positions are device pixels and
    // the mouse uses logical ones: at ratio 2 a middle of (100, 60) becomes (50, 30), and half a
    // pixel less turns a place on the drawing surface into pointer coordinates, (49.5, 29.5).
    for (std::size_t end = 1; end < scene.curve.size(); ++end) {
      if (scene.curve[end].index == index) {
        const PointF middle = 0.5 * (scene.curve[end - 1].position + scene.curve[end].position);
        return middle / ratio - PointF{0.5, 0.5};
      }
    }
    return {};
  }

  [[nodiscard]] static PointF Middle(const SmoothLine& line) { return 0.5 * (line.from + line.to); }
  [[nodiscard]] static double Distance(PointF a, PointF b) { return std::sqrt(Dot(a - b, a - b)); }

  [[nodiscard]] static std::pair<double, double> Extremes(const std::vector<double>& ys) {
    const auto [least, greatest] = std::minmax_element(ys.begin(), ys.end());
    return {*least, *greatest};
  }

  // Declared before m_state, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  testing::FixedMeasure m_measure;
  ChartState m_state{m_measure};
  int m_repaints = 0;
};

TEST_F(ChartStateTest, FitsBothAxesToThePointsUntilAZoomSetsThem) {
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{0, 0}));
  EXPECT_EQ(m_state.LeftRange(), (AxisRange{0, 0}));
  DrawDefaultRun();
  const auto [least, greatest] = Extremes(testing::DefaultRun());
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{0, 200}));
  EXPECT_EQ(m_state.LeftRange(), (AxisRange{least, greatest}));
  EXPECT_FALSE(m_state.IsZoomed());

  m_state.ZoomTo({10, 20}, {0, 0});  // a left range of no width leaves that axis fitted
  EXPECT_TRUE(m_state.IsZoomed());
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{10, 20}));
  EXPECT_EQ(m_state.LeftRange(), (AxisRange{least, greatest}));
  m_state.ZoomTo({30, 25}, {1, -1});  // ends the wrong way round are put in order
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{25, 30}));
  EXPECT_EQ(m_state.LeftRange(), (AxisRange{-1, 1}));

  // A new draw keeps the zoom; undoing it fits the new points.
  std::vector<double> larger = testing::DefaultRun();
  // The 201 points become 301 and the new ones are 5, so a fit must end at 300 and reach up to 5,
  // while the zoom must ignore both.
  larger.resize(301, 5.0);
  m_state.Series().Clear();
  m_state.Series().AddIndexed(larger, testing::kRed);
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{25, 30}));
  m_state.UndoZoom();
  EXPECT_FALSE(m_state.IsZoomed());
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{0, 300}));
  EXPECT_EQ(m_state.LeftRange().max, 5.0);
}

TEST_F(ChartStateTest, AsksForARepaintWhenTheChartWouldLookDifferent) {
  struct Case {
    const char* name;
    void (*change)(ChartState&);
    bool repaints;
  };
  const std::vector<Case> cases{
      {"same title", [](ChartState& s) { s.SetTitle("Zkušební graf"); }, false},
      {"new title", [](ChartState& s) { s.SetTitle("Jiný graf"); }, true},
      {"new axis title", [](ChartState& s) { s.SetLeftAxisTitle("Y"); }, true},
      {"same number format", [](ChartState& s) { s.SetNumberFormat(NumberFormat{}); }, false},
      {"new number format",
       [](ChartState& s) {
         NumberFormat czech;
         czech.decimalPoint = ",";
         s.SetNumberFormat(czech);
       },
       true},
      {"a point added", [](ChartState& s) { s.Series().Add(1, "x", testing::kRed); }, true},
      {"zoom",
       [](ChartState& s) {
         s.ZoomTo({0, 1}, {0, 1});
       },
       true},
      {"unzoom", [](ChartState& s) { s.UndoZoom(); }, true},
      {"the same view", [](ChartState& s) { s.SetView(kSize, 1); }, false},
      {"a new size",
       [](ChartState& s) {
         s.SetView({200, 200}, 1);
       },
       true},
      {"a new ratio", [](ChartState& s) { s.SetView(kSize, 1.5); }, true},
      {"the focus", [](ChartState& s) { s.SetFocused(true); }, true},
  };
  for (const Case& c : cases) {
    m_repaints = 0;
    c.change(m_state);
    EXPECT_EQ(m_repaints > 0, c.repaints) << c.name;
  }
}

TEST_F(ChartStateTest, KeepsTheSceneUntilSomethingItShowsChanges) {
  // The test watches the key of the curve layer, so it needs a curve that comes as a layer;
  // 100,000 points in a view 400 wide do, and the check on the first key makes sure of it.
  std::vector<double> dense(100000);
  for (std::size_t i = 0; i < dense.size(); ++i) {
    dense[i] = static_cast<double>(i % 1000);
  }
  m_state.Series().AddIndexed(dense, testing::kRed);
  const std::optional<std::uint64_t> first = Frame().layerKey;
  ASSERT_TRUE(first);
  EXPECT_EQ(Frame().layerKey, first);
  const Scene* scene = &m_state.CurrentScene();
  EXPECT_EQ(&m_state.CurrentScene(), scene);
  // The pointer changes nothing laid out.
  m_state.Move(PointF{200, 200});
  m_state.Move(PointF{100, 300});
  EXPECT_EQ(Frame().layerKey, first);

  struct Case {
    const char* name;
    void (*change)(ChartState&);
  };
  std::optional<std::uint64_t> last = first;
  for (const Case& c :
       {Case{"a title", [](ChartState& s) { s.SetTitle("Jiný"); }},
        Case{"the size",
             [](ChartState& s) {
               s.SetView({420, 425}, 1);
             }},
        Case{"a zoom",
             [](ChartState& s) {
               s.ZoomTo({10, 50000}, {0, 500});
             }},
        Case{"a point", [](ChartState& s) { s.Series().Add(3, "", testing::kRed); }}}) {
    // Each change adds to the ones before, and each new key is compared with the one just before
    // it.
    c.change(m_state);
    const std::optional<std::uint64_t> key = Frame().layerKey;
    EXPECT_TRUE(key && key != last) << c.name;
    last = key;
  }
  // Another ratio is another scene, which the events read until the next frame.
  EXPECT_NE(Frame(2).layerKey, last);
  EXPECT_EQ(m_state.CurrentScene().mapping.Ratio(), 2);
}

TEST_F(ChartStateTest, EventsReadTheSceneOfTheLastFrame) {
  DrawDefaultRun();
  // A frame at ratio 2, as into an image of that ratio; the view stays at ratio 1.
  (void)Frame(2);
  const PointF on = OnSegmentTo(60);
  EXPECT_TRUE(m_state.Move(on));
  const Drawn drawn = Frame(2);
  ASSERT_TRUE(drawn.highlight);
  const Scene& scene = m_state.CurrentScene();
  EXPECT_EQ(scene.mapping.Ratio(), 2);
  // The highlight stands by the pointer, in the point's colour.
  EXPECT_LE(Distance(Middle(*drawn.highlight) / 2, on + PointF{0.5, 0.5}), 2.0);
  EXPECT_EQ(drawn.highlight->color, testing::kRed);
}

TEST_F(ChartStateTest, HighlightsTheHoveredSegmentUntilTheSceneChanges) {
  DrawDefaultRun();
  (void)Frame();
  m_repaints = 0;
  const PointF on = OnSegmentTo(60);
  EXPECT_TRUE(m_state.Move(on));
  // No callback for areas is set in this test, so the hover asks for the whole chart through the
  // plain one.
  EXPECT_EQ(m_repaints, 1);
  EXPECT_TRUE(Frame().highlight);
  m_state.Move(on);
  EXPECT_EQ(m_repaints, 1);  // the same segment: nothing to repaint
  m_state.Leave();
  EXPECT_EQ(m_repaints, 2);
  EXPECT_FALSE(Frame().highlight);

  struct Case {
    const char* name;
    void (*change)(ChartState&);
  };
  for (const Case& c : {Case{"a title", [](ChartState& s) { s.SetTitle("Jiný"); }},
                        Case{"the size",
                             [](ChartState& s) {
                               s.SetView({420, 425}, 1);
                             }},
                        Case{"the points", [](ChartState& s) {
                               s.Series().Clear();
                               s.Series().AddIndexed(testing::DefaultRun(), testing::kBlue);
                             }}}) {
    (void)Frame();
    // The frame just before lays the changed chart out, so the point is looked up in the scene
    // that the previous round left. Without the highlight standing here, its absence after the
    // change would prove nothing.
    m_state.Move(OnSegmentTo(60));
    ASSERT_TRUE(Frame().highlight) << c.name;
    c.change(m_state);
    EXPECT_FALSE(Frame().highlight) << c.name;
  }
}

TEST_F(ChartStateTest, ShowsTheFocusWhileItHasIt) {
  DrawDefaultRun();
  // The frame's four sides, filled in its colour.
  const auto focusFrames = [this] {
    const DisplayList list = m_state.Frame(1, kFace);
    const Argb color = FocusFrameColor(kFace, kDefaultAccent);
    return std::count_if(list.commands.begin(), list.commands.end(),
                         [color](const DrawCommand& c) {
                           const auto* fill = std::get_if<FillRect>(&c);
                           return fill != nullptr && fill->color == color;
                         }) /
           4;
  };
  EXPECT_FALSE(m_state.IsFocused());
  EXPECT_EQ(focusFrames(), 0);
  m_repaints = 0;
  m_state.SetFocused(true);
  EXPECT_EQ(m_repaints, 1);
  EXPECT_EQ(focusFrames(), 1);
  m_state.SetFocused(true);
  EXPECT_EQ(m_repaints, 1);  // no change, nothing to repaint
  m_state.SetFocused(false);
  EXPECT_EQ(m_repaints, 2);
  EXPECT_EQ(focusFrames(), 0);
}

// With a callback for parts, the mouse repaints what it drew and draws, nothing else.
TEST_F(ChartStateTest, RepaintsOnlyTheHighlightsOldAndNewPlaces) {
  std::vector<Rect> areas;
  m_state.SetRepaintAreaCallback([&areas](const Rect& area) { areas.push_back(area); });
  DrawDefaultRun();
  (void)Frame();
  m_repaints = 0;
  EXPECT_TRUE(m_state.Move(OnSegmentTo(60)));
  const std::optional<SmoothLine> first = Frame().highlight;
  ASSERT_TRUE(first);
  ASSERT_EQ(areas.size(), 1u);  // nothing was highlighted before
  const Rect firstArea = areas[0];
  for (const PointF end : {first->from, first->to}) {
    const Point pixel{static_cast<int>(std::floor(end.x)), static_cast<int>(std::floor(end.y))};
    EXPECT_TRUE(firstArea.Contains(pixel)) << pixel.x << ", " << pixel.y;
  }
  EXPECT_LT(firstArea.width * firstArea.height, kSize.width * kSize.height / 50);

  areas.clear();
  EXPECT_TRUE(m_state.Move(OnSegmentTo(140)));
  ASSERT_TRUE(Frame().highlight);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0], firstArea);
  EXPECT_NE(areas[1], firstArea);

  areas.clear();
  m_state.Leave();
  EXPECT_EQ(areas.size(), 1u);
  EXPECT_EQ(m_repaints, 0);

  // Whatever lays the scene out anew repaints the whole chart.
  m_state.Move(OnSegmentTo(60));
  (void)Frame();
  m_state.SetTitle("Jiný graf");
  EXPECT_EQ(m_repaints, 1);

  // A zoom rectangle's sides, old and new, as it is dragged.
  const Rect area = m_state.PlotArea();
  m_state.Leave();
  (void)Frame();
  areas.clear();
  m_repaints = 0;
  m_state.Press(MouseButton::kLeft, PointF{area.left + 20.0, area.top + 20.0});
  m_state.Move(PointF{area.left + 120.0, area.top + 220.0});
  m_state.Move(PointF{area.left + 140.0, area.top + 200.0});
  EXPECT_EQ(m_repaints, 0);
  int pixels = 0;
  for (const Rect& a : areas) {
    pixels += a.width * a.height;
  }
  EXPECT_LT(pixels, 140 * 200 / 4);
}

TEST_F(ChartStateTest, AppliesTheZoomAndTheScrollOfADrag) {
  DrawDefaultRun();
  const Rect area = m_state.PlotArea();
  const PointF from{area.left + 20.0, area.top + 20.0};
  const PointF to{area.left + 120.0, area.top + 220.0};
  // The same drag on the same scene, without the state, says what the zoom is.
  Interaction alone;
  alone.Press(m_state.CurrentScene(), MouseButton::kLeft, from);
  alone.Move(m_state.CurrentScene(), to);
  const InteractionOutcome zoom = alone.Release(m_state.CurrentScene(), MouseButton::kLeft, to);
  ASSERT_TRUE(zoom.bottom && zoom.left);
  EXPECT_TRUE(m_state.Press(MouseButton::kLeft, from));
  EXPECT_TRUE(m_state.Move(to));
  const Drawn during = Frame();
  ASSERT_TRUE(during.band);
  EXPECT_EQ(*during.band, (Rect{area.left + 20, area.top + 20, 102, 202}));
  EXPECT_FALSE(m_state.IsZoomed());
  m_repaints = 0;
  EXPECT_TRUE(m_state.Release(MouseButton::kLeft, to));
  EXPECT_GT(m_repaints, 0);
  EXPECT_FALSE(Frame().band);
  EXPECT_TRUE(m_state.IsZoomed());
  EXPECT_EQ(m_state.BottomRange(), *zoom.bottom);
  EXPECT_EQ(m_state.LeftRange(), *zoom.left);

  // A drag toward the upper left undoes it.
  m_state.Press(MouseButton::kLeft, to);
  m_state.Release(MouseButton::kLeft, from);
  EXPECT_FALSE(m_state.IsZoomed());

  // A right drag scrolls; the wheel scrolls the left axis alone.
  const AxisRange left = m_state.LeftRange();
  m_state.Press(MouseButton::kRight, from);
  m_state.Move(PointF{from.x - 10, from.y});
  m_state.Release(MouseButton::kRight, PointF{from.x - 10, from.y});
  EXPECT_GT(m_state.BottomRange().min, 0);
  EXPECT_EQ(m_state.LeftRange(), left);
  m_state.UndoZoom();
  EXPECT_TRUE(m_state.Wheel(1));
  EXPECT_GT(m_state.LeftRange().min, left.min);
  EXPECT_EQ(m_state.BottomRange(), (AxisRange{0, 200}));
  EXPECT_FALSE(m_state.Press(MouseButton::kMiddle, from));
  EXPECT_FALSE(m_state.Wheel(0));
}

// A new size is laid out anew, at once and at every ratio, though nothing else changed: the
// scene kept from the old size would put the area beyond the new chart.
TEST_F(ChartStateTest, ANewViewSizeLaysTheSceneOutAgain) {
  DrawDefaultRun();
  const Rect before = m_state.PlotArea();
  (void)Frame(1.5);
  constexpr Size kSmaller{300, 200};
  m_state.SetView(kSmaller, 1);
  EXPECT_EQ(m_state.CurrentScene().size, kSmaller);
  const Rect area = m_state.PlotArea();
  EXPECT_LT(area.Right(), kSmaller.width);
  EXPECT_LT(area.Bottom(), kSmaller.height);
  EXPECT_EQ(area.width - before.width, kSmaller.width - kSize.width);
  EXPECT_EQ(m_state.SceneAt(1.5).size, kSmaller);
  EXPECT_EQ(m_state.SceneAt(1).size, kSmaller);
}

// The wait cursor's rule: a frame is long while it has a million points or more to index
// first, which the first frame after a large draw has unless its writers indexed them.
TEST_F(ChartStateTest, TellsWhenTheNextFrameIsLong) {
  struct Case {
    const char* name;
    void (*fill)(LineSeries&);
    bool framed;  // a frame painted after the fill
    bool isLong;
  };
  const auto append = [](LineSeries& series, std::size_t count) {
    const std::span<double> ys = series.AppendIndexed(count, testing::kRed);
    std::fill(ys.begin(), ys.end(), 1.0);
    ys[count / 2] = 2.0;
  };
  static const auto kAppend = append;
  const std::vector<Case> cases{
      {"empty", [](LineSeries&) {}, false, false},
      {"a point short", [](LineSeries& s) { kAppend(s, kLongFramePoints - 1); }, false, false},
      {"the threshold", [](LineSeries& s) { kAppend(s, kLongFramePoints); }, false, true},
      {"painted once", [](LineSeries& s) { kAppend(s, kLongFramePoints); }, true, false},
      {"reported by its writers",
       [](LineSeries& s) {
         kAppend(s, kLongFramePoints);
         s.IndexWritten(0, kLongFramePoints);
       },
       false, false},
      {"a few more after a painted run",
       [](LineSeries& s) {
         kAppend(s, kLongFramePoints);
         (void)s.Index();
         kAppend(s, 10);
       },
       false, false},
      {"added one by one",
       [](LineSeries& s) {
         for (std::size_t i = 0; i < kLongFramePoints; ++i) {
           s.Add(static_cast<double>(i % 7), std::to_string(i), testing::kRed);
         }
       },
       false, true},
  };
  for (const Case& c : cases) {
    m_state.Series().Clear();
    c.fill(m_state.Series());
    if (c.framed) {
      (void)Frame();
    }
    EXPECT_EQ(m_state.NextFrameIsLong(), c.isLong) << c.name;
    (void)Frame();
    EXPECT_FALSE(m_state.NextFrameIsLong()) << c.name << ": the frame indexed the points";
  }
}

TEST_F(ChartStateTest, WritesTheLeftLabelsInTheNumberFormat) {
  m_state.Series().AddIndexed(std::vector<double>{1000.5, 1001.5}, testing::kRed);
  const auto labels = [this] {
    std::vector<std::string> texts;
    for (const LeftTick& tick : m_state.CurrentScene().leftTicks) {
      texts.push_back(tick.label.text);
    }
    return texts;
  };
  const std::vector<std::string> plain = labels();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.front(), "1,000.5");
  // Point and comma change places. Replacing one sign after the other in a finished text would end
  // in 1.000.5, so the signs have to go in as the number is written.
  NumberFormat german;
  german.decimalPoint = ",";
  german.groupSeparator = ".";
  m_state.SetNumberFormat(german);
  EXPECT_EQ(labels().front(), "1.000,5");
}

}  // namespace
}  // namespace chart
