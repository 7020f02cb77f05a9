// The chart widget: what it shows, painted offscreen into images, and what the mouse does.
#include "chart/qt/chart_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/qt/conversions.h"
#include "chart/qt/font_measure.h"
#include "chart/qt/painter_replay.h"
#include "chart/scene/scene.h"
#include "colors.h"
#include "default_run.h"
#include "gestures.h"
#include "reference_scene.h"

namespace chart {
namespace {

// Logical size of the chart in these tests. At ratio 1 an image pixel is also a view pixel, so the
// loops below can use PlotArea()'s coordinates on the image directly.
constexpr QSize kSize{400, 425};
using testing::DefaultRun;
using testing::kDefaultPoints;

// Told from any grey, whose equal channels cannot pass both the red and the green bound.
// Antialiased ink still counts: pure red half over a face of 240 gives about (247, 120, 120),
// which passes.
[[nodiscard]] bool IsRed(QRgb p) {
  return qRed(p) > 180 && qGreen(p) < 150 && qBlue(p) < 150;
}
// Tighter than the red test on the other two channels: pure blue half over a face of 240 gives
// about (120, 120, 247), which just fails, so only the more solid ink counts.
[[nodiscard]] bool IsBlue(QRgb p) {
  return qBlue(p) > 180 && qRed(p) < 120 && qGreen(p) < 120;
}
[[nodiscard]] bool IsDark(QRgb p) {
  return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

// The view is never shown here. Tests change the chart, call Render() and read pixels, so no
// window system state enters into what they see.
class ChartViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_view.resize(kSize);
    // The labels' separators come from the locale; pinning it keeps the pictures the same on
    // machines with other settings.
    m_view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_view.SetTitle(QStringLiteral("Zkušební graf"));
    m_view.SetBottomAxisTitle(QStringLiteral("Perioda"));
    m_view.SetLeftAxisTitle(QStringLiteral("Amplituda"));
  }

  // Clears first, so that a call in the middle of a test replaces the points rather than adding a
  // second run to them. It does not touch the zoom.
  void DrawDefaultRun() {
    m_view.Series().Clear();
    m_view.Series().AddIndexed(DefaultRun(), testing::kRed);
  }

  [[nodiscard]] QImage Render(double ratio = 1) {
    // The image holds physical pixels, 800 x 850 at ratio 2, while the device pixel ratio set next
    // lets the painter go on in logical ones. Its memory starts uninitialised, so comparing two
    // renders also relies on Paint() covering every pixel.
    QImage image(m_view.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    m_view.Paint(painter);
    return image;
  }

  // Whether any pixel of the area's row (or column) passes the test.
  template <typename Test>
  [[nodiscard]] static bool AnyInRow(const QImage& image, int y, int left, int right, Test test) {
    // Both ends are included, which fits QRect: right() is left() + width() - 1, the last column
    // inside. The coordinates are those of the image, so a caller at another ratio would have to
    // scale them.
    for (int x = left; x <= right; ++x) {
      if (test(image.pixel(x, y))) {
        return true;
      }
    }
    return false;
  }
  template <typename Test>
  [[nodiscard]] static bool AnyInColumn(const QImage& image, int x, int top, int bottom,
                                        Test test) {
    for (int y = top; y <= bottom; ++y) {
      if (test(image.pixel(x, y))) {
        return true;
      }
    }
    return false;
  }

  ChartView m_view;
};

TEST_F(ChartViewTest, DefaultRunFitsTheAreaExactly) {
  DrawDefaultRun();
  // AddIndexed places the values at 0, 1, 2 and so on, so the bottom axis ends at the number of
  // points less one.
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 200}));
  const std::vector<double> ys = DefaultRun();
  EXPECT_EQ(m_view.LeftRange(), (AxisRange{*std::min_element(ys.begin(), ys.end()),
                                           *std::max_element(ys.begin(), ys.end())}));
  EXPECT_FALSE(m_view.IsZoomed());

  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  ASSERT_TRUE(QRect(QPoint(), kSize).contains(area));
  // The smallest and largest values belong on the last and first rows, and the first and last
  // points on the outer columns. A mapping off by one pixel would leave one of these four edges
  // without ink or spill over it.
  EXPECT_TRUE(AnyInRow(image, area.top(), area.left(), area.right(), IsRed));
  EXPECT_TRUE(AnyInRow(image, area.bottom(), area.left(), area.right(), IsRed));
  EXPECT_TRUE(AnyInColumn(image, area.left(), area.top(), area.bottom(), IsRed));
  EXPECT_TRUE(AnyInColumn(image, area.right(), area.top(), area.bottom(), IsRed));
  // Nothing red outside the area.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!area.contains(x, y)) {
        // An ASSERT, to stop at the first stray pixel: the image has 170,000 of them, and an
        // EXPECT could report each one.
        ASSERT_FALSE(IsRed(image.pixel(x, y))) << x << "," << y;
      }
    }
  }
}

