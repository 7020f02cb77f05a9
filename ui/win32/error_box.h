#pragma once

// The error box on Windows: the system's message box with the stop icon and one OK button,
// owned by the main window, which takes no input until the box is closed. Meanwhile the box's
// own message loop still delivers what the system sends the window (painting, size changes
// it imposes), and when it closes the window is active again with its focused control.

#include <windows.h>

#include <string>

#include "ui/error_box.h"

namespace radoz::win32 {

class MessageErrorBox final : public ErrorBox {
 public:
  // The window that owns every box from now on; until there is one (null), or once it is
  // gone, a box is owned by no window.
  void SetOwner(HWND owner) noexcept { m_owner = owner; }
  // Throws std::bad_alloc only.
  void Show(const std::string& caption, const std::string& text) override;

 private:
  HWND m_owner = nullptr;
};

// The application title for this program's own file (its module file name), with the
// system's lower case.
[[nodiscard]] std::string ProgramTitle();

}  // namespace radoz::win32
