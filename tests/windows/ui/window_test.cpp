// The main window as a user finds it: its frame, its controls with their texts and places,
// the focus and the tab order, and what Enter, Esc, Space and Tab do.
#include <windows.h>
// After windows.h, which it builds on.
#include <gtest/gtest.h>
#include <psapi.h>

#include <array>
#include <string>

#include "base/wide_text.h"
#include "desktop.h"
#include "expected.h"
#include "radoz_run.h"

namespace radoz::ui_test {
namespace {

// Each control as the layout puts it on a 96-dpi screen, in the order of creation (which is
// the stacking order Windows keeps).
struct ControlRow {
  const char* name;
  const wchar_t* windowClass;
  int left, top, width, height;
  const char* text;  // after the start, with no settings file: the defaults
};

constexpr std::array<ControlRow, kControlCount> kControlRows{{
    {"Label2", L"Static", 24, 35, 64, 13, "Počet period:"},
    {"Label3", L"Static", 24, 75, 45, 13, "Rozlišení:"},
    {"Label4", L"Static", 24, 115, 44, 13, "Minimum:"},
    {"Label5", L"Static", 24, 153, 48, 13, "Maximum:"},
    {"Chart1", L"RadozChart", 208, 32, 0, 0, ""},
    {"edtPerioda", L"Edit", 104, 32, 73, 21, "2"},
    {"edtRes", L"Edit", 104, 72, 73, 21, "100"},
    {"Button1", L"Button", 102, 203, 75, 25, "Vykresli"},
    {"edtMin", L"Edit", 102, 112, 75, 21, "1"},
    {"edtMax", L"Edit", 102, 150, 75, 21, "2"},
}};

// How wide `text` stands in 8-point Tahoma at `dpi`: the labels take their widths from it.
int TahomaWidth(const std::wstring& text, int dpi) {
  LOGFONTW wanted{};
  wanted.lfHeight = -MulDiv(8, dpi, 72);
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy_s(wanted.lfFaceName, L"Tahoma");
  const HFONT font = CreateFontIndirectW(&wanted);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return extent.cx;
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    m_run.Start();
    m_main = m_run.WaitForMainWindow();
    ASSERT_NE(m_main, nullptr);
    m_controls = Children(m_main);
    ASSERT_EQ(m_controls.size(), kControlRows.size());
    // Activated, the window gives a control the focus: only then does it take keys.
    ASSERT_TRUE(WaitUntil([&] { return Focus() != nullptr; })) << "the window took no focus";
  }

  [[nodiscard]] HWND Control(std::size_t row) const { return m_controls[row]; }
  [[nodiscard]] HWND Focus() const { return FocusOf(m_run.ThreadId()); }

  const Screen m_screen = Screen::Expected();
  RadozRun m_run;
  HWND m_main = nullptr;
  std::vector<HWND> m_controls;
};

TEST_F(MainWindowTest, IsASizeableCaptionedWindowOfTheDefaultSize) {
  EXPECT_EQ(TextOf(m_main), "Radoz");
  const LONG style = GetWindowLongW(m_main, GWL_STYLE);
  for (const LONG part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & part, part) << std::hex << part;
  }
  EXPECT_EQ(style & (WS_MINIMIZE | WS_MAXIMIZE), 0);
  // No owner: the window has its own taskbar button.
  EXPECT_EQ(GetWindow(m_main, GW_OWNER), nullptr);
  const SIZE outer = OuterSizeOf(m_main);
  EXPECT_EQ(outer.cx, m_screen.Device(500));
  EXPECT_EQ(outer.cy, m_screen.Device(400));
}

TEST_F(MainWindowTest, IsAwareOfTheMonitorsResolution) {
  // From the manifest: the system does not stretch the window's pixels. (Its icon cannot be
  // asked for from here: Wine answers WM_GETICON from another process with none.)
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(m_main)),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  EXPECT_EQ(GetDpiForWindow(m_main), static_cast<UINT>(m_screen.dpi));
}

