// The chart's Win32 window under Wine, driven by the messages Windows sends it: its frame as
// its state lays it out, at the screen's resolution; the mouse's zoom, undo, scroll and hover,
// the wheel while it has the focus; its repaints; and the locale's number format.
#include "chart/win32/chart_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/wide_text.h"
#include "chart/chart_state.h"
#include "chart/data/line_series.h"
#include "chart/raster/curve_raster.h"
#include "chart/scene/scene.h"
#include "chart/values/number_format.h"
#include "chart/win32/gdi_replay.h"
#include "chart/win32/locale_format.h"
#include "colors.h"
#include "gestures.h"
#include "reference_scene.h"

namespace chart {
namespace {

constexpr int kChartId = 1001;
constexpr const wchar_t* kParentClass = L"RadozChartTestParent";

// Windows at the monitor's resolution, as Radoz declares itself in its manifest: without it
// the system would hand the test 96-dpi pixels and stretch them.
void BeAwareOfTheResolution() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const HMODULE user = ::GetModuleHandleW(L"user32.dll");
  const auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(::GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (set == nullptr || set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) == FALSE) {
    ::SetProcessDPIAware();
  }
}

[[nodiscard]] UINT ScreenDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

[[nodiscard]] int Device(int logical, UINT dpi) {
  return ::MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

[[nodiscard]] LPARAM At(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

class ChartWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BeAwareOfTheResolution();
    WNDCLASSEXW parent{};
    parent.cbSize = sizeof parent;
    parent.lpfnWndProc = ::DefWindowProcW;
    parent.hInstance = ::GetModuleHandleW(nullptr);
    parent.lpszClassName = kParentClass;
    ::RegisterClassExW(&parent);
  }

  void SetUp() override {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    m_parent = ::CreateWindowExW(0, kParentClass, L"Radoz", WS_OVERLAPPEDWINDOW, 0, 0, 900, 800,
                                 nullptr, nullptr, instance, nullptr);
    ASSERT_NE(m_parent, nullptr);
    ::ShowWindow(m_parent, SW_SHOW);
    m_dpi = ScreenDpi();
    m_chart = win32::CreateChartWindow(m_parent, kChartId, instance,
                                       RECT{Device(208, m_dpi), Device(32, m_dpi),
                                            Device(208 + 400, m_dpi), Device(32 + 425, m_dpi)});
    ASSERT_NE(m_chart, nullptr);
    // As the main window tells it, at once and after each change of its own resolution.
    win32::SetChartDpi(m_chart, m_dpi);
    m_state = win32::ChartStateOf(m_chart);
    ASSERT_NE(m_state, nullptr);
    // Another tab stop, to take the focus from the chart.
    m_field = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 20,
                                m_parent, nullptr, instance, nullptr);
  }

  void TearDown() override { ::DestroyWindow(m_parent); }

  void DrawReference() { testing::FillReference(*m_state); }

