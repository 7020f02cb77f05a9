#include "graph/detail/control_groups.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace radoz::detail {

namespace fs = std::filesystem;

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    return std::nullopt;
  }
  return text.str();
}

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint64_t> ReadNumber(const fs::path& path) {
  const std::optional<std::string> text = ReadText(path);
  return text ? ParseNumber(*text) : std::nullopt;
}

std::vector<ProcessGroup> ProcessGroups(const fs::path& root) {
  std::vector<ProcessGroup> groups;
  const std::optional<std::string> text = ReadText(root / "proc/self/cgroup");
  if (!text) {
    return groups;
  }
  // Lines "hierarchy:controllers:path"; v2's has no controllers.
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second != std::string::npos) {
      groups.push_back({line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
  }
  return groups;
}

std::vector<fs::path> GroupFolders(const fs::path& mount, std::string_view groupPath) {
  std::vector<fs::path> folders;
  std::error_code ignored;
  for (fs::path relative = fs::path(groupPath).relative_path(); !relative.empty();
       relative = relative.parent_path()) {
    if (fs::is_directory(mount / relative, ignored)) {
      folders.push_back(mount / relative);
    }
  }
  folders.push_back(mount);
  return folders;
}

}  // namespace radoz::detail
