// The program's events as a user meets them: the start with the settings file as it stands,
// "Vykresli" with what the user typed, resizing, minimising, maximising and closing the
// window, and every failure's box, down to its caption, text, icon and button.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "desktop.h"
#include "expected.h"
#include "fixture_bytes.h"
#include "radoz_run.h"

namespace radoz::ui_test {
namespace {

constexpr int kChartWidthMargin = 251;
constexpr int kChartHeightMargin = 97;
// The chart's left and top edges in the client area, which stay.
constexpr int kChartLeft = 208;
constexpr int kChartTop = 32;

// A settings file as the program writes one: section "Param", CR LF line ends.
std::string Ini(std::initializer_list<const char*> lines) {
  std::string file = "[Param]\r\n";
  for (const char* line : lines) {
    file += line;
    file += "\r\n";
  }
  return file;
}

std::string WriteFailure(const RadozRun& run) {
  // The message names the file as the program finds it: beside its own executable.
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(WideFromUtf8(run.SettingsPath()).c_str(), MAX_PATH, full, nullptr);
  return "Unable to write to " + Utf8FromWide(full) + ".";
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

  void ExpectOuterSize(HWND main, Design size) const {
    const SIZE outer = OuterSizeOf(main);
    EXPECT_EQ(outer.cx, S().Device(size.width));
    EXPECT_EQ(outer.cy, S().Device(size.height));
  }

  // The chart fitted to a window of that outer size, and ending as far from the window's
  // outer right and bottom edges as on a 96-dpi screen (43 and 65 pixels there, counted in
  // client coordinates), to the device pixel that rounding may take.
  void ExpectChartFitted(HWND chart, Design outer) const {
    const RECT place = PlaceOf(chart);
    EXPECT_EQ(place.right - place.left, S().Device(std::max(0, outer.width - kChartWidthMargin)));
    EXPECT_EQ(place.bottom - place.top, S().Device(std::max(0, outer.height - kChartHeightMargin)));
    if (outer.width >= kChartWidthMargin && outer.height >= kChartHeightMargin) {
      const SIZE window = OuterSizeOf(GetParent(chart));
      EXPECT_NEAR(window.cx - place.right, S().Device(kChartWidthMargin - kChartLeft), 1);
      EXPECT_NEAR(window.cy - place.bottom, S().Device(kChartHeightMargin - kChartTop), 1);
    }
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

  // Starts `run` with no settings file and waits for its window, which has stored its size
  // by then; false (and a test failure) if it does not get so far.
  [[nodiscard]] bool StartedAsNew(RadozRun& run, std::vector<HWND>& controls) {
    run.Start();
    if (Shown(run, controls) == nullptr) {
      return false;
    }
    const std::string stored = SettledSettings(run, controls[kButton]);
    EXPECT_EQ(stored, kNewFile);
    return stored == kNewFile;
  }

  // The settings file of a first start: the size, and nothing else.
  const std::string kNewFile = Ini({"Width=500", "Height=400"});
};

// ---- The start, from the settings file as it stands ----

struct StartCase {
  const char* name;
  std::optional<std::string> file;   // nullopt: no settings file
  std::vector<std::string> boxes;    // shown before the window, in order
  std::optional<Design> size;        // nullopt: the layout's size
  std::optional<std::string> after;  // nullopt: the file as it was
  std::array<const char*, 4> fields{"2", "100", "1", "2"};
};

void PrintTo(const StartCase& row, std::ostream* out) {
  *out << row.name;
}

class StartTest : public EventsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, OpensTheStoredWindowAndStoresItsSize) {
  const StartCase& row = GetParam();
  RadozRun run(row.file);
  EXPECT_EQ(StartThroughBoxes(run), row.boxes);
  std::vector<HWND> controls;
  const HWND main = Shown(run, controls);
  ASSERT_NE(main, nullptr);
  if (row.size.has_value()) {
    ExpectOuterSize(main, *row.size);
    ExpectChartFitted(controls[kChart], *row.size);
  } else {
    const SIZE outer = OuterSizeOf(main);
    EXPECT_EQ(outer.cx, LayoutOuterSize().cx);
    EXPECT_EQ(outer.cy, LayoutOuterSize().cy);
  }
  const std::array<std::size_t, 4> fields{kPerioda, kRes, kMin, kMax};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(TextOf(controls[fields[i]]), row.fields[i]);
  }
  EXPECT_EQ(SettledSettings(run, controls[kButton]), row.after.value_or(row.file.value_or("")));
  EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartTest,
    testing::Values(
        StartCase{"NoFile", std::nullopt, {}, Design{500, 400}, Ini({"Width=500", "Height=400"})},
        StartCase{
            "EverythingStored",
            Ini({"Period=3", "Resolution=50", "Min=-4", "Max=$10", "Width=600", "Height=450"}),
            {},
            Design{600, 450},
            std::nullopt,
            {"3", "50", "-4", "$10"}},
        // Blanks around a value are the file's, and go; the number's prefixes are the
        // conversion's; the size is stored back in plain decimal.
        StartCase{"HexadecimalSize",
                  Ini({"Width= $258", "Height=0x190 "}),
                  {},
                  Design{600, 400},
                  Ini({"Width=600", "Height=400"})},
        StartCase{"WidthNoInteger",
                  Ini({"Period=7", "Width=abc", "Height=400"}),
                  {"'abc' is not a valid integer value."},
                  std::nullopt,
                  std::nullopt,
                  {"7", "100", "1", "2"}},
        StartCase{"WidthEmpty",
                  Ini({"Width="}),
                  {"'' is not a valid integer value."},
                  std::nullopt,
                  std::nullopt},
        // A good width is not applied without a good height either.
        StartCase{"HeightNoInteger",
                  Ini({"Width=600", "Height=4 00"}),
                  {"'4 00' is not a valid integer value."},
                  std::nullopt,
                  std::nullopt},
        StartCase{"BelowTheSmallestWindow",
                  Ini({"Width=50", "Height=-10"}),
                  {},
                  Design{120, 30},
                  Ini({"Width=120", "Height=30"})},
        StartCase{"OtherSectionsAndCommentsStay",
                  "; mine\r\n[Other]\r\nWidth=1\r\n[Param]\r\nWidth=510\r\nHeight=410\r\n",
                  {},
                  Design{510, 410},
                  std::nullopt}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The screen's free area (the desktop less the taskbar) in design pixels, rounded down so
// that it lies within the area again at this resolution; and where it stands.
RECT WorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}
Design FreeArea() {
  const RECT work = WorkArea();
  const int dpi = Screen::Expected().dpi;
  return {static_cast<int>((work.right - work.left) * 96 / dpi),
          static_cast<int>((work.bottom - work.top) * 96 / dpi)};
}

// The window and its frame stand within the free area.
void ExpectWithinFreeArea(HWND main) {
  RECT outer{};
  GetWindowRect(main, &outer);
  const RECT work = WorkArea();
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
}

// A stored size that the screen's free area cannot hold opens a window within it, and the
// size it has is stored; a start again gives the same window.
class HeldStartTest : public EventsTest, public testing::WithParamInterface<Design> {};

TEST_P(HeldStartTest, OpensAndStoresAWindowWithinTheFreeArea) {
  const Design stored = GetParam();
  const Design free = FreeArea();
  ASSERT_LT(free.width, 1500) << "the test's screen is too large for its sizes";
  const Design held{std::min(stored.width, free.width), std::min(stored.height, free.height)};
  const std::string width = "Width=" + std::to_string(stored.width);
  const std::string height = "Height=" + std::to_string(stored.height);
  const std::string heldFile = Ini({("Width=" + std::to_string(held.width)).c_str(),
                                    ("Height=" + std::to_string(held.height)).c_str()});
  std::string file = Ini({width.c_str(), height.c_str()});
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    RadozRun run(file);
    run.Start();
    std::vector<HWND> controls;
    const HWND main = Shown(run, controls);
    ASSERT_NE(main, nullptr);
    ExpectOuterSize(main, held);
    ExpectChartFitted(controls[kChart], held);
    ExpectWithinFreeArea(main);
    EXPECT_EQ(SettledSettings(run, controls[kButton]), heldFile);
    EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
    file = heldFile;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeldStartTest,
                         testing::Values(Design{99999, 99999}, Design{5000, 3000},
                                         Design{1500, 900}, Design{600, 99999}),
                         [](const testing::TestParamInfo<Design>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// A settings file that cannot be written at the start: a box for each dimension that
// changes, before the window shows; the window opens all the same, at the stored size.
struct UnwritableStartCase {
  const char* name;
  bool folder;       // a folder in the file's place, else a read-only file
  bool layoutWidth;  // the stored width is the one the window has before it is applied
  std::size_t boxes;
};

void PrintTo(const UnwritableStartCase& row, std::ostream* out) {
  *out << row.name;
}

class UnwritableStartTest : public EventsTest,
                            public testing::WithParamInterface<UnwritableStartCase> {};

TEST_P(UnwritableStartTest, ShowsABoxForEachDimensionThatChanges) {
  const UnwritableStartCase& row = GetParam();
  RadozRun run;
  const int width = row.layoutWidth ? S().Design(LayoutOuterSize().cx) : 500;
  const std::string widthLine = "Width=" + std::to_string(width);
  const std::string file = Ini({"Period=5", widthLine.c_str(), "Height=400"});
  const std::wstring path = WideFromUtf8(run.SettingsPath());
  if (row.folder) {
    // Nothing can be read from a folder: the defaults.
    ASSERT_NE(CreateDirectoryW(path.c_str(), nullptr), FALSE);
  } else {
    fixture::WriteBytes(run.SettingsPath(), file);
    ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
  }
  EXPECT_EQ(StartThroughBoxes(run), std::vector<std::string>(row.boxes, WriteFailure(run)));
  std::vector<HWND> controls;
  const HWND main = Shown(run, controls);
  ASSERT_NE(main, nullptr);
  if (row.layoutWidth) {
    EXPECT_EQ(OuterSizeOf(main).cx, LayoutOuterSize().cx);
    EXPECT_EQ(OuterSizeOf(main).cy, S().Device(400));
  } else {
    ExpectOuterSize(main, {width, 400});
  }
  // FormCreate went on to the end: the stored fields and a fitted chart.
  EXPECT_EQ(TextOf(controls[kPerioda]), row.folder ? "2" : "5");
  ExpectChartFitted(controls[kChart], {S().Design(OuterSizeOf(main).cx), 400});
  EXPECT_EQ(SettledSettings(run, controls[kButton]), row.folder ? "" : file);
  EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(Settings, UnwritableStartTest,
                         testing::Values(UnwritableStartCase{"ReadOnly", false, false, 2},
                                         UnwritableStartCase{"ReadOnlyWidthUnchanged", false, true,
                                                             1},
                                         UnwritableStartCase{"AFolder", true, false, 2}),
                         [](const testing::TestParamInfo<UnwritableStartCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- "Vykresli", with what the user typed ----

struct PressCase {
  const char* name;
  std::array<const char*, 4> typed;  // nullptr: the field as it is
  std::optional<std::string> box;    // nullopt: no box, and the fields are stored
};

void PrintTo(const PressCase& row, std::ostream* out) {
  *out << row.name;
}

class PressTest : public EventsTest, public testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, DrawsAndStoresOrShowsTheFailure) {
  const PressCase& row = GetParam();
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  const HWND main = run.FindMainWindow();

  const std::array<std::size_t, 4> fields{kPerioda, kRes, kMin, kMax};
  std::array<std::string, 4> texts{"2", "100", "1", "2"};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (row.typed[i] != nullptr) {
      Type(run.ThreadId(), controls[fields[i]], row.typed[i]);
      texts[i] = row.typed[i];
    }
  }
  PostPress(controls[kButton]);
  if (row.box.has_value()) {
    const auto box = run.WaitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Radoz");
    EXPECT_EQ(box->text, *row.box);
    EXPECT_EQ(box->owner, main);
    EXPECT_NE(box->icon, nullptr);
    EXPECT_NE(box->ok, nullptr);
    // Until OK is pressed the window takes no input.
    EXPECT_FALSE(IsWindowEnabled(main));
    run.PressOk(*box);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
    // The click had given the button the focus; it has it again.
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(run.ThreadId()) == controls[kButton]; }));
    EXPECT_EQ(SettledSettings(run, controls[kButton]), kNewFile);
  } else {
    const std::string stored = kNewFile + "Period=" + texts[0] + "\r\nResolution=" + texts[1] +
                               "\r\nMin=" + texts[2] + "\r\nMax=" + texts[3] + "\r\n";
    EXPECT_EQ(SettledSettings(run, controls[kButton]), stored);
    ASSERT_TRUE(Settle(controls[kButton]));
    EXPECT_EQ(run.OpenBox(), nullptr) << ReadBox(run.OpenBox()).text;
  }
  // The fields keep what the user typed, drawn or not.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(TextOf(controls[fields[i]]), texts[i]);
  }
  EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PressTest,
    testing::Values(
        PressCase{"Drawn", {"3", nullptr, nullptr, nullptr}, std::nullopt},
        // Stored as typed, not in a normal form.
        PressCase{"StoredAsTyped", {"+03", nullptr, " -1", "$A"}, std::nullopt},
        PressCase{
            "NotAnInteger", {nullptr, "x", nullptr, nullptr}, "'x' is not a valid integer value."},
        PressCase{"BlankAfterTheDigits",
                  {nullptr, "100 ", nullptr, nullptr},
                  "'100 ' is not a valid integer value."},
        PressCase{
            "ResolutionZero", {nullptr, "0", nullptr, nullptr}, "Floating point division by zero."},
        PressCase{
            "PeriodsZero", {"0", nullptr, nullptr, nullptr}, "Floating point division by zero."},
        PressCase{"PeriodsZeroMinimumIsMaximum",
                  {"0", nullptr, "2", nullptr},
                  "Invalid floating point operation."},
        // The resolution is read first: its zero is reported before the others' texts.
        PressCase{"ResolutionZeroBeforeBadTexts",
                  {"p", "0", "m", "M"},
                  "Floating point division by zero."}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// ---- Size changes, the state, and closing ----

TEST_F(EventsTest, EveryResizeFitsTheChartAndStoresTheSize) {
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  const HWND main = run.FindMainWindow();
  for (const Design size : {Design{640, 480}, Design{300, 120}, Design{200, 90}}) {
    SCOPED_TRACE(size.width);
    Resize(main, size);
    const std::string width = "Width=" + std::to_string(size.width);
    const std::string height = "Height=" + std::to_string(size.height);
    EXPECT_EQ(SettledSettings(run, controls[kButton]), Ini({width.c_str(), height.c_str()}));
    ExpectOuterSize(main, size);
    // Below the margins the chart has no room at all.
    ExpectChartFitted(controls[kChart], size);
    // Only the chart changes: the button stays where it was.
    EXPECT_EQ(PlaceOf(controls[kButton]).left, S().Layout(102));
  }
}

// A size change past the free area (the user drags the frame past the screen's edge) ends
// within it, and that is what is stored.
TEST_F(EventsTest, AResizePastTheFreeAreaIsHeldWithinIt) {
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  const HWND main = run.FindMainWindow();
  const Design free = FreeArea();
  Resize(main, {free.width + 200, free.height + 100});
  const std::string width = "Width=" + std::to_string(free.width);
  const std::string height = "Height=" + std::to_string(free.height);
  EXPECT_EQ(SettledSettings(run, controls[kButton]), Ini({width.c_str(), height.c_str()}));
  ExpectOuterSize(main, free);
  ExpectChartFitted(controls[kChart], free);
}

TEST_F(EventsTest, MinimiseAndRestoreStoreTheNormalSizeAndMaximiseItsOwn) {
  RadozRun run(Ini({"Width=520", "Height=420"}));
  run.Start();
  std::vector<HWND> controls;
  const HWND main = Shown(run, controls);
  ASSERT_NE(main, nullptr);
  const std::string normal = Ini({"Width=520", "Height=420"});
  ASSERT_EQ(SettledSettings(run, controls[kButton]), normal);
  const RECT chartBefore = PlaceOf(controls[kChart]);
  for (const int command : {SW_MINIMIZE, SW_RESTORE}) {
    SCOPED_TRACE(command);
    // Behind the program's back, so that a FormResize that runs shows.
    fixture::WriteBytes(run.SettingsPath(), Ini({"Width=1", "Height=1"}));
    ShowWindowAsync(main, command);
    EXPECT_EQ(SettledSettings(run, controls[kButton]), normal);
    const RECT chart = PlaceOf(controls[kChart]);
    EXPECT_EQ(chart.right - chart.left, chartBefore.right - chartBefore.left);
  }
  ShowWindowAsync(main, SW_MAXIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(main) != FALSE; }));
  // The maximised window's frame hangs past the free area; what is stored is the free area.
  const Design free = FreeArea();
  const std::string stored = Ini({("Width=" + std::to_string(free.width)).c_str(),
                                  ("Height=" + std::to_string(free.height)).c_str()});
  EXPECT_EQ(SettledSettings(run, controls[kButton]), stored);
  // The chart fits the free area (its margins reach into the frame that hangs past it).
  const RECT chart = PlaceOf(controls[kChart]);
  EXPECT_EQ(chart.right - chart.left, S().Device(free.width - kChartWidthMargin));
  EXPECT_EQ(chart.bottom - chart.top, S().Device(free.height - kChartHeightMargin));
  ASSERT_EQ(run.Close(), std::optional<DWORD>(0));