  // The frame the window paints, as WM_PRINTCLIENT has it draw into a bitmap.
  [[nodiscard]] testing::Picture Painted() {
    RECT client{};
    ::GetClientRect(m_chart, &client);
    const Size size{client.right, client.bottom};
    win32::FrameBitmap bitmap;
    bitmap.Fit(size);
    ::SendMessageW(m_chart, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Dc()), PRF_CLIENT);
    ::GdiFlush();
    const SpanRaster raster = bitmap.Raster();
    testing::Picture picture{size, {}};
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        picture.pixels.push_back(raster.At(x, y) | 0xff000000U);
      }
    }
    return picture;
  }

  // The frame the state lays out now, replayed afresh into a bitmap of its own.
  [[nodiscard]] testing::Picture Replayed(Size size) {
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    win32::FrameBitmap bitmap;
    bitmap.Fit(size);
    // The frame's logical size may fall a device pixel short of the window's: the face there.
    const HGDIOBJ brush = ::SelectObject(bitmap.Dc(), ::GetStockObject(DC_BRUSH));
    ::SetDCBrushColor(bitmap.Dc(), face);
    ::PatBlt(bitmap.Dc(), 0, 0, size.width, size.height, PATCOPY);
    ::SelectObject(bitmap.Dc(), brush);
    SpanRaster raster = bitmap.Raster();
    const win32::ChartFonts fonts(m_dpi);
    const double ratio = static_cast<double>(m_dpi) / USER_DEFAULT_SCREEN_DPI;
    const Argb faceColor = Argb::Opaque(GetRValue(face), GetGValue(face), GetBValue(face));
    // In the window's look of the focus, the system's dots.
    win32::GdiReplay().Replay(
        bitmap.Dc(), raster,
        m_state->Frame(ratio, faceColor, kDefaultAccent, FocusLook::kSystemDots), fonts);
    testing::Picture picture{size, {}};
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        picture.pixels.push_back(raster.At(x, y) | 0xff000000U);
      }
    }
    return picture;
  }

  [[nodiscard]] static int Unlike(const testing::Picture& a, const testing::Picture& b) {
    int unlike = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
      unlike += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return unlike;
  }

  // The plotting area in the window's device pixels.
  // The plot area's device pixels, rounded as the core rounds the curve's clip.
  [[nodiscard]] RECT Area() const {
    const Rect area =
        DeviceRect(m_state->PlotArea(), static_cast<double>(m_dpi) / USER_DEFAULT_SCREEN_DPI);
    return {area.left, area.top, area.left + area.width, area.top + area.height};
  }

  void Drag(UINT down, UINT up, WPARAM held, POINT from, POINT to) {
    ::SendMessageW(m_chart, down, held, At(from.x, from.y));
    ::SendMessageW(m_chart, WM_MOUSEMOVE, held, At((from.x + to.x) / 2, (from.y + to.y) / 2));
    ::SendMessageW(m_chart, WM_MOUSEMOVE, held, At(to.x, to.y));
    ::SendMessageW(m_chart, up, 0, At(to.x, to.y));
  }

  HWND m_parent = nullptr;
  HWND m_chart = nullptr;
  HWND m_field = nullptr;
  ChartState* m_state = nullptr;
  UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
};

[[nodiscard]] bool IsRed(std::uint32_t pixel) {
  const auto r = (pixel >> 16U) & 0xffU;
  const auto g = (pixel >> 8U) & 0xffU;
  return r > 160 && g < 100;
}

[[nodiscard]] bool IsBlue(std::uint32_t pixel) {
  return (pixel & 0xffU) > 160 && ((pixel >> 16U) & 0xffU) < 100;
}

TEST_F(ChartWindowTest, IsAChildTabStopOfItsOwnClassWithAStateBehindIt) {
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(m_chart, GWL_STYLE));
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP), WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  EXPECT_EQ(::GetDlgCtrlID(m_chart), kChartId);
  EXPECT_EQ(::GetParent(m_chart), m_parent);
  wchar_t name[32] = {};
  ::GetClassNameW(m_chart, name, 32);
  EXPECT_EQ(std::wstring(name), win32::kChartClassName);
  EXPECT_EQ(win32::ChartStateOf(m_parent), nullptr);
  EXPECT_EQ(win32::ChartStateOf(m_field), nullptr);
  EXPECT_EQ(m_state->Series().Count(), 0U);
}

