#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace chart {

// Pixel positions and sizes. Integer rectangles count their edges inclusively: a rectangle at
// left 10 of width 5 covers the columns 10 to 14, and Right() is 14. Every measure of the
// layout relies on this, and the toolkits' own rectangles convert one to one.

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  friend constexpr Point operator+(Point a, Point b) noexcept { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) noexcept { return {a.x - b.x, a.y - b.y}; }
};

struct PointF {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
  friend constexpr PointF operator+(PointF a, PointF b) noexcept { return {a.x + b.x, a.y + b.y}; }
  friend constexpr PointF operator-(PointF a, PointF b) noexcept { return {a.x - b.x, a.y - b.y}; }
  friend constexpr PointF operator*(double k, PointF a) noexcept { return {k * a.x, k * a.y}; }
  friend constexpr PointF operator/(PointF a, double k) noexcept { return {a.x / k, a.y / k}; }
};

[[nodiscard]] constexpr double Dot(PointF a, PointF b) noexcept {
  return a.x * b.x + a.y * b.y;
}

// The nearest whole pixel, halves away from zero: where a pointer at a fractional position
// stands.
[[nodiscard]] inline Point Rounded(PointF p) noexcept {
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  // The rectangle whose corners are the pixels `a` and `b`, in any order.
  [[nodiscard]] static constexpr Rect Spanning(Point a, Point b) noexcept {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return {left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1};
  }

  [[nodiscard]] constexpr int Right() const noexcept { return left + width - 1; }
  [[nodiscard]] constexpr int Bottom() const noexcept { return top + height - 1; }
  [[nodiscard]] constexpr Point TopLeft() const noexcept { return {left, top}; }
  [[nodiscard]] constexpr Size Extent() const noexcept { return {width, height}; }
  [[nodiscard]] constexpr bool IsEmpty() const noexcept { return width <= 0 || height <= 0; }
  // The middle pixel, the upper left of the middle two where there are two.
  [[nodiscard]] constexpr Point Centre() const noexcept {
    return {static_cast<int>((std::int64_t{left} + Right()) / 2),
            static_cast<int>((std::int64_t{top} + Bottom()) / 2)};
  }
  [[nodiscard]] constexpr bool Contains(Point p) const noexcept {
    return p.x >= left && p.x <= Right() && p.y >= top && p.y <= Bottom();
  }
  // Whether the two share a pixel.
  [[nodiscard]] constexpr bool Intersects(const Rect& other) const noexcept {
    return !IsEmpty() && !other.IsEmpty() && left <= other.Right() && other.left <= Right() &&
           top <= other.Bottom() && other.top <= Bottom();
  }
  // Moves the edges outwards by the given pixels (inwards where negative).
  [[nodiscard]] constexpr Rect Grown(int dLeft, int dTop, int dRight, int dBottom) const noexcept {
    return {left - dLeft, top - dTop, width + dLeft + dRight, height + dTop + dBottom};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace chart
