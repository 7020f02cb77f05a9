// The program's events as a user meets them: the shared scenarios (the start with the
// settings file as it stands, "Vykresli" with what the user typed, resizing, minimising,
// maximising and closing the window, every failure's box down to its caption, text, icon and
// button), and the box's caption from the program file's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "desktop.h"
#include "expected.h"
#include "fixture_bytes.h"
#include "radoz_run.h"
#include "screen_pixels.h"
#include "tests/scenarios/window_scenarios.h"
#include "ui/layout.h"

namespace radoz::ui_test {
namespace {

// A settings file as the program writes one: section "Param", CR LF line ends.
std::string Ini(std::initializer_list<const char*> lines) {
  std::string file = "[Param]\r\n";
  for (const char* line : lines) {
    file += line;
    file += "\r\n";
  }
  return file;
}

// The settings file's full path, as the program names it: beside its own executable.
std::string FullSettingsPath(const RadozRun& run) {
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(WideFromUtf8(run.SettingsPath()).c_str(), MAX_PATH, full, nullptr);
  return Utf8FromWide(full);
}

// A size of a 96-dpi screen.
struct Design {
  int width;
  int height;
};

class EventsTest : public testing::Test {
 protected:
  [[nodiscard]] Screen S() const { return Screen::Expected(); }

  // Starts `run` and takes every box that comes before the main window shows, pressing OK
  // on each; their texts.
  std::vector<std::string> StartThroughBoxes(RadozRun& run) {
    run.Start();
    std::vector<std::string> texts;
    while (true) {
      HWND shown = nullptr;
      HWND box = nullptr;
      const bool came = WaitUntil([&] {
        box = run.OpenBox();
        const HWND main = run.FindMainWindow();
        shown = main != nullptr && IsWindowVisible(main) != FALSE ? main : nullptr;
        return box != nullptr || shown != nullptr;
      });
      if (!came) {
        ADD_FAILURE() << "neither a box nor the window came";
        return texts;
      }
      if (box == nullptr) {
        return texts;
      }
      const Box read = ReadBox(box);
      // Before the first show: the window exists, hidden, and owns the box.
      EXPECT_EQ(read.owner, run.FindMainWindow());
      EXPECT_FALSE(IsWindowVisible(run.FindMainWindow()));
      texts.push_back(read.text);
      run.PressOk(read);
    }
  }

