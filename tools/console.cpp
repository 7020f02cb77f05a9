#include "tools/console.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <io.h>
#include <shellapi.h>
// clang-format on

#include "base/wide_text.h"
#endif

namespace radoz::tools {

#ifdef _WIN32

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr)
    return arguments;
  for (int i = 1; i < count; ++i)
    arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

bool Print(std::FILE* stream, std::string_view text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0)
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // What the C library buffered so far goes first, so that the order stays.
  std::fflush(stream);
  const std::wstring wide = WideFromUtf8(text);
  DWORD written = 0;
  return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
             0 &&
         written == wide.size();
}

#else

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool Print(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

#endif

void Output::Print(std::string_view text) {
  if (m_failed)
    return;
  errno = 0;
  if (!tools::Print(stdout, text)) {
    m_failed = true;
    m_error = errno;
  }
}

int Output::Finish() {
  if (!m_failed) {
    errno = 0;
    // A stream whose earlier writes failed may have nothing left to flush: its error mark
    // tells.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      m_failed = true;
      m_error = errno;
    }
  }
  if (!m_failed)
    return 0;
  std::string message = m_tool + ": the answer could not be written to the standard output";
  if (m_error != 0)
    message += std::string(" (") + std::strerror(m_error) + ")";
  tools::Print(stderr, message + "\n");
  return 1;
}

}  // namespace radoz::tools
