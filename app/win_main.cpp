// Radoz.exe: the program's entry on Windows.
#include <commctrl.h>
#include <windows.h>

#include "ui/win32/main_window.h"
#include "ui/win32/placeholder_chart.h"

namespace {

int RunProgram(HINSTANCE instance, int show) {
  // The labels, fields and button take the desktop's visual style (version 6 of the common
  // controls, which the manifest asks for).
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);

  radoz::win32::MainWindow window(instance, &radoz::win32::MakePlaceholderChart);
  ::ShowWindow(window.Handle(), show);
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter and Esc among the window's controls as in a dialog.
    if (::IsDialogMessageW(window.Handle(), &message) == FALSE) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return RunProgram(instance, show);
}
