// TForm1's handlers over a fake window: the shared scenarios' stored file and steps give the
// reads, writes, resizes, draws and boxes, in the order they happen. Every row runs twice:
// with a window that reports a size it is given at once (as a Win32 window does) and with one
// that reports it only when it is shown (as a hidden Qt window does); both give the same log.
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
#include "tests/scenarios/window_scenarios.h"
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

using scenario::NameOf;
using scenario::Text;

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
    captions.push_back(caption);
    m_log.push_back(scenario::BoxEntry(text, points()));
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
  std::vector<std::string> captions;
  // How many boxes are open now, and the most that were open at once.
  int open = 0;
  int deepest = 0;

 private:
  Log& m_log;
};

// The fake window's windowing system, in the shared scenarios' terms.
constexpr scenario::Desk kDesk{kMadeSize, kSmallest, kFreeArea, kMaximised, kLargest};

class FormHandlers : public ::testing::TestWithParam<std::tuple<std::size_t, Reports>> {
 protected:
  static const std::vector<scenario::Scenario>& Rows() {
    static const std::vector<scenario::Scenario> rows = scenario::Scenarios(kDesk);
    return rows;
  }
};

// Every row of the shared table, with the whole log in order.
TEST_P(FormHandlers, StoredFileAndStepsGiveTheLog) {
  const auto& [index, reports] = GetParam();
  const scenario::Scenario& row = Rows()[index];
  test::LoggedSettings settings;
  if (row.file) {
    settings.Write(*row.file);
  }
  // The settings and the window log into one list, so their order shows.
  Log& log = settings.log;
  LoggingBox box(log);
  std::unique_ptr<TForm1> form;
  FakeWindow* window = nullptr;
  box.points = [&window] { return window != nullptr ? window->Points() : 0; };
  std::optional<Size> lastSize;
  Log expected;
  // The file as the stages leave it.
  scenario::Lines file = row.file.value_or(scenario::Lines{});
  for (const scenario::Stage& stage : row.stages) {
    const scenario::Step& step = stage.step;
    SCOPED_TRACE(scenario::Describe(row, stage));
    settings.Take(step);
    switch (step.kind) {
      case scenario::Kind::Start:
        form = CreateForm(
            [&](TForm1& made) {
              auto fake = std::make_unique<FakeWindow>(made, log, reports);
              window = fake.get();
              return fake;
            },
            box, kTitle, settings.Factory());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Form1, form.get());
        break;
      case scenario::Kind::Show:
        window->Show();
        break;
      case scenario::Kind::Type:
        window->Type(step.field, step.text);
        break;
      case scenario::Kind::Press:
        form->Button1Clicked();
        break;
      case scenario::Kind::Drag:
        window->Drag(step.size);
        break;
      case scenario::Kind::Minimise:
        window->SetState(WindowState::Minimised);
        break;
      case scenario::Kind::Maximise:
        window->SetState(WindowState::Maximised);
        break;
      case scenario::Kind::Restore:
        window->SetState(WindowState::Normal);
        break;
      case scenario::Kind::Close:
        form.reset();
        window = nullptr;
        EXPECT_EQ(Form1, nullptr);
        break;
      default:  // the settings file's steps
        break;
      case scenario::Kind::DragWhileTheNextBoxIsOpen:
        box.whileOpen = [&window, size = step.size] { window->Drag(size); };
        break;
      case scenario::Kind::ImposedDrag:
        window->ImposedDrag(step.size);
        break;
      case scenario::Kind::ImposedDragWhileTheNextBoxIsOpen:
        box.whileOpen = [&window, size = step.size] { window->ImposedDrag(size); };
        break;
      case scenario::Kind::Posted:
        form->ShowHeldBoxes();
        break;
    }
    for (const std::string& entry : stage.log) {
      expected.push_back(scenario::WithPath(entry, settings.Path()));
    }
    file = scenario::FileAfter(file, stage);
    EXPECT_EQ(settings.Lines(), file);
    if (window != nullptr) {
      lastSize = window->OuterSize();
    }
  }
  EXPECT_EQ(log, expected);
  EXPECT_EQ(settings.Lines(), row.after);
  EXPECT_EQ(file, row.after) << "the row's file at the end is not what its writes leave";
  EXPECT_EQ(lastSize, row.window);
  EXPECT_EQ(box.captions, std::vector<std::string>(box.captions.size(), kTitle));
  if (window != nullptr) {
    std::vector<std::string> fields;
    for (const Field field : {Field::edtPerioda, Field::edtRes, Field::edtMin, Field::edtMax}) {
      fields.push_back(window->FieldText(field));
    }
    EXPECT_EQ(fields, scenario::FieldsAfter(row));
    EXPECT_EQ(window->Points(), scenario::LastPoints(expected).value_or(0));
  }
  form.reset();
  EXPECT_EQ(Form1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormHandlers,
    ::testing::Combine(::testing::Range<std::size_t>(0, scenario::Scenarios(kDesk).size()),
                       ::testing::Values(Reports::AtOnce, Reports::WhenShown)),
    [](const auto& info) {
      return scenario::Scenarios(kDesk)[std::get<0>(info.param)].name + "_" +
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
  EXPECT_TRUE(scenario::IsBoxEntry(log[0])) << log[0];
  EXPECT_EQ(box.captions, std::vector<std::string>{kTitle});
  EXPECT_EQ(settings.Bytes(), "");
}

// A form over a fake window that reports at once, made but not created (no handler run),
// its window's and its settings' calls in one log.
struct MadeForm {
  MadeForm() {
    box.points = [] { return std::size_t{0}; };
  }
  [[nodiscard]] FakeWindow& Window() { return static_cast<FakeWindow&>(form.View()); }
  [[nodiscard]] std::string WriteFailure() const {
    return scenario::BoxEntry("Unable to write to " + settings.Path() + ".", 0);
  }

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
  EXPECT_EQ(made.log, (Log{"fit 389x383", "open", "write Width=640", "close", "post",
                           scenario::BoxEntry("the chart could not follow.", 0),
                           made.WriteFailure(), scenario::BoxEntry("painting went wrong.", 0)}));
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
  EXPECT_EQ(made.log,
            (Log{"fit 389x383", "open", "write Width=640", "close", "post", made.WriteFailure(),
                 "fit 399x393", "open", "write Width=650", "close", "post", made.WriteFailure()}));
}

// A failure in the view's own handling of an event goes to the box at Failed().
TEST(TForm1, AFailureElsewhereInTheViewIsShownInTheBox) {
  MadeForm made;
  FailElsewhere(made.form, "painting went wrong");
  EXPECT_EQ(made.log, Log{scenario::BoxEntry("painting went wrong.", 0)});
  EXPECT_EQ(made.box.captions, std::vector<std::string>{kTitle});
}

}  // namespace
}  // namespace radoz
