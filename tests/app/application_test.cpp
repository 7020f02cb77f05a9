#include "app/application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <stdexcept>
#include <utility>
#include <vector>

#include "graph/failures.h"

namespace radoz {
namespace {

RadozApplication& App() {
  return *static_cast<RadozApplication*>(QCoreApplication::instance());
}

class RecordingBox final : public ErrorBox {
 public:
  void Show(const QString& caption, const QString& text) override {
    shown.emplace_back(caption, text);
  }
  std::vector<std::pair<QString, QString>> shown;
};

// Puts a recording box in place of the message box for one test.
class WithRecordingBox : public ::testing::Test {
 protected:
  void SetUp() override { App().SetErrorBox(m_box); }
  void TearDown() override { App().SetErrorBox(m_real); }
  RecordingBox m_box;

 private:
  MessageErrorBox m_real;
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
  // This test program's file is AppTests.bin.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Apptests");
}

TEST_F(WithRecordingBox, AFailureInAnyEventHandlingIsShownAndTheLoopGoesOn) {
  Throwing target;
  QEvent direct(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &direct));
  ASSERT_EQ(m_box.shown.size(), 1U);
  EXPECT_EQ(m_box.shown[0].first, "Apptests");
  EXPECT_EQ(m_box.shown[0].second, "'x' is not a valid integer value.");

  // Posted twice and dispatched by the event loop: both are handled and shown, and the loop
  // runs on to its end.
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QCoreApplication::exec(), 7);
  EXPECT_EQ(target.handled, 3);
  EXPECT_EQ(m_box.shown.size(), 3U);
}

}  // namespace
}  // namespace radoz