  // The main window, shown, once the start is over and it has the focus; its controls.
  HWND Shown(RadozRun& run, std::vector<HWND>& controls) {
    const HWND main = run.WaitForMainWindow();
    if (main == nullptr) {
      return nullptr;
    }
    controls = Children(main);
    EXPECT_EQ(controls.size(), kControlCount);
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.ThreadId()) != nullptr; }));
    return controls.size() == kControlCount ? main : nullptr;
  }

  // The outer size of the window at the layout's client size, in device pixels, as the test
  // works it out for itself: the scaled client area and the system's frame around it.
  [[nodiscard]] SIZE LayoutOuterSize() const {
    RECT outer{0, 0, S().Layout(635), S().Layout(484)};
    AdjustWindowRectExForDpi(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT,
                             static_cast<UINT>(S().dpi));
    return {outer.right - outer.left, outer.bottom - outer.top};
  }

  // Types `text` into `field` as a user does: a click into it, all of it selected, typed.
  static void Type(DWORD thread, HWND field, const std::string& text) {
    PostClick(field);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == field; }));
    PostMessageW(field, EM_SETSEL, 0, -1);
    PostText(field, WideFromUtf8(text));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(field) == text; })) << TextOf(field);
  }

  // Resizes the window as the system would at the user's drag of its frame: the program
  // handles it in its own time (a box that it opens does not hold this test up).
  void Resize(HWND main, Design size) const {
    SetWindowPos(main, nullptr, 0, 0, S().Device(size.width), S().Device(size.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
  }

  // The settings file once the program has handled what it was sent: read only while the
  // program is idle, since a read at the moment of its write could make the write fail.
  static std::string SettledSettings(const RadozRun& run, HWND fence) {
    EXPECT_TRUE(Settle(fence)) << "the program did not settle";
    return run.Settings();
  }
};

// ---- The shared scenarios, as Radoz.exe shows them ----

// The Wine prefix's windowing system in design pixels, and the device size of the window as
// made (which a design size shown at 144 dpi may miss by a pixel).
struct WineDesk {
  scenario::Desk desk;
  SIZE madeDevice;
};

class ScenarioTest : public EventsTest, public testing::WithParamInterface<std::size_t> {
 protected:
  // The size a plain window of the main window's style takes when maximised, made in this
  // process: the windowing system's, not the program's.
  static SIZE MaximisedPlainWindow() {
    const HWND probe =
        CreateWindowExW(WS_EX_CONTROLPARENT, L"STATIC", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                        200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(probe, SW_MAXIMIZE);
    const SIZE size = OuterSizeOf(probe);
    DestroyWindow(probe);
    return size;
  }

  [[nodiscard]] WineDesk Desk() const {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const SIZE made = LayoutOuterSize();
    const SIZE maximised = MaximisedPlainWindow();
    return {{{S().Design(made.cx), S().Design(made.cy)},
             {kMinimumWindowSize.width, kMinimumWindowSize.height},
             // The free area rounded down: the largest design size that lies within it.
             {static_cast<int>((work.right - work.left) * 96 / S().dpi),
              static_cast<int>((work.bottom - work.top) * 96 / S().dpi)},
             {S().Design(maximised.cx), S().Design(maximised.cy)}},
            made};
  }

  // A window size of the scenarios in device pixels. The window as made, never given a size,
  // keeps its own, which a design size need not give exactly at this resolution.
  [[nodiscard]] SIZE DeviceOf(const WineDesk& wine, Size size, bool asMade) const {
    if (asMade && size == wine.desk.made) {
      return wine.madeDevice;
    }
    return {S().Device(size.width), S().Device(size.height)};
  }

  static std::string Bytes(const scenario::Lines& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
      bytes += line + "\r\n";
    }
    return bytes;
  }

  // The lines with the stored size's values replaced by `value`, where they stand.
  static scenario::Lines WithSize(scenario::Lines lines, const std::string& value) {
    for (std::string& line : lines) {
      for (const char* key : {"Width=", "Height="}) {
        if (line.starts_with(key)) {
          line = key + value;
        }
      }
    }
    return lines;
  }

  // On a display: the chart shows the red curve across its area where the series holds
  // points enough for a line, and no red where it holds none.
  static void ExpectCurveShown(HWND main, HWND chart, HWND fence, std::size_t points) {
    ASSERT_TRUE(Settle(fence));
    // Time for the repaint that the change asked for, and the window manager's.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const RECT place = PlaceOf(chart);
    if (IsIconic(main) != FALSE || place.right - place.left < 100 ||
        place.bottom - place.top < 100) {
      return;  // too small for the axes to stand out
    }
    const ChartOnScreen seen = SeeChart(chart);
    // The axes, with points or without, across most of the chart.
    EXPECT_GT((seen.right - seen.left) * 2, place.right - place.left) << "no bottom axis";
    EXPECT_GT((seen.bottom - seen.top) * 2, place.bottom - place.top) << "no left axis";
    if (points >= 2) {
      EXPECT_GT(seen.redColumns, 0) << points << " points";
      EXPECT_GE(seen.redColumns * 100, (seen.right - seen.left) * 95) << points << " points";
      EXPECT_EQ(seen.redOutside, 0);
    } else {
      EXPECT_EQ(seen.redInside + seen.redOutside, 0) << points << " points";
    }
  }

  // Takes every box that the step brought, pressing OK on the newest first, until the program
  // is idle with none open; their texts in the order they came. `whileOpen` runs once, while
  // the first of them is open.
  std::vector<std::string> TakeBoxes(RadozRun& run, HWND main, HWND fence,
                                     std::function<void()>& whileOpen) {
    std::vector<std::string> texts;
    std::vector<HWND> seen;
    while (true) {
      // Twice: a box that the window holds shows from a message it posts itself while it
      // handles the step, which may stand behind the first fence.
      EXPECT_TRUE(Settle(fence) && Settle(fence)) << "the program did not settle";
      const auto open = TopLevelWindows(run.ProcessId(), kBoxClass);
      for (const HWND box : open) {
        if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
          seen.push_back(box);
          const Box read = ReadBox(box);
          texts.push_back(read.text);
          EXPECT_EQ(read.caption, "Radoz");
          EXPECT_EQ(read.owner, main);
          EXPECT_NE(read.icon, nullptr);
          EXPECT_NE(read.ok, nullptr);
          // Until OK is pressed the window takes no input.
          EXPECT_FALSE(IsWindowEnabled(main));
        }
      }
      if (open.empty()) {
        return texts;
      }
      if (whileOpen) {
        const std::function<void()> step = std::move(whileOpen);
        whileOpen = nullptr;
        step();
        continue;
      }
      HWND newest = nullptr;
      for (const HWND box : seen) {
        newest = std::find(open.begin(), open.end(), box) != open.end() ? box : newest;
      }
      run.PressOk(ReadBox(newest));
    }
  }
};

