/*
 * Shows the system's message box and derives the program's title, converting between the program's
 * UTF-8 and the wide text that Windows takes.
 */
#include "ui/win32/error_box.h"

#include "base/wide_text.h"
#include "settings/settings_path.h"
#include "ui/message_rules.h"

namespace radoz::win32 {

void MessageErrorBox::Show(const std::string& caption, const std::string& text) {
  const std::wstring wideCaption = WideFromUtf8(caption);
  const std::wstring wideText = WideFromUtf8(text);
  const HWND owner = ::IsWindow(m_owner) != FALSE ? m_owner : nullptr;
  ::MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), MB_ICONSTOP | MB_OK);
}

std::string ProgramTitle() {
  return ApplicationTitle(ExecutablePath(), [](std::string_view text) {
    // CharLowerBuffW changes the buffer in place and goes by its length, so it works on this local
    // copy.
    std::wstring wide = WideFromUtf8(text);
    ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide);
  });
}

}  // namespace radoz::win32
