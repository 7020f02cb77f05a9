#include "app/application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTranslator>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/failures.h"
#include "tests/support/qt_application.h"
#include "tests/ui/logged_settings.h"
#include "tests/ui/recording_error_box.h"
#include "ui/form1.h"

namespace radoz {
namespace {

std::unique_ptr<QApplication> MakeProgramApplication(int& argc, char** argv) {
  return std::make_unique<RadozApplication>(argc, argv);
}
const bool kUsesProgramApplication = test::UseApplication(&MakeProgramApplication);

RadozApplication& App() {
  return *static_cast<RadozApplication*>(QCoreApplication::instance());
}

// Puts a recording box in place of the application's own for one test.
class WithRecordingBox : public ::testing::Test {
 protected:
  void SetUp() override { App().SetErrorBox(m_box); }
  void TearDown() override { App().UseOwnErrorBox(); }
  test::RecordingErrorBox m_box;
};

// Fails in its own event handling, as a handler with no catch point of its own would.
class Throwing final : public QObject {
 public:
  int handled = 0;
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      ++handled;
      throw EConvertError("'x' is not a valid integer value");
    }
    return QObject::event(event);
  }
};

TEST(RadozApplication, TitleIsTheExecutablesNameFixedAtCreation) {
  ASSERT_TRUE(kUsesProgramApplication);
  // This test program's file is AppTests.bin.
  EXPECT_EQ(App().Title(), "Apptests");
  EXPECT_EQ(QCoreApplication::applicationName(), "Apptests");
}

TEST_F(WithRecordingBox, AFailureInAnyEventHandlingIsShownAndTheLoopGoesOn) {
  Throwing target;
  QEvent direct(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &direct));
  ASSERT_EQ(m_box.shown.size(), 1U);
  EXPECT_EQ(m_box.shown[0].caption, "Apptests");
  EXPECT_EQ(m_box.shown[0].text, "'x' is not a valid integer value.");

  // Posted twice and dispatched by the event loop: both are handled and shown, and the loop
  // runs on to its end.
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  EXPECT_EQ(target.handled, 3);
  EXPECT_EQ(m_box.shown.size(), 3U);
}

// After a test has put its own box in place, the application's message box is back: the
// failure opens a real box (which a timer closes), not the recording box that is gone.
TEST(RadozApplication, OwnBoxIsBackAfterAReplacement) {
  {
    test::RecordingErrorBox box;
    App().SetErrorBox(box);
    App().UseOwnErrorBox();
  }
  bool opened = false;
  QTimer::singleShot(0, [&opened] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = true;
      box->accept();
    }
  });
  Throwing target;
  QEvent direct(QEvent::User);
  QCoreApplication::sendEvent(&target, &direct);
  EXPECT_TRUE(opened);
}

// The main window cannot be made at all (its construction runs out of memory): the failure is
// shown in the error box, nothing of the settings is touched, Form1 refers to nothing, and
// the program ends with a failure status instead of running the event loop.
TEST_F(WithRecordingBox, AMainWindowThatCannotBeMadeEndsTheProgram) {
  test::LoggedSettings settings;
  int made = 0;
  const ViewMaker failing = [&made](TForm1&) -> std::unique_ptr<FormView> {
    ++made;
    throw std::bad_alloc();
  };
  // Were the event loop to run, this would end it with another status.
  QTimer loopGuard;
  loopGuard.setSingleShot(true);
  QObject::connect(&loopGuard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  loopGuard.start(0);
  EXPECT_EQ(RunMainWindow(App(), failing, settings.Factory()), EXIT_FAILURE);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(m_box.Texts(), std::vector<std::string>{"Out of memory."});
  EXPECT_EQ(m_box.shown[0].caption, "Apptests");
  EXPECT_TRUE(settings.log.empty());
}

// The texts of a field's context menu, without their shortcuts.
QStringList ContextMenuTexts() {
  QLineEdit field;
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      texts << action->text().section(u'\t', 0, 0);
    }
  }
  return texts;
}

const QStringList kCzechMenu{"&Zpět",   "&Znovu", "&Vyjmout",  "&Kopírovat",
                             "&Vložit", "Smazat", "Vybrat vše"};

TEST(ToolkitTexts, LoadForALocaleQtTranslatesOnly) {
  QTranslator czech;
  EXPECT_TRUE(LoadToolkitTexts(czech, QLocale(QLocale::Czech, QLocale::Czechia)));
  QTranslator none;
  EXPECT_FALSE(LoadToolkitTexts(none, QLocale(QLocale::Zulu)));
}

// Run by the ctest entry app_czech_locale, under a Czech locale: the application object has
// loaded Qt's Czech texts by itself. ("OK" is also the Czech text of the box's button.)
TEST(ToolkitTexts, UnderACzechLocaleTheMenuAndTheBoxReadCzech) {
  if (QLocale::system().language() != QLocale::Czech) {
    GTEST_SKIP() << "needs a Czech locale (LC_ALL=cs_CZ.UTF-8)";
  }
  EXPECT_EQ(ContextMenuTexts(), kCzechMenu);
  QString button;
  QTimer::singleShot(0, [&button] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      button = box->findChild<QDialogButtonBox*>()->buttons().value(0)->text();
      box->accept();
    }
  });
  App().Errors().Show("Apptests", "x");
  EXPECT_EQ(button, "OK");
}

}  // namespace
}  // namespace radoz