// Every row of the shared table that Radoz.exe can run, driven from outside: the boxes in
// their order, the window's and the chart's sizes, the fields, the file after each step (the
// stored size's values planted beforehand, so that a write of the same size shows) and the
// curve on the screen.
TEST_P(ScenarioTest, LeaveWhatTheUserSees) {
  const WineDesk wine = Desk();
  const scenario::Scenario row = scenario::Scenarios(wine.desk)[GetParam()];
  if (row.notOnWindows != nullptr) {
    GTEST_SKIP() << row.notOnWindows;
  }
  RadozRun run(row.file ? std::optional<std::string>(Bytes(*row.file)) : std::nullopt);
  const std::wstring path = WideFromUtf8(run.SettingsPath());
  const std::string fullPath = FullSettingsPath(run);
  std::vector<HWND> controls;
  HWND main = nullptr;
  scenario::Lines file = row.file.value_or(scenario::Lines{});
  bool plain = true;  // the file can be changed behind the program's back
  std::function<void()> whileOpen;
  std::optional<Size> lastSize;
  std::optional<std::size_t> points;
  bool asMade = true;  // the running window has been given no size
  for (const scenario::Stage& stage : row.stages) {
    const scenario::Step& step = stage.step;
    SCOPED_TRACE(scenario::Describe(row, stage));
    std::vector<std::string> expectedBoxes;
    for (const std::string& entry : stage.log) {
      if (scenario::IsBoxEntry(entry)) {
        expectedBoxes.push_back(scenario::WithPath(scenario::BoxText(entry), fullPath));
      }
    }
    // Planted where the program runs and may write: the stage must write the size over it,
    // or leave it.
    const bool live = main != nullptr && step.kind != scenario::Kind::EditFile &&
                      step.kind != scenario::Kind::Unwritable &&
                      step.kind != scenario::Kind::ReadOnly;
    scenario::Lines planted = live && plain ? WithSize(file, "1") : file;
    if (planted != file) {
      fixture::WriteBytes(run.SettingsPath(), Bytes(planted));
    }
    std::vector<std::string> boxes;
    switch (step.kind) {
      case scenario::Kind::Start:
        asMade = std::none_of(stage.log.begin(), stage.log.end(),
                              [](const std::string& entry) { return entry.starts_with("apply "); });
        boxes = StartThroughBoxes(run);
        main = Shown(run, controls);
        ASSERT_NE(main, nullptr);
        break;
      case scenario::Kind::Show:
        EXPECT_TRUE(IsWindowVisible(main));
        break;
      case scenario::Kind::Type: {
        const std::size_t fields[] = {kPerioda, kRes, kMin, kMax};
        Type(run.ThreadId(), controls[fields[static_cast<std::size_t>(step.field)]], step.text);
        break;
      }
      case scenario::Kind::Press:
        PostPress(controls[kButton]);
        break;
      case scenario::Kind::Drag:
        asMade = false;
        Resize(main, {step.size.width, step.size.height});
        break;
      case scenario::Kind::Minimise:
      case scenario::Kind::Maximise:
      case scenario::Kind::Restore: {
        const int command = step.kind == scenario::Kind::Minimise   ? SW_MINIMIZE
                            : step.kind == scenario::Kind::Maximise ? SW_MAXIMIZE
                                                                    : SW_RESTORE;
        asMade = false;
        ShowWindowAsync(main, command);
        EXPECT_TRUE(WaitUntil([&] {
          return (IsIconic(main) != FALSE) == (command == SW_MINIMIZE) &&
                 (IsZoomed(main) != FALSE) == (command == SW_MAXIMIZE);
        }));
        break;
      }
      case scenario::Kind::Close:
        EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
        main = nullptr;
        break;
      case scenario::Kind::Unwritable:
        DeleteFileW(path.c_str());
        ASSERT_NE(CreateDirectoryW(path.c_str(), nullptr), FALSE);
        plain = false;
        break;
      case scenario::Kind::ReadOnly:
        ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
        plain = false;
        break;
      case scenario::Kind::FailWritesOf:
        FAIL() << "a row that fails one key's writes must say why Windows cannot run it";
      case scenario::Kind::ImposedDrag:
      case scenario::Kind::ImposedDragWhileTheNextBoxIsOpen:
      case scenario::Kind::Posted:
        FAIL() << "a row with a size the system imposes must say why Windows cannot run it";
      case scenario::Kind::DragWhileTheNextBoxIsOpen:
        asMade = false;
        whileOpen = [this, &run, plain, main, size = step.size, fence = controls[kButton]] {
          Resize(main, {size.width, size.height});
          EXPECT_TRUE(Settle(fence));
          // Stored inside the box's loop, the box still open.
          EXPECT_TRUE(run.BoxIsOpen());
          if (plain) {
            const scenario::Lines stored = scenario::SplitLines(run.Settings());
            for (const std::string& line :
                 {"Width=" + std::to_string(size.width), "Height=" + std::to_string(size.height)}) {
              EXPECT_NE(std::find(stored.begin(), stored.end(), line), stored.end()) << line;
            }
          }
        };
        break;
      case scenario::Kind::EditFile:
        fixture::WriteBytes(run.SettingsPath(), Bytes(step.lines));
        break;
    }
    if (!live) {
      planted = scenario::FileAfter(file, {step, {}});
    }
    if (main != nullptr && step.kind != scenario::Kind::Start) {
      boxes = TakeBoxes(run, main, controls[kButton], whileOpen);
      EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
      if (step.kind == scenario::Kind::Press && !boxes.empty()) {
        // The click had given the button the focus; it has it again.
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.ThreadId()) == controls[kButton]; }));
      }
    }
    EXPECT_EQ(boxes, expectedBoxes);

    const scenario::Lines written = scenario::ApplyWrites(planted, stage.log);
    EXPECT_EQ(scenario::SplitLines(main != nullptr ? SettledSettings(run, controls[kButton])
                                                   : run.Settings()),
              written);
    file = scenario::FileAfter(file, stage);
    if (written != file) {
      fixture::WriteBytes(run.SettingsPath(), Bytes(file));
    }
    points = scenario::LastPoints(stage.log).has_value() ? scenario::LastPoints(stage.log) : points;
    if (main == nullptr) {
      continue;
    }
    if (const auto fit = scenario::LastFit(stage.log)) {
      const RECT place = PlaceOf(controls[kChart]);
      EXPECT_EQ(place.right - place.left, S().Device(fit->width));
      EXPECT_EQ(place.bottom - place.top, S().Device(fit->height));
      // Its right and bottom edges as far from the window's outer ones as on a 96-dpi screen
      // (43 and 65 pixels there, counted in client coordinates), to the device pixel that
      // rounding may take.
      if (fit->width > 0 && fit->height > 0 && IsIconic(main) == FALSE && IsZoomed(main) == FALSE) {
        const SIZE window = OuterSizeOf(main);
        const Rect& chart = Control("Chart1").geometry;
        EXPECT_NEAR(window.cx - place.right, S().Device(kChartWidthMargin - chart.left), 1);
        EXPECT_NEAR(window.cy - place.bottom, S().Device(kChartHeightMargin - chart.top), 1);
      }
    }
    if (S().onScreen && points.has_value() && scenario::LastPoints(stage.log).has_value()) {
      ExpectCurveShown(main, controls[kChart], controls[kButton], *points);
    }
    // Only the chart changes: the button stays where the layout put it.
    EXPECT_EQ(PlaceOf(controls[kButton]).left, S().Layout(102));
    if (IsIconic(main) == FALSE) {
      const SIZE outer = OuterSizeOf(main);
      lastSize = Size{static_cast<int>(outer.cx), static_cast<int>(outer.cy)};
    } else {
      lastSize.reset();
    }
  }
  EXPECT_EQ(file, row.after) << "the row's file at the end is not what its writes leave";
  if (lastSize.has_value()) {
    const SIZE expected = DeviceOf(wine, row.window, asMade);
    EXPECT_EQ(lastSize->width, expected.cx);
    EXPECT_EQ(lastSize->height, expected.cy);
  }
  if (main != nullptr && !S().onScreen && IsIconic(main) == FALSE && IsZoomed(main) == FALSE) {
    // The window and its frame stand within the free area (on a display the window manager
    // places the frame, a pixel past the screen's edge at the top under openbox).
    RECT outer{};
    GetWindowRect(main, &outer);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
  }
  if (main != nullptr) {
    const std::vector<std::string> fields = scenario::FieldsAfter(row);
    EXPECT_EQ(TextOf(controls[kPerioda]), fields[0]);
    EXPECT_EQ(TextOf(controls[kRes]), fields[1]);
    EXPECT_EQ(TextOf(controls[kMin]), fields[2]);
    EXPECT_EQ(TextOf(controls[kMax]), fields[3]);
    EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
  }
  EXPECT_EQ(scenario::SplitLines(run.Settings()), row.after);
}

