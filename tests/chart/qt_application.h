#pragma once

#include <QApplication>

namespace chart::testing {

// The one application object the widget tests need, made on first use and kept to the end.
inline void EnsureApplication() {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "chart_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
  }
}

}  // namespace chart::testing
