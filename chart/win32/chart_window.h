#pragma once

// The chart on Windows: a window class of its own, "RadozChart", made as a child control of
// the main window. It forwards its size and resolution as they change, the focus, the mouse
// and the wheel to the chart's state (the wheel only while it has the keyboard focus, which a
// click gives it), measures the chart's texts with GDI in the chart's font (8-point Arial at
// its resolution), takes the number format from the user's locale settings, shows the wait
// cursor while the state says a frame is long, and paints each frame through a bitmap of its
// own, so that a resize or a hover never flickers. Ctrl+C and Ctrl+Insert put the chart's
// picture and its points on the clipboard (clipboard_copy.h). It decides nothing.
//
// The parent tells it the resolution it stands at (SetChartDpi), at once and after each of its
// own WM_DPICHANGED, as it scales its other controls: the chart asks the system nothing of it.
// The parent forwards WM_SETTINGCHANGE to it too, as a child window gets none of its own, so
// that a change of the locale settings reaches the labels.

#include <windows.h>

#include <functional>

namespace chart {
class ChartState;
}

namespace chart::win32 {

inline constexpr const wchar_t* kChartClassName = L"RadozChart";

// Registers the chart's window class for `instance`, once; whether it is registered.
bool RegisterChartClass(HINSTANCE instance) noexcept;

// Makes a chart window: the visible child control `id` of `parent` and a tab stop, at `place`
// in the parent's client pixels (of no size where none is given, for the parent to place).
// Registers the class if need be. Its titles are empty and its series has no points. None
// where the system refuses a window.
[[nodiscard]] HWND CreateChartWindow(HWND parent, int id, HINSTANCE instance,
                                     const RECT& place) noexcept;
[[nodiscard]] HWND CreateChartWindow(HWND parent, int id, HINSTANCE instance) noexcept;

// The chart's state behind a chart window: its series, titles and ranges, which the window
// repaints after each change. None for a window that is not a chart window.
[[nodiscard]] ChartState* ChartStateOf(HWND chart) noexcept;

// Tells the chart window the resolution, in dots per inch, of the monitor it stands on: it
// lays its frames out and measures its texts there, and repaints where that is new. 96 until
// told.
void SetChartDpi(HWND chart, UINT dpi) noexcept;

// Called inside each paint of the chart window once its frame is drawn, before it is shown,
// with the cursor the paint shows still set: where a test sees what the user sees during a
// long paint. None by default.
void SetChartPaintWatch(HWND chart, std::function<void()> watch);

// What the window calls, inside a catch block, when a failure escapes its handling of a
// message (a frame that cannot be had for want of memory, say): the program's catch point.
// Without one the failure is dropped and the window goes on.
void SetChartFailureHandler(HWND chart, std::function<void()> failed);

}  // namespace chart::win32
