#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// How DefaultMemoryBudget comes to its figure, in steps that tests can feed. Private to graph/
// and its tests.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace radoz::detail {

// What the system tells of the memory that the process can still have, in bytes.
struct MemoryFacts {
  // Memory the system can give without swapping (Linux's MemAvailable).
  std::optional<std::uint64_t> available;
  // The room left under the tightest memory limit of the process's control groups (limit
  // less usage, at the level where that is least); empty when no group limits memory.
  std::optional<std::uint64_t> groupRoom;
};

// The most memory a run's points may take: three quarters of the least of what the facts
// tell (the rest is left to the window's own work and to what a run's estimate misses);
// 4 GiB when they tell nothing.
[[nodiscard]] std::uint64_t MemoryBudget(const MemoryFacts& facts) noexcept;

// The facts as Linux gives them under `root` (tests pass a folder that mirrors it):
// proc/meminfo, proc/self/cgroup and the control group files under sys/fs/cgroup, both
// cgroup v2 (memory.max, memory.current) and v1 (memory/…/memory.limit_in_bytes,
// memory.usage_in_bytes). A file that is missing or unreadable tells nothing. Never throws.
[[nodiscard]] MemoryFacts ReadLinuxMemoryFacts(const std::filesystem::path& root) noexcept;

// This system's facts: on Windows the free physical memory that GlobalMemoryStatusEx reports;
// elsewhere Linux's files where there are any, else the free memory that sysconf reports.
[[nodiscard]] MemoryFacts SystemMemoryFacts() noexcept;

}  // namespace radoz::detail
