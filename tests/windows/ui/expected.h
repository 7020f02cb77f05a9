#pragma once

// What the tests expect of the window at the resolution their Wine prefix is set to: the
// layout's design pixels (a 96-dpi screen on which the window font measures 13 pixels high)
// scaled by the font's height as a 96-dpi screen would show it, then shown as device pixels,
// as the window's and the chart's sizes are: one scale for places and sizes.

#include <windows.h>

#include <cstddef>

namespace radoz::ui_test {

// The main window's children in the order they are made (the layout's), which is the order
// Windows keeps them in.
inline constexpr std::size_t kControlCount = 10;
inline constexpr std::size_t kChart = 4;
inline constexpr std::size_t kPerioda = 5;
inline constexpr std::size_t kRes = 6;
inline constexpr std::size_t kButton = 7;
inline constexpr std::size_t kMin = 8;
inline constexpr std::size_t kMax = 9;

// The screen's resolution and the window font's height there, as the test run expects them
// (set by the program's arguments; 96 and 13 unless they say otherwise), and whether it shows.
struct Screen {
  int dpi = 96;
  int textHeight = 13;
  // The run has a display (Wine's X11 driver), on which the tests read the chart's pixels.
  bool onScreen = false;

  [[nodiscard]] static Screen& Expected() {
    static Screen screen;
    return screen;
  }

  // A layout length (position or size of a control), scaled by the font's height in design
  // pixels, then in device pixels: each step the nearest whole pixel, halves up.
  [[nodiscard]] int Layout(int design) const {
    constexpr int kDesignTextHeight = 13;
    const int designTextHeight = Design(textHeight);
    return Device((design * designTextHeight + kDesignTextHeight / 2) / kDesignTextHeight);
  }
  // A window or chart size of a 96-dpi screen in this screen's pixels, halves up.
  [[nodiscard]] int Device(int design) const { return (design * dpi + 48) / 96; }
  // And back.
  [[nodiscard]] int Design(int device) const { return (device * 96 + dpi / 2) / dpi; }
};

}  // namespace radoz::ui_test
