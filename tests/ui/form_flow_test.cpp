// The whole flow of the window's handlers through the Qt window, against a real settings
// file in a folder of its own: what the core's table shows over a fake window, here with
// Qt's own events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "chart/line_series.h"
#include "chart/qt/chart_view.h"
#include "tests/ui/fixtures.h"
#include "ui/form1.h"
#include "ui/qt/form1_window.h"
#include "ui/qt/message_box.h"

namespace radoz {
namespace {

using test::LoggedSettings;
using test::RecordingErrorBox;

using Lines = std::vector<std::string>;

// The layout's client size, which the window has before FormCreate: the design font
// measures 13 pixels on the offscreen platform's 96 dpi screen.
constexpr QSize kLayoutSize{635, 484};

const Lines kStartReads{"read Period", "read Resolution", "read Min",
                        "read Max",    "read Width",      "read Height"};

QStringList Fields(const Form1Window& window) {
  return {window.edtPerioda->text(), window.edtRes->text(), window.edtMin->text(),
          window.edtMax->text()};
}

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lets the event loop run for a while, so that anything still on its way arrives.
void Settle() {
  QTest::qWait(100);
}

TEST(FormCreate, FirstStartWithoutAFile) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  EXPECT_EQ(Form1, form.get());
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(Fields(window), (QStringList{"2", "100", "1", "2"}));
  EXPECT_EQ(window.OuterSize(), (Size{500, 400}));
  EXPECT_EQ(window.Chart1->size(), QSize(249, 303));
  EXPECT_EQ(window.Series1->Count(), 201U);
  // Two runs of FormResize inside FormCreate: the width with the layout's height, then both;
  // each settings operation with a settings-file object of its own.
  const Lines log{"open",        "open",     "read Period",     "read Resolution",
                  "read Min",    "read Max", "close",           "read Width",
                  "read Height", "open",     "write Width=500", "write Height=484",
                  "close",       "open",     "write Width=500", "write Height=400",
                  "close",       "close"};
  EXPECT_EQ(settings.log, log);
  EXPECT_EQ(settings.Lines(), (Lines{"[Param]", "Width=500", "Height=400"}));

  // Showing the window reports the same size once more: nothing runs, nothing changes.
  test::ShowActive(window);
  Settle();
  EXPECT_EQ(window.size(), QSize(500, 400));
  EXPECT_EQ(settings.log, log);
  EXPECT_EQ(window.Chart1->size(), QSize(249, 303));

