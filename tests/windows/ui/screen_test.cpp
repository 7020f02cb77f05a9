// Radoz.exe on a real display (Wine's X11 driver, under a window manager): what the screen
// shows. The chart's axes and red curve, read back from the program's window; the error box's
// picture beside its text is the system's stop icon, pixel for pixel; and a picture of the
// window is kept for the documentation (in RADOZ_SCREENSHOTS).
#include <windows.h>
// After windows.h, which GDI+ builds on.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "desktop.h"
#include "expected.h"
#include "radoz_run.h"
#include "screen_pixels.h"

namespace radoz::ui_test {
namespace {

// The system icon `name` as the box would draw it, on the face colour, at `width` x `height`.
std::vector<std::uint32_t> DrawnIcon(const wchar_t* name, int width, int height) {
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const BITMAPINFO info = TopDown(width, height);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
  DrawIconEx(memory, 0, 0, LoadIconW(nullptr, name), 0, 0, 0, nullptr, DI_NORMAL);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(width) * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // The pixels' colour only: what stands in the top byte is the driver's.
    count += ((a[i] ^ b[i]) & 0x00FFFFFFU) != 0 ? 1 : 0;
  }
  return count;
}

// Saves `shot` as a PNG file through GDI+.
bool SavePng(const Shot& shot, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
    return false;
  }
  bool saved = false;
  {
    Gdiplus::Bitmap image(shot.bitmap, nullptr);
    // The PNG encoder's class id, as GDI+ names it.
    const CLSID png{0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    saved = image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}

std::wstring ScreenshotPath(const wchar_t* name) {
  const char* folder = std::getenv("RADOZ_SCREENSHOTS");
  return folder != nullptr ? WideFromUtf8(folder) + L"\\" + name : std::wstring();
}

// Lets the program paint what it was asked to and the window manager draw its frame.
void LetItPaint(HWND fence) {
  ASSERT_TRUE(Settle(fence));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Starts the program and lets its window show and paint; the window's controls, none (and a
// test failure) where it does not show.
std::vector<HWND> StartedAndPainted(RadozRun& run) {
  run.Start();
  const HWND main = run.WaitForMainWindow();
  if (main == nullptr) {
    return {};
  }
  std::vector<HWND> controls = Children(main);
  if (controls.size() == kControlCount) {
    LetItPaint(controls[kButton]);
  }
  return controls;
}

// The chart's own pixels, read back from Radoz.exe's window: the axes and the red curve across
// the area; no red once a failed draw has emptied the series; a flat line for equal values.
TEST(ScreenTest, TheChartShowsItsAxesAndTheRedCurve) {
  RadozRun run;
  const std::vector<HWND> controls = StartedAndPainted(run);
  ASSERT_EQ(controls.size(), kControlCount);
  const HWND chart = controls[kChart];
  const HWND button = controls[kButton];
  RECT place{};
  GetWindowRect(chart, &place);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;

  const ChartOnScreen drawn = SeeChart(chart);
  // The axes: the left one in the chart's left third (the labels stand left of it), the bottom
  // one in its lowest third, each across most of the chart.
  ASSERT_GE(drawn.left, 1);
  EXPECT_LT(drawn.left, width / 3);
  EXPECT_GT(drawn.bottom, height * 2 / 3);
  EXPECT_GT(drawn.bottom - drawn.top, height / 2);
  EXPECT_GT(drawn.right - drawn.left, width / 2);
  // The default run of 201 points crosses the whole area, each column red somewhere, and it
  // swings over most of the area's height; nothing red outside it.
  const int areaWidth = drawn.right - drawn.left;
  const int areaHeight = drawn.bottom - drawn.top;
  EXPECT_GE(drawn.redColumns * 100, areaWidth * 95);
  EXPECT_GE((drawn.redBottom - drawn.redTop) * 10, areaHeight * 8);
  EXPECT_EQ(drawn.redOutside, 0);

  // A draw that fails leaves the series empty: the axes stay, the red goes.
  SendMessageW(controls[kRes], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  PostPress(button);
  const auto box = run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  run.PressOk(*box);
  LetItPaint(button);
  const ChartOnScreen empty = SeeChart(chart);
  EXPECT_GT(empty.bottom - empty.top, height / 2);
  EXPECT_GT(empty.right - empty.left, width / 2);
  EXPECT_EQ(empty.redInside + empty.redOutside, 0);

  // Minimum and maximum both 0: a flat line across the vertical middle of the area.
  SendMessageW(controls[kRes], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"100"));
  SendMessageW(controls[kMin], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
  SendMessageW(controls[kMax], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
  PostPress(button);
  LetItPaint(button);
  const ChartOnScreen flat = SeeChart(chart);
  EXPECT_GE(flat.redColumns * 100, (flat.right - flat.left) * 95);
  const int middle = (flat.top + flat.bottom) / 2;
  EXPECT_GE(flat.redTop, middle - 2);
  EXPECT_LE(flat.redBottom, middle + 2);
  EXPECT_EQ(flat.redOutside, 0);
  EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
}

TEST(ScreenTest, TheWindowAsItShowsAndTheBoxWithTheStopIcon) {
  RadozRun run;
  const std::vector<HWND> controls = StartedAndPainted(run);
  ASSERT_EQ(controls.size(), kControlCount);
  const HWND main = run.FindMainWindow();
  const HWND button = controls[kButton];

  RECT window{};
  GetWindowRect(main, &window);
  const Shot shot = Capture(window);
  // A window drawn: more than one colour in it.
  std::size_t other = 0;
  for (const std::uint32_t pixel : shot.pixels) {
    other += ((pixel ^ shot.pixels.front()) & 0x00FFFFFFU) != 0 ? 1 : 0;
  }
  EXPECT_GT(other, shot.pixels.size() / 100);
  if (const std::wstring path = ScreenshotPath(L"windows.png"); !path.empty()) {
    EXPECT_TRUE(SavePng(shot, path)) << Utf8FromWide(path);
  }
  DeleteObject(shot.bitmap);

  SendMessageW(controls[kRes], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  PostPress(button);
  const auto box = run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  ASSERT_NE(box->icon, nullptr);
  LetItPaint(button);
  RECT icon{};
  GetWindowRect(box->icon, &icon);
  const Shot drawn = Capture(icon);
  const int width = icon.right - icon.left;
  const int height = icon.bottom - icon.top;
  EXPECT_EQ(Differing(drawn.pixels, DrawnIcon(IDI_HAND, width, height)), 0U) << "not the stop icon";
  // The comparison tells icons apart.
  EXPECT_GT(Differing(drawn.pixels, DrawnIcon(IDI_EXCLAMATION, width, height)), 0U);
  DeleteObject(drawn.bitmap);

  RECT boxArea{};
  GetWindowRect(box->window, &boxArea);
  const Shot boxShot = Capture(boxArea);
  if (const std::wstring path = ScreenshotPath(L"windows-box.png"); !path.empty()) {
    EXPECT_TRUE(SavePng(boxShot, path)) << Utf8FromWide(path);
  }
  DeleteObject(boxShot.bitmap);
  run.PressOk(*box);
}

}  // namespace
}  // namespace radoz::ui_test