TEST_F(ChartViewTest, ShowsABlueTitleAboveAndTheAxisTitlesBeside) {
  DrawDefaultRun();
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  // The title: blue, centred over the chart, above the area.
  int blue = 0;
  long sumX = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (IsBlue(image.pixel(x, y))) {
        ASSERT_LT(y, area.top());
        ++blue;
        sumX += x;
      }
    }
  }
  // Also keeps the division below from having a count of zero.
  ASSERT_GT(blue, 50);
  // The mean column of the blue pixels is the title's centre of ink. Letters do not spread their
  // ink evenly, hence the 10 pixels of tolerance around column 200.
  EXPECT_NEAR(static_cast<double>(sumX) / blue, kSize.width() / 2.0, 10);

  // The left axis title stands turned, so its ink is taller than wide, in the band left of the
  // labels; the bottom one lies along the bottom edge.
  QRect leftInk;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // Only the outer third of the left margin is searched, to keep the axis labels, which are dark
    // too, out of the measured box.
    for (int x = 0; x < area.left() / 3; ++x) {
      if (IsDark(image.pixel(x, y))) {
        // Uniting with a one-pixel rectangle grows the bounding box; the empty rectangle it starts
        // from adds nothing to the union.
        leftInk |= QRect(x, y, 1, 1);
      }
    }
  }
  ASSERT_FALSE(leftInk.isEmpty());
  EXPECT_GT(leftInk.height(), 3 * leftInk.width());
  EXPECT_NEAR(leftInk.center().y(), area.center().y(), 3);
  QRect bottomInk;
  // The last 14 rows, 411 to 424, hold the bottom title; a band reaching further up could take in
  // the labels under the axis.
  for (int y = kSize.height() - 14; y < kSize.height(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (IsDark(image.pixel(x, y))) {
        bottomInk |= QRect(x, y, 1, 1);
      }
    }
  }
  ASSERT_FALSE(bottomInk.isEmpty());
  EXPECT_GT(bottomInk.width(), 3 * bottomInk.height());
  EXPECT_NEAR(bottomInk.center().x(), area.center().x(), 3);
}

TEST_F(ChartViewTest, FillsTheBackgroundWithTheButtonFace) {
  const QImage image = Render();
  const QRgb face = m_view.palette().color(QPalette::Button).rgb();
  EXPECT_EQ(image.pixel(1, 1), face);
  EXPECT_EQ(image.pixel(kSize.width() - 2, kSize.height() - 2), face);
  EXPECT_EQ(image.pixel(m_view.PlotArea().center()), face);
}

// Grid pixels: the dotted grey lines, told from the face and the curve.
[[nodiscard]] bool IsGrid(QRgb p) {
  // Equal channels rule out the curve and the title, the upper bound the light face and the lower
  // one most of the dark text. The range overlaps IsDark between 91 and 99.
  return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 160 && qRed(p) > 90;
}

TEST_F(ChartViewTest, EmptyChartShowsOneGridLineAtTheMiddleOfEachAxis) {
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  // With no points both ranges have no width, so a plain division by the range would fail here;
  // the chart is expected to put its one grid line per axis in the middle instead.
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 0}));
  EXPECT_EQ(m_view.LeftRange(), (AxisRange{0, 0}));
  std::vector<int> rows;
  std::vector<int> columns;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    if (AnyInRow(image, y, area.left() + 1, area.right() - 1, IsGrid) &&
        !AnyInColumn(image, area.left() + 1, y, y, IsRed)) {
      int count = 0;
      for (int x = area.left(); x <= area.right(); ++x) {
        count += IsGrid(image.pixel(x, y)) ? 1 : 0;
      }
      // The line is dotted, so only some of its pixels are grey. A quarter of the width is still
      // far more than the pixel or so that a vertical grid line adds to every other row it
      // crosses.
      if (count > area.width() / 4) {
        rows.push_back(y);
      }
    }
  }
  for (int x = area.left(); x <= area.right(); ++x) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      count += IsGrid(image.pixel(x, y)) ? 1 : 0;
    }
    if (count > area.height() / 4) {
      columns.push_back(x);
    }
  }
  ASSERT_EQ(rows.size(), 1u);
  // With an even number of rows the middle lies between two of them, and either will do: for rows
  // 30 to 331 it is 180.5, so 180 and 181 both pass.
  EXPECT_LE(std::abs(rows[0] - (area.top() + area.bottom()) / 2.0), 0.5);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_LE(std::abs(columns[0] - (area.left() + area.right()) / 2.0), 0.5);
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_FALSE(AnyInRow(image, y, 0, image.width() - 1, IsRed));
  }
}

TEST_F(ChartViewTest, EqualValuesDrawAFlatLineAcrossTheMiddle) {
  const std::vector<double> zeros(kDefaultPoints, 0.0);
  m_view.Series().AddIndexed(zeros, testing::kRed);
  EXPECT_EQ(m_view.LeftRange(), (AxisRange{0, 0}));
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  int middle = area.top();
  // Walks down the centre column to the first red pixel. If there is none, middle ends one row
  // below the area and the check after the loop fails.
  while (middle <= area.bottom() && !IsRed(image.pixel(area.center().x(), middle))) {
    ++middle;
  }
  EXPECT_LE(std::abs(middle - (area.top() + area.bottom()) / 2.0), 0.5);
  for (int x = area.left(); x <= area.right(); ++x) {
    ASSERT_TRUE(IsRed(image.pixel(x, middle))) << x;
  }
  for (int y = area.top(); y <= area.bottom(); ++y) {
    if (y != middle) {
      ASSERT_FALSE(AnyInRow(image, y, area.left(), area.right(), IsRed)) << y;
    }
  }
}

TEST_F(ChartViewTest, ASinglePointShowsNothing) {
  // A segment needs two end points, so one point alone gives the curve nothing to draw, and no
  // marker is drawn in its stead.
  m_view.Series().Add(3, "0", testing::kRed);
  const QImage image = Render();
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_FALSE(AnyInRow(image, y, 0, image.width() - 1, IsRed));
  }
}