// The rows' number and names are the same on any desk.
INSTANTIATE_TEST_SUITE_P(Table, ScenarioTest,
                         testing::Range<std::size_t>(0, scenario::Scenarios({}).size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return scenario::Scenarios({})[info.param].name;
                         });

// The box's caption is the program file's name: cut before its first full stop, the first
// character kept, the rest in lower case. The window's own caption stays.
struct TitleCase {
  const wchar_t* file;
  const char* caption;
};

void PrintTo(const TitleCase& row, std::ostream* out) {
  *out << row.caption;
}

class TitleTest : public EventsTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, CaptionsTheBoxWithTheProgramFilesName) {
  RadozRun run(Ini({"Width=x"}), GetParam().file);
  run.Start();
  const auto box = run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, GetParam().caption);
  run.PressOk(*box);
  std::vector<HWND> controls;
  const HWND main = Shown(run, controls);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TextOf(main), "Radoz");
}

INSTANTIATE_TEST_SUITE_P(Files, TitleTest,
                         testing::Values(TitleCase{L"ABC.exe", "Abc"},
                                         TitleCase{L"AbcDef.Gh.exe", "Abcdef"},
                                         TitleCase{L"ŘEKA.exe", "Řeka"}),
                         [](const testing::TestParamInfo<TitleCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace radoz::ui_test
