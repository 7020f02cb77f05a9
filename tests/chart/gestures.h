#pragma once

// The mouse's gestures on the chart, once for every driver: the interaction core, the Qt chart
// and the Windows chart each play a row over the reference run (its axes fitted: 0 to 200 and
// -1.768608 to 1.768608) and check the ranges the axes show afterwards. A place of a gesture is a
// share of the plotting area's width and height (0, 0 its top left pixel, 1, 1 its bottom right
// one), moved by whole pixels; an expected end is a range of values, wide enough for the pixel that
// the pointer stands at and no wider.

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/values/axis_range.h"
#include "chart/values/geometry.h"
#include "chart/values/mouse_button.h"

namespace chart::testing {

struct AreaPoint {
  double across = 0;
  double down = 0;
  int dx = 0;
  int dy = 0;
};

// A drag with a button (pressed, moved half way and to the end, released), or the wheel turned
// by `notches` (positive away from the user) while the chart has the focus.
struct Stroke {
  enum class Kind { kDrag, kWheel } kind = Kind::kDrag;
  MouseButton button = MouseButton::kLeft;
  AreaPoint from;
  AreaPoint to;
  int notches = 0;
};

// Where an axis end may lie.
struct Between {
  double least = 0;
  double most = 0;
};

struct Gesture {
  const char* name;
  // For gtest's messages.
  friend void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }
  std::vector<Stroke> strokes;
  bool zoomed;  // the axes hold ranges of their own afterwards
  Between bottomMin, bottomMax, leftMin, leftMax;
};

// The logical pixel of `area` at `at`.
[[nodiscard]] inline Point PixelOf(const Rect& area, const AreaPoint& at) {
  return {area.left + static_cast<int>(std::lround(at.across * (area.width - 1))) + at.dx,
          area.top + static_cast<int>(std::lround(at.down * (area.height - 1))) + at.dy};
}

[[nodiscard]] inline bool Holds(const Between& between, double value) {
  constexpr double kRounding = 1e-9;
  return value >= between.least - kRounding && value <= between.most + kRounding;
}

// What of `gesture`'s expectations the zoom state and the axes' ranges miss, one line each;
// empty where they meet them all.
[[nodiscard]] inline std::string Missed(const Gesture& gesture, bool zoomed,
                                        const AxisRange& bottom, const AxisRange& left) {
  std::ostringstream missed;
  if (zoomed != gesture.zoomed) {
    missed << (zoomed ? "zoomed\n" : "not zoomed\n");
  }
  const auto check = [&missed](const char* what, const Between& between, double value) {
    if (!Holds(between, value)) {
      missed << what << " " << value << " not in " << between.least << ".." << between.most << "\n";
    }
  };
  check("bottom min", gesture.bottomMin, bottom.min);
  check("bottom max", gesture.bottomMax, bottom.max);
  check("left min", gesture.leftMin, left.min);
  check("left max", gesture.leftMax, left.max);
  return missed.str();
}

[[nodiscard]] inline Stroke Zoom(AreaPoint from, AreaPoint to) {
  return {Stroke::Kind::kDrag, MouseButton::kLeft, from, to, 0};
}
[[nodiscard]] inline Stroke Scroll(AreaPoint from, AreaPoint to) {
  return {Stroke::Kind::kDrag, MouseButton::kRight, from, to, 0};
}
[[nodiscard]] inline Stroke Turn(int notches) {
  return {Stroke::Kind::kWheel, MouseButton::kOther, {}, {}, notches};
}

// The reference run's axes as they fit its points.
inline constexpr Between kExactly0{0, 0};
inline constexpr Between kExactly200{200, 200};
inline constexpr Between kExactlyLow{-1.768608, -1.768608};
inline constexpr Between kExactlyHigh{1.768608, 1.768608};

[[nodiscard]] inline std::vector<Gesture> Gestures() {
  const Stroke middleHalf = Zoom({0.25, 0.25}, {0.75, 0.75});
  return {
      // A pixel is about 0.6 on the bottom axis and 0.01 on the left one.
      {"ZoomToTheMiddleHalf",
       {middleHalf},
       true,
       {49, 51},
       {149, 151},
       {-0.90, -0.86},
       {0.86, 0.90}},
      {"ZoomToTheUpperLeftQuarter",
       {Zoom({0, 0}, {0.5, 0.5})},
       true,
       {0, 0.7},
       {99, 101},
       {-0.02, 0.02},
       {1.75, 1.77}},
      // Dragged the other way, even flat, a drag undoes the zoom: both axes fit again.
      {"DragTowardTheUpperLeftUndoesTheZoom",
       {middleHalf, Zoom({0.75, 0.75}, {0.25, 0.25})},
       false,
       kExactly0,
       kExactly200,
       kExactlyLow,
       kExactlyHigh},
      {"AFlatDragLeftUndoesTheZoom",
       {middleHalf, Zoom({0.5, 0.5}, {0.1, 0.5, 0, 1})},
       false,
       kExactly0,
       kExactly200,
       kExactlyLow,
       kExactlyHigh},
      // Too small a rectangle, or a flat one to the right or down, zooms nothing.
      {"AClickIsNoZoom",
       {Zoom({0.5, 0.5}, {0.5, 0.5, 2, 2})},
       false,
       kExactly0,
       kExactly200,
       kExactlyLow,
       kExactlyHigh},
      {"AFlatDragRightIsNoZoom",
       {Zoom({0.5, 0.5}, {0.9, 0.5, 0, 1})},
       false,
       kExactly0,
       kExactly200,
       kExactlyLow,
       kExactlyHigh},
      {"AFlatDragDownKeepsTheZoom",
       {middleHalf, Zoom({0.5, 0.2}, {0.5, 0.8, 1, 0})},
       true,
       {49, 51},
       {149, 151},
       {-0.90, -0.86},
       {0.86, 0.90}},
      // The content follows the pointer: a quarter of the area right and down shows values a
      // quarter of each range lower on the bottom axis and higher on the left.
      {"ScrollAQuarterRightAndDown",
       {Scroll({0.5, 0.5}, {0.75, 0.75})},
       true,
       {-51, -49},
       {149, 151},
       {-0.90, -0.86},
       {2.63, 2.67}},
      {"ScrollAndZoomUndoneTogether",
       {Scroll({0.5, 0.5}, {0.75, 0.75}), Zoom({0.75, 0.75}, {0.25, 0.25})},
       false,
       kExactly0,
       kExactly200,
       kExactlyLow,
       kExactlyHigh},
      // A notch scrolls the left axis by a tenth of the area's height, 0.354 and a little.
      {"WheelTwoNotchesAway",
       {Turn(2)},
       true,
       kExactly0,
       kExactly200,
       {-1.065, -1.055},
       {2.472, 2.482}},
      {"WheelOneNotchBack",
       {Turn(-1)},
       true,
       kExactly0,
       kExactly200,
       {-2.128, -2.118},
       {1.409, 1.419}},
  };
}

}  // namespace chart::testing
