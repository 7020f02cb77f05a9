// The Windows chart's pixels, under Wine, against the Linux chart's: the same frame (the
// reference scene, laid out by the fixed text measure on both) drawn by GDI and the curve's
// rasteriser here and by Qt's painter in the pictures kept in the repository, which the Linux
// build checks against its own drawing (qt_reference_test.cpp). Compared: the plotting area
// with its frame and axis lines, that is the curve, the grid and the frame; the texts stand in
// each platform's font.
#include <windows.h>
// After windows.h, which GDI+ builds on.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/wide_text.h"
#include "chart/chart_state.h"
#include "chart/scene/scene.h"
#include "chart/win32/gdi_replay.h"
#include "fixed_measure.h"
#include "reference_scene.h"

namespace chart {
namespace {

using testing::kReferenceFace;
using testing::kReferenceSize;

// A PNG file's pixels, read through GDI+; none where the file is missing or not one.
std::optional<testing::Picture> ReadPng(const std::string& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
    return std::nullopt;
  }
  std::optional<testing::Picture> read;
  {
    Gdiplus::Bitmap bitmap(radoz::WideFromUtf8(path).c_str());
    const auto width = static_cast<int>(bitmap.GetWidth());
    const auto height = static_cast<int>(bitmap.GetHeight());
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (bitmap.GetLastStatus() == Gdiplus::Ok && width > 0 && height > 0 &&
        bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) ==
            Gdiplus::Ok) {
      read = testing::Picture{{width, height}, {}};
      for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(data.Scan0) +
                                                   static_cast<std::ptrdiff_t>(y) * data.Stride);
        read->pixels.insert(read->pixels.end(), row, row + width);
      }
      bitmap.UnlockBits(&data);
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return read;
}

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

  const std::string path =
      testing::UnderWine(RADOZ_KEPT_PICTURES "/" + testing::KeptPictureName(ratio));
  const std::optional<testing::Picture> qt = ReadPng(path);
  ASSERT_TRUE(qt.has_value()) << "no picture of the Linux chart kept at " << path;
  ASSERT_EQ(qt->size, device) << path;
  const Rect region = testing::ComparedRegion(state.SceneAt(ratio));
  const testing::Difference difference = testing::Compare(*qt, wine, region);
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