  // The next start: the normal state, at the maximised size, within the free area.
  RadozRun again(stored);
  again.Start();
  const HWND next = Shown(again, controls);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(IsZoomed(next));
  ExpectOuterSize(next, free);
  ExpectWithinFreeArea(next);
}

TEST_F(EventsTest, ClosingWritesNothing) {
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  // Typed, not drawn: lost at close.
  Type(run.ThreadId(), controls[kPerioda], "9");
  const std::string handEdited = Ini({"Width=500", "Height=400", "; edited meanwhile"});
  fixture::WriteBytes(run.SettingsPath(), handEdited);
  EXPECT_EQ(run.Close(), std::optional<DWORD>(0));
  EXPECT_EQ(run.Settings(), handEdited);
}

// A settings file that becomes unwritable while the program runs: a read-only attribute, or
// a folder in its place.
class UnwritableLaterTest : public EventsTest, public testing::WithParamInterface<bool> {
 protected:
  void MakeUnwritable(const RadozRun& run) const {
    const std::wstring path = WideFromUtf8(run.SettingsPath());
    if (GetParam()) {
      ASSERT_NE(DeleteFileW(path.c_str()), FALSE);
      ASSERT_NE(CreateDirectoryW(path.c_str(), nullptr), FALSE);
    } else {
      ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
    }
  }
};

TEST_P(UnwritableLaterTest, AResizeShowsTheFailureAndTheChartIsFittedAllTheSame) {
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  const HWND main = run.FindMainWindow();
  MakeUnwritable(run);
  Resize(main, {610, 410});
  const auto box = run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, WriteFailure(run));
  EXPECT_FALSE(IsWindowEnabled(main));
  ExpectChartFitted(controls[kChart], {610, 410});
  run.PressOk(*box);
  EXPECT_EQ(SettledSettings(run, controls[kButton]), GetParam() ? "" : kNewFile);
}

