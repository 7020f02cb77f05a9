#include "settings/settings_path.h"

#ifndef _WIN32
#include <unistd.h>

#include <cstddef>
#endif

namespace radoz {

// Windows finds its module file name in settings_path_win32.cpp.
#ifndef _WIN32
namespace {

// A first guess at the path's length; the buffer doubles while the path fills it.
constexpr std::size_t kFirstPathBuffer = 261;
// Beyond this the platform is not telling us a path.
constexpr std::size_t kLongestPath = 1 << 16;

}  // namespace

std::string ExecutablePath() {
  for (std::size_t size = kFirstPathBuffer; size <= kLongestPath; size *= 2) {
    std::string buffer(size, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), size);
    if (length < 0)
      return {};
    // readlink does not say when it cut the path; a path that fills the buffer may be longer.
    if (static_cast<std::size_t>(length) < size) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
  }
  return {};
}
#endif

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
