#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// Reading Linux's small text files under /proc and /sys/fs/cgroup, for the memory budget and
// the core count. Private to graph/ and its tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radoz::detail {

// The whole file, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadText(const std::filesystem::path& path);

// The unsigned decimal number at the start of `text` after blanks, or nothing.
[[nodiscard]] std::optional<std::uint64_t> ParseNumber(std::string_view text);

// The number a one-number file (such as memory.max) starts with; nothing for "max" or a file
// that cannot be read.
[[nodiscard]] std::optional<std::uint64_t> ReadNumber(const std::filesystem::path& path);

// One line of proc/self/cgroup: the controllers of a hierarchy (none for cgroup v2) and the
// process's group in it.
struct ProcessGroup {
  std::string controllers;
  std::string path;
};

// The lines of `root`/proc/self/cgroup; none when it cannot be read.
[[nodiscard]] std::vector<ProcessGroup> ProcessGroups(const std::filesystem::path& root);

// The group folders that bound the process, leaf first: its own path under `mount` and every
// folder above it, up to and with the mount itself. Folders that are not there (a container
// that shows its own group as the mount's root) are left out.
[[nodiscard]] std::vector<std::filesystem::path> GroupFolders(const std::filesystem::path& mount,
                                                              std::string_view groupPath);

}  // namespace radoz::detail
