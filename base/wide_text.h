#pragma once

// Windows only: the program's texts are UTF-8, the system's are UTF-16 (file names, the
// command line, the module file name). These convert at that border.

#ifdef _WIN32

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace radoz {

// A byte sequence that is not UTF-8 becomes U+FFFD.
[[nodiscard]] inline std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty())
    return {};
  const int length = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (units <= 0)
    return {};
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units);
  return out;
}

// A surrogate without its partner becomes U+FFFD.
[[nodiscard]] inline std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty())
    return {};
  const int length = static_cast<int>(text.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace radoz

#endif
