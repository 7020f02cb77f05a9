/*
 * Checks the program's icon in three forms: the painted pictures, the icon built for the main
 * window, and the files that the build leaves in RADOZ_ICON_DIR, which must exist before the tests
 * run. Each test goes by kIconSizes, so the three forms have to agree on its sizes. The .ico is
 * taken apart by hand from its bytes, and its entries must stand in the order of that list.
 */
#include "app/icon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstdint>

namespace radoz {
namespace {

int RedPixels(const QImage& image) {
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red += (c.alpha() == 255 && c.red() > 180 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
    }
  }
  return red;
}

TEST(PaintIcon, ARedWaveOnATileWithTransparentCornersInEverySize) {
  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    const QImage image = PaintIcon(size);
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(size - 1, size - 1).alpha(), 0);
    // The middle column an eighth of the way down, (8, 2) at size 16, must already lie on the
    // tile.
    EXPECT_EQ(image.pixelColor(size / 2, size / 8).alpha(), 255);
    // The wave takes a fair share of the picture, however small.
    EXPECT_GT(RedPixels(image), size * size / 30);
  }
}

TEST(MainIcon, HoldsEverySize) {
  const QList<QSize> sizes = MainIcon().availableSizes();
  // The equal count rules out an extra size, which the loop below would not notice.
  EXPECT_EQ(sizes.size(), static_cast<qsizetype>(kIconSizes.size()));
  for (const int size : kIconSizes) {
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  }
}

// Little-endian. The casts keep a signed char such as 0x89 from spreading its sign over the higher
// bits. The caller ensures that at + 1 is inside the data.
std::uint32_t Read16(const QByteArray& d, qsizetype at) {
  return static_cast<std::uint8_t>(d[at]) | static_cast<std::uint8_t>(d[at + 1]) << 8;
}
std::uint32_t Read32(const QByteArray& d, qsizetype at) {
  return Read16(d, at) | Read16(d, at + 2) << 16;
}

// The .ico the build draws for the Windows resources: five images, 32 bits with alpha, the
// largest as PNG, the others as bitmaps of twice their height (colour, then mask).
TEST(IconFile, HoldsFiveImagesTheLargestAsPng) {
  QFile file(RADOZ_ICON_DIR "/radoz.ico");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray d = file.readAll();
  ASSERT_GE(d.size(), 6);
  EXPECT_EQ(Read16(d, 0), 0U);
  EXPECT_EQ(Read16(d, 2), 1U);
  ASSERT_EQ(Read16(d, 4), kIconSizes.size());
  for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
    const int size = kIconSizes[i];
    SCOPED_TRACE(size);
    // A 6-byte header, then 16 bytes an entry: entry 2 starts at 38.
    const qsizetype entry = 6 + 16 * static_cast<qsizetype>(i);
    // The size has one byte, so 256 is stored as 0.
    EXPECT_EQ(static_cast<std::uint8_t>(d[entry]), size & 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(d[entry + 1]), size & 0xFF);
    EXPECT_EQ(Read16(d, entry + 6), 32U);
    const std::uint32_t bytes = Read32(d, entry + 8);
    const std::uint32_t offset = Read32(d, entry + 12);
    ASSERT_LE(offset + bytes, static_cast<std::uint32_t>(d.size()));
    const QByteArray image = d.mid(offset, bytes);
    if (size == 256) {
      EXPECT_TRUE(image.startsWith("\x89PNG\r\n\x1a\n"));
      const QImage png = QImage::fromData(image, "PNG");
      EXPECT_EQ(png.size(), QSize(size, size));
      EXPECT_TRUE(png.hasAlphaChannel());
    } else {
      // One bit a pixel, each row padded to 4 bytes: 48 pixels take 8 bytes, 24 take 4.
      const int maskRow = (size + 31) / 32 * 4;
      EXPECT_EQ(Read32(d, offset), 40U);
      EXPECT_EQ(Read32(d, offset + 4), static_cast<std::uint32_t>(size));
      EXPECT_EQ(Read32(d, offset + 8), static_cast<std::uint32_t>(2 * size));
      EXPECT_EQ(Read16(d, offset + 14), 32U);
      // For size 16 this is 40 + 1024 + 64 = 1128.
      EXPECT_EQ(bytes, static_cast<std::uint32_t>(40 + size * size * 4 + maskRow * size));
      // The first stored row is the picture's bottom row: its corner pixel is transparent.
      EXPECT_EQ(static_cast<std::uint8_t>(d[offset + 40 + 3]), 0);
    }
  }
  for (const int size : kIconSizes) {
    const QImage png(QString(RADOZ_ICON_DIR "/radoz-%1.png").arg(size));
    // A file that is missing or unreadable gives a null image of size 0 x 0, so it fails here too.
    EXPECT_EQ(png.size(), QSize(size, size)) << size;
  }
}

}  // namespace
}  // namespace radoz
