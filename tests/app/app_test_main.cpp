// The program's own application object, as the program makes it; never a real display.
#include <gtest/gtest.h>

#include "app/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  radoz::RadozApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
