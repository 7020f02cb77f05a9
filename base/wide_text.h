#pragma once

// Windows only: the program's texts are UTF-8, the system's are UTF-16 (file names, the
// command line, the module file name). These convert at that border, with the program's one
// converter (utf.h); wchar_t is a UTF-16 unit there.

#ifdef _WIN32

#include <string>
#include <string_view>

#include "base/utf.h"

namespace radoz {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

// A byte sequence that is not UTF-8 becomes U+FFFD.
[[nodiscard]] inline std::wstring WideFromUtf8(std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

// A surrogate without its partner becomes U+FFFD.
[[nodiscard]] inline std::string Utf8FromWide(std::wstring_view text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace radoz

#endif
