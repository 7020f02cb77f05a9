// The chart's straight lines as Qt's painter draws them from the display list, read back from
// the pixels: at every ratio, whole or fractional, the axes and every tick of one logical width
// are one device width, and each tick meets its axis.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_state.h"
#include "chart/qt/painter_replay.h"
#include "chart/scene/scene.h"
#include "fixed_measure.h"
#include "reference_scene.h"

namespace chart {
namespace {

constexpr QRgb kBlack = 0xff000000U;

class DrawnLines : public ::testing::TestWithParam<double> {
 protected:
  DrawnLines() { testing::FillReference(m_state); }

  // The frame at the test's ratio, drawn on white.
  [[nodiscard]] QImage Draw() {
    const double ratio = GetParam();
    m_state.SetView(testing::kReferenceSize, ratio);
    const DisplayList list = m_state.Frame(ratio, testing::kReferenceFace);
    const Size device = testing::DeviceSizeOf(testing::kReferenceSize, ratio);
    QImage image(device.width, device.height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setPointSize(8);
    qt::PainterReplay().Replay(painter, list, font);
    return image;
  }

  // The run of black pixels through (x, y) along a row or a column.
  [[nodiscard]] static int Run(const QImage& image, int x, int y, bool alongRow) {
    if (image.pixel(x, y) != kBlack) {
      return 0;
    }
    const int dx = alongRow ? 1 : 0;
    const int dy = alongRow ? 0 : 1;
    int low = 0;
    while (image.valid(x - (low + 1) * dx, y - (low + 1) * dy) &&
           image.pixel(x - (low + 1) * dx, y - (low + 1) * dy) == kBlack) {
      ++low;
    }
    int high = 0;
    while (image.valid(x + (high + 1) * dx, y + (high + 1) * dy) &&
           image.pixel(x + (high + 1) * dx, y + (high + 1) * dy) == kBlack) {
      ++high;
    }
    return low + 1 + high;
  }

  // The device pixel a logical position falls in, which a line standing there covers.
  [[nodiscard]] static int Device(double logical) {
    return static_cast<int>(std::floor(logical * GetParam()));
  }

  testing::FixedMeasure m_measure;
  ChartState m_state{m_measure};
};

TEST_P(DrawnLines, AxesAndTicksAreOneDeviceWidthAndTicksMeetTheirAxes) {
  const double ratio = GetParam();
  const QImage image = Draw();
  const Scene& scene = m_state.SceneAt(ratio);
  const Rect& area = scene.Area();
  const int axisX = area.left - kFrameWidth;
  const int axisY = area.Bottom() + kFrameWidth;
  ASSERT_GE(scene.leftTicks.size(), 3U);
  ASSERT_GE(scene.bottomTicks.size(), 3U);

  // The left axis across, on rows halfway between ticks; the bottom one on such columns.
  std::vector<std::string> widths;
  const auto width = [&](const std::string& what, int x, int y, bool alongRow) {
    widths.push_back(what + " " + std::to_string(Run(image, x, y, alongRow)));
  };
  for (std::size_t i = 1; i < scene.leftTicks.size(); ++i) {
    const double between = (scene.leftTicks[i - 1].row + scene.leftTicks[i].row) / 2.0;
    width("left axis", Device(axisX), Device(between), true);
  }
  for (std::size_t i = 1; i < scene.bottomTicks.size(); ++i) {
    const double between = (scene.bottomTicks[i - 1].x + scene.bottomTicks[i].x) / 2.0;
    width("bottom axis", Device(between), Device(axisY), false);
  }
  // Each tick across, halfway along it.
  for (const LeftTick& tick : scene.leftTicks) {
    width("left tick", Device(axisX - kTickLength / 2.0), Device(tick.row), false);
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    width("bottom tick", Device(tick.x), Device(axisY + kTickLength / 2.0), true);
  }
  const std::string expected = std::to_string(DeviceLineWidth(kAxisWidth, ratio));
  for (const std::string& measured : widths) {
    EXPECT_EQ(measured.substr(measured.rfind(' ') + 1), expected) << measured;
  }

  // Along each tick's row or column, black from the tick's far end into its axis, unbroken.
  const int tickReach = static_cast<int>(kTickLength * ratio) - 1;
  for (const LeftTick& tick : scene.leftTicks) {
    EXPECT_GT(Run(image, Device(axisX), Device(tick.row), true), tickReach) << tick.row;
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    EXPECT_GT(Run(image, Device(tick.x), Device(axisY), false), tickReach) << tick.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Ratios, DrawnLines, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0),
                         [](const auto& info) {
                           return "Ratio" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace
}  // namespace chart
