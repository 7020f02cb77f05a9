#pragma once

// The error box on Windows: the system's message box with the stop icon and one OK button,
// owned by the main window, which takes no input until the box is closed. Meanwhile the box's
// own message loop still delivers what the system sends the window (painting, size changes
// it imposes).

#include <windows.h>

#include <string_view>

namespace radoz::win32 {

// Shows `text` under `caption` (both UTF-8) and returns once the user has closed the box.
// `owner` may be null (no window yet) or hidden (the window before it is first shown).
// Throws std::bad_alloc only.
void ShowErrorBox(HWND owner, std::string_view caption, std::string_view text);

}  // namespace radoz::win32