// The style's focus frame, only while the chart has the focus, along its edge only.
TEST_F(ChartViewTest, ShowsTheFocusAlongItsEdgeWhileItHasIt) {
  DrawDefaultRun();
  const auto focus = [this](bool has) {
    // The view is not shown in this fixture, so setFocus() would not bring it a focus event.
    // Sending the event directly makes the chart react at once, before the next Render().
    QFocusEvent event(has ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&m_view, &event);
  };
  for (const double ratio : {1.0, 2.0}) {
    const QImage plain = Render(ratio);
    focus(true);
    const QImage focused = Render(ratio);
    focus(false);
    // Losing the focus must give back the very first picture, pixel for pixel, with no trace of
    // the frame left behind.
    EXPECT_EQ(Render(ratio), plain) << ratio;
    int differing = 0;
    for (int y = 0; y < focused.height(); ++y) {
      for (int x = 0; x < focused.width(); ++x) {
        if (focused.pixel(x, y) == plain.pixel(x, y)) {
          continue;
        }
        ++differing;
        // Distance to the nearest edge in physical pixels, hence the limit scaled by the ratio: a
        // difference 5 pixels in passes at ratio 2, where the limit is 8, and fails at ratio 1,
        // where it is 4.
        const int edge = std::min({x, y, focused.width() - 1 - x, focused.height() - 1 - y});
        ASSERT_LT(edge, 4 * ratio) << x << ", " << y << " at ratio " << ratio;
      }
    }
    // All round the chart.
    EXPECT_GT(differing, 2 * (kSize.width() + kSize.height()) * ratio) << ratio;
  }
}

// Assistive technology calls the chart by its title, and by a new one once it is retitled.
TEST_F(ChartViewTest, IsNamedByItsTitleForAssistiveTechnology) {
  // Qt owns the interface, so the test does not delete it. The same one is asked again after the
  // retitling, which shows that the name is looked up on each call and not fixed when the
  // interface was made.
  QAccessibleInterface* const chart = QAccessible::queryAccessibleInterface(&m_view);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Zkušební graf"));
  m_view.SetTitle(QStringLiteral("Jiný graf"));
  EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Jiný graf"));
}

TEST_F(ChartViewTest, EachSegmentTakesTheColourOfItsEndPoint) {
  // A rise in red, then a fall whose end point is blue: the fall is blue, the rise red.
  m_view.Series().Add(0, "0", testing::kRed);
  m_view.Series().Add(1, "1", testing::kRed);
  // The peak between the two segments is red. If a segment took the colour of its starting point,
  // the fall would come out red and the checks on the right half would fail.
  m_view.Series().Add(0, "2", testing::kBlue);
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  const int middle = area.top() + area.height() / 2;
  // The values run from 0 to 1 and back, so the rise crosses the middle row at a quarter of the
  // width and the fall at three quarters. The 5 pixels on either side of the centre keep the peak
  // out of both searches.
  EXPECT_TRUE(AnyInRow(image, middle, area.left(), area.center().x() - 5, IsRed));
  EXPECT_FALSE(AnyInRow(image, middle, area.left(), area.center().x() - 5, IsBlue));
  EXPECT_TRUE(AnyInRow(image, middle, area.center().x() + 5, area.right(), IsBlue));
  EXPECT_FALSE(AnyInRow(image, middle, area.center().x() + 5, area.right(), IsRed));
}

// The scene kept from the last frame goes with the locale: the labels are written anew in the
// new one's separators.
TEST_F(ChartViewTest, ALocaleChangeRelabelsTheAxes) {
  // Values over a thousand with a fraction, where the two locales differ in both separators:
  // 1,000.5 in English and 1.000,5 in German.
  m_view.Series().AddIndexed(std::vector<double>{1000.5, 2000.5}, testing::kRed);
  const QImage english = Render();
  m_view.setLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_NE(Render(), english);
  m_view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(Render(), english);
}

// A paint device that draws nothing and notes the application's cursor at each drawing call:
// what the user sees while the chart paints onto it.
class CursorProbe final : public QPaintDevice {
 public:
  explicit CursorProbe(QSize size) : m_size(size) {}
  [[nodiscard]] QPaintEngine* paintEngine() const override { return &m_engine; }
  // The override cursor at each drawing call, none where there was none.
  [[nodiscard]] const std::vector<std::optional<Qt::CursorShape>>& Seen() const {
    return m_engine.seen;
  }

 protected:
  // QPainter and the chart ask the device for its size, resolution and ratio here, and a size of
  // zero would leave nothing to draw on. The ratio is reported as Qt's scaled integer; with the
  // default of 1 for the plain ratio this describes an ordinary screen at ratio 1.
  [[nodiscard]] int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return m_size.width();
      case PdmHeight:
        return m_size.height();
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return kDpi;
      case PdmDepth:
        return kDepth;
      default:
        return 1;
    }
  }

 private:
  static constexpr int kDpi = 96;
  static constexpr int kDepth = 32;

  struct Engine final : QPaintEngine {
    // Claiming every feature makes QPainter hand its calls straight to this engine instead of
    // emulating some of them by other means.
    Engine() : QPaintEngine(AllFeatures) {}
    // Has to report success: otherwise QPainter would not become active, and no drawing call would
    // arrive to be noted.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { Note(); }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
      Note();
    }
    void drawPath(const QPainterPath&) override { Note(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { Note(); }
    // The integer forms of rectangles, lines and polygons need no override, since the base class
    // converts them and calls these floating-point ones.
    void drawRects(const QRectF*, int) override { Note(); }
    void drawLines(const QLineF*, int) override { Note(); }
    void drawTextItem(const QPointF&, const QTextItem&) override { Note(); }
    [[nodiscard]] Type type() const override { return User; }
    void Note() {
      // Null when no override cursor is set. That is kept as an empty optional, so that a call
      // without a wait cursor is still recorded as a call.
      const QCursor* cursor = QGuiApplication::overrideCursor();
      seen.push_back(cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt);
    }
    std::vector<std::optional<Qt::CursorShape>> seen;
  };
  QSize m_size;
  // Mutable because paintEngine() is const in QPaintDevice and yet returns a pointer through which
  // the painter changes the engine.
  mutable Engine m_engine;
};

