// The chart widget's copy keys: what reaches the clipboard, against the widget's own pixels
// and points; and the core's PNG files read back by Qt's own reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/picture_file.h"
#include "chart/qt/chart_view.h"
#include "chart/raster/span_raster.h"
#include "colors.h"
#include "default_run.h"

namespace chart {
namespace {

constexpr QSize kSize{400, 425};

void Dress(ChartView& view) {
  view.resize(kSize);
  view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  view.SetTitle(QStringLiteral("Zkušební graf"));
  view.SetBottomAxisTitle(QStringLiteral("Perioda"));
  view.SetLeftAxisTitle(QStringLiteral("Amplituda"));
  view.Series().AddIndexed(testing::DefaultRun(), testing::kRed);
}

// The view's pixels as a paint draws them, opaque.
[[nodiscard]] QImage Render(ChartView& view) {
  QImage image(view.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  view.Paint(painter);
  return image;
}

// The clipboard's text as lines "index<TAB>value" read back; checks the heading.
[[nodiscard]] std::vector<std::pair<std::size_t, double>> ClipboardPoints() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_NE(data, nullptr);
  const std::string text = data != nullptr ? data->text().toStdString() : std::string();
  std::vector<std::pair<std::size_t, double>> points;
  const std::string heading = "Index\tHodnota\n";
  EXPECT_EQ(text.substr(0, heading.size()), heading);
  const char* at = text.data() + std::min(heading.size(), text.size());
  const char* const end = text.data() + text.size();
  while (at < end) {
    std::size_t index = 0;
    double value = 0;
    auto read = std::from_chars(at, end, index);
    EXPECT_EQ(read.ec, std::errc());
    EXPECT_EQ(*read.ptr, '\t');
    read = std::from_chars(read.ptr + 1, end, value);
    EXPECT_EQ(read.ec, std::errc());
    EXPECT_EQ(*read.ptr, '\n');
    if (read.ec != std::errc()) {
      break;
    }
    points.emplace_back(index, value);
    at = read.ptr + 1;
  }
  return points;
}

// The chart shown as a window of its own, active, the focus on it.
class ChartCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dress(m_view);
    Dress(m_unfocused);
    m_view.show();
    m_view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
    m_view.setFocus();
    QGuiApplication::clipboard()->clear();
  }

  ChartView m_view;
  ChartView m_unfocused;  // the same chart, never focused nor hovered
};

TEST_F(ChartCopyTest, CopiesThePictureWithoutFocusHoverOrZoomRectangleAndChangesNothing) {
  const QRect area = m_view.PlotArea();
  for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_C),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_Insert)}) {
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(m_view.hasFocus());
    // A segment hovered and a zoom rectangle being dragged while the key is pressed.
    QTest::mouseMove(&m_view, area.center());
    QTest::mousePress(&m_view, Qt::LeftButton, {}, area.center());
    QTest::mouseMove(&m_view, area.center() + QPoint(30, 30));
    const QImage screen = Render(m_view);
    QTest::keyClick(&m_view, key.key(), key.keyboardModifiers());

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage copied = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), Render(m_unfocused));
    EXPECT_NE(screen, Render(m_unfocused));
    // The drag goes on as before and the screen shows what it showed.
    EXPECT_EQ(Render(m_view), screen);
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, area.center() + QPoint(30, 30));
    EXPECT_TRUE(m_view.IsZoomed());
    m_view.UndoZoom();
  }
}

TEST_F(ChartCopyTest, CopiesThePointsInViewAndOnlyAtTheCopyKeys) {
  QTest::keyClick(&m_view, Qt::Key_C);
  QTest::keyClick(&m_view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QMimeData* none = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(none == nullptr || none->formats().isEmpty());

  const std::vector<double> ys = testing::DefaultRun();
  QTest::keyClick(&m_view, Qt::Key_C, Qt::ControlModifier);
  std::vector<std::pair<std::size_t, double>> points = ClipboardPoints();
  ASSERT_EQ(points.size(), ys.size());
  for (std::size_t i = 0; i < ys.size(); ++i) {
    EXPECT_EQ(points[i], std::make_pair(i, ys[i]));
  }

  m_view.ZoomTo({40.5, 60}, {-1, 1});
  QTest::keyClick(&m_view, Qt::Key_C, Qt::ControlModifier);
  points = ClipboardPoints();
  ASSERT_EQ(points.size(), 20U);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i], std::make_pair(41 + i, ys[41 + i]));
  }
  // A later draw does not reach what was copied.
  m_view.Series().Clear();
  EXPECT_EQ(ClipboardPoints().size(), 20U);
}

// The picture of a chart, and pictures that take each kind of match the writer makes and
// none: a run of one colour longer than a match, rows like the one above, noise.
[[nodiscard]] std::vector<std::pair<const char*, QImage>> PngCases() {
  std::vector<std::pair<const char*, QImage>> cases;
  const auto painted = [](QSize size, auto colour) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        image.setPixel(x, y, colour(x, y));
      }
    }
    return image;
  };
  cases.emplace_back("one pixel", painted({1, 1}, [](int, int) { return qRgb(1, 2, 3); }));
  cases.emplace_back("noise", painted({7, 3}, [](int x, int y) {
                       return qRgb(x * 37 % 256, y * 91 % 256, (x ^ y) % 256);
                     }));
  cases.emplace_back("flat", painted({1000, 30}, [](int, int) { return qRgb(240, 240, 240); }));
  cases.emplace_back("columns", painted({400, 425}, [](int x, int) {
                       return x % 7 == 0 ? qRgb(128, 128, 128) : qRgb(240, 240, 240);
                     }));
  cases.emplace_back("rows", painted({90, 200}, [](int x, int y) {
                       return y % 5 == 0 ? qRgb(x, 0, 255 - x) : qRgb(0, 0, 0);
                     }));
  ChartView chart;
  Dress(chart);
  cases.emplace_back("chart", Render(chart));
  return cases;
}

TEST(PngFileTest, QtReadsBackEveryPixel) {
  for (auto& [name, image] : PngCases()) {
    const SpanRaster raster(reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine(),
                            {image.width(), image.height()}, {});
    const std::vector<std::uint8_t> png = EncodePng(raster);
    QImage back;
    ASSERT_TRUE(back.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) << name;
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image) << name;
  }
}

}  // namespace
}  // namespace chart