TEST_P(UnwritableLaterTest, APressDrawsThenShowsTheFailure) {
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  const HWND main = run.FindMainWindow();
  MakeUnwritable(run);
  Type(run.ThreadId(), controls[kPerioda], "3");
  PostPress(controls[kButton]);
  const auto box = run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, WriteFailure(run));
  EXPECT_EQ(box->owner, main);
  run.PressOk(*box);
  EXPECT_EQ(SettledSettings(run, controls[kButton]), GetParam() ? "" : kNewFile);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnwritableLaterTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("AFolder") : std::string("ReadOnly");
                         });

TEST_F(EventsTest, SizeChangesReachTheProgramWhileABoxIsOpen) {
  RadozRun run;
  std::vector<HWND> controls;
  ASSERT_TRUE(StartedAsNew(run, controls));
  const HWND main = run.FindMainWindow();
  Type(run.ThreadId(), controls[kRes], "x");
  PostPress(controls[kButton]);
  const auto box = run.WaitForBox();
  ASSERT_TRUE(box.has_value());
  // The system imposes a size meanwhile: FormResize runs inside the box's loop.
  Resize(main, {560, 430});
  EXPECT_EQ(SettledSettings(run, controls[kButton]), Ini({"Width=560", "Height=430"}));
  EXPECT_TRUE(run.BoxIsOpen());
  run.PressOk(*box);
}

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
