#pragma once

namespace radoz {

// A size in pixels.
struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in pixels: its left and top edges and its size.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  [[nodiscard]] constexpr Size Extent() const noexcept { return {width, height}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace radoz