// The frame at the screen's resolution: the background in the system's face colour, the
// title in blue above the area, the curve in red inside it and nowhere else; and the same
// pixels as the display list of its state replayed into a bitmap of its own.
TEST_F(ChartWindowTest, PaintsTheFrameItsStateLaysOutAtTheScreensResolution) {
  DrawReference();
  const testing::Picture picture = Painted();
  ASSERT_EQ(picture.size, (Size{Device(400, m_dpi), Device(425, m_dpi)}));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(picture.At(1, 1) & 0xffffffU, static_cast<std::uint32_t>(GetRValue(face)) << 16U |
                                              static_cast<std::uint32_t>(GetGValue(face)) << 8U |
                                              GetBValue(face));
  const RECT area = Area();
  int redInside = 0;
  int redOutside = 0;
  int blueAbove = 0;
  for (int y = 0; y < picture.size.height; ++y) {
    for (int x = 0; x < picture.size.width; ++x) {
      const std::uint32_t pixel = picture.At(x, y);
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      redInside += inside && IsRed(pixel) ? 1 : 0;
      redOutside += !inside && IsRed(pixel) ? 1 : 0;
      blueAbove += y < area.top && IsBlue(pixel) ? 1 : 0;
    }
  }
  EXPECT_GT(redInside, 200);
  EXPECT_EQ(redOutside, 0);
  EXPECT_GT(blueAbove, 10);

  EXPECT_EQ(Unlike(picture, Replayed(picture.size)), 0);

  const std::string pictures = testing::UnderWine(RADOZ_SCREENSHOT_DIR);
  std::filesystem::create_directories(pictures);
  EXPECT_TRUE(testing::WritePicture(
      pictures + "/chart-wine-window-" + std::to_string(m_dpi) + "dpi.ppm", picture, 0));
}

TEST_F(ChartWindowTest, ZoomsUndoesAndScrollsWithTheMouseAndTakesTheFocus) {
  DrawReference();
  ::SetFocus(m_field);
  (void)Painted();
  const RECT area = Area();
  const POINT from{area.left + (area.right - area.left) / 4, area.top + 20};
  const POINT to{area.left + (area.right - area.left) / 2, area.bottom - 20};
  const AxisRange whole = m_state->BottomRange();

  Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, from, to);
  EXPECT_EQ(::GetFocus(), m_chart) << "a click gives the chart the focus";
  ASSERT_TRUE(m_state->IsZoomed());
  const AxisRange zoomed = m_state->BottomRange();
  EXPECT_GT(zoomed.min, whole.min);
  EXPECT_LT(zoomed.max, whole.max);
  EXPECT_EQ(::GetCapture(), nullptr) << "the mouse is let go with the button";

  (void)Painted();
  // Dragged towards the upper left, the zoom is undone.
  Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, to, from);
  EXPECT_FALSE(m_state->IsZoomed());

  (void)Painted();
  Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, to, from);
  const AxisRange scrolled = m_state->BottomRange();
  EXPECT_GT(scrolled.min, whole.min) << "the content follows the pointer to the left";
  EXPECT_DOUBLE_EQ(scrolled.max - scrolled.min, whole.max - whole.min);
}

// The shared gestures through the Windows chart, by the messages Windows sends it, over the
// reference run at the screen's resolution, the chart having the focus.
class ChartWindowGestures : public ChartWindowTest,
                            public ::testing::WithParamInterface<testing::Gesture> {};

TEST_P(ChartWindowGestures, LeaveTheAxesWithinTheirRanges) {
  const testing::Gesture& gesture = GetParam();
  DrawReference();
  ::SetFocus(m_chart);
  (void)Painted();
  const Rect area = m_state->PlotArea();
  const auto device = [this](Point logical) {
    return POINT{Device(logical.x, m_dpi), Device(logical.y, m_dpi)};
  };
  for (const testing::Stroke& stroke : gesture.strokes) {
    if (stroke.kind == testing::Stroke::Kind::kWheel) {
      const RECT place = Area();
      ::SendMessageW(m_chart, WM_MOUSEWHEEL,
                     MAKEWPARAM(0, static_cast<WORD>(stroke.notches * WHEEL_DELTA)),
                     At(place.left + 30, place.top + 30));
      continue;
    }
    const POINT from = device(testing::PixelOf(area, stroke.from));
    const POINT to = device(testing::PixelOf(area, stroke.to));
    if (stroke.button == MouseButton::kLeft) {
      Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, from, to);
    } else {
      Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, from, to);
    }
  }
  EXPECT_EQ(
      testing::Missed(gesture, m_state->IsZoomed(), m_state->BottomRange(), m_state->LeftRange()),
      "");
}

