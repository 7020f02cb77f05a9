// The UI tests' main: --screen-dpi=N and --text-height=N name the screen the Wine prefix is
// set up for, which is checked before any test runs; --on-screen says that it has a display.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "expected.h"

namespace {

bool TakeNumber(const char* argument, const char* name, int& value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) {
    return false;
  }
  value = std::atoi(argument + length);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto& screen = radoz::ui_test::Screen::Expected();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--on-screen") == 0) {
      screen.onScreen = true;
    } else if (!TakeNumber(argv[i], "--screen-dpi=", screen.dpi) &&
               !TakeNumber(argv[i], "--text-height=", screen.textHeight)) {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  const HDC desktop = GetDC(nullptr);
  const int dpi = GetDeviceCaps(desktop, LOGPIXELSY);
  ReleaseDC(nullptr, desktop);
  if (dpi != screen.dpi) {
    std::fprintf(stderr, "the screen has %d dpi, not %d: the Wine prefix is not set up for it\n",
                 dpi, screen.dpi);
    return 2;
  }
  return RUN_ALL_TESTS();
}
