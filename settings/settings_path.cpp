#include "settings/settings_path.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "settings/detail/mapped_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

#include "settings/detail/file_place.h"
#endif

namespace radoz {

// Windows finds its module file name in settings_path_win32.cpp.
#ifndef _WIN32
namespace {

// A first guess at the path's length; the buffer doubles while the path fills it.
constexpr std::size_t kFirstPathBuffer = 261;

// Whether `path` names the file `executable` is.
[[nodiscard]] bool Names(const std::string& path, const struct stat& executable) {
  const std::optional<ini::detail::FilePlace> place = ini::detail::FindPlace(path);
  struct stat status {};
  return place &&
         ::fstatat(place->folder.Get(), place->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         status.st_dev == executable.st_dev && status.st_ino == executable.st_ino;
}

// The executable's path from the mapping that holds its program headers. Where the maps' text
// can stand for more than one path, the one path that leads to the executable itself;
// nothing when none does, or more than one.
[[nodiscard]] std::string FromMaps() {
  std::ifstream in("/proc/self/maps", std::ios::binary);
  if (!in)
    return {};
  const std::string maps{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string name =
      detail::MappedName(maps, static_cast<std::uintptr_t>(::getauxval(AT_PHDR)));
  const std::vector<std::string> paths = detail::PathsOfMappedName(name);
  if (paths.size() == 1)
    return paths.front();
  struct stat executable {};
  if (::stat("/proc/self/exe", &executable) != 0)
    return {};
  std::string found;
  for (const std::string& path : paths) {
    if (!Names(path, executable))
      continue;
    if (!found.empty())
      return {};
    found = path;
  }
  return found;
}

}  // namespace

std::string ExecutablePath() {
  for (std::size_t size = kFirstPathBuffer;; size *= 2) {
    std::string buffer(size, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), size);
    if (length < 0)
      // The link's text is made in one page: a longer path shows only in the maps.
      return errno == ENAMETOOLONG ? FromMaps() : std::string();
    // readlink does not say when it cut the path; a path that fills the buffer may be longer.
    if (static_cast<std::size_t>(length) < size) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
  }
}
#endif

namespace {

constexpr int kHexBase = 16;
constexpr std::string_view kEscapedLineBreak = "\\012";
// The most "\\012" in a name whose paths are tried: 2^8 of them.
constexpr std::size_t kMostEscapes = 8;

}  // namespace

std::string detail::MappedName(std::string_view maps, std::uintptr_t address) {
  // Each line: "start-end perms offset dev inode   name", numbers in hexadecimal.
  while (!maps.empty()) {
    const std::size_t lineEnd = maps.find('\n');
    std::string_view line = maps.substr(0, lineEnd);
    maps.remove_prefix(lineEnd == std::string_view::npos ? maps.size() : lineEnd + 1);
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    const char* const first = line.data();
    const char* const last = line.data() + line.size();
    const auto [dash, startError] = std::from_chars(first, last, start, kHexBase);
    if (startError != std::errc() || dash == last || *dash != '-')
      continue;
    const auto [after, endError] = std::from_chars(dash + 1, last, end, kHexBase);
    if (endError != std::errc() || address < start || address >= end)
      continue;
    // Four more fields, then the name after its padding.
    line.remove_prefix(static_cast<std::size_t>(after - first));
    for (int field = 0; field < 4; ++field) {
      line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
      line.remove_prefix(std::min(line.find(' '), line.size()));
    }
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (!line.starts_with('/'))
      return {};
    return std::string(line);
  }
  return {};
}

std::vector<std::string> detail::PathsOfMappedName(std::string_view name) {
  std::vector<std::size_t> escapes;
  for (std::size_t at = name.find(kEscapedLineBreak); at != std::string_view::npos;
       at = name.find(kEscapedLineBreak, at + kEscapedLineBreak.size())) {
    escapes.push_back(at);
  }
  if (name.empty() || escapes.size() > kMostEscapes)
    return {};
  std::vector<std::string> paths;
  for (std::size_t choice = 0; choice < (std::size_t{1} << escapes.size()); ++choice) {
    std::string path;
    std::size_t from = 0;
    for (std::size_t k = 0; k < escapes.size(); ++k) {
      path.append(name.substr(from, escapes[k] - from));
      if ((choice >> k & 1) != 0)
        path += '\n';
      else
        path.append(kEscapedLineBreak);
      from = escapes[k] + kEscapedLineBreak.size();
    }
    path.append(name.substr(from));
    paths.push_back(std::move(path));
  }
  return paths;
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
  if (path.empty())
    return path;
  path += kSettingsFileName;
  return path;
}

}  // namespace radoz
