// The whole flow of the window's handlers through the Qt window, against a real settings
// file in a folder of its own: the shared scenarios that the core runs over a fake window,
// here with Qt's own events, and what only the Qt window has (its real box, its cursor).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/qt/chart_view.h"
#include "tests/scenarios/window_scenarios.h"
#include "tests/ui/fixtures.h"
#include "ui/form1.h"
#include "ui/layout.h"
#include "ui/qt/form1_window.h"
#include "ui/qt/message_box.h"

namespace radoz {
namespace {

using test::LoggedSettings;
using test::RecordingErrorBox;

using Lines = std::vector<std::string>;

QStringList Fields(const Form1Window& window) {
  return {window.edtPerioda->text(), window.edtRes->text(), window.edtMin->text(),
          window.edtMax->text()};
}

// Lets the event loop run for a while, so that anything still on its way arrives.
void Settle() {
  QTest::qWait(100);
}

// The window's error box in the scenarios' words, logged among the settings' calls; a step
// given to it runs while it is open, as the windowing system's events are delivered inside
// a modal box's own loop.
class ScenarioBox final : public ErrorBox {
 public:
  explicit ScenarioBox(std::vector<std::string>& log) : m_log(log) {}
  void Show(const std::string& caption, const std::string& text) override {
    captions.push_back(caption);
    const std::size_t points = Form1 != nullptr ? Window(*Form1).Series1->Count() : 0;
    m_log.push_back(scenario::BoxEntry(text, points));
    if (whileOpen) {
      const std::function<void()> step = std::move(whileOpen);
      whileOpen = nullptr;
      step();
    }
  }
  std::vector<std::string> captions;
  std::function<void()> whileOpen;

 private:
  std::vector<std::string>& m_log;
};

QLineEdit* Edit(Form1Window& window, Field field) {
  switch (field) {
    case Field::edtPerioda:
      return window.edtPerioda;
    case Field::edtRes:
      return window.edtRes;
    case Field::edtMin:
      return window.edtMin;
    case Field::edtMax:
      return window.edtMax;
  }
  return nullptr;
}

// The platform's windowing system in the window's measure (the outer size where it knows the
// frame, else the client size: offscreen, or X11 without a window manager): the size the window
// is made with, as its view reads it before any handler; the smallest window; the screen's free
// area; what a plain window of its own takes when maximised. `frame` is what the measure adds
// to the client size.
scenario::Desk MeasuredDesk(QSize& frame) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> made = test::MakeForm(box, settings);
  const Size outer = Window(*made).OuterSize();
  frame = QSize(outer.width, outer.height) - Window(*made).size();
  const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
  QWidget probe;
  probe.showMaximized();
  const bool maximised = QTest::qWaitFor([&] { return probe.isMaximized(); });
  Settle();
  EXPECT_TRUE(maximised) << "a plain window does not maximise";
  // A maximised frame need not be the normal one (openbox drops the borders).
  const QSize wide = frame.isNull() ? probe.size() : probe.frameGeometry().size();
  return {outer, kMinimumWindowSize, {free.width(), free.height()}, {wide.width(), wide.height()}};
}

class Scenarios : public ::testing::TestWithParam<std::size_t> {};

// Every row of the shared table through the Qt window with Qt's own events: the settings'
// calls and the boxes in their order, the window's and the chart's sizes, the fields, the
// points and the file.
TEST_P(Scenarios, LeaveWhatTheWindowShows) {
  QSize frame;
  const scenario::Scenario row = scenario::Scenarios(MeasuredDesk(frame))[GetParam()];
  if (row.notOnQt != nullptr) {
    GTEST_SKIP() << row.notOnQt;
  }
  if (!frame.isNull() && row.notOnQtUnderAWindowManager != nullptr) {
    GTEST_SKIP() << row.notOnQtUnderAWindowManager;
  }
  LoggedSettings settings;
  if (row.file) {
    settings.Write(*row.file);
  }
  Lines& log = settings.log;
  ScenarioBox box(log);
  std::unique_ptr<TForm1> form;
  std::optional<Size> lastSize;
  Lines all;
  // The file as the stages leave it.
  Lines file = row.file.value_or(Lines{});
  for (const scenario::Stage& stage : row.stages) {
    const scenario::Step& step = stage.step;
    SCOPED_TRACE(scenario::Describe(row, stage));
    Form1Window* window = form != nullptr ? &Window(*form) : nullptr;
    const std::size_t before = log.size();
    // Steps that the windowing system delivers in its own time are waited for.
    bool later = false;
    std::function<bool()> done = [] { return true; };
    settings.Take(step);
    switch (step.kind) {
      case scenario::Kind::Start:
        form = CreateForm(QtWindowMaker(), box, test::Title(), settings.Factory());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Form1, form.get());
        break;
      case scenario::Kind::Show:
        test::ShowActive(*window);
        later = true;
        break;
      case scenario::Kind::Type:
        Edit(*window, step.field)->setText(QString::fromStdString(step.text));
        break;
      case scenario::Kind::Press:
        window->Button1->click();
        break;
      case scenario::Kind::Drag:
        window->resize(QSize(step.size.width, step.size.height) - frame);
        later = true;
        break;
      case scenario::Kind::Minimise:
        window->showMinimized();
        done = [window] { return window->isMinimized(); };
        later = true;
        break;
      case scenario::Kind::Maximise:
        window->showMaximized();
        done = [window] { return window->isMaximized(); };
        later = true;
        break;
      case scenario::Kind::Restore:
        window->showNormal();
        done = [window] { return !window->isMinimized() && !window->isMaximized(); };
        later = true;
        break;
      case scenario::Kind::Close:
        window->close();
        QApplication::processEvents();
        form.reset();
        EXPECT_EQ(Form1, nullptr);
        break;
      case scenario::Kind::ImposedDrag:
      case scenario::Kind::ImposedDragWhileTheNextBoxIsOpen:
      case scenario::Kind::Posted:
        FAIL() << "a row with a size the system imposes must say why Qt cannot run it";
      default:  // the settings file's steps
        break;
      case scenario::Kind::DragWhileTheNextBoxIsOpen:
        box.whileOpen = [window, frame, size = step.size] {
          window->resize(QSize(size.width, size.height) - frame);
          EXPECT_TRUE(QTest::qWaitFor([&] { return window->OuterSize() == size; }));
          Settle();
        };
        break;
    }
    Lines expected;
    for (const std::string& entry : stage.log) {
      if (scenario::IsSettingsEntry(entry) || scenario::IsBoxEntry(entry)) {
        expected.push_back(scenario::WithPath(entry, settings.Path()));
      }
    }
    if (later) {
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return done() && log.size() >= before + expected.size(); }));
      Settle();
    }
    EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()), expected);
    all.insert(all.end(), stage.log.begin(), stage.log.end());
    file = scenario::FileAfter(file, stage);
    EXPECT_EQ(settings.Lines(), file);
    if (form == nullptr) {
      continue;
    }
    window = &Window(*form);
    if (const auto fit = scenario::LastFit(stage.log)) {
      EXPECT_EQ(window->Chart1->size(), QSize(fit->width, fit->height));
    }
    lastSize = window->OuterSize();
  }
  EXPECT_EQ(settings.Lines(), row.after);
  EXPECT_EQ(lastSize, row.window);
  EXPECT_EQ(box.captions, Lines(box.captions.size(), test::Title()));
  if (form != nullptr) {
    Form1Window& window = Window(*form);
    if (!scenario::LastFit(all)) {
      EXPECT_EQ(window.Chart1->size(), QSize(400, 425)) << "the layout's chart";
    }
    const Lines fields = scenario::FieldsAfter(row);
    EXPECT_EQ(Fields(window),
              (QStringList{QString::fromStdString(fields[0]), QString::fromStdString(fields[1]),
                           QString::fromStdString(fields[2]), QString::fromStdString(fields[3])}));
    EXPECT_EQ(window.Series1->Count(), scenario::LastPoints(all).value_or(0));
  }
}

