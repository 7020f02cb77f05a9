#include "settings/settings_path.h"

#include <cstddef>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace radoz {

namespace {

// A first guess at the path's length; the buffer doubles while the path fills it.
constexpr std::size_t kFirstPathBuffer = 261;
// Beyond this the platform is not telling us a path.
constexpr std::size_t kLongestPath = 1 << 16;

#ifdef _WIN32
[[nodiscard]] std::string WideToUtf8(const wchar_t* text, int length) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  return out;
}
#endif

}  // namespace

std::string ExecutablePath() {
  for (std::size_t size = kFirstPathBuffer; size <= kLongestPath; size *= 2) {
#ifdef _WIN32
    std::wstring buffer(size, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(size));
    if (length == 0)
      return {};
    // A path that fills the buffer may have been cut: try a larger one.
    if (length < size)
      return WideToUtf8(buffer.data(), static_cast<int>(length));
#else
    std::string buffer(size, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), size);
    if (length < 0)
      return {};
    // readlink does not say when it cut the path; a path that fills the buffer may be longer.
    if (static_cast<std::size_t>(length) < size) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
#endif
  }
  return {};
}

std::string DirectoryPart(std::string_view path) {
  return DirectoryPart(path, kPathSeparators);
}

std::string DirectoryPart(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  if (last == std::string_view::npos)
    return {};
  return std::string(path.substr(0, last + 1));
}

std::string SettingsPath() {
  std::string path = DirectoryPart(ExecutablePath());
  path += kSettingsFileName;
  return path;
}

}  // namespace radoz