TEST_F(MainWindowTest, ItsControlsAreVersionSixOfTheCommonControls) {
  DWORD process = 0;
  GetWindowThreadProcessId(m_main, &process);
  const HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process);
  ASSERT_NE(handle, nullptr);
  std::vector<HMODULE> modules(1024);
  DWORD bytes = 0;
  ASSERT_NE(EnumProcessModulesEx(handle, modules.data(),
                                 static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes,
                                 LIST_MODULES_ALL),
            FALSE);
  modules.resize(bytes / sizeof(HMODULE));
  // The library of the side-by-side assembly that the manifest names, not the system's
  // older one.
  std::vector<std::wstring> controls;
  for (const HMODULE module : modules) {
    wchar_t name[MAX_PATH] = {};
    GetModuleFileNameExW(handle, module, name, MAX_PATH);
    std::wstring lower(name);
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    if (lower.ends_with(L"\\comctl32.dll")) {
      controls.push_back(lower);
    }
  }
  CloseHandle(handle);
  ASSERT_EQ(controls.size(), 1U);
  EXPECT_NE(controls.front().find(L"\\winsxs\\"), std::wstring::npos);
  EXPECT_NE(controls.front().find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::wstring::npos)
      << Utf8FromWide(controls.front());
}

TEST_F(MainWindowTest, ControlsStandAtTheLayoutsPlacesWithTheirTexts) {
  for (std::size_t row = 0; row < kControlRows.size(); ++row) {
    const ControlRow& expected = kControlRows[row];
    SCOPED_TRACE(expected.name);
    const HWND control = Control(row);
    EXPECT_EQ(ClassOf(control), expected.windowClass);
    EXPECT_EQ(TextOf(control), expected.text);
    const RECT place = PlaceOf(control);
    EXPECT_EQ(place.left, m_screen.Layout(expected.left));
    EXPECT_EQ(place.top, m_screen.Layout(expected.top));
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (row < kChart) {
      // A label is as wide as its caption and one line of the font high.
      const int length = MultiByteToWideChar(CP_UTF8, 0, expected.text, -1, nullptr, 0);
      std::wstring caption(static_cast<std::size_t>(length), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, expected.text, -1, caption.data(), length);
      caption.resize(caption.size() - 1);
      EXPECT_EQ(width, TahomaWidth(caption, m_screen.dpi));
      EXPECT_EQ(height, m_screen.textHeight);
    } else if (row == kChart) {
      // Fitted to the window: its outer size less 251 and 97, so that it ends 43 and 65
      // pixels of a 96-dpi screen short of the window's outer width and height (counted in
      // client coordinates), to the device pixel that rounding may take.
      EXPECT_EQ(width, m_screen.Device(500 - 251));
      EXPECT_EQ(height, m_screen.Device(400 - 97));
      const SIZE outer = OuterSizeOf(m_main);
      EXPECT_NEAR(outer.cx - place.right, m_screen.Device(251 - 208), 1);
      EXPECT_NEAR(outer.cy - place.bottom, m_screen.Device(97 - 32), 1);
    } else {
      EXPECT_EQ(width, m_screen.Layout(expected.width));
      EXPECT_EQ(height, m_screen.Layout(expected.height));
    }
  }
}

