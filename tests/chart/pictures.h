#pragma once

// Pictures as the chart's pixel tests take them, without a toolkit: their comparison within the
// tolerances the tests share, each column's ink, and a file format both builds read and write.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "chart/values/geometry.h"

namespace chart::testing {

// A picture's pixels, 0xAARRGGBB, rows top-down.
struct Picture {
  Size size;
  std::vector<std::uint32_t> pixels;
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                  static_cast<std::size_t>(x)];
  }
};

// A picture as a binary PPM (its colours; the alpha is not kept) with the frame's key on a
// comment line.
[[nodiscard]] inline bool WritePicture(const std::string& path, const Picture& picture,
                                       std::uint64_t key) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n# key " << key << "\n"
      << picture.size.width << " " << picture.size.height << "\n255\n";
  for (const std::uint32_t pixel : picture.pixels) {
    const char rgb[3] = {static_cast<char>((pixel >> 16U) & 0xffU),
                         static_cast<char>((pixel >> 8U) & 0xffU),
                         static_cast<char>(pixel & 0xffU)};
    out.write(rgb, sizeof rgb);
  }
  return static_cast<bool>(out);
}

struct KeyedPicture {
  Picture picture;
  std::uint64_t key = 0;
};

// A picture WritePicture wrote; none where the file is missing or not one.
[[nodiscard]] inline std::optional<KeyedPicture> ReadPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::string hash;
  std::string word;
  KeyedPicture read;
  int most = 0;
  if (!(in >> magic) || magic != "P6" || !(in >> hash >> word) || hash != "#" || word != "key" ||
      !(in >> read.key >> read.picture.size.width >> read.picture.size.height >> most) ||
      most != 255 || read.picture.size.width <= 0 || read.picture.size.height <= 0) {
    return std::nullopt;
  }
  in.get();  // the one blank after the header
  const auto count = static_cast<std::size_t>(read.picture.size.width) *
                     static_cast<std::size_t>(read.picture.size.height);
  std::vector<char> rgb(count * 3);
  if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) {
    return std::nullopt;
  }
  read.picture.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto channel = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[3 * i + at]));
    };
    read.picture.pixels[i] = 0xff000000U | channel(0) << 16U | channel(1) << 8U | channel(2);
  }
  return read;
}

// How far two pictures are apart within a region, as the curve's pixel tests count it.
struct Difference {
  int pixels = 0;    // that differ at all
  int largest = 0;   // the largest difference in one channel
  double ink = 0;    // how much the first picture darkens the white, summed over its pixels
  double apart = 0;  // the pixels' differences, summed on the same scale
};

[[nodiscard]] inline Difference Compare(const Picture& a, const Picture& b, const Rect& region) {
  Difference difference;
  for (int y = std::max(region.top, 0); y <= region.Bottom() && y < a.size.height; ++y) {
    for (int x = std::max(region.left, 0); x <= region.Right() && x < a.size.width; ++x) {
      const std::uint32_t p = a.At(x, y);
      const std::uint32_t q = b.At(x, y);
      const auto channel = [](std::uint32_t pixel, unsigned shift) {
        return static_cast<int>((pixel >> shift) & 0xffU);
      };
      difference.ink += 255 - channel(p, 8);
      difference.apart += std::abs(channel(p, 8) - channel(q, 8));
      difference.pixels += p != q ? 1 : 0;
      for (const unsigned shift : {0U, 8U, 16U}) {
        difference.largest =
            std::max(difference.largest, std::abs(channel(p, shift) - channel(q, shift)));
      }
    }
  }
  return difference;
}

[[nodiscard]] inline Difference Compare(const Picture& a, const Picture& b) {
  return Compare(a, b, Rect{0, 0, a.size.width, a.size.height});
}

// The tolerances of the anti-aliased comparisons: a pixel solid in one picture and empty in
// the other differs by 255 in green.
inline constexpr int kMostChannelDifference = 160;
inline constexpr double kMostInkShare = 0.06;

// A column's ink, summed over its pixels, and where its middle lies.
struct ColumnInk {
  double ink = 0;
  double middle = 0;
};

[[nodiscard]] inline std::vector<ColumnInk> Columns(const Picture& picture, const Rect& area) {
  std::vector<ColumnInk> columns;
  for (int x = area.left; x <= area.Right(); ++x) {
    ColumnInk column;
    double moment = 0;
    for (int y = area.top; y <= area.Bottom(); ++y) {
      const double ink = (255 - static_cast<int>((picture.At(x, y) >> 8U) & 0xffU)) / 255.0;
      column.ink += ink;
      moment += ink * y;
    }
    column.middle = column.ink > 0 ? moment / column.ink : 0;
    columns.push_back(column);
  }
  return columns;
}

// The columns of a drawn curve that carry more or less ink than a reference's (a join drawn
// twice, a gap) or stand higher or lower (a point or a step moved off its place).
[[nodiscard]] inline int Kinks(const std::vector<ColumnInk>& reference,
                               const std::vector<ColumnInk>& drawn) {
  int kinks = 0;
  for (std::size_t x = 0; x < drawn.size() && x < reference.size(); ++x) {
    const bool inkOff = std::abs(drawn[x].ink - reference[x].ink) > 0.2 * reference[x].ink + 0.05;
    const bool moved = std::abs(drawn[x].middle - reference[x].middle) > 0.25;
    kinks += inkOff || moved ? 1 : 0;
  }
  return kinks;
}

// The name of the Linux chart's picture of the reference scene at `ratio`, kept in the
// repository (tests/chart/pictures) for the Windows build to compare its own frame with.
[[nodiscard]] inline std::string KeptPictureName(double ratio) {
  return "chart-qt-ratio" + std::to_string(std::lround(ratio * 10)) + ".png";
}

// A path of the build trees as a Windows program under Wine opens it: Unix paths stand under
// drive Z:.
[[nodiscard]] inline std::string UnderWine(std::string path) {
  if (!path.empty() && path.front() == '/') {
    path.insert(0, "Z:");
  }
  return path;
}

}  // namespace chart::testing