INSTANTIATE_TEST_SUITE_P(Table, ChartWindowGestures, ::testing::ValuesIn(testing::Gestures()),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag that another window ends by taking the mouse ends where the pointer was last.
TEST_F(ChartWindowTest, EndsADragWhenAnotherWindowTakesTheMouse) {
  DrawReference();
  (void)Painted();
  const RECT area = Area();
  ::SendMessageW(m_chart, WM_LBUTTONDOWN, MK_LBUTTON, At(area.left + 10, area.top + 10));
  ::SendMessageW(m_chart, WM_MOUSEMOVE, MK_LBUTTON, At(area.left + 120, area.top + 150));
  EXPECT_EQ(::GetCapture(), m_chart);
  ::SetCapture(m_field);
  EXPECT_TRUE(m_state->IsZoomed());
  ::ReleaseCapture();
  // Its button comes up later, elsewhere: nothing more happens.
  const AxisRange zoomed = m_state->BottomRange();
  ::SendMessageW(m_chart, WM_LBUTTONUP, 0, At(area.right - 5, area.bottom - 5));
  EXPECT_EQ(m_state->BottomRange(), zoomed);
}

TEST_F(ChartWindowTest, TakesTheWheelOnlyWhileItHasTheFocus) {
  DrawReference();
  (void)Painted();
  const AxisRange before = m_state->LeftRange();
  const RECT area = Area();
  const LPARAM over = At(area.left + 30, area.top + 30);  // the wheel's place is the screen's
  ::SetFocus(m_field);
  ::SendMessageW(m_chart, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), over);
  EXPECT_EQ(m_state->LeftRange(), before);
  ::SetFocus(m_chart);
  ::SendMessageW(m_chart, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), over);
  const AxisRange after = m_state->LeftRange();
  EXPECT_NE(after, before);
  EXPECT_DOUBLE_EQ(after.max - after.min, before.max - before.min);
}

