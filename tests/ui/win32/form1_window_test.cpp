// The Win32 window in the test's own process: a change of the monitor's resolution scales it
// again without changing its size as stored, the busy cursor, and the window font where its
// family is missing. (What a user sees and does is tested from outside, tests/windows/ui.)
#include "ui/win32/form1_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "base/wide_text.h"
#include "chart/chart_state.h"
#include "chart/scene/scene.h"
#include "chart/win32/chart_window.h"
#include "tests/ui/logged_settings.h"
#include "tests/ui/recording_error_box.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/win32/dpi.h"
#include "ui/win32/window_font.h"
#include "ui/window_size.h"

namespace radoz::win32 {
namespace {

// The place of the window's child `index` (in the order they were made) in its client area.
RECT PlaceOfChild(HWND window, int index) {
  HWND child = GetWindow(window, GW_CHILD);
  for (int i = 0; i < index && child != nullptr; ++i) {
    child = GetWindow(child, GW_HWNDNEXT);
  }
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void ExpectPlace(const RECT& place, int left, int top, int width, int height) {
  EXPECT_EQ(place.left, left);
  EXPECT_EQ(place.top, top);
  EXPECT_EQ(place.right - place.left, width);
  EXPECT_EQ(place.bottom - place.top, height);
}

constexpr int kChart = 4;
constexpr int kPerioda = 5;

class Form1WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    m_form = CreateForm(
        [this](TForm1& form) {
          auto view = std::make_unique<Form1Window>(form, GetModuleHandleW(nullptr));
          m_window = view.get();
          return view;
        },
        m_box, "Test", m_settings.Factory());
    ASSERT_TRUE(m_box.shown.empty()) << m_box.shown.front().text;
  }

