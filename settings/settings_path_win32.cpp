// The running program's module file name on Windows.
#include <windows.h>

#include "base/wide_text.h"
#include "settings/settings_path.h"

namespace radoz {

namespace {

// MAX_PATH and its terminating NUL: executable paths longer than this are not provided for.
constexpr DWORD kModuleNameBuffer = 261;

}  // namespace

std::string ExecutablePath() {
  wchar_t buffer[kModuleNameBuffer];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, kModuleNameBuffer);
  // A name that fills the buffer was cut: its directory part could be another folder.
  if (length == 0 || length >= kModuleNameBuffer)
    return {};
  return Utf8FromWide(std::wstring_view(buffer, length));
}

}  // namespace radoz
