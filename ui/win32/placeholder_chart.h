#pragma once

// Stands for the chart window until the chart's own Win32 front end is there: a framed white
// area that takes the focus as the chart does.

#include <windows.h>

namespace radoz::win32 {

[[nodiscard]] HWND MakePlaceholderChart(HWND parent, int id, HINSTANCE instance);

}  // namespace radoz::win32