  // Tells the window that it now stands on a monitor of `dpi`, with the size the system
  // suggests for it there: its size as stored, in that monitor's pixels.
  void MoveToMonitor(int dpi) {
    RECT suggested{};
    GetWindowRect(m_window->Handle(), &suggested);
    suggested.right = suggested.left + MulDiv(500, dpi, 96);
    suggested.bottom = suggested.top + MulDiv(400, dpi, 96);
    SendMessageW(m_window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
  }

  test::LoggedSettings m_settings;
  test::RecordingErrorBox m_box;
  std::unique_ptr<TForm1> m_form;
  Form1Window* m_window = nullptr;
};

TEST_F(Form1WindowTest, ADpiChangeScalesTheWindowAgainAndKeepsItsStoredSize) {
  const HWND window = m_window->Handle();
  ExpectPlace(PlaceOfChild(window, kPerioda), 104, 32, 73, 21);
  ExpectPlace(PlaceOfChild(window, kChart), 208, 32, 500 - 251, 400 - 97);
  const int widthWrites = m_settings.WritesOf("Width");

  // Wine's Tahoma at 8 points measures 19 pixels at 144 dpi, 13 as a 96-dpi screen shows it:
  // places scale by 144/96 as the chart's size (a size of the window's) does.
  MoveToMonitor(144);
  ExpectPlace(PlaceOfChild(window, kPerioda), 156, 48, 110, 32);
  ExpectPlace(PlaceOfChild(window, kChart), 312, 48, 374, 455);
  // So the chart ends as far from the window's outer edges as at 96 dpi (251 - 208 and
  // 97 - 32 there, counted in client coordinates), to the device pixel.
  RECT outer{};
  GetWindowRect(window, &outer);
  const RECT chart = PlaceOfChild(window, kChart);
  EXPECT_NEAR(outer.right - outer.left - chart.right, MulDiv(43, 144, 96), 1);
  EXPECT_NEAR(outer.bottom - outer.top - chart.bottom, MulDiv(65, 144, 96), 1);
  EXPECT_EQ(m_window->OuterSize(), (Size{500, 400}));
  // The same window as before: nothing to store.
  EXPECT_EQ(m_settings.WritesOf("Width"), widthWrites);

  MoveToMonitor(96);
  ExpectPlace(PlaceOfChild(window, kPerioda), 104, 32, 73, 21);
  ExpectPlace(PlaceOfChild(window, kChart), 208, 32, 249, 303);
  EXPECT_TRUE(m_box.shown.empty());
}

// The window tells the chart its resolution, at once and with each change of its own: the
// chart paints its frames there, at its size as a 96-dpi screen shows it.
TEST_F(Form1WindowTest, TellsTheChartItsResolution) {
  HWND chart = nullptr;
  for (HWND child = GetWindow(m_window->Handle(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    chart = chart::win32::ChartStateOf(child) != nullptr ? child : chart;
  }
  ASSERT_NE(chart, nullptr);
  chart::ChartState& state = *chart::win32::ChartStateOf(chart);
  for (const int dpi : {144, 96}) {
    MoveToMonitor(dpi);
    // A frame, painted into a bitmap as the window would paint it.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap =
        CreateCompatibleBitmap(screen, MulDiv(400, dpi, 96), MulDiv(425, dpi, 96));
    const HGDIOBJ before = SelectObject(dc, bitmap);
    SendMessageW(chart, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    const chart::Scene& scene = state.CurrentScene();
    EXPECT_EQ(scene.size, (chart::Size{249, 303})) << dpi;
    EXPECT_EQ(scene.mapping.Ratio(), dpi / 96.0) << dpi;
  }
}

// A size the system imposes runs FormResize inside WM_SIZE, which fits the chart at once, but
// a failure's box waits for the message the window posts itself: no box may run its own loop
// inside the system's handling of an event.
TEST_F(Form1WindowTest, AFailingImposedSizeShowsItsBoxFromAPostedMessage) {
  const HWND window = m_window->Handle();
  m_settings.MakeUnwritable();
  SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectPlace(PlaceOfChild(window, kChart), 208, 32, 640 - 251, 480 - 97);
  EXPECT_TRUE(m_box.shown.empty());
  MSG message{};
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE) != FALSE) {
    DispatchMessageW(&message);
  }
  ASSERT_EQ(m_box.shown.size(), 1U);
  EXPECT_EQ(m_box.shown.front().text, "Unable to write to " + m_settings.Path() + ".");
}

// A drag of the frame stops where the form holds the window: a window of the largest size a
// drag reaches is held no further, at any resolution.
TEST_F(Form1WindowTest, TheLargestDragIsASizeTheFormKeeps) {
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    MoveToMonitor(dpi);
    MINMAXINFO limits{};
    SendMessageW(m_window->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const Size largest{DesignPixels(limits.ptMaxTrackSize.x, dpi),
                       DesignPixels(limits.ptMaxTrackSize.y, dpi)};
    EXPECT_EQ(HeldWindowSize(largest, m_window->FreeArea()), largest);
  }
}

TEST_F(Form1WindowTest, TheBusyCursorStandsFromBeginToEnd) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(arrow);
  m_window->BeginBusy();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  m_window->EndBusy();
  EXPECT_EQ(GetCursor(), arrow);
}

TEST(WindowFontTest, IsTheLayoutsFamilyAtEightPointsAtTheWindowsResolution) {
  for (const auto& [dpi, height] : {std::pair{96U, 13}, std::pair{144U, 19}}) {
    const WindowFont font(dpi);
    EXPECT_EQ(font.Face(), WideFromUtf8(kWindowFontFamily));
    EXPECT_EQ(font.TextHeight(), height) << dpi;
  }
}

TEST(WindowFontTest, WithoutItsFamilyTheMessageFontServesAtTheSameSize) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_NE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0), FALSE);
  const WindowFont stand_in(96, L"No Such Font Family");
  EXPECT_EQ(stand_in.Face(), metrics.lfMessageFont.lfFaceName);
  // 8 points at 96 dpi, whatever size the message font has.
  const WindowFont message(96, metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(stand_in.TextHeight(), message.TextHeight());
}

}  // namespace
}  // namespace radoz::win32
