#include "ui/win32/error_box.h"

#include <string>

#include "base/wide_text.h"

namespace radoz::win32 {

void ShowErrorBox(HWND owner, std::string_view caption, std::string_view text) {
  const std::wstring wideCaption = WideFromUtf8(caption);
  const std::wstring wideText = WideFromUtf8(text);
  ::MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), MB_ICONSTOP | MB_OK);
}

}  // namespace radoz::win32
