// Radoz.exe: the program's entry on Windows. It takes no arguments and reads no command line.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ui/form1.h"
#include "ui/win32/error_box.h"
#include "ui/win32/form1_window.h"

namespace {

int RunProgram(HINSTANCE instance, int show) {
  // The labels, fields and button take the desktop's visual style (version 6 of the common
  // controls, which the manifest asks for).
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);

  // Fixed once, before the window is made.
  const std::string title = radoz::win32::ProgramTitle();
  radoz::win32::MessageErrorBox box;
  radoz::win32::Form1Window* window = nullptr;
  const std::unique_ptr<radoz::TForm1> form = radoz::CreateFormOrReport(
      [&](radoz::TForm1& owner) {
        auto view = std::make_unique<radoz::win32::Form1Window>(owner, instance);
        window = view.get();
        box.SetOwner(view->Handle());
        return view;
      },
      box, title);
  if (!form) {
    return EXIT_FAILURE;
  }

  // In the state the launch asks for; the size FormCreate left.
  ::ShowWindow(window->Handle(), show);
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The event loop's catch point, for what escapes the window's own.
    try {
      // Tab, Enter and Esc among the window's controls as in a dialog.
      if (::IsDialogMessageW(window->Handle(), &message) == FALSE) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    } catch (...) {
      form->Failed();
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // Nothing but a want of memory can get this far: there is no window to go on with.
  try {
    return RunProgram(instance, show);
  } catch (...) {
    return EXIT_FAILURE;
  }
}
