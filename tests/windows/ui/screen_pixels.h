#pragma once

// What Radoz.exe's windows show on the screen, read back from it: a display is needed (Wine's
// X11 driver); without one the screen reads as nothing.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace radoz::ui_test {

// A 32-bit top-down bitmap of `width` x `height`.
[[nodiscard]] BITMAPINFO TopDown(int width, int height);

// A rectangle of the screen as 32-bit pixels, top row first.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  HBITMAP bitmap = nullptr;  // the same, for saving; owned
};

[[nodiscard]] Shot Capture(const RECT& area);

[[nodiscard]] bool IsDark(std::uint32_t pixel);
[[nodiscard]] bool IsRed(std::uint32_t pixel);

// What the chart shows on the screen: its axes, the longest solid dark lines down and across
// it, and the plotting area right of the left one and above the bottom one; its red pixels in
// the area and outside it.
struct ChartOnScreen {
  int left = -1;    // the left axis's column
  int top = -1;     // where it starts
  int bottom = -1;  // the bottom axis's row
  int right = -1;   // where it ends
  int redInside = 0;
  int redOutside = 0;
  int redColumns = 0;  // columns of the area with red in them
  int redTop = -1;     // the rows with red in the area, first and last
  int redBottom = -1;
};

[[nodiscard]] ChartOnScreen SeeChart(HWND chart);

}  // namespace radoz::ui_test
