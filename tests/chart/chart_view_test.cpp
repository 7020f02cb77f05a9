// The chart widget: what it shows, painted offscreen into images, and what the mouse does.
#include "chart/chart_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <numbers>
#include <vector>

#include "chart/line_series.h"
#include "qt_application.h"

namespace chart {
namespace {

constexpr QSize kSize{400, 425};
constexpr int kDefaultPoints = 201;
constexpr int kPeriod = 100;

// The default run's shape: a sine over two periods under an envelope that climbs to the middle
// and falls back.
[[nodiscard]] std::vector<double> DefaultRun() {
  std::vector<double> ys;
  for (int i = 0; i < kDefaultPoints; ++i) {
    const int climb = std::min(i, kDefaultPoints - 1 - i);
    ys.push_back(std::sin(2 * std::numbers::pi * i / kPeriod) * (1 + 0.01 * (climb + 1)));
  }
  return ys;
}

[[nodiscard]] bool IsRed(QRgb p) {
  return qRed(p) > 180 && qGreen(p) < 150 && qBlue(p) < 150;
}
[[nodiscard]] bool IsBlue(QRgb p) {
  return qBlue(p) > 180 && qRed(p) < 120 && qGreen(p) < 120;
}
[[nodiscard]] bool IsDark(QRgb p) {
  return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

class ChartViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }

  void SetUp() override {
    m_view.resize(kSize);
    m_view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_view.SetTitle(QStringLiteral("Zkušební graf"));
    m_view.SetBottomAxisTitle(QStringLiteral("Perioda"));
    m_view.SetLeftAxisTitle(QStringLiteral("Amplituda"));
  }

  void DrawDefaultRun() {
    m_view.Series().Clear();
    m_view.Series().AddIndexed(DefaultRun(), Qt::red);
  }

  [[nodiscard]] QImage Render() {
    QImage image(m_view.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    m_view.Paint(painter);
    return image;
  }

  // Whether any pixel of the area's row (or column) passes the test.
  template <typename Test>
  [[nodiscard]] static bool AnyInRow(const QImage& image, int y, int left, int right, Test test) {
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
  EXPECT_EQ(m_view.BottomRange(), (AxisRange{0, 200}));
  const std::vector<double> ys = DefaultRun();
  EXPECT_EQ(m_view.LeftRange(), (AxisRange{*std::min_element(ys.begin(), ys.end()),
                                           *std::max_element(ys.begin(), ys.end())}));
  EXPECT_FALSE(m_view.IsZoomed());

  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  ASSERT_TRUE(QRect(QPoint(), kSize).contains(area));
  EXPECT_TRUE(AnyInRow(image, area.top(), area.left(), area.right(), IsRed));
  EXPECT_TRUE(AnyInRow(image, area.bottom(), area.left(), area.right(), IsRed));
  EXPECT_TRUE(AnyInColumn(image, area.left(), area.top(), area.bottom(), IsRed));
  EXPECT_TRUE(AnyInColumn(image, area.right(), area.top(), area.bottom(), IsRed));
  // Nothing red outside the area.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!area.contains(x, y)) {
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
  ASSERT_GT(blue, 50);
  EXPECT_NEAR(static_cast<double>(sumX) / blue, kSize.width() / 2.0, 10);

  // The left axis title stands turned, so its ink is taller than wide, in the band left of the
  // labels; the bottom one lies along the bottom edge.
  QRect leftInk;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = 0; x < area.left() / 3; ++x) {
      if (IsDark(image.pixel(x, y))) {
        leftInk |= QRect(x, y, 1, 1);
      }
    }
  }
  ASSERT_FALSE(leftInk.isEmpty());
  EXPECT_GT(leftInk.height(), 3 * leftInk.width());
  EXPECT_NEAR(leftInk.center().y(), area.center().y(), 3);
  QRect bottomInk;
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
  return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 160 && qRed(p) > 90;
}

TEST_F(ChartViewTest, EmptyChartShowsOneGridLineAtTheMiddleOfEachAxis) {
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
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
  EXPECT_LE(std::abs(rows[0] - (area.top() + area.bottom()) / 2.0), 0.5);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_LE(std::abs(columns[0] - (area.left() + area.right()) / 2.0), 0.5);
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_FALSE(AnyInRow(image, y, 0, image.width() - 1, IsRed));
  }
}

TEST_F(ChartViewTest, EqualValuesDrawAFlatLineAcrossTheMiddle) {
  const std::vector<double> zeros(kDefaultPoints, 0.0);
  m_view.Series().AddIndexed(zeros, Qt::red);
  EXPECT_EQ(m_view.LeftRange(), (AxisRange{0, 0}));
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  int middle = area.top();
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
  m_view.Series().Add(3, QStringLiteral("0"), Qt::red);
  const QImage image = Render();
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_FALSE(AnyInRow(image, y, 0, image.width() - 1, IsRed));
  }
}

TEST_F(ChartViewTest, EachSegmentTakesTheColourOfItsEndPoint) {
  // A rise in red, then a fall whose end point is blue: the fall is blue, the rise red.
  m_view.Series().Add(0, QStringLiteral("0"), Qt::red);
  m_view.Series().Add(1, QStringLiteral("1"), Qt::red);
  m_view.Series().Add(0, QStringLiteral("2"), Qt::blue);
  const QImage image = Render();
  const QRect area = m_view.PlotArea();
  const int middle = area.top() + area.height() / 2;
  EXPECT_TRUE(AnyInRow(image, middle, area.left(), area.center().x() - 5, IsRed));
  EXPECT_FALSE(AnyInRow(image, middle, area.left(), area.center().x() - 5, IsBlue));
  EXPECT_TRUE(AnyInRow(image, middle, area.center().x() + 5, area.right(), IsBlue));
  EXPECT_FALSE(AnyInRow(image, middle, area.center().x() + 5, area.right(), IsRed));
}

TEST_F(ChartViewTest, SavesAScreenshotOfTheDefaultRun) {
  DrawDefaultRun();
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(RADOZ_SCREENSHOT_DIR)));
  const QString path = QStringLiteral(RADOZ_SCREENSHOT_DIR "/chart-default.png");
  ASSERT_TRUE(Render().save(path));
  EXPECT_FALSE(QImage(path).isNull());
}

}  // namespace
}  // namespace chart
