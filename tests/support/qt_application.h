#pragma once

#include <QApplication>
#include <memory>

namespace radoz::test {

// Makes the one application object of a test or benchmark program.
using ApplicationFactory = std::unique_ptr<QApplication> (*)(int& argc, char** argv);

// The application object that tests and benchmarks run with: on the offscreen platform
// unless QT_QPA_PLATFORM names another, so that they never touch the user's display. It is
// made by the factory given to UseApplication(), a plain QApplication otherwise. Call once,
// in main, and keep it until main returns: taken down among the static destructors, once a
// window has been shown, it would reach into parts of Qt already gone.
[[nodiscard]] std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

// A suite that needs an application object of its own (the program's, say) names its
// factory once, at namespace scope, before main runs:
//   const bool kUsesProgramApplication = radoz::test::UseApplication(&MakeProgramApplication);
// Returns true.
bool UseApplication(ApplicationFactory factory) noexcept;

}  // namespace radoz::test
