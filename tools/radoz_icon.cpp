// radoz-icon OUTDIR
// Draws the program's main icon into OUTDIR: radoz-<size>.png for every size, and radoz.ico
// with all of them (the largest stored as PNG, the others as 32-bit bitmaps with alpha).
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/icon.h"

namespace {

constexpr int kPngFromSize = 256;  // sizes from here on are stored as PNG in the .ico
constexpr std::uint16_t kIconType = 1;
constexpr std::uint32_t kDirectorySize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr int kMaskRowAlign = 32;  // bits
constexpr int kBitsPerByte = 8;
constexpr int kByteMask = 0xFF;

void Put16(QByteArray& out, std::uint32_t value) {
  out.append(static_cast<char>(value & kByteMask));
  out.append(static_cast<char>((value >> kBitsPerByte) & kByteMask));
}

void Put32(QByteArray& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A bitmap as an .ico stores it: a header of twice the height (colour rows, then the mask),
// the colour rows bottom-up as BGRA, then a 1-bit mask set where the picture is transparent.
QByteArray Bitmap(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int size = image.width();
  const int maskRowBytes =
      (size + kMaskRowAlign - 1) / kMaskRowAlign * (kMaskRowAlign / kBitsPerByte);
  const std::uint32_t colourBytes =
      static_cast<std::uint32_t>(size) * size * (kBitsPerPixel / kBitsPerByte);
  const std::uint32_t maskBytes = static_cast<std::uint32_t>(maskRowBytes) * size;
  QByteArray out;
  Put32(out, kBitmapHeaderSize);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(2 * size));
  Put16(out, 1);  // planes
  Put16(out, kBitsPerPixel);
  Put32(out, 0);  // no compression
  Put32(out, colourBytes + maskBytes);
  for (int unused = 0; unused < 4; ++unused) {
    Put32(out, 0);  // resolution and palette: none
  }
  for (int y = size - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < size; ++x) {
      Put32(out, row[x]);  // 0xAARRGGBB, little-endian: B, G, R, A
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QByteArray mask(maskRowBytes, '\0');
    for (int x = 0; x < size; ++x) {
      if (qAlpha(row[x]) == 0) {
        mask[x / kBitsPerByte] =
            static_cast<char>(mask[x / kBitsPerByte] | (0x80 >> (x % kBitsPerByte)));
      }
    }
    out.append(mask);
  }
  return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: radoz-icon OUTDIR\n", stderr);
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(".")) {
    std::fprintf(stderr, "radoz-icon: cannot make %s\n", argv[1]);
    return 1;
  }
  std::vector<QByteArray> images;
  for (const int size : radoz::kIconSizes) {
    const QImage picture = radoz::PaintIcon(size);
    const QByteArray png = Png(picture);
    if (!WriteFile(dir.filePath(QString("radoz-%1.png").arg(size)), png)) {
      std::fprintf(stderr, "radoz-icon: cannot write the %d-pixel PNG\n", size);
      return 1;
    }
    images.push_back(size >= kPngFromSize ? png : Bitmap(picture));
  }
  QByteArray ico;
  Put16(ico, 0);
  Put16(ico, kIconType);
  Put16(ico, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = kDirectorySize + kEntrySize * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = radoz::kIconSizes[i];
    // A width or height of 256 is written as 0.
    ico.append(static_cast<char>(size & kByteMask));
    ico.append(static_cast<char>(size & kByteMask));
    ico.append('\0');  // no palette
    ico.append('\0');
    Put16(ico, 1);  // planes
    Put16(ico, kBitsPerPixel);
    Put32(ico, static_cast<std::uint32_t>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const QByteArray& image : images) {
    ico.append(image);
  }
  if (!WriteFile(dir.filePath("radoz.ico"), ico)) {
    std::fputs("radoz-icon: cannot write radoz.ico\n", stderr);
    return 1;
  }
  return 0;
}