  // Nothing is written at close.
  const std::string before = settings.Bytes();
  window.close();
  QApplication::processEvents();
  EXPECT_EQ(settings.Bytes(), before);
  EXPECT_EQ(settings.log, log);
}

TEST(FormCreate, ADimensionEqualToTheCurrentOneRunsNothing) {
  {
    RecordingErrorBox box;
    LoggedSettings settings;
    settings.Write({"[Param]", "Width=635", "Height=300"});
    const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
    EXPECT_EQ(settings.Calls(), Concat(kStartReads, {"write Width=635", "write Height=300"}));
    EXPECT_EQ(Window(*form).size(), QSize(635, 300));
  }
  {
    RecordingErrorBox box;
    LoggedSettings settings;
    settings.Write({"[Param]", "Width=635", "Height=484"});
    const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
    Form1Window& window = Window(*form);
    EXPECT_EQ(settings.Calls(), kStartReads);
    EXPECT_EQ(window.size(), kLayoutSize);
    // The chart keeps its layout size and the curve is drawn.
    EXPECT_EQ(window.Chart1->size(), QSize(400, 425));
    EXPECT_EQ(window.Series1->Count(), 201U);
  }
}

TEST(FormCreate, AStoredSizeBelowTheMinimumOpensTheSmallestWindow) {
  RecordingErrorBox box;
  LoggedSettings settings;
  settings.Write({"[Param]", "Width=-50", "Height=0"});
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(Window(*form).OuterSize(), (Size{120, 30}));
  EXPECT_EQ(Window(*form).Chart1->size(), QSize(0, 0));
  EXPECT_EQ(settings.Lines(), (Lines{"[Param]", "Width=120", "Height=30"}));
}

// A stored size that the screen cannot hold opens a window within the screen's free area
// (offscreen, 800 x 800), and that is the size stored: a start again gives the same.
TEST(FormCreate, AStoredSizeLargerThanTheScreenIsHeldWithinIt) {
  struct Row {
    const char* name;
    Lines file;
    Size window;
  };
  const Row rows[] = {
      {"both", {"[Param]", "Width=99999", "Height=99999"}, {800, 800}},
      {"the width", {"[Param]", "Width=801", "Height=400"}, {800, 400}},
      {"the height", {"[Param]", "Width=500", "Height=2147483647"}, {500, 800}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingErrorBox box;
    LoggedSettings settings;
    settings.Write(row.file);
    const Lines stored{"[Param]", "Width=" + std::to_string(row.window.width),
                       "Height=" + std::to_string(row.window.height)};
    for (int start = 0; start < 2; ++start) {
      const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
      Form1Window& window = Window(*form);
      EXPECT_EQ(window.OuterSize(), row.window);
      EXPECT_EQ(window.Chart1->size(), QSize(row.window.width - 251, row.window.height - 97));
      EXPECT_EQ(settings.Lines(), stored);
      test::ShowActive(window);
      Settle();
      EXPECT_EQ(window.OuterSize(), row.window);
      EXPECT_EQ(settings.Lines(), stored);
    }
    EXPECT_TRUE(box.shown.empty());
  }
}

// A stored size that is no integer: one box before the window shows, the layout's size, the
// fields filled, no curve; the next size change stores the window's actual size.
TEST(FormCreate, AStoredWidthThatIsNoIntegerKeepsTheLayoutSize) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const Lines file{"[Param]", "Period=7",   "Resolution=50", "Min=-3",
                   "Max=3",   "Width=wide", "Height=300"};
  settings.Write(file);
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  ASSERT_EQ(box.Texts(), Lines{"'wide' is not a valid integer value."});
  EXPECT_EQ(box.shown[0].caption, test::Title());
  EXPECT_EQ(box.shown[0].seriesCount, 0);
  EXPECT_EQ(window.size(), kLayoutSize);
  EXPECT_EQ(Fields(window), (QStringList{"7", "50", "-3", "3"}));
  EXPECT_EQ(window.Series1->Count(), 0U);
  EXPECT_EQ(settings.Lines(), file);

  test::ShowActive(window);
  window.resize(520, 410);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.WritesOf("Height") == 1; }));
  EXPECT_EQ(settings.Lines(), (Lines{"[Param]", "Period=7", "Resolution=50", "Min=-3", "Max=3",
                                     "Width=520", "Height=410"}));
}

TEST(FormCreate, UnwritableSettingsShowTwoBoxesAndTheWindowIsStillDrawn) {
  RecordingErrorBox box;
  LoggedSettings settings;
  settings.MakeUnwritable();
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  const std::string message = "Unable to write to " + settings.Path() + ".";
  EXPECT_EQ(box.Texts(), (Lines{message, message}));
  // Both boxes came before the draw; the window has the size it read, and the chart drawn.
  EXPECT_EQ(box.shown[0].seriesCount, 0);
  EXPECT_EQ(box.shown[1].seriesCount, 0);
  EXPECT_EQ(window.OuterSize(), (Size{500, 400}));
  EXPECT_EQ(window.Chart1->size(), QSize(249, 303));
  EXPECT_EQ(window.Series1->Count(), 201U);
  // Each FormResize ended at its first write.
  EXPECT_EQ(settings.WritesOf("Width"), 2);
  EXPECT_EQ(settings.WritesOf("Height"), 0);

  // A press redraws the chart first, then shows the write failure.
  window.edtPerioda->setText("3");
  window.Button1->click();
  ASSERT_EQ(box.shown.size(), 3U);
  EXPECT_EQ(box.shown[2].text, message);
  EXPECT_EQ(box.shown[2].seriesCount, 301);
  EXPECT_EQ(settings.WritesOf("Period"), 1);
  EXPECT_EQ(settings.WritesOf("Resolution"), 0);
}

