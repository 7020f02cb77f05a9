#pragma once

// The screen resolution a window stands at, and the system's measures at that resolution.
// Radoz declares itself aware of each monitor's resolution (its manifest), so Windows hands
// it real pixels and leaves the scaling to it. The per-monitor calls exist from Windows 10
// (1607) on; before that, and wherever one is missing, the system's resolution serves.

#include <windows.h>

namespace radoz::win32 {

// The resolution of a screen as designed: 96 dots per inch.
inline constexpr UINT kDesignDpi = 96;

// The dots per inch of the monitor `window` stands on (of the system where the system knows
// no per-monitor resolution).
[[nodiscard]] UINT WindowDpi(HWND window) noexcept;

// GetSystemMetrics(`index`) as for a window at `dpi`.
[[nodiscard]] int SystemMetric(int index, UINT dpi) noexcept;

// The system's message font for a window at `dpi`; false if the system gives none.
[[nodiscard]] bool MessageFont(UINT dpi, LOGFONTW& font) noexcept;

// The outer rectangle of a window of `style` and `exStyle` (without a menu) whose client
// area is `client`, at `dpi`.
[[nodiscard]] RECT OuterForClient(const RECT& client, DWORD style, DWORD exStyle,
                                  UINT dpi) noexcept;

// A length of a 96-dpi screen at `dpi`, and back; rounded as MulDiv rounds (halves away
// from zero). From the design's 96 dpi up and back the length is the same again.
[[nodiscard]] int DevicePixels(int designPixels, UINT dpi) noexcept;
[[nodiscard]] int DesignPixels(int devicePixels, UINT dpi) noexcept;

}  // namespace radoz::win32