TEST_F(ChartWindowTest, HighlightsTheSegmentUnderTheRestingPointerUntilItLeaves) {
  DrawReference();
  const testing::Picture plain = Painted();
  const Scene& scene = m_state->CurrentScene();
  // A point of the curve in the area's middle, in device pixels.
  const PointF on = scene.curve[scene.curve.size() / 2].position;
  ::SendMessageW(m_chart, WM_MOUSEMOVE, 0, At(static_cast<int>(on.x), static_cast<int>(on.y)));
  const testing::Picture hovered = Painted();
  const auto red = [](const testing::Picture& picture) {
    int count = 0;
    for (const std::uint32_t pixel : picture.pixels) {
      count += IsRed(pixel) ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(red(hovered), red(plain) + 5) << "the highlight is three pixels wide";
  ::SendMessageW(m_chart, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Painted().pixels, plain.pixels);
}

// Ctrl+C and Ctrl+Insert put the frame on the clipboard as the window paints it once neither the
// focus nor the pointer is on it; other keys, and Ctrl+C with Shift, copy nothing.
TEST_F(ChartWindowTest, CopyKeysPutTheFrameWithoutFocusOrHighlightOnTheClipboard) {
  DrawReference();
  const auto press = [this](WPARAM key, std::initializer_list<int> held) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    for (const int modifier : held) {
      keys[modifier] = 0x80;
    }
    ::SetKeyboardState(keys);
    ::SendMessageW(m_chart, WM_KEYDOWN, key, 1);
    for (const int modifier : held) {
      keys[modifier] = 0;
    }
    ::SetKeyboardState(keys);
  };
  const auto copied = [this] {
    testing::Picture picture;
    if (::OpenClipboard(m_parent) == FALSE) {
      return picture;
    }
    if (const HANDLE dib = ::GetClipboardData(CF_DIB)) {
      const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(dib));
      const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
      picture.size = {header->biWidth, header->biHeight};
      const std::size_t row = (static_cast<std::size_t>(header->biWidth) * 3 + 3) / 4 * 4;
      for (int y = 0; y < picture.size.height; ++y) {
        const std::uint8_t* line =
            bytes + header->biSize + row * static_cast<std::size_t>(picture.size.height - 1 - y);
        for (int x = 0; x < picture.size.width; ++x) {
          const std::uint8_t* p = line + 3 * static_cast<std::size_t>(x);
          picture.pixels.push_back(0xff000000U | p[2] << 16U | p[1] << 8U | p[0]);
        }
      }
      ::GlobalUnlock(dib);
    }
    ::CloseClipboard();
    return picture;
  };
  ::SetFocus(m_chart);
  const Scene& scene = m_state->CurrentScene();
  const PointF on = scene.curve[scene.curve.size() / 2].position;
  ::SendMessageW(m_chart, WM_MOUSEMOVE, 0, At(static_cast<int>(on.x), static_cast<int>(on.y)));
  const testing::Picture screen = Painted();
  for (const auto& [key, held] : {std::pair<WPARAM, std::initializer_list<int>>{'C', {}},
                                  {'C', {VK_CONTROL, VK_SHIFT}},
                                  {VK_INSERT, {VK_SHIFT}}}) {
    ASSERT_TRUE(::OpenClipboard(m_parent));
    ::EmptyClipboard();
    ::CloseClipboard();
    press(key, held);
    EXPECT_EQ(copied().pixels.size(), 0U) << key;
  }
  for (const WPARAM key : {WPARAM{'C'}, WPARAM{VK_INSERT}}) {
    press(key, {VK_CONTROL});
    EXPECT_EQ(Painted().pixels, screen.pixels) << "a copy changes nothing on the screen";
    const testing::Picture copy = copied();
    ::SetFocus(m_field);
    ::SendMessageW(m_chart, WM_MOUSELEAVE, 0, 0);
    const testing::Picture plain = Painted();
    EXPECT_EQ(copy.size, plain.size) << key;
    EXPECT_EQ(copy.pixels, plain.pixels) << key;
    EXPECT_GT(Unlike(screen, plain), 0) << "the focus and the highlight show on the screen";
    ::SetFocus(m_chart);
    ::SendMessageW(m_chart, WM_MOUSEMOVE, 0, At(static_cast<int>(on.x), static_cast<int>(on.y)));
  }
}

// A hover asks the window to repaint where the highlight was and is, not the whole chart: all
// that changes lies there.
TEST_F(ChartWindowTest, AHoverRepaintsOnlyWhereTheHighlightWasAndIs) {
  DrawReference();
  testing::Picture last = Painted();
  RECT client{};
  ::GetClientRect(m_chart, &client);
  const Scene& scene = m_state->CurrentScene();
  for (const std::size_t at : {scene.curve.size() / 2, scene.curve.size() / 3}) {
    ::ValidateRect(m_chart, nullptr);
    const PointF on = m_state->CurrentScene().curve[at].position;
    ::SendMessageW(m_chart, WM_MOUSEMOVE, 0, At(static_cast<int>(on.x), static_cast<int>(on.y)));
    const HRGN update = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetUpdateRgn(m_chart, update, FALSE), NULLREGION) << at;
    const testing::Picture now = Painted();
    int repainted = 0;
    for (int y = 0; y < now.size.height; ++y) {
      for (int x = 0; x < now.size.width; ++x) {
        const bool inside = ::PtInRegion(update, x, y) != FALSE;
        repainted += inside ? 1 : 0;
        if (now.At(x, y) != last.At(x, y)) {
          ASSERT_TRUE(inside) << x << ", " << y << " at " << at;
        }
      }
    }
    EXPECT_LT(repainted, client.right * client.bottom / 20) << at;
    ::DeleteObject(update);
    last = now;
  }
}

