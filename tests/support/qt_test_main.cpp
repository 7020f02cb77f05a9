// The main of every GoogleTest suite: GoogleTest takes its own options, Qt sees the rest, and
// the one application object lives until the tests have run (also when only their list is
// read at build time).
#include <gtest/gtest.h>

#include "tests/support/qt_application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::unique_ptr<QApplication> application = radoz::test::MakeApplication(argc, argv);
  return RUN_ALL_TESTS();
}
