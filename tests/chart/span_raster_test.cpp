// The curve's spans written into premultiplied 32-bit pixels the front end owns.
#include "chart/raster/span_raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chart/values/color.h"
#include "colors.h"

namespace chart {
namespace {

TEST(Premultiplied, ScalesEachChannelByAlphaRounded) {
  struct Case {
    const char* name;
    std::uint32_t argb;
    std::uint32_t pixel;
  };
  for (const Case& c :
       {Case{"opaque", 0xff123456U, 0xff123456U}, Case{"transparent", 0x00ffffffU, 0x00000000U},
        Case{"half", 0x80ff4020U, 0x80802010U},
        Case{"a quarter rounds up", 0x40ff0301U, 0x40400100U},
        Case{"one step", 0x01ff00ffU, 0x01010001U}}) {
    EXPECT_EQ(Premultiplied(Argb{c.argb}), c.pixel) << c.name;
  }
  EXPECT_EQ(Argb::Opaque(0x12, 0x34, 0x56).value, 0xff123456U);
}

// Pixels of 6 columns and 12 rows, with 2 more unused per row, at device pixel (100, 50).
class SpanRasterTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 6;
  static constexpr int kHeight = 12;
  static constexpr int kRow = kWidth + 2;
  static constexpr std::uint32_t kUnused = 0x12345678U;

  SpanRasterTest() : m_pixels(kRow * kHeight, kUnused) {}
  [[nodiscard]] SpanRaster Raster() {
    return SpanRaster(m_pixels.data(), kRow * sizeof(std::uint32_t), {kWidth, kHeight}, {100, 50});
  }
  [[nodiscard]] std::uint32_t At(int x, int y) const { return m_pixels[y * kRow + x]; }
  [[nodiscard]] std::uint32_t Alpha(int x, int y) const { return At(x, y) >> 24U; }

  std::vector<std::uint32_t> m_pixels;
};

TEST_F(SpanRasterTest, ClearsOnlyItsOwnPixels) {
  Raster().Clear();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kRow; ++x) {
      EXPECT_EQ(At(x, y), x < kWidth ? 0U : kUnused) << x << "," << y;
    }
  }
}

TEST_F(SpanRasterTest, FillsWholeRowsSolidAndItsEndsAsMuchAsTheyAreCovered) {
  SpanRaster raster = Raster();
  raster.Clear();
  // Column 102 from y 52.25 to 57.5: rows 2 and 7 in part, 3 to 6 whole.
  raster.Fill(CurveStrokes::Span{102, 52.25, 57.5, testing::kRed});
  // Two of the curve's segments reach each end pixel: 1 - (1 - c)^2 of it, for cover c.
  EXPECT_EQ(Alpha(2, 2), 239U);  // c = 0.75: 0.9375 of 255
  EXPECT_EQ(At(2, 2), Premultiplied(testing::kRed.WithAlpha(239)));
  for (int y = 3; y <= 6; ++y) {
    EXPECT_EQ(At(2, y), 0xffff0000U) << y;
  }
  EXPECT_EQ(Alpha(2, 7), 191U);  // c = 0.5: 0.75 of 255
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x != 2 || y < 2 || y > 7) {
        EXPECT_EQ(At(x, y), 0U) << x << "," << y;
      }
    }
  }
}

TEST_F(SpanRasterTest, LeavesOutWhatLiesBeyondItsEdges) {
  SpanRaster raster = Raster();
  raster.Clear();
  const std::vector<CurveStrokes::Span> spans{
      {99, 50, 60, testing::kRed},            // left of the raster
      {106, 50, 60, testing::kRed},           // right of it, where the row's unused pixels are
      {100, 40.5, 52.5, testing::kBlue},      // from above: rows 0 and 1 whole, 2 in part
      {105, 58.5, 70, testing::kGreen},       // to below: row 8 in part, then 9 to 11 whole
      {103, 54.25, 54.75, Argb{0x80ff0000U}}  // within one pixel, in a colour half opaque
  };
  raster.Fill(spans);
  EXPECT_EQ(At(0, 0), 0xff0000ffU);
  EXPECT_EQ(At(0, 1), 0xff0000ffU);
  EXPECT_EQ(Alpha(0, 2), 191U);
  EXPECT_EQ(Alpha(5, 8), 191U);
  for (int y = 9; y < kHeight; ++y) {
    EXPECT_EQ(At(5, y), 0xff00ff00U) << y;
  }
  // Half of the pixel twice over, of an alpha of 128: 0.75 of 128.
  EXPECT_EQ(Alpha(3, 4), 96U);
  EXPECT_EQ(At(3, 4), Premultiplied(Argb{0x60ff0000U}));
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(At(kWidth, y), kUnused) << y;
    EXPECT_EQ(At(kWidth + 1, y), kUnused) << y;
    for (const int x : {1, 2, 4}) {
      EXPECT_EQ(At(x, y), 0U) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace chart
