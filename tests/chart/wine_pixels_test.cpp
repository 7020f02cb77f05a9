// The Windows chart's pixels, under Wine, against the Linux chart's: the same frame (the
// reference scene, laid out by the fixed text measure on both) drawn by GDI and the curve's
// rasteriser here and by Qt's painter in the Linux build, which writes its pictures into its
// build tree (qt_reference_test.cpp). Compared: the plotting area with its frame and axis
// lines, that is the curve, the grid and the frame; the texts stand in each platform's font.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "chart/chart_state.h"
#include "chart/scene.h"
#include "chart/win32/gdi_replay.h"
#include "fixed_measure.h"
#include "reference_scene.h"

namespace chart {
namespace {

using testing::kReferenceFace;
using testing::kReferenceSize;

class WinePixels : public ::testing::TestWithParam<double> {};

TEST_P(WinePixels, MatchTheLinuxChartsInTheAreaItsFrameAndCurve) {
  const double ratio = GetParam();
  testing::FixedMeasure measure;
  ChartState state(measure);
  testing::FillReference(state);
  state.SetView(kReferenceSize, ratio);
  const DisplayList list = state.Frame(ratio, kReferenceFace);
  const Size device = testing::DeviceSizeOf(kReferenceSize, ratio);

  win32::FrameBitmap frame;
  frame.Fit(device);
  ::PatBlt(frame.Dc(), 0, 0, device.width, device.height, WHITENESS);
  const win32::ChartFonts fonts(static_cast<UINT>(std::lround(ratio * USER_DEFAULT_SCREEN_DPI)));
  SpanRaster raster = frame.Raster();
  win32::GdiReplay().Replay(frame.Dc(), raster, list, fonts);
  testing::Picture wine{device, {}};
  for (int y = 0; y < device.height; ++y) {
    for (int x = 0; x < device.width; ++x) {
      wine.pixels.push_back(raster.At(x, y) | 0xff000000U);  // GDI leaves the alpha byte 0
    }
  }
  const std::uint64_t key = testing::ListKey(list).Value();
  const std::string pictures = testing::UnderWine(RADOZ_SCREENSHOT_DIR);
  std::filesystem::create_directories(pictures);
  EXPECT_TRUE(
      testing::WritePicture(pictures + "/" + testing::PictureName("wine", ratio), wine, key));

  const std::string path = testing::UnderWine(std::string(RADOZ_QT_REFERENCE_DIR "/") +
                                              testing::PictureName("qt", ratio));
  const std::optional<testing::KeyedPicture> qt = testing::ReadPicture(path);
  if (!qt) {
    GTEST_SKIP() << "no picture from the Linux build at " << path
                 << " (scripts/test runs its plain stage first)";
  }
  if (qt->key != key || qt->picture.size != device) {
    GTEST_SKIP() << "the Linux build's picture at " << path
                 << " is of another frame: build and test it again";
  }
  const Rect region = testing::ComparedRegion(state.SceneAt(ratio));
  const testing::Difference difference = testing::Compare(qt->picture, wine, region);
  EXPECT_GT(difference.ink, 0);
  EXPECT_LE(difference.largest, testing::kMostChannelDifference);
  EXPECT_LE(difference.apart, testing::kMostInkShare * difference.ink)
      << "apart " << difference.apart / difference.ink << " of the ink";
}

INSTANTIATE_TEST_SUITE_P(Ratios, WinePixels, ::testing::ValuesIn(testing::kReferenceRatios),
                         [](const auto& info) {
                           return "Ratio" + std::to_string(std::lround(info.param * 10));
                         });

}  // namespace
}  // namespace chart
