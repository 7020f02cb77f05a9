// TForm1's handlers over a fake window: a stored file and the user's steps give the reads,
// writes, resizes, draws and boxes, in the order they happen. Every row runs twice: with a
// window that reports a size it is given at once (as a Win32 window does) and with one that
// reports it only when it is shown (as a hidden Qt window does); both give the same log.
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/series_sink.h"
#include "tests/ui/logged_settings.h"
#include "ui/error_box.h"
#include "ui/form_view.h"

namespace radoz {
namespace {

using Log = std::vector<std::string>;

// The box's caption: the application title, which is not the window's "Radoz".
constexpr const char* kTitle = "Abc";

// The fake window is made at the layout's client size plus a frame. Its windowing system is
// as loose as Windows: it lets a window grow a frame's width past the screen (1280 x 1024,
// less a taskbar of 30 pixels), and a maximised window's frame hangs 8 pixels past the free
// area on each side. Only the handlers hold a size within the free area.
constexpr Size kMadeSize{651, 522};
constexpr Size kSmallest{120, 30};
constexpr Size kLargest{1292, 1036};
constexpr Size kFreeArea{1280, 994};
constexpr Size kMaximised{1296, 1010};

std::string Text(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

const char* NameOf(Field field) {
  switch (field) {
    case Field::edtPerioda:
      return "edtPerioda";
    case Field::edtRes:
      return "edtRes";
    case Field::edtMin:
      return "edtMin";
    case Field::edtMax:
      return "edtMax";
  }
  return "?";
}

// The chart's series: the values alone.
class FakeSeries final : public SeriesSink {
 public:
  void Clear() override { m_values.clear(); }
  void Release() noexcept override { std::vector<double>().swap(m_values); }
  std::span<double> AppendIndexed(std::size_t count, TColor /*color*/) override {
    m_values.resize(m_values.size() + count);
    return std::span<double>(m_values).last(count);
  }
  void Written(std::size_t /*first*/, std::size_t /*count*/) noexcept override {}
  void Reserve(std::size_t count) override { m_values.reserve(count); }
  [[nodiscard]] double BytesPerPoint() const override { return sizeof(double); }
  [[nodiscard]] std::size_t Count() const noexcept { return m_values.size(); }

 private:
  std::vector<double> m_values;
};

enum class Reports { AtOnce, WhenShown };

void PrintTo(Reports reports, std::ostream* out) {
  *out << (reports == Reports::AtOnce ? "ReportedAtOnce" : "ReportedWhenShown");
}

// The window on screen, as far as the handlers see it, and what the user and the windowing
// system do to it. Everything the handlers do to it is logged; so is every call that came
// while Form1 was not this window's TForm1.
class FakeWindow final : public FormView {
 public:
  FakeWindow(TForm1& form, Log& log, Reports reports)
      : m_form(form), m_log(log), m_reports(reports) {
    Check();
  }

  [[nodiscard]] std::string FieldText(Field field) const override {
    Check();
    return m_fields[static_cast<std::size_t>(field)];
  }
  void SetFieldText(Field field, const std::string& text) override {
    Check();
    m_log.push_back(std::string(NameOf(field)) + "=" + text);
    m_fields[static_cast<std::size_t>(field)] = text;
  }
  [[nodiscard]] Size OuterSize() const override {
    Check();
    return m_state == WindowState::Maximised ? kMaximised : m_normal;
  }
  [[nodiscard]] Size FreeArea() const override {
    Check();
    return kFreeArea;
  }
  [[nodiscard]] WindowState State() const override { return m_state; }
  void ApplyOuterSize(Size size) override {
    Check();
    m_log.push_back("apply " + Text(size));
    const Size before = m_normal;
    m_normal = Held(size);
    // As a Win32 window reports every size: a report from inside the form's own change is
    // not imposed, and its box shows at once.
    if (m_reports == Reports::AtOnce && m_normal != before) {
      Imposed();
    }
  }
  void FitChart(Size size) override {
    Check();
    m_log.push_back("fit " + Text(size));
    if (onFit) {
      onFit();
    }
  }
  // Runs inside each fit, as the chart's own handling of its new size.
  std::function<void()> onFit;
  [[nodiscard]] SeriesSink& Series() override { return m_series; }
  void BeginBusy() override {
    Check();
    m_log.push_back("busy");
  }
  void EndBusy() noexcept override {
    m_log.push_back("idle, " + std::to_string(m_series.Count()) + " points");
  }

  void Type(Field field, const std::string& text) {
    m_fields[static_cast<std::size_t>(field)] = text;
  }
  // Showing reports the size once more.
  void Show() { m_form.SizeReported(); }
  // The user drags the frame: the windowing system reports each size it lets the window have.
  void Drag(Size size) {
    m_normal = Held(size);
    m_form.SizeReported();
  }
  // The same, sent from inside the windowing system's own handling of an event: a box that
  // is held waits for the message the window posts itself.
  void ImposedDrag(Size size) {
    m_normal = Held(size);
    Imposed();
  }
  void SetState(WindowState state) {
    m_state = state;
    m_form.SizeReported();
  }
  [[nodiscard]] std::size_t Points() const noexcept { return m_series.Count(); }

 private:
  static Size Held(Size size) {
    return {std::clamp(size.width, kSmallest.width, kLargest.width),
            std::clamp(size.height, kSmallest.height, kLargest.height)};
  }
  void Imposed() {
    if (m_form.SizeImposed()) {
      m_log.push_back("post");
    }
  }
  void Check() const {
    if (Form1 != &m_form) {
      m_log.push_back("Form1 is not this window");
    }
  }

  TForm1& m_form;
  Log& m_log;
  Reports m_reports;
  std::string m_fields[4] = {"2", "", "edtMin", "edtMax"};
  Size m_normal = kMadeSize;
  WindowState m_state = WindowState::Normal;
  FakeSeries m_series;
};

// Logs each box with the points the series held as it showed; a step given to it runs while
// it is open, as the windowing system's events are delivered inside the box's own loop.
class LoggingBox final : public ErrorBox {
 public:
  explicit LoggingBox(Log& log) : m_log(log) {}
  void Show(const std::string& caption, const std::string& text) override {
    m_log.push_back("box " + caption + ": " + text + " (" + std::to_string(points()) + " points)");
    deepest = std::max(deepest, ++open);
    if (whileOpen) {
      const std::function<void()> step = std::move(whileOpen);
      whileOpen = nullptr;
      step();
    }
    --open;
  }
  std::function<std::size_t()> points;
  std::function<void()> whileOpen;
  // How many boxes are open now, and the most that were open at once.
  int open = 0;
  int deepest = 0;

 private:
  Log& m_log;
};

// What a step does, given the running program.
struct World {
  test::LoggedSettings& settings;
  LoggingBox& box;
  Log& log;
  Reports reports;
  std::unique_ptr<TForm1>& form;
  FakeWindow* window = nullptr;
};

struct Step {
  const char* what;
  std::function<void(World&)> run;
};

Step Start() {
  return {"start", [](World& w) {
            w.form = CreateForm(
                [&w](TForm1& form) {
                  auto window = std::make_unique<FakeWindow>(form, w.log, w.reports);
                  w.window = window.get();
                  return window;
                },
                w.box, kTitle, w.settings.Factory());
          }};
}
Step Show() {
  return {"show", [](World& w) { w.window->Show(); }};
}
Step Type(Field field, std::string text) {
  return {"type", [field, text](World& w) { w.window->Type(field, text); }};
}
Step Press() {
  return {"press", [](World& w) { w.form->Button1Clicked(); }};
}
Step Drag(int width, int height) {
  return {"drag", [width, height](World& w) { w.window->Drag({width, height}); }};
}
Step ImposedDrag(int width, int height) {
  return {"imposed drag", [width, height](World& w) { w.window->ImposedDrag({width, height}); }};
}
// The message the window posted itself arrives.
Step Posted() {
  return {"posted", [](World& w) { w.form->ShowHeldBoxes(); }};
}
Step Minimise() {
  return {"minimise", [](World& w) { w.window->SetState(WindowState::Minimised); }};
}
Step Maximise() {
  return {"maximise", [](World& w) { w.window->SetState(WindowState::Maximised); }};
}
Step Restore() {
  return {"restore", [](World& w) { w.window->SetState(WindowState::Normal); }};
}
Step Unwritable() {
  return {"unwritable", [](World& w) { w.settings.MakeUnwritable(); }};
}
Step FailWritesOf(std::string key) {
  return {"fail writes", [key](World& w) { w.settings.FailWritesOf(key); }};
}
// `step` runs while the next box is open.
Step WhileTheNextBoxIsOpen(Step step) {
  return {"while the box is open",
          [step](World& w) { w.box.whileOpen = [&w, step] { step.run(w); }; }};
}

// Pieces of the expected logs.
Log Join(std::initializer_list<Log> pieces) {
  Log all;
  for (const Log& piece : pieces) {
    all.insert(all.end(), piece.begin(), piece.end());
  }
  return all;
}

Log GetParam(const std::string& perioda, const std::string& res, const std::string& min,
             const std::string& max) {
  return {"open",          "read Period", "edtPerioda=" + perioda, "read Resolution",
          "edtRes=" + res, "read Min",    "edtMin=" + min,         "read Max",
          "edtMax=" + max, "close"};
}
const Log kDefaults = GetParam("2", "100", "1", "2");
const Log kReadSize{"read Width", "read Height"};

Log Apply(int width, int height) {
  return {"apply " + Text({width, height})};
}

// One FormResize that stores `stored` after fitting the chart to `chart`.
Log Resize(Size chart, Size stored) {
  return {"fit " + Text(chart), "open", "write Width=" + std::to_string(stored.width),
          "write Height=" + std::to_string(stored.height), "close"};
}

Log Draw(int points) {
  return {"busy", "idle, " + std::to_string(points) + " points"};
}

Log Box(const std::string& text, int points) {
  return {"box " + std::string(kTitle) + ": " + text + " (" + std::to_string(points) + " points)"};
}

Log SetParam(const std::string& perioda, const std::string& res, const std::string& min,
             const std::string& max) {
  return {"open",
          "write Period=" + perioda,
          "write Resolution=" + res,
          "write Min=" + min,
          "write Max=" + max,
          "close"};
}

// A first start without a file: both dimensions change, each runs FormResize.
const Log kFirstStart = Join({{"open"},
                              kDefaults,
                              kReadSize,
                              Apply(500, 522),
                              Resize({249, 425}, {500, 522}),
                              Apply(500, 400),
                              Resize({249, 303}, {500, 400}),
                              Draw(201),
                              {"close"}});
const Log kFirstStartFile{"[Param]", "Width=500", "Height=400"};

// A start whose stored size the free area cannot hold: the free area, a dimension at a time.
const Log kStartHeldToTheFreeArea = Join({{"open"},
                                          kDefaults,
                                          kReadSize,
                                          Apply(1280, 522),
                                          Resize({1029, 425}, {1280, 522}),
                                          Apply(1280, 994),
                                          Resize({1029, 897}, {1280, 994}),
                                          Draw(201),
                                          {"close"}});

const std::string kWriteFailure = "Unable to write to {path}.";

const Log kStoredParams{"[Param]", "Period=7", "Resolution=50", "Min=-3", "Max=3"};
const Log kStoredParamsRead = GetParam("7", "50", "-3", "3");

struct Row {
  const char* name;
  std::optional<Log> file;  // the file at the start; none when there is no file
  std::vector<Step> steps;
  Log log;                   // "{path}" stands for the settings file's path
  std::optional<Log> after;  // the file's lines at the end, where the row says
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

Log WithPath(Log log, const std::string& path) {
  for (std::string& entry : log) {
    for (std::size_t at = entry.find("{path}"); at != std::string::npos;
         at = entry.find("{path}", at + path.size())) {
      entry.replace(at, 6, path);
    }
  }
  return log;
}

class FormHandlers : public ::testing::TestWithParam<std::tuple<Row, Reports>> {};

TEST_P(FormHandlers, StoredFileAndStepsGiveTheLog) {
  const auto& [row, reports] = GetParam();
  test::LoggedSettings settings;
  if (row.file) {
    settings.Write(*row.file);
  }
  // The settings and the window log into one list, so their order shows.
  Log& log = settings.log;
  LoggingBox box(log);
  std::unique_ptr<TForm1> form;
  World world{settings, box, log, reports, form};
  box.points = [&world] { return world.window != nullptr ? world.window->Points() : 0; };
  for (const Step& step : row.steps) {
    SCOPED_TRACE(step.what);
    step.run(world);
  }
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Form1, form.get());
  EXPECT_EQ(log, WithPath(row.log, settings.Path()));
  if (row.after) {
    EXPECT_EQ(settings.Lines(), *row.after);
  }
  form.reset();
  EXPECT_EQ(Form1, nullptr);
}

const Row kRows[] = {
    {"FirstStartWithoutAFile", std::nullopt, {Start(), Show()}, kFirstStart, kFirstStartFile},
    {"StoredParametersAndSize",
     Join({kStoredParams, {"Width=600", "Height=450"}}),
     {Start(), Show()},
     Join({{"open"},
           kStoredParamsRead,
           kReadSize,
           Apply(600, 522),
           Resize({349, 425}, {600, 522}),
           Apply(600, 450),
           Resize({349, 353}, {600, 450}),
           Draw(351),
           {"close"}}),
     Join({kStoredParams, {"Width=600", "Height=450"}})},
    {"ADimensionEqualToTheCurrentOneRunsNoResize",
     Log{"[Param]", "Width=651", "Height=300"},
     {Start(), Show()},
     Join({{"open"},
           kDefaults,
           kReadSize,
           Apply(651, 522),
           Apply(651, 300),
           Resize({400, 203}, {651, 300}),
           Draw(201),
           {"close"}}),
     Log{"[Param]", "Width=651", "Height=300"}},
    // The chart keeps the layout's size until the first size change.
    {"BothDimensionsAsMadeRunNoResize",
     Log{"[Param]", "Width=651", "Height=522"},
     {Start(), Show()},
     Join({{"open"}, kDefaults, kReadSize, Apply(651, 522), Apply(651, 522), Draw(201), {"close"}}),
     Log{"[Param]", "Width=651", "Height=522"}},
    // The smallest window is held as the screen is; the chart has no room below the margins.
    {"ASizeBelowTheSmallestIsHeld",
     Log{"[Param]", "Width=-50", "Height=0"},
     {Start()},
     Join({{"open"},
           kDefaults,
           kReadSize,
           Apply(120, 522),
           Resize({0, 425}, {120, 522}),
           Apply(120, 30),
           Resize({0, 0}, {120, 30}),
           Draw(201),
           {"close"}}),
     Log{"[Param]", "Width=120", "Height=30"}},
    // A size past the screen's free area is held within it before it is applied, though the
    // windowing system would take more.
    {"ASizeBeyondTheScreenIsHeld",
     Log{"[Param]", "Width=5000", "Height=96"},
     {Start()},
     Join({{"open"},
           kDefaults,
           kReadSize,
           Apply(1280, 522),
           Resize({1029, 425}, {1280, 522}),
           Apply(1280, 96),
           Resize({1029, 0}, {1280, 96}),
           Draw(201),
           {"close"}}),
     Log{"[Param]", "Width=1280", "Height=96"}},
    {"AHugeStoredSizeOpensTheFreeArea",
     Log{"[Param]", "Width=99999", "Height=99999"},
     {Start(), Show()},
     kStartHeldToTheFreeArea,
     Log{"[Param]", "Width=1280", "Height=994"}},
    // A stored size that is no integer: the fields are filled, no dimension is applied,
    // nothing is drawn, the file keeps the bad text until the next size change stores both.
    {"StoredWidthNoInteger",
     Join({kStoredParams, {"Width=wide", "Height=300"}}),
     {Start(), Show(), Drag(520, 410)},
     Join({{"open"},
           kStoredParamsRead,
           {"read Width", "close"},
           Box("'wide' is not a valid integer value.", 0),
           Resize({269, 313}, {520, 410})}),
     Join({kStoredParams, {"Width=520", "Height=410"}})},
    {"StoredWidthEmpty",
     Join({kStoredParams, {"Width=", "Height=300"}}),
     {Start(), Show()},
     Join({{"open"},
           kStoredParamsRead,
           {"read Width", "close"},
           Box("'' is not a valid integer value.", 0)}),
     Join({kStoredParams, {"Width=", "Height=300"}})},
    // A valid width is not applied either when the height is bad.
    {"StoredHeightNoInteger",
     Join({kStoredParams, {"Width=600", "Height=12px"}}),
     {Start(), Show()},
     Join({{"open"},
           kStoredParamsRead,
           kReadSize,
           {"close"},
           Box("'12px' is not a valid integer value.", 0)}),
     Join({kStoredParams, {"Width=600", "Height=12px"}})},
    // The draw at the start comes after the size has been applied and stored.
    {"DrawFailsAtStart",
     Log{"[Param]", "Width=520", "Height=380", "Period=dva"},
     {Start(), Show()},
     Join({{"open"},
           GetParam("dva", "100", "1", "2"),
           kReadSize,
           Apply(520, 522),
           Resize({269, 425}, {520, 522}),
           Apply(520, 380),
           Resize({269, 283}, {520, 380}),
           Draw(0),
           {"close"},
           Box("'dva' is not a valid integer value.", 0)}),
     Log{"[Param]", "Width=520", "Height=380", "Period=dva"}},
    // Each FormResize ends at its first write, with its own box; FormCreate goes on, and the
    // chart is drawn. A press draws first, then shows the write failure.
    {"UnwritableAtStart",
     std::nullopt,
     {Unwritable(), Start(), Show(), Type(Field::edtPerioda, "3"), Press()},
     Join({{"open"},
           kDefaults,
           kReadSize,
           Apply(500, 522),
           {"fit 249x425", "open", "write Width=500", "close"},
           Box(kWriteFailure, 0),
           Apply(500, 400),
           {"fit 249x303", "open", "write Width=500", "close"},
           Box(kWriteFailure, 0),
           Draw(201),
           {"close"},
           Draw(301),
           {"open", "write Period=3", "close"},
           Box(kWriteFailure, 301)}),
     std::nullopt},
    // Accepted texts are stored exactly as typed, each taken just before its write.
    {"PressStoresTheFieldsAsTyped",
     std::nullopt,
     {Start(), Type(Field::edtPerioda, "+03"), Type(Field::edtRes, "$10"), Press()},
     Join({kFirstStart, Draw(49), SetParam("+03", "$10", "1", "2")}),
     Join({kFirstStartFile, {"Period=+03", "Resolution=$10", "Min=1", "Max=2"}})},
    // A run of no points is a draw that succeeds.
    {"PressWithANegativeCountStoresTheFields",
     std::nullopt,
     {Start(), Type(Field::edtRes, "-100"), Press()},
     Join({kFirstStart, Draw(0), SetParam("2", "-100", "1", "2")}),
     Join({kFirstStartFile, {"Period=2", "Resolution=-100", "Min=1", "Max=2"}})},
    // A press whose draw fails: the box, an empty chart, nothing stored.
    {"PressWithAFieldThatIsNoInteger",
     std::nullopt,
     {Start(), Type(Field::edtRes, "sto"), Press()},
     Join({kFirstStart, Draw(0), Box("'sto' is not a valid integer value.", 0)}),
     kFirstStartFile},
    {"PressWithZeroResolution",
     std::nullopt,
     {Start(), Type(Field::edtRes, "0"), Press()},
     Join({kFirstStart, Draw(0), Box("Floating point division by zero.", 0)}),
     kFirstStartFile},
    // The keys written before the failing one keep their new values.
    {"SetParamFailsHalfWay",
     std::nullopt,
     {Start(), FailWritesOf("Min"), Type(Field::edtPerioda, "4"), Press()},
     Join({kFirstStart,
           Draw(401),
           {"open", "write Period=4", "write Resolution=100", "write Min=1", "close"},
           Box(kWriteFailure, 401)}),
     Join({kFirstStartFile, {"Period=4", "Resolution=100"}})},
    // Every size the system reports runs FormResize once; a repeated report runs nothing.
    {"DraggingTheFrame",
     std::nullopt,
     {Start(), Show(), Drag(700, 500), Drag(700, 500), Drag(300, 200), Show()},
     Join({kFirstStart, Resize({449, 403}, {700, 500}), Resize({49, 103}, {300, 200})}),
     Log{"[Param]", "Width=300", "Height=200"}},
    // Minimise, restore and maximise each run FormResize once: the normal size while
    // minimised (the chart keeps its size), the maximised size while maximised.
    {"MinimiseRestoreMaximise",
     std::nullopt,
     {Start(), Show(), Drag(600, 450), Minimise(), Restore(), Maximise(), Restore()},
     Join({kFirstStart, Resize({349, 353}, {600, 450}), Resize({349, 353}, {600, 450}),
           Resize({349, 353}, {600, 450}), Resize({1029, 897}, {1280, 994}),
           Resize({349, 353}, {600, 450})}),
     Log{"[Param]", "Width=600", "Height=450"}},
    // A maximised window stores the free area, not its frame past it, and the next start
    // opens a window within the screen.
    {"MaximisedThenStartedAgain",
     std::nullopt,
     {Start(), Show(), Maximise(), Start(), Show()},
     Join({kFirstStart, Resize({1029, 897}, {1280, 994}), kStartHeldToTheFreeArea}),
     Log{"[Param]", "Width=1280", "Height=994"}},
    // A drag past the free area (the windowing system lets it) is held back within it, and
    // only the held size is stored.
    {"DraggedPastTheFreeArea",
     std::nullopt,
     {Start(), Show(), Drag(1400, 1100), Drag(1400, 600)},
     Join({kFirstStart, Apply(1280, 994), Resize({1029, 897}, {1280, 994}), Apply(1280, 600),
           Resize({1029, 503}, {1280, 600})}),
     Log{"[Param]", "Width=1280", "Height=600"}},
    // The chart is fitted before the write that fails; a failing Height keeps Width written.
    {"AWriteFailsWhileDragging",
     std::nullopt,
     {Start(), Show(), FailWritesOf("Height"), Drag(640, 420), Unwritable(), Drag(650, 420)},
     Join({kFirstStart,
           {"fit 389x323", "open", "write Width=640", "write Height=420", "close"},
           Box(kWriteFailure, 201),
           {"fit 399x323", "open", "write Width=650", "close"},
           Box(kWriteFailure, 201)}),
     std::nullopt},
    // A size change that the windowing system imposes while a box is open runs FormResize
    // inside the box's loop; its own failure shows a second box meanwhile.
    // A size the system imposes from inside its own handling of an event: FormResize runs
    // then, its box waits for the posted message; one that succeeds posts nothing.
    {"AnImposedSizeHoldsItsBoxForThePostedMessage",
     std::nullopt,
     {Start(), Show(), ImposedDrag(640, 480), Unwritable(), ImposedDrag(650, 490), Posted(),
      Posted()},
     Join({kFirstStart,
           Resize({389, 383}, {640, 480}),
           {"fit 399x393", "open", "write Width=650", "close", "post"},
           Box(kWriteFailure, 201)}),
     std::nullopt},
    // Whatever reaches the handlers next shows the held box first: a press, a size that is
    // not imposed, a failure elsewhere.
    {"APressBeforeThePostedMessageComesAfterTheHeldBox",
     std::nullopt,
     {Start(), Show(), Unwritable(), ImposedDrag(640, 480), Type(Field::edtRes, "sto"), Press(),
      Posted()},
     Join({kFirstStart,
           {"fit 389x383", "open", "write Width=640", "close", "post"},
           Box(kWriteFailure, 201),
           Draw(0),
           Box("'sto' is not a valid integer value.", 0)}),
     std::nullopt},
    {"AReportedSizeBeforeThePostedMessageComesAfterTheHeldBox",
     std::nullopt,
     {Start(), Show(), Unwritable(), ImposedDrag(640, 480), Drag(700, 500), Posted()},
     Join({kFirstStart,
           {"fit 389x383", "open", "write Width=640", "close", "post"},
           Box(kWriteFailure, 201),
           {"fit 449x403", "open", "write Width=700", "close"},
           Box(kWriteFailure, 201)}),
     std::nullopt},
    // Held boxes show one after another, in order; one held while a box is open follows it.
    {"ImposedSizesWhileAHeldBoxIsOpenFollowIt",
     std::nullopt,
     {Start(), Show(), Unwritable(), ImposedDrag(640, 480), ImposedDrag(650, 490),
      WhileTheNextBoxIsOpen(ImposedDrag(660, 500)), Posted(), Posted()},
     Join({kFirstStart,
           {"fit 389x383", "open", "write Width=640", "close", "post"},
           {"fit 399x393", "open", "write Width=650", "close", "post"},
           Box(kWriteFailure, 201),
           {"fit 409x403", "open", "write Width=660", "close", "post"},
           Box(kWriteFailure, 201),
           Box(kWriteFailure, 201)}),
     std::nullopt},
    {"ResizeWhileTheBoxIsOpen",
     std::nullopt,
     {Start(), Show(), Type(Field::edtRes, "sto"), WhileTheNextBoxIsOpen(Drag(640, 480)), Press()},
     Join({kFirstStart, Draw(0), Box("'sto' is not a valid integer value.", 0),
           Resize({389, 383}, {640, 480})}),
     Log{"[Param]", "Width=640", "Height=480"}},
    {"AFailingResizeWhileTheBoxIsOpen",
     std::nullopt,
     {Start(), Show(), Unwritable(), WhileTheNextBoxIsOpen(Drag(640, 480)), Press()},
     Join({kFirstStart,
           Draw(201),
           {"open", "write Period=2", "close"},
           Box(kWriteFailure, 201),
           {"fit 389x383", "open", "write Width=640", "close"},
           Box(kWriteFailure, 201)}),
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, FormHandlers,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(Reports::AtOnce, Reports::WhenShown)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  ::testing::PrintToString(std::get<1>(info.param));
                         });

// The window's construction fails (out of memory): Form1 referred to the window while it was
// being made, and refers to nothing afterwards; no handler ran and no box was shown, since
// there is no window to show it over. The failure goes to the caller.
TEST(CreateForm, AWindowThatCannotBeMadeIsNoWindow) {
  test::LoggedSettings settings;
  Log& log = settings.log;
  LoggingBox box(log);
  box.points = [] { return std::size_t{0}; };
  const TForm1* made = nullptr;
  const ViewMaker failing = [&made](TForm1& form) -> std::unique_ptr<FormView> {
    made = Form1;
    EXPECT_EQ(Form1, &form);
    throw std::bad_alloc();
  };
  EXPECT_THROW(static_cast<void>(CreateForm(failing, box, kTitle, settings.Factory())),
               std::bad_alloc);
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(log, Log{});
  EXPECT_EQ(settings.Bytes(), "");
}

// At the program's start the same failure is shown in the box, and there is no window.
TEST(CreateForm, AtStartAWindowThatCannotBeMadeIsReported) {
  test::LoggedSettings settings;
  Log& log = settings.log;
  LoggingBox box(log);
  box.points = [] { return std::size_t{0}; };
  const ViewMaker failing = [](TForm1&) -> std::unique_ptr<FormView> { throw std::bad_alloc(); };
  EXPECT_EQ(CreateFormOrReport(failing, box, kTitle, settings.Factory()), nullptr);
  EXPECT_EQ(Form1, nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("box " + std::string(kTitle) + ": ")) << log[0];
  EXPECT_EQ(settings.Bytes(), "");
}

// A form over a fake window that reports at once, made but not created (no handler run),
// its window's and its settings' calls in one log.
struct MadeForm {
  MadeForm() {
    box.points = [] { return std::size_t{0}; };
  }
  [[nodiscard]] FakeWindow& Window() { return static_cast<FakeWindow&>(form.View()); }

  test::LoggedSettings settings;
  Log& log = settings.log;
  LoggingBox box{log};
  TForm1 form{[this](TForm1& f) { return std::make_unique<FakeWindow>(f, log, Reports::AtOnce); },
              box, kTitle, settings.Factory()};
};

// A failure escapes the view's own handling of an event: Failed() at its catch point.
void FailElsewhere(TForm1& form, const char* message) {
  try {
    throw std::runtime_error(message);
  } catch (...) {
    form.Failed();
  }
}

// A failure elsewhere in the view while an imposed size runs (the chart's own handling of its
// new size) is held with the rest; the next failure shows the held box first, then its own.
TEST(TForm1, AFailureWhileAnImposedSizeRunsIsHeldAndShownInOrder) {
  MadeForm made;
  made.settings.MakeUnwritable();
  // The chart fails inside FormResize's fit; the write that follows fails too.
  made.Window().onFit = [&made] { FailElsewhere(made.form, "the chart could not follow"); };
  made.Window().ImposedDrag({640, 480});
  made.Window().onFit = nullptr;
  FailElsewhere(made.form, "painting went wrong");
  EXPECT_EQ(made.log, Join({{"fit 389x383", "open", "write Width=640", "close", "post"},
                            Box("the chart could not follow.", 0),
                            WithPath(Box(kWriteFailure, 0), made.settings.Path()),
                            Box("painting went wrong.", 0)}));
}

// A box's own loop delivers what the window posted itself: a box held meanwhile follows the
// open one rather than standing over it.
TEST(TForm1, HeldBoxesShowOneAtATime) {
  MadeForm made;
  made.settings.MakeUnwritable();
  made.Window().ImposedDrag({640, 480});
  made.box.whileOpen = [&made] {
    made.Window().ImposedDrag({650, 490});
    made.form.ShowHeldBoxes();
  };
  made.form.ShowHeldBoxes();
  EXPECT_EQ(made.box.deepest, 1);
  const Log box = WithPath(Box(kWriteFailure, 0), made.settings.Path());
  EXPECT_EQ(made.log, Join({{"fit 389x383", "open", "write Width=640", "close", "post"},
                            box,
                            {"fit 399x393", "open", "write Width=650", "close", "post"},
                            box}));
}

// A failure in the view's own handling of an event goes to the box at Failed().
TEST(TForm1, AFailureElsewhereInTheViewIsShownInTheBox) {
  MadeForm made;
  FailElsewhere(made.form, "painting went wrong");
  EXPECT_EQ(made.log, Box("painting went wrong.", 0));
}

}  // namespace
}  // namespace radoz