// The first paint after a large draw indexes its points under the wait cursor, which goes
// with the paint; a paint with little or nothing to index shows none.
TEST_F(ChartViewTest, ShowsTheWaitCursorWhileALongFramePaints) {
  const auto paint = [this] {
    CursorProbe probe(kSize);
    {
      // The inner block ends the painter before the cursor is checked and before the probe, which
      // it paints on, goes away.
      QPainter painter(&probe);
      m_view.Paint(painter);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "restored after the paint";
    return probe.Seen();
  };
  const auto all = [](const std::vector<std::optional<Qt::CursorShape>>& seen,
                      std::optional<Qt::CursorShape> cursor) {
    // An empty list is refused first: all_of holds for an empty range, so a paint that drew
    // nothing would otherwise pass with any cursor.
    return !seen.empty() && std::all_of(seen.begin(), seen.end(),
                                        [cursor](const auto& shape) { return shape == cursor; });
  };
  DrawDefaultRun();
  EXPECT_TRUE(all(paint(), std::nullopt)) << "a small draw";

  // AppendIndexed makes room for the new points and returns them as a span to write into, which
  // saves building a vector of that size. The values are filled in before the next paint reads
  // them.
  const std::span<double> ys = m_view.Series().AppendIndexed(kLongFramePoints, testing::kRed);
  for (std::size_t i = 0; i < ys.size(); ++i) {
    ys[i] = std::sin(static_cast<double>(i) / 1000);
  }
  // The order matters: the first paint does the indexing and keeps its result, so the second paint
  // of the same points has nothing long to do and must show no cursor.
  EXPECT_TRUE(all(paint(), Qt::WaitCursor)) << "the first paint after a large draw";
  EXPECT_TRUE(all(paint(), std::nullopt)) << "the next";
}

// The chart's pictures in docs/ are this test's screenshots: a change to what the default chart
// shows makes them anew, and its difference is there to be looked at and explained. They were
// drawn in Liberation Sans, Arial's metric twin; where Arial itself is found, only the
// screenshots are written.
TEST_F(ChartViewTest, DrawsTheDefaultRunAsTheDocsShowIt) {
  DrawDefaultRun();
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(RADOZ_SCREENSHOT_DIR)));
  // The default window's chart, 249 x 303.
  m_view.resize(249, 303);
  // QFontInfo tells which font was really found after substitution, while the QFont alone would
  // repeat the family that was asked for.
  const bool sameFont = QFontInfo(ChartView::Font()).family() == QStringLiteral("Liberation Sans");
  for (const auto& [ratio, name] :
       {std::pair{1.0, "chart-default.png"}, std::pair{2.0, "chart-default-ratio2.png"}}) {
    const QImage image = Render(ratio);
    // Saved before the comparison, so that a failing run leaves the new picture to be looked at
    // beside the kept one.
    ASSERT_TRUE(image.save(QStringLiteral(RADOZ_SCREENSHOT_DIR "/") + QString::fromLatin1(name)));
    // Goes on instead of skipping the test here, so that the picture for the second ratio is
    // written as well.
    if (!sameFont) {
      continue;
    }
    const QImage kept(QStringLiteral(RADOZ_DOCS_DIR "/") + QString::fromLatin1(name));
    // A file that cannot be loaded gives a null image of size 0 x 0, so it fails here and the loop
    // never reads pixels outside it.
    ASSERT_EQ(kept.size(), image.size()) << name;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Compared through pixel(), which gives ARGB values whatever format the loaded file has.
        differing += kept.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0) << name << ": see " RADOZ_SCREENSHOT_DIR;
  }
  if (!sameFont) {
    GTEST_SKIP() << "the chart's font is " << QFontInfo(ChartView::Font()).family().toStdString()
                 << ", not the docs' Liberation Sans";
  }
}

TEST_F(ChartViewTest, PaintsTheSameChartAtRatioTwo) {
  DrawDefaultRun();
  const QImage one = Render();
  const QImage two = Render(2);
  const QRect area = m_view.PlotArea();
  // Every logical pixel with red ink at ratio 1 has red ink near it at ratio 2, and the other
  // way round; nothing red outside the area.
  const auto redNear = [](const QImage& image, int x, int y, int scale) {
    // Searches the pixel's block and one block around it on every side. With scale 2, x = 10
    // covers columns 18 to 23, which are logical pixels 9 to 11; with scale 1 it is the 3 x 3
    // pixels around the point. This allows for lines that round differently at the two ratios.
    for (int dy = -scale; dy < 2 * scale; ++dy) {
      for (int dx = -scale; dx < 2 * scale; ++dx) {
        const QPoint p(x * scale + dx, y * scale + dy);
        // Near the image's border the search reaches past it, where pixel() must not be called.
        if (image.rect().contains(p) && IsRed(image.pixel(p))) {
          return true;
        }
      }
    }
    return false;
  };
  for (int y = 0; y < kSize.height(); ++y) {
    for (int x = 0; x < kSize.width(); ++x) {
      if (IsRed(one.pixel(x, y))) {
        ASSERT_TRUE(area.contains(x, y));
        ASSERT_TRUE(redNear(two, x, y, 2)) << x << "," << y;
      }
    }
  }
  for (int y = 0; y < two.height(); ++y) {
    for (int x = 0; x < two.width(); ++x) {
      if (IsRed(two.pixel(x, y))) {
        // Integer division takes a physical pixel to the logical one that holds it: columns 36 and
        // 37 both belong to 18.
        ASSERT_TRUE(area.contains(x / 2, y / 2)) << x << "," << y;
        ASSERT_TRUE(redNear(one, x / 2, y / 2, 1)) << x << "," << y;
      }
    }
  }
}

