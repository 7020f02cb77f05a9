// Radoz.exe on a real display (Wine's X11 driver, under a window manager): what the screen
// shows. The error box's picture beside its text is the system's stop icon, pixel for pixel,
// and a picture of the window is kept for the documentation (in RADOZ_SCREENSHOTS).
#include <windows.h>
// After windows.h, which GDI+ builds on.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "desktop.h"
#include "radoz_run.h"

namespace radoz::ui_test {
namespace {

// A 32-bit top-down bitmap of `width` x `height`.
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

// A rectangle of the screen as 32-bit pixels, top row first.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  HBITMAP bitmap = nullptr;  // the same, for saving; owned
};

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

TEST(ScreenTest, TheWindowAsItShowsAndTheBoxWithTheStopIcon) {
  RadozRun run;
  run.Start();
  const HWND main = run.WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  const std::vector<HWND> controls = Children(main);
  ASSERT_EQ(controls.size(), 10U);
  const HWND button = controls[7];
  LetItPaint(button);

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

  SendMessageW(controls[6], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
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
