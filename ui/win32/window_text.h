#pragma once

// A window's text as the system holds it, in UTF-16.

#include <windows.h>

#include <string>

namespace radoz::win32 {

// The text of `window` (a control's contents, a window's title); empty where it has none or
// the system gives none.
[[nodiscard]] std::wstring WindowText(HWND window);

}  // namespace radoz::win32