// The chart in a window beside a text field, for the mouse, the wheel and the focus.
class ChartMouseTest : public ChartViewTest {
 protected:
  void SetUp() override {
    ChartViewTest::SetUp();
    m_window.resize(kSize.width(), kSize.height() + kFieldHeight);
    m_field.setParent(&m_window);
    m_field.setGeometry(0, 0, kSize.width(), kFieldHeight);
    m_view.setParent(&m_window);
    m_view.setGeometry(0, kFieldHeight, kSize.width(), kSize.height());
    // Shown only after both children have their parent: a child added to a window already visible
    // stays hidden until it is shown itself.
    m_window.show();
    m_window.activateWindow();
    // Only a widget in the active window can have the focus, so the tests that check hasFocus()
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    DrawDefaultRun();
  }

  // The window, a member of this class, is destroyed before the base fixture's view. Still its
  // child, the view would be deleted by the window and then destroyed a second time as a member.
  void TearDown() override {
    // The view is a member of the fixture, not the window's to delete.
    m_view.setParent(nullptr);
    m_field.setParent(nullptr);
  }

  // The values that the pixel (x, y) of the view shows now.
  [[nodiscard]] QPointF ValueAt(QPoint at) const {
    const QRect area = m_view.PlotArea();
    const AxisRange bottom = m_view.BottomRange();
    const AxisRange left = m_view.LeftRange();
    // The first column shows the minimum and the last the maximum, so there are width - 1 steps
    // between them: in an area 301 wide over 0 to 200, a pixel 75 columns in shows 50. Rows count
    // downward, so the vertical value is measured up from the bottom.
    return {bottom.min + (at.x() - area.left()) * (bottom.max - bottom.min) / (area.width() - 1),
            left.min + (area.bottom() - at.y()) * (left.max - left.min) / (area.height() - 1)};
  }

  void Press(Qt::MouseButton button, QPoint at) { QTest::mousePress(&m_view, button, {}, at); }
  void MoveTo(QPoint at) { QTest::mouseMove(&m_view, at); }
  void Release(Qt::MouseButton button, QPoint at) { QTest::mouseRelease(&m_view, button, {}, at); }
  // Moves in two steps, by way of the midpoint, so a scroll that follows the pointer has to add
  // its steps up to the whole distance without losing or doubling any.
  void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
    Press(button, from);
    MoveTo((from + to) / 2);
    MoveTo(to);
    Release(button, to);
  }

  void Wheel(int notches) {
    const QPointF at = m_view.PlotArea().center();
    // Qt counts a wheel's turn in eighths of a degree, 120 to the usual notch. The event goes
    // directly to the view whoever has the focus, which leaves it to the view to decide whether to
    // scroll.
    QWheelEvent event(at, m_view.mapToGlobal(at), QPoint(), QPoint(0, notches * kNotch),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m_view, &event);
  }

  static constexpr int kFieldHeight = 24;
  static constexpr int kNotch = 120;
  QWidget m_window;
  QLineEdit m_field;
};

// Range ends equal to within rounding.
void ExpectRange(const AxisRange& actual, double min, double max) {
  // Relative to the width of the range, 2e-7 for one of 200, but never below 1e-9, so that a
  // narrow range does not ask for more than rounding allows.
  const double tolerance = 1e-9 * std::max(1.0, std::abs(max - min));
  EXPECT_NEAR(actual.min, min, tolerance);
  EXPECT_NEAR(actual.max, max, tolerance);
}

// The shared gestures through the Qt chart, with QTest's mouse and Qt's wheel events, over the
// reference run, the chart having the focus.
class ChartGestures : public ChartMouseTest,
                      public ::testing::WithParamInterface<testing::Gesture> {};

TEST_P(ChartGestures, LeaveTheAxesWithinTheirRanges) {
  const testing::Gesture& gesture = GetParam();
  m_view.Series().Clear();
  m_view.Series().AddIndexed(testing::ReferenceRun(), testing::kRed);
  // The wheel scrolls only a focused chart, so without this the wheel strokes would do nothing.
  m_view.setFocus();
  ASSERT_TRUE(m_view.hasFocus());
  const QRect plot = m_view.PlotArea();
  const Rect area{plot.left(), plot.top(), plot.width(), plot.height()};
  for (const testing::Stroke& stroke : gesture.strokes) {
    if (stroke.kind == testing::Stroke::Kind::kWheel) {
      Wheel(stroke.notches);
      continue;
    }
    const Point from = testing::PixelOf(area, stroke.from);
    const Point to = testing::PixelOf(area, stroke.to);
    Drag(stroke.button == MouseButton::kLeft ? Qt::LeftButton : Qt::RightButton,
         QPoint(from.x, from.y), QPoint(to.x, to.y));
  }
  EXPECT_EQ(testing::Missed(gesture, m_view.IsZoomed(), m_view.BottomRange(), m_view.LeftRange()),
            "");
}

// The entry's own name becomes the end of the test's name, so gestures need distinct names made of
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Table, ChartGestures, ::testing::ValuesIn(testing::Gestures()),
                         [](const auto& info) { return std::string(info.param.name); });

// The state hears of each resize as it happens, before any paint: the area follows at once.
TEST_F(ChartMouseTest, FollowsEachResizeBeforeAnyPaint) {
  const QRect before = m_view.PlotArea();
  m_view.resize(kSize.width() - 100, kSize.height() - 50);
  const QRect after = m_view.PlotArea();
  // The area loses exactly what the view lost, so the margins beside it keep their width.
  EXPECT_EQ(after.width(), before.width() - 100);
  EXPECT_LT(after.bottom(), kSize.height() - 50);
  m_view.resize(kSize);
  EXPECT_EQ(m_view.PlotArea(), before);
}

