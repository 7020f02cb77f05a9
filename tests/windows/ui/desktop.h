#pragma once

// Another process's windows, seen and driven from outside as a user would drive them: found
// among the desktop's windows, read through messages the system carries across processes,
// and sent input as posted messages (a posted click may open a modal box; a sent one would
// wait for it to close).

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace radoz::ui_test {

// How long a step may take before the test gives up on it: a start under Wine is the
// slowest step, below a second when Wine is warm, but seconds on a loaded machine.
inline constexpr std::chrono::milliseconds kPatience{30000};

// Polls `done` until it holds or `patience` has passed; whether it held.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds patience = kPatience);

// The visible top-level windows of process `processId` of the window class `className`.
[[nodiscard]] std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* className);

// The children of `parent` in their stacking order, which is the order they were made in.
[[nodiscard]] std::vector<HWND> Children(HWND parent);

[[nodiscard]] std::wstring ClassOf(HWND window);
// The window's text (a caption, a field's content) in UTF-8, asked of the window's thread.
[[nodiscard]] std::string TextOf(HWND window);
// The child's rectangle in its parent's client area.
[[nodiscard]] RECT PlaceOf(HWND child);
[[nodiscard]] SIZE OuterSizeOf(HWND window);
[[nodiscard]] SIZE ClientSizeOf(HWND window);
// The window of thread `threadId` that has the keyboard focus; null if none.
[[nodiscard]] HWND FocusOf(DWORD threadId);

// Input, posted to the window it is meant for: a key pressed and released, characters typed,
// a left click in the middle.
void PostKey(HWND window, UINT virtualKey);
void PostText(HWND window, const std::wstring& text);
void PostClick(HWND window);
// A press of the button `button` as a click makes it, in one message (BM_CLICK) that the
// button's thread turns into the mouse's down and up at once: nothing that happens between
// two posted mouse messages (another window taking the activation, and the capture with it)
// can lose it.
void PostPress(HWND button);

// Waits until the thread of the button `fence` has handled every message posted to its
// windows before this call (one queue, first in, first out): a posted message sets the
// button's pushed look, which is awaited and then cleared. A modal box that a message opened
// handles the later ones in its own loop, so this returns while the box is open. False if
// the thread did not get there.
[[nodiscard]] bool Settle(HWND fence);

}  // namespace radoz::ui_test
