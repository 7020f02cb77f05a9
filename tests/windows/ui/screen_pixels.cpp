#include "screen_pixels.h"

#include <algorithm>
#include <cstddef>

namespace radoz::ui_test {

BITMAPINFO TopDown(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

Shot Capture(const RECT& area) {
  Shot shot;
  shot.width = area.right - area.left;
  shot.height = area.bottom - area.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const BITMAPINFO info = TopDown(shot.width, shot.height);
  void* bits = nullptr;
  shot.bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, shot.bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  shot.pixels.assign(first, first + static_cast<std::size_t>(shot.width) * shot.height);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

bool IsDark(std::uint32_t pixel) {
  return ((pixel >> 16U) & 0xffU) < 110 && ((pixel >> 8U) & 0xffU) < 110 && (pixel & 0xffU) < 110;
}

bool IsRed(std::uint32_t pixel) {
  // Reddish: a line half a pixel off a row shows as two rows of pink.
  const auto r = static_cast<int>((pixel >> 16U) & 0xffU);
  const auto g = static_cast<int>((pixel >> 8U) & 0xffU);
  const auto b = static_cast<int>(pixel & 0xffU);
  return r > 150 && r > g + 60 && r > b + 60;
}

ChartOnScreen SeeChart(HWND chart) {
  RECT place{};
  GetWindowRect(chart, &place);
  const Shot shot = Capture(place);
  DeleteObject(shot.bitmap);
  const auto at = [&](int x, int y) {
    return shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
  };
  // The longest run of dark pixels down a column or along a row: its length and its end.
  const auto longestRun = [&](int fixed, bool column, int& end) {
    int longest = 0;
    int run = 0;
    for (int i = 0; i < (column ? shot.height : shot.width); ++i) {
      run = IsDark(column ? at(fixed, i) : at(i, fixed)) ? run + 1 : 0;
      if (run > longest) {
        longest = run;
        end = i;
      }
    }
    return longest;
  };
  ChartOnScreen seen;
  int longest = 0;
  for (int x = 0; x < shot.width; ++x) {
    int end = 0;
    const int run = longestRun(x, true, end);
    if (run > longest) {
      longest = run;
      seen.left = x;
      seen.top = end - run + 1;
    }
  }
  longest = 0;
  for (int y = 0; y < shot.height; ++y) {
    int end = 0;
    const int run = longestRun(y, false, end);
    if (run > longest) {
      longest = run;
      seen.bottom = y;
      seen.right = end;
    }
  }
  for (int x = 0; x < shot.width; ++x) {
    bool redColumn = false;
    for (int y = 0; y < shot.height; ++y) {
      if (!IsRed(at(x, y))) {
        continue;
      }
      const bool inside = x > seen.left && x <= seen.right && y >= seen.top && y < seen.bottom;
      (inside ? seen.redInside : seen.redOutside) += 1;
      if (inside) {
        redColumn = true;
        seen.redTop = seen.redTop < 0 ? y : std::min(seen.redTop, y);
        seen.redBottom = std::max(seen.redBottom, y);
      }
    }
    seen.redColumns += redColumn ? 1 : 0;
  }
  return seen;
}

}  // namespace radoz::ui_test