TEST_F(ChartMouseTest, LeftDragZoomsToTheRectangleShowingARubberBand) {
  const QRect area = m_view.PlotArea();
  const QPoint from = area.topLeft() + QPoint(50, 40);
  const QPoint to = area.topLeft() + QPoint(150, 200);
  // Read before the drag: ValueAt() goes by the ranges shown now, and the zoom replaces them.
  const QPointF upperLeft = ValueAt(from);
  const QPointF lowerRight = ValueAt(to);

  Press(Qt::LeftButton, from);
  MoveTo(to);
  const QImage during = Render();
  int dark = 0;
  for (int x = from.x(); x <= to.x(); ++x) {
    dark += IsDark(during.pixel(x, from.y())) ? 1 : 0;
  }
  // The row of the band's top edge is 101 pixels long, and more than 25 of them must be dark; a
  // solid line is not expected.
  EXPECT_GT(dark, (to.x() - from.x()) / 4);  // dashed
  // While the button is down only the band shows; the ranges change on release.
  EXPECT_FALSE(m_view.IsZoomed());
  Release(Qt::LeftButton, to);

  EXPECT_TRUE(m_view.IsZoomed());
  ExpectRange(m_view.BottomRange(), upperLeft.x(), lowerRight.x());
  // The ends swap for the vertical axis: the lower corner gives the minimum, the upper one the
  // maximum.
  ExpectRange(m_view.LeftRange(), lowerRight.y(), upperLeft.y());
  // The band is gone; inside the area nothing else is that dark.
  const QImage after = Render();
  for (int y = area.top() + 1; y < area.bottom(); ++y) {
    ASSERT_FALSE(AnyInRow(after, y, area.left() + 1, area.right() - 1, IsDark)) << y;
  }
}

TEST_F(ChartMouseTest, DragTowardTheUpperLeftUndoesTheZoom) {
  const QRect area = m_view.PlotArea();
  Drag(Qt::LeftButton, area.topLeft() + QPoint(20, 20), area.center());
  ASSERT_TRUE(m_view.IsZoomed());
  Drag(Qt::LeftButton, area.center(), area.topLeft() + QPoint(20, 20));
  EXPECT_FALSE(m_view.IsZoomed());
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 200}));
  const std::vector<double> ys = DefaultRun();
  EXPECT_EQ(m_view.LeftRange().max, *std::max_element(ys.begin(), ys.end()));
}

TEST_F(ChartMouseTest, AClickIsNoZoom) {
  const QPoint at = m_view.PlotArea().center();
  // Two pixels each way is too short for a drag, as a hand may shake that much in a click, so no
  // tiny rectangle is zoomed to.
  Drag(Qt::LeftButton, at, at + QPoint(2, 2));
  EXPECT_FALSE(m_view.IsZoomed());
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 200}));
}

TEST_F(ChartMouseTest, AFlatDragRightOrDownKeepsTheZoom) {
  const QRect area = m_view.PlotArea();
  Drag(Qt::LeftButton, area.topLeft() + QPoint(20, 20), area.center());
  ASSERT_TRUE(m_view.IsZoomed());
  const AxisRange bottom = m_view.BottomRange();
  const AxisRange left = m_view.LeftRange();
  // Each drag is nearly or wholly flat in one direction, which would leave an axis with next to no
  // range. Such a drag neither zooms further nor undoes: the ranges stay exactly equal, not merely
  // close.
  for (const QPoint by : {QPoint(80, 1), QPoint(1, 80), QPoint(80, 0)}) {
    Drag(Qt::LeftButton, area.center(), area.center() + by);
    EXPECT_TRUE(m_view.IsZoomed());
    EXPECT_EQ(m_view.BottomRange(), bottom);
    EXPECT_EQ(m_view.LeftRange(), left);
  }
  // Up or to the left, even a flat drag undoes it.
  Drag(Qt::LeftButton, area.center(), area.center() + QPoint(-80, 1));
  EXPECT_FALSE(m_view.IsZoomed());
}

TEST_F(ChartMouseTest, RightDragScrollsBothAxes) {
  const QRect area = m_view.PlotArea();
  const AxisRange bottom = m_view.BottomRange();
  const AxisRange left = m_view.LeftRange();
  const QPoint by(60, 30);
  // Pixels to values by the same width - 1 steps as ValueAt(): in an area 301 wide, 60 pixels over
  // 0 to 200 are 40, so the axis would show -40 to 160. The scroll does not stop at the first
  // point.
  const double dx = by.x() * (bottom.max - bottom.min) / (area.width() - 1);
  const double dy = by.y() * (left.max - left.min) / (area.height() - 1);
  Drag(Qt::RightButton, area.center(), area.center() + by);
  EXPECT_TRUE(m_view.IsZoomed());
  // The content follows the pointer: right and down show smaller values.
  ExpectRange(m_view.BottomRange(), bottom.min - dx, bottom.max - dx);
  // Both ends rise by dy: as the content moves down, larger values come in at the top.
  ExpectRange(m_view.LeftRange(), left.min + dy, left.max + dy);
}

TEST_F(ChartMouseTest, WheelScrollsTheVerticalAxisOnlyWithTheFocus) {
  const AxisRange left = m_view.LeftRange();
  m_field.setFocus();
  ASSERT_TRUE(m_field.hasFocus());
  // Sent to the view although the field has the focus, so it is the view itself that has to ignore
  // it.
  Wheel(1);
  EXPECT_EQ(m_view.LeftRange(), left);
  EXPECT_FALSE(m_view.IsZoomed());

  m_view.setFocus();
  ASSERT_TRUE(m_view.hasFocus());
  Wheel(2);
  const QRect area = m_view.PlotArea();
  // A notch scrolls a tenth of the area's height in pixels, turned into values over height - 1
  // steps. In an area 301 high, two notches are 60.2 pixels, about 0.2007 of the range.
  const double by = 2 * 0.1 * area.height() * (left.max - left.min) / (area.height() - 1);
  ExpectRange(m_view.LeftRange(), left.min + by, left.max + by);
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 200}));
  Wheel(-2);
  // Adding and then taking away the same amount may round, so the ends are compared with a
  // tolerance.
  ExpectRange(m_view.LeftRange(), left.min, left.max);
}

