// The widgets under test need an application object; the error box takes its caption from
// the application's display name. The tests never use a real display, also when the test
// list is read at build time.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName("Radoz");
  return RUN_ALL_TESTS();
}