TEST(Button1Click, StoresTheFieldsAsTypedAfterASuccessfulDraw) {
  RecordingErrorBox box;
  LoggedSettings settings;
  {
    const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
    Form1Window& window = Window(*form);
    window.edtPerioda->setText("3");
    window.Button1->click();
    EXPECT_EQ(window.Series1->Count(), 301U);
    EXPECT_EQ(settings.Lines(), (Lines{"[Param]", "Width=500", "Height=400", "Period=3",
                                       "Resolution=100", "Min=1", "Max=2"}));

    // Accepted texts are stored exactly as typed, not in a normal form.
    window.edtPerioda->setText("+03");
    window.edtRes->setText("$10");
    window.Button1->click();
    EXPECT_EQ(window.Series1->Count(), 49U);
  }
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(Form1, nullptr);

  // The next start reads them back unchanged, and the stored size.
  settings.log.clear();
  const std::unique_ptr<TForm1> again = test::StartForm(box, settings);
  EXPECT_EQ(Fields(Window(*again)), (QStringList{"+03", "$10", "1", "2"}));
  EXPECT_EQ(Window(*again).OuterSize(), (Size{500, 400}));
  EXPECT_EQ(Window(*again).Series1->Count(), 49U);
}

// A press whose draw fails: the box, an empty chart, nothing stored, the fields as typed.
TEST(Button1Click, ADrawThatFailsShowsTheBoxAndStoresNothing) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  ASSERT_EQ(window.Series1->Count(), 201U);
  const std::string before = settings.Bytes();
  const std::size_t logged = settings.log.size();
  window.edtRes->setText("sto");
  window.Button1->click();
  EXPECT_EQ(box.Texts(), Lines{"'sto' is not a valid integer value."});
  EXPECT_EQ(window.Series1->Count(), 0U);
  EXPECT_EQ(Fields(window), (QStringList{"2", "sto", "1", "2"}));
  EXPECT_EQ(settings.Bytes(), before);
  EXPECT_EQ(settings.log.size(), logged);
}

// Minimise, restore and maximise each run FormResize exactly once: the normal size while
// minimised, the maximised size while maximised.
TEST(FormResize, RunsOnceAtEveryWindowStateChange) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  test::ShowActive(window);
  window.resize(600, 450);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.WritesOf("Height") == 3; }));
  Settle();
  ASSERT_EQ(settings.WritesOf("Height"), 3);

  struct Change {
    const char* name;
    std::function<void()> make;
    std::function<bool()> done;
    QSize stored;
  };
  const Change changes[] = {
      {"minimise",
       [&] { window.showMinimized(); },
       [&] { return window.isMinimized(); },
       {600, 450}},
      {"restore", [&] { window.showNormal(); }, [&] { return !window.isMinimized(); }, {600, 450}},
      {"maximise",
       [&] { window.showMaximized(); },
       [&] { return window.isMaximized() && window.size() != QSize(600, 450); },
       {}},
      {"restore from maximised",
       [&] { window.showNormal(); },
       [&] { return !window.isMaximized() && window.size() == QSize(600, 450); },
       {600, 450}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const Lines before = settings.Calls();
    change.make();
    ASSERT_TRUE(QTest::qWaitFor(change.done));
    Settle();
    const QSize stored = change.stored.isValid() ? change.stored : window.size();
    const Lines written{"write Width=" + std::to_string(stored.width()),
                        "write Height=" + std::to_string(stored.height())};
    EXPECT_EQ(settings.Calls(), Concat(before, written));
    EXPECT_EQ(window.Chart1->size(), stored - QSize(251, 97));
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST(FormResize, AWriteFailureIsShownAtTheDeliveryAndTheChartIsFittedFirst) {
  RecordingErrorBox box;
  LoggedSettings settings;
  const std::unique_ptr<TForm1> form = test::StartForm(box, settings);
  Form1Window& window = Window(*form);
  test::ShowActive(window);
  settings.MakeUnwritable();
  window.resize(640, 420);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !box.shown.empty(); }));
  Settle();
  EXPECT_EQ(box.Texts(), Lines{"Unable to write to " + settings.Path() + "."});
  EXPECT_EQ(window.Chart1->size(), QSize(389, 323));
}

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