TEST_F(ChartMouseTest, ZoomedRangesSurviveARedrawUntilUndone) {
  const QRect area = m_view.PlotArea();
  Drag(Qt::LeftButton, area.topLeft() + QPoint(30, 30), area.center());
  const AxisRange bottom = m_view.BottomRange();
  const AxisRange left = m_view.LeftRange();
  std::vector<double> larger = DefaultRun();
  // The added values are zeros, which takes the last index from 200 to 300; with the values
  // tripled as well, a fit to the new points could not be mistaken for the old ranges.
  larger.resize(301);
  for (double& y : larger) {
    y *= 3;
  }
  m_view.Series().Clear();
  m_view.Series().AddIndexed(larger, testing::kRed);
  EXPECT_EQ(m_view.BottomRange(), bottom);
  EXPECT_EQ(m_view.LeftRange(), left);
  // Undoing fits the axes to the points there now, not to those that were drawn when the zoom was
  // made.
  Drag(Qt::LeftButton, area.center(), area.topLeft());
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 300}));
  EXPECT_EQ(m_view.LeftRange().max, *std::max_element(larger.begin(), larger.end()));
}

TEST_F(ChartMouseTest, TakesTheFocusWhenClickedAndIgnoresKeys) {
  EXPECT_EQ(m_view.focusPolicy(), Qt::StrongFocus);
  m_field.setFocus();
  QTest::mouseClick(&m_view, Qt::LeftButton, {}, m_view.PlotArea().center());
  EXPECT_TRUE(m_view.hasFocus());
  // Taken after the click, so the focus frame is in both pictures and only the keys could make
  // them differ.
  const QImage before = Render();
  for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Left, Qt::Key_Up, Qt::Key_Escape,
                            Qt::Key_A, Qt::Key_Space}) {
    QTest::keyClick(&m_view, key);
  }
  EXPECT_FALSE(m_view.IsZoomed());
  EXPECT_EQ(Render(), before);
}

TEST_F(ChartMouseTest, WheelAndScrollOnAnEmptyOrFlatChartLeaveNoTrap) {
  for (const bool flat : {false, true}) {
    // The second round must not begin with a zoom left by the first.
    m_view.UndoZoom();
    m_view.Series().Clear();
    if (flat) {
      m_view.Series().AddIndexed(std::vector<double>(kDefaultPoints, 0.0), testing::kRed);
    }
    m_view.setFocus();
    const QRect area = m_view.PlotArea();
    Wheel(3);
    Drag(Qt::RightButton, area.center(), area.center() + QPoint(40, 40));
    // A scroll moves by a share of the range, and a share of zero is zero, so the ends stay put.
    // The chart must not take itself for zoomed all the same: DrawDefaultRun() undoes no zoom, so
    // its points would then be drawn into a range of no height.
    EXPECT_EQ(m_view.LeftRange(), (AxisRange{0, 0})) << flat;
    // The next draw fits the left axis to its points, not to a range that the wheel left.
    DrawDefaultRun();
    const std::vector<double> ys = DefaultRun();
    EXPECT_EQ(m_view.LeftRange(), (AxisRange{*std::min_element(ys.begin(), ys.end()),
                                             *std::max_element(ys.begin(), ys.end())}))
        << flat;
  }
}

TEST_F(ChartMouseTest, HighlightsTheSegmentUnderThePointer) {
  const QImage plain = Render();
  const QRect area = m_view.PlotArea();
  // A pixel of the curve a quarter of the way across, where it crosses zero steeply.
  const int x = area.left() + area.width() / 4;
  int y = area.top();
  // Finds the topmost red pixel of the column, which lies on the curve and so gives the pointer a
  // segment to hit.
  while (y <= area.bottom() && !IsRed(plain.pixel(x, y))) {
    ++y;
  }
  ASSERT_LE(y, area.bottom());
  const auto redCount = [](const QImage& image) {
    int count = 0;
    for (int row = 0; row < image.height(); ++row) {
      for (int column = 0; column < image.width(); ++column) {
        count += IsRed(image.pixel(column, row)) ? 1 : 0;
      }
    }
    return count;
  };
  MoveTo({x, y});
  const QImage hovered = Render();
  EXPECT_GT(redCount(hovered), redCount(plain) + 4);
  MoveTo({area.left() + 2, area.top() + 2});
  // Away from the curve the highlight must go completely, so the whole picture is compared and not
  // just the count of red pixels.
  EXPECT_EQ(Render(), plain);
}

// The regions a widget is asked to paint.
class PaintRegions final : public QObject {
 public:
  // The widget has to outlive this object, whose destructor calls back into it. The test below
  // holds to that with a local object watching the fixture's view.
  explicit PaintRegions(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
  ~PaintRegions() override { m_widget.removeEventFilter(this); }
  PaintRegions(const PaintRegions&) = delete;
  PaintRegions& operator=(const PaintRegions&) = delete;

  // Handles what is pending, and the region painted since the last call.
  [[nodiscard]] QRegion Painted() {
    // An update only posts a paint event, which arrives when events are processed; without this
    // the region would still be empty. Taking the region also clears it for the next step.
    QApplication::processEvents();
    return std::exchange(m_painted, QRegion());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_widget && event->type() == QEvent::Paint) {
      m_painted += static_cast<QPaintEvent*>(event)->region();
    }
    // False lets the event go on to the widget, which still paints as usual.
    return false;
  }

