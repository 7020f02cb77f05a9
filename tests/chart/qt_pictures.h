#pragma once

// Qt's images as the chart's pixel tests compare them (pictures.h).

#include <QImage>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/values/geometry.h"
#include "pictures.h"

namespace chart::testing {

[[nodiscard]] inline Picture PictureOf(const QImage& image) {
  Picture picture{{image.width(), image.height()}, {}};
  picture.pixels.reserve(static_cast<std::size_t>(image.width()) *
                         static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      picture.pixels.push_back(image.pixel(x, y));
    }
  }
  return picture;
}

[[nodiscard]] inline Difference Compare(const QImage& a, const QImage& b) {
  return Compare(PictureOf(a), PictureOf(b));
}

[[nodiscard]] inline std::vector<ColumnInk> Columns(const QImage& image, const Rect& area) {
  return Columns(PictureOf(image), area);
}

// A list of a few commands made a whole frame of `image`'s device pixels on white, as a replay
// takes it: the white face first, then the commands.
[[nodiscard]] inline DisplayList OnWhite(DisplayList list, const QImage& image) {
  list.device = {image.width(), image.height()};
  list.commands.insert(
      list.commands.begin(),
      FillRect{{0, 0, image.width(), image.height()}, Argb{0xffffffffU}, {}, true});
  list.baseLength = 0;
  return list;
}

}  // namespace chart::testing
