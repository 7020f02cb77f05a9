/*
 * Makes the application object through a replaceable factory pointer, read at the moment of the
 * call, so UseApplication() has an effect only before MakeApplication().
 */
#include "tests/support/qt_application.h"

namespace radoz::test {

namespace {

std::unique_ptr<QApplication> MakePlainApplication(int& argc, char** argv) {
  return std::make_unique<QApplication>(argc, argv);
}

// A function-local static is set up on first use, so UseApplication() can run during another
// file's static initialisation.
ApplicationFactory& Factory() noexcept {
  static ApplicationFactory factory = &MakePlainApplication;
  return factory;
}

}  // namespace

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  return Factory()(argc, argv);
}

bool UseApplication(ApplicationFactory factory) noexcept {
  Factory() = factory;
  return true;
}

}  // namespace radoz::test