 private:
  QWidget& m_widget;
  QRegion m_painted;
};

// Both images must have the same size, since b is read over the extent of a. The region is in
// image pixels, which are a widget's own coordinates only at ratio 1.
[[nodiscard]] QRegion Differing(const QImage& a, const QImage& b) {
  QRegion region;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        region += QRect(x, y, 1, 1);
      }
    }
  }
  return region;
}

[[nodiscard]] int PixelsOf(const QRegion& region) {
  int pixels = 0;
  // The rectangles of a QRegion do not overlap, so their areas add up without counting a pixel
  // twice.
  for (const QRect& rect : region) {
    pixels += rect.width() * rect.height();
  }
  return pixels;
}

// A hover repaints the highlight's old place and its new one: all that it changes, and little
// else of the chart.
TEST_F(ChartMouseTest, AHoverRepaintsWhereTheHighlightWasAndIsOnly) {
  PaintRegions regions(m_view);
  // Painted() is called next, with its result dropped, to get the paints still pending from the
  // setup out of the way before the first hover.
  const QImage plain = Render();
  (void)regions.Painted();
  const QRect area = m_view.PlotArea();
  QImage last = plain;
  // The first two places lie close together and the third far off, so the old and the new
  // highlight are tried both near each other and well apart.
  for (const double share : {0.25, 0.27, 0.6}) {
    const int x = area.left() + static_cast<int>(area.width() * share);
    int y = area.top();
    while (y <= area.bottom() && !IsRed(plain.pixel(x, y))) {
      ++y;
    }
    ASSERT_LE(y, area.bottom());
    MoveTo({x, y});
    const QRegion painted = regions.Painted();
    // Draws into an image without a paint event, so it adds nothing to the regions being recorded.
    const QImage now = Render();
    const QRegion changed = Differing(last, now);
    EXPECT_FALSE(changed.isEmpty()) << share;
    // What is left after the subtraction would be pixels that changed but were not repainted, and
    // so would stay stale on the screen.
    EXPECT_TRUE((changed - painted).isEmpty()) << share;
    // At most a fortieth of the chart, 4250 of its 170,000 pixels, which a repaint of the whole
    // plot would exceed.
    EXPECT_LT(PixelsOf(painted), kSize.width() * kSize.height() / 40) << share;
    last = now;
  }
  MoveTo({area.left() + 2, area.top() + 2});
  const QRegion painted = regions.Painted();
  EXPECT_TRUE((Differing(last, plain) - painted).isEmpty());
  EXPECT_EQ(Render(), plain);
}

// A hover frame painted over the kept frame, only where it repaints, is the frame painted
// whole, at any ratio and with the focus frame over it.
TEST(PainterReplayTest, PaintsAHoverOverTheKeptFrameAsTheWholeFrame) {
  const QFont font = ChartView::Font();
  const qt::FontMeasure measure(font);
  constexpr Argb kFace{0xfff0f0f0U};
  for (const double ratio : {1.0, 1.25, 2.0}) {
    ChartState state(measure);
    std::vector<Rect> areas;
    state.SetRepaintAreaCallback([&areas](const Rect& area) { areas.push_back(area); });
    state.SetTitle("Zkušební graf");
    state.Series().AddIndexed(DefaultRun(), testing::kRed);
    state.SetView({kSize.width(), kSize.height()}, ratio);
    state.SetFocused(true);
    // Kept through all three steps, as a widget's backing store would be, so an error in one
    // partial repaint stays to be seen. At ratio 1.25 it is 500 x 531 pixels, the height rounded
    // from 531.25.
    QImage kept(kSize * ratio, QImage::Format_ARGB32_Premultiplied);
    kept.setDevicePixelRatio(ratio);
    // One replay serves all the steps, so that it can keep the base frame from the first for the
    // hovers after it; the comparison below takes a fresh one each time.
    qt::PainterReplay replay;
    for (int step = 0; step < 3; ++step) {
      areas.clear();
      const Scene& scene = state.SceneAt(ratio);
      const std::size_t end = 40 + 50 * static_cast<std::size_t>(step);
      // The middle of a segment: the one ending at point 90 in the second step, at 140 in the
      // third. The scene's positions are in physical pixels and Move() takes logical ones, hence
      // the division by the ratio.
      const PointF on = 0.5 * (scene.curve[end - 1].position + scene.curve[end].position) / ratio;
      const bool first = step == 0;
      if (!first) {
        state.Move(on);
        ASSERT_FALSE(areas.empty()) << ratio;
      }
      const DisplayList list = state.Frame(ratio, kFace);
      {
        // As a widget's partial repaint: clipped to the region, and told it.
        QPainter painter(&kept);
        QRegion repainted;
        for (const Rect& area : areas) {
          // Back to logical coordinates, in which the painter takes its clip.
          repainted += qt::LogicalOutward(area, ratio);
        }
        // The first step has no area to clip to and must fill the whole image, which is
        // uninitialised until then.
        if (!first) {
          painter.setClipRegion(repainted);
        }
        replay.Replay(painter, list, font, repainted);
      }
      // Drawn straight, without a base to keep.
      DisplayList straight = list;
      straight.baseLength = 0;
      QImage whole(kSize * ratio, QImage::Format_ARGB32_Premultiplied);
      whole.setDevicePixelRatio(ratio);
      {
        QPainter painter(&whole);
        qt::PainterReplay().Replay(painter, straight, font);
      }
      // Equal to the last pixel, so a seam at the edge of the clip or a highlight left at its old
      // place shows up as a region.
      EXPECT_EQ(Differing(kept, whole), QRegion()) << "ratio " << ratio << ", step " << step;
    }
  }
}

}  // namespace
}  // namespace chart
