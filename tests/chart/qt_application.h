#pragma once

#include <QApplication>

namespace chart::testing {

// The one application object the widget tests need, made on first use and never destroyed:
// taken down among the static destructors after main, once a window has been shown, it would
// reach into parts of Qt already gone.
inline void EnsureApplication() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "chart_tests";
    static char* argv[] = {name, nullptr};
    static const QApplication* const application = new QApplication(argc, argv);
    static_cast<void>(application);
  }
}

}  // namespace chart::testing
