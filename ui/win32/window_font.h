#pragma once

// The window's font: the layout's family and points at the window's resolution, as the layout
// was designed for, or the system's message font at that size where the system lacks the
// family. Its measure scales the layout.

#include <windows.h>

#include <string>

namespace radoz::win32 {

class WindowFont final {
 public:
  // The font for a window at `dpi`, in the layout's family or in `family` (tests ask for one
  // that does not exist). A font of the system's serves where even the message font fails.
  explicit WindowFont(UINT dpi);
  WindowFont(UINT dpi, const std::wstring& family);
  ~WindowFont();
  WindowFont(const WindowFont&) = delete;
  WindowFont& operator=(const WindowFont&) = delete;

  [[nodiscard]] HFONT Handle() const noexcept { return m_font; }
  // How high the font measures on the screen (the text metric's height), in pixels.
  [[nodiscard]] int TextHeight() const noexcept { return m_textHeight; }
  // The face the system gave.
  [[nodiscard]] const std::wstring& Face() const noexcept { return m_face; }
  // How wide `text` stands in this font, in pixels.
  [[nodiscard]] int TextWidth(const std::wstring& text) const;

 private:
  HFONT m_font = nullptr;
  bool m_owned = false;
  int m_textHeight = 0;
  std::wstring m_face;
};

}  // namespace radoz::win32