// The rows' number and names are the same on any desk; the screen is known only once the
// application object is made.
INSTANTIATE_TEST_SUITE_P(Table, Scenarios,
                         ::testing::Range<std::size_t>(0, scenario::Scenarios({}).size()),
                         [](const auto& info) { return scenario::Scenarios({})[info.param].name; });

// The real box, open over the shown window after a press whose draw failed: a size change
// that the windowing system imposes meanwhile runs FormResize inside the box's loop.
TEST(FormResize, RunsWhileTheErrorBoxIsOpen) {
  MessageErrorBox realBox;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> form =
      CreateForm(QtWindowMaker(), realBox, test::Title(), settings.Factory());
  Form1Window& window = Window(*form);
  test::ShowActive(window);
  window.edtRes->setText("sto");
  bool boxOpen = false;
  bool storedWhileOpen = false;
  QSize sizeWhileOpen;
  QSize chartWhileOpen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    boxOpen = dialog != nullptr;
    window.showMaximized();
    storedWhileOpen = QTest::qWaitFor([&] {
      return window.size() != QSize(500, 400) &&
             settings.Lines() == Lines{"[Param]", "Width=" + std::to_string(window.width()),
                                       "Height=" + std::to_string(window.height())};
    });
    sizeWhileOpen = window.size();
    chartWhileOpen = window.Chart1->size();
    boxOpen = boxOpen && QApplication::activeModalWidget() == dialog;
    if (dialog != nullptr) {
      dialog->accept();
    }
  });
  window.Button1->click();
  EXPECT_TRUE(boxOpen);
  EXPECT_TRUE(storedWhileOpen);
  EXPECT_EQ(chartWhileOpen, sizeWhileOpen - QSize(251, 97));
  // The box's own failure stands; nothing else was shown or stored.
  EXPECT_EQ(settings.Calls(),
            (Lines{"read Period", "read Resolution", "read Min", "read Max", "read Width",
                   "read Height", "write Width=500", "write Height=484", "write Width=500",
                   "write Height=400", "write Width=" + std::to_string(sizeWhileOpen.width()),
                   "write Height=" + std::to_string(sizeWhileOpen.height())}));
}

// The wait cursor shows while a draw fills the series, and is gone when the handler ends,
// also when the draw fails.
TEST(VykresliGraf, ShowsTheWaitCursorWhileItRuns) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  int waiting = 0;
  int changes = 0;
  window.Series1->SetChangedCallback([&] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    waiting += (cursor != nullptr && cursor->shape() == Qt::WaitCursor) ? 1 : 0;
    ++changes;
  });
  window.Button1->click();
  EXPECT_GT(changes, 0);
  EXPECT_EQ(waiting, changes);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  window.edtMin->setText("jedna");
  window.Button1->click();
  EXPECT_EQ(box.shown.size(), 1U);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace radoz