// The system's dotted focus rectangle inside the chart's edge, only while it has the focus.
TEST_F(ChartWindowTest, ShowsTheFocusWhileItHasIt) {
  DrawReference();
  ::SetFocus(m_field);
  EXPECT_FALSE(m_state->IsFocused());
  const testing::Picture plain = Painted();
  ::SetFocus(m_chart);
  EXPECT_TRUE(m_state->IsFocused());
  const testing::Picture focused = Painted();
  int differing = 0;
  const int within = Device(kFocusInset + 1, m_dpi) + 1;
  for (int y = 0; y < focused.size.height; ++y) {
    for (int x = 0; x < focused.size.width; ++x) {
      if (focused.At(x, y) != plain.At(x, y)) {
        ++differing;
        const int edge = std::min({x, y, focused.size.width - 1 - x, focused.size.height - 1 - y});
        ASSERT_LT(edge, within) << x << ", " << y;
      }
    }
  }
  // Dotted, every other pixel round the chart.
  EXPECT_GT(differing, (focused.size.width + focused.size.height) * 9 / 10);
  ::SetFocus(m_field);
  EXPECT_FALSE(m_state->IsFocused());
  EXPECT_EQ(Painted().pixels, plain.pixels);
}

// The system's rule for focus marks, as the button follows it: hidden until the keyboard is
// used where the user's setting says so (UISF_HIDEFOCUS), shown once it is.
TEST_F(ChartWindowTest, ShowsTheFocusOnlyWhereTheSystemShowsFocusMarks) {
  DrawReference();
  ::SetFocus(m_field);
  const testing::Picture plain = Painted();
  ::SendMessageW(m_chart, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  ::SetFocus(m_chart);
  EXPECT_FALSE(m_state->IsFocused());
  EXPECT_EQ(Painted().pixels, plain.pixels);
  ::SendMessageW(m_chart, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_TRUE(m_state->IsFocused());
  EXPECT_NE(Painted().pixels, plain.pixels);
  ::SendMessageW(m_chart, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  EXPECT_FALSE(m_state->IsFocused());
  EXPECT_EQ(Painted().pixels, plain.pixels);
}

// The window keeps the pixels of a frame's base (all up to the curve) for the frames that
// begin the same, as hover frames and a zoom rectangle's frames do: each of them must be what a
// fresh replay of its frame draws.
TEST_F(ChartWindowTest, DrawsEachFrameOfAHoverAndADragAsAFreshReplayWould) {
  DrawReference();
  (void)Painted();
  const RECT area = Area();
  const int middle = (area.top + area.bottom) / 2;
  const auto expectFresh = [&](const char* step) {
    const testing::Picture painted = Painted();
    EXPECT_EQ(Unlike(painted, Replayed(painted.size)), 0) << step;
  };
  for (int x = area.left + 5; x < area.right; x += (area.right - area.left) / 7) {
    const Scene& scene = m_state->CurrentScene();
    PointF on = scene.curve.front().position;
    for (const CurvePoint& point : scene.curve) {
      if (point.position.x >= x) {
        on = point.position;
        break;
      }
    }
    ::SendMessageW(m_chart, WM_MOUSEMOVE, 0, At(static_cast<int>(on.x), static_cast<int>(on.y)));
    expectFresh("hover");
  }
  ::SendMessageW(m_chart, WM_MOUSEMOVE, 0, At(area.left + 2, middle));
  expectFresh("off the curve");
  ::SendMessageW(m_chart, WM_LBUTTONDOWN, MK_LBUTTON, At(area.left + 20, area.top + 20));
  for (int step = 1; step <= 4; ++step) {
    ::SendMessageW(m_chart, WM_MOUSEMOVE, MK_LBUTTON,
                   At(area.left + 20 + 40 * step, area.top + 20 + 30 * step));
    expectFresh("dragging");
  }
  ::SendMessageW(m_chart, WM_LBUTTONUP, 0, At(area.left + 180, area.top + 140));
  ASSERT_TRUE(m_state->IsZoomed());
  expectFresh("zoomed");
  ::SendMessageW(m_chart, WM_MOUSELEAVE, 0, 0);
  expectFresh("left");
}

// A change to the series, the titles or the size asks for a repaint; nothing paints at once.
TEST_F(ChartWindowTest, RepaintsAfterEachChangeAndFitsItsSize) {
  (void)Painted();
  ::ValidateRect(m_chart, nullptr);
  ASSERT_FALSE(::GetUpdateRect(m_chart, nullptr, FALSE));
  DrawReference();
  EXPECT_TRUE(::GetUpdateRect(m_chart, nullptr, FALSE));
  (void)Painted();
  const Rect narrow = m_state->PlotArea();
  ::ValidateRect(m_chart, nullptr);
  ::SetWindowPos(m_chart, nullptr, 0, 0, Device(600, m_dpi), Device(425, m_dpi),
                 SWP_NOMOVE | SWP_NOZORDER);
  // The state heard of the size with the resize, before any paint.
  EXPECT_EQ(m_state->CurrentScene().size, (Size{600, 425}));
  EXPECT_TRUE(::GetUpdateRect(m_chart, nullptr, FALSE));
  const testing::Picture wide = Painted();
  EXPECT_EQ(wide.size.width, Device(600, m_dpi));
  EXPECT_EQ(m_state->PlotArea().width, narrow.width + 200);
}

// The resolution is the parent's to tell: the chart lays its frames out at the one told last,
// in the same device pixels, and repaints where it is new.
TEST_F(ChartWindowTest, LaysOutAtTheResolutionItsParentTells) {
  DrawReference();
  const testing::Picture before = Painted();
  const UINT twice = 2 * m_dpi;
  for (const auto& [dpi, logical] :
       {std::pair{twice, Size{200, 213}}, std::pair{m_dpi, Size{400, 425}}}) {
    ::ValidateRect(m_chart, nullptr);
    win32::SetChartDpi(m_chart, dpi);
    EXPECT_TRUE(::GetUpdateRect(m_chart, nullptr, FALSE)) << dpi;
    EXPECT_EQ(m_state->CurrentScene().size, logical) << dpi;
    const testing::Picture painted = Painted();
    EXPECT_EQ(painted.size, before.size) << dpi;
    EXPECT_EQ(m_state->CurrentScene().mapping.Ratio(),
              static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI);
  }
  EXPECT_EQ(Painted().pixels, before.pixels) << "back at its own resolution";
  ::ValidateRect(m_chart, nullptr);
  win32::SetChartDpi(m_chart, m_dpi);
  EXPECT_FALSE(::GetUpdateRect(m_chart, nullptr, FALSE)) << "the same resolution again";
}

// The first paint after a large draw indexes its points under the wait cursor, and the cursor
// from before comes back after it; a paint with nothing to index leaves the cursor alone.
TEST_F(ChartWindowTest, ShowsTheWaitCursorWhileALongFramePaints) {
  const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
  std::vector<HCURSOR> seen;
  win32::SetChartPaintWatch(m_chart, [&seen] { seen.push_back(::GetCursor()); });
  const auto paint = [&] {
    seen.clear();
    ::SetCursor(arrow);
    (void)Painted();
    EXPECT_EQ(::GetCursor(), arrow) << "the cursor from before, after the paint";
    return seen;
  };
  DrawReference();
  EXPECT_EQ(paint(), std::vector<HCURSOR>{arrow}) << "a small draw";
  const std::span<double> ys = m_state->Series().AppendIndexed(kLongFramePoints, testing::kRed);
  for (std::size_t i = 0; i < ys.size(); ++i) {
    ys[i] = std::sin(static_cast<double>(i) / 1000);
  }
  EXPECT_EQ(paint(), std::vector<HCURSOR>{wait}) << "the first paint after a large draw";
  EXPECT_EQ(paint(), std::vector<HCURSOR>{arrow}) << "the next";
}

struct GroupingCase {
  const char* name;
  const wchar_t* grouping;  // as LOCALE_SGROUPING writes it
  const char* written;      // 1234567.25
  friend void PrintTo(const GroupingCase& c, std::ostream* out) { *out << c.name; }
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, GroupsAsTheLocaleSettingsSay) {
  NumberFormat format;
  win32::ApplyGrouping(GetParam().grouping, format);
  EXPECT_EQ(FormatAxisValue(1234567.25, format), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Settings, Grouping,
                         ::testing::Values(GroupingCase{"Thousands", L"3;0", "1,234,567.25"},
                                           GroupingCase{"LakhsAndCrores", L"3;2;0", "12,34,567.25"},
                                           GroupingCase{"FirstGroupOnly", L"3", "1234,567.25"},
                                           GroupingCase{"None", L"0", "1234567.25"},
                                           GroupingCase{"TenThousands", L"4;0", "123,4567.25"}),
                         [](const auto& info) { return std::string(info.param.name); });

[[nodiscard]] std::wstring LocaleValue(LCTYPE type) {
  wchar_t value[80] = {};
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, value, 80);
  return value;
}

// The labels' numbers as the system's own GetNumberFormatEx writes them from the user's locale
// settings, with two decimals, which these values fill. The settings are handed to it in a
// NUMBERFMT: Wine's own defaults turn the grouping "3;0" into "3" (1234,567.25, where Windows
// writes 1,234,567.25).
TEST(UserNumberFormat, WritesValuesAsTheSystemDoes) {
  const NumberFormat format = win32::UserNumberFormat();
  std::wstring decimal = LocaleValue(LOCALE_SDECIMAL);
  std::wstring thousand = LocaleValue(LOCALE_STHOUSAND);
  // NUMBERFMT's grouping: the sizes' digits in a row, times ten where they do not repeat.
  UINT grouping = 0;
  const std::wstring sizes = LocaleValue(LOCALE_SGROUPING);
  for (const wchar_t unit : sizes) {
    if (unit >= L'0' && unit <= L'9') {
      grouping = grouping * 10 + static_cast<UINT>(unit - L'0');
    }
  }
  if (sizes.size() >= 2 && sizes.substr(sizes.size() - 2) == L";0") {
    grouping /= 10;
  } else {
    grouping *= 10;
  }
  NUMBERFMTW settings{};
  settings.NumDigits = 2;
  settings.LeadingZero = 1;
  settings.Grouping = grouping;
  settings.lpDecimalSep = decimal.data();
  settings.lpThousandSep = thousand.data();
  settings.NegativeOrder = 1;  // "-1.1", the only order the labels write
  for (const wchar_t* value : {L"1234567.25", L"-1234567.25", L"12.75", L"-0.25", L"1000000.5"}) {
    wchar_t written[64] = {};
    ASSERT_GT(::GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, value, &settings, written, 64), 0);
    std::wstring expected(written);
    // The labels' pattern leaves trailing zeros out.
    while (!expected.empty() && expected.back() == L'0') {
      expected.pop_back();
    }
    EXPECT_EQ(FormatAxisValue(std::stod(std::wstring(value)), format),
              radoz::Utf8FromWide(expected))
        << radoz::Utf8FromWide(value) << " in " << radoz::Utf8FromWide(LocaleValue(LOCALE_SNAME));
  }
}

}  // namespace
}  // namespace chart