TEST_F(MainWindowTest, FieldsTakeAnyLengthAndTheButtonIsNotTheDefault) {
  for (const std::size_t field : {kPerioda, kRes, kMin, kMax}) {
    DWORD_PTR limit = 0;
    SendMessageTimeoutW(Control(field), EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, 5000, &limit);
    EXPECT_GE(limit, 0x7FFFFFFEU) << kControlRows[field].name;
  }
  EXPECT_EQ(GetWindowLongW(Control(kButton), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(MainWindowTest, FocusStartsOnTheChartAndTabRunsTheTabOrder) {
  ASSERT_TRUE(WaitUntil([&] { return Focus() == Control(kChart); }))
      << "the first tab stop has no focus";
  for (const std::size_t next : {kPerioda, kRes, kButton, kMin, kMax, kChart}) {
    PostKey(Focus(), VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return Focus() == Control(next); }))
        << "Tab did not reach " << kControlRows[next].name;
  }
  // The labels take no focus.
  for (std::size_t row = 0; row < kChart; ++row) {
    EXPECT_EQ(GetWindowLongW(Control(row), GWL_STYLE) & WS_TABSTOP, 0);
  }
}

TEST_F(MainWindowTest, TabSelectsAFieldsTextSoThatTypingReplacesIt) {
  PostKey(Control(kChart), VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return Focus() == Control(kPerioda); }));
  PostText(Control(kPerioda), L"37");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(Control(kPerioda)) == "37"; }))
      << TextOf(Control(kPerioda));
}

TEST_F(MainWindowTest, EnterAndEscInAFieldPressNothing) {
  // A field that holds no integer: a press would show a box.
  SendMessageW(Control(kRes), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  PostClick(Control(kRes));
  ASSERT_TRUE(WaitUntil([&] { return Focus() == Control(kRes); }));
  const std::string before = m_run.Settings();
  PostKey(Control(kRes), VK_RETURN);
  PostKey(Control(kRes), VK_ESCAPE);
  ASSERT_TRUE(Settle(Control(kButton)));
  EXPECT_FALSE(m_run.BoxIsOpen());
  EXPECT_EQ(m_run.Settings(), before);
  EXPECT_EQ(TextOf(Control(kRes)), "x");
}

// The focused button is pressed by Space and by Enter, as the platform's buttons are.
class ButtonKeyTest : public MainWindowTest, public testing::WithParamInterface<UINT> {};

TEST_P(ButtonKeyTest, PressesTheFocusedButton) {
  SendMessageW(Control(kRes), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  PostClick(Control(kRes));
  ASSERT_TRUE(WaitUntil([&] { return Focus() == Control(kRes); }));
  PostKey(Control(kRes), VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return Focus() == Control(kButton); }));
  // Focused, it looks like the default button.
  EXPECT_EQ(GetWindowLongW(Control(kButton), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  PostKey(Control(kButton), GetParam());
  const auto box = m_run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "'x' is not a valid integer value.");
  m_run.PressOk(*box);
  // The focus is back where it was.
  EXPECT_TRUE(WaitUntil([&] { return Focus() == Control(kButton); }));
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest, testing::Values(VK_SPACE, VK_RETURN),
                         [](const testing::TestParamInfo<UINT>& key) {
                           return key.param == VK_SPACE ? std::string("Space")
                                                        : std::string("Enter");
                         });

TEST_F(MainWindowTest, AFieldsContextMenuIsTheSystemsOwn) {
  PostClick(Control(kMin));
  ASSERT_TRUE(WaitUntil([&] { return Focus() == Control(kMin); }));
  RECT field{};
  GetWindowRect(Control(kMin), &field);
  PostMessageW(Control(kMin), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Control(kMin)),
               MAKELPARAM(field.left + 5, field.top + 5));
  DWORD process = 0;
  GetWindowThreadProcessId(m_main, &process);
  // The menu the system's field opens: Undo, Cut, Copy, Paste, Delete, Select All.
  std::vector<HWND> menus;
  ASSERT_TRUE(WaitUntil([&] {
    menus = TopLevelWindows(process, L"#32768");
    return !menus.empty();
  })) << "no context menu";
  PostKey(menus.front(), VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return TopLevelWindows(process, L"#32768").empty(); }));
  EXPECT_EQ(TextOf(Control(kMin)), "1");
}

TEST_F(MainWindowTest, AClickOnAFieldOrTheChartGivesItTheFocus) {
  for (const std::size_t row : {kMax, kChart, kPerioda}) {
    PostClick(Control(row));
    EXPECT_TRUE(WaitUntil([&] { return Focus() == Control(row); })) << kControlRows[row].name;
  }
}

}  // namespace
}  // namespace radoz::ui_test
