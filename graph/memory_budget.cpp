#include "graph/memory_budget.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "graph/detail/control_groups.h"
#include "graph/detail/memory_facts.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace radoz {

namespace {

namespace fs = std::filesystem;
using detail::GroupFolders;
using detail::ParseNumber;
using detail::ReadNumber;
using detail::ReadText;

constexpr std::uint64_t kUnknownBudget = std::uint64_t{4} << 30;
constexpr std::uint64_t kKibibyte = 1024;
// cgroup v1 writes "no limit" as a number near 2^63; anything this large limits nothing.
constexpr std::uint64_t kNoLimitAbove = std::uint64_t{1} << 60;

std::optional<std::uint64_t> MemAvailable(const fs::path& root) {
  const std::optional<std::string> text = ReadText(root / "proc/meminfo");
  if (!text) {
    return std::nullopt;
  }
  constexpr std::string_view kKey = "MemAvailable:";
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kKey)) {
      const std::optional<std::uint64_t> kib =
          ParseNumber(std::string_view(line).substr(kKey.size()));
      return kib ? std::optional(*kib * kKibibyte) : std::nullopt;
    }
  }
  return std::nullopt;
}

// The least room (limit less usage) over `folders`.
std::optional<std::uint64_t> LeastRoom(const std::vector<fs::path>& folders,
                                       std::string_view limitFile, std::string_view usageFile) {
  std::optional<std::uint64_t> room;
  for (const fs::path& folder : folders) {
    const std::optional<std::uint64_t> limit = ReadNumber(folder / limitFile);
    if (!limit || *limit >= kNoLimitAbove) {
      continue;
    }
    const std::uint64_t usage = ReadNumber(folder / usageFile).value_or(0);
    const std::uint64_t here = usage < *limit ? *limit - usage : 0;
    room = room ? std::min(*room, here) : here;
  }
  return room;
}

std::optional<std::uint64_t> GroupRoom(const fs::path& root) {
  const std::vector<detail::ProcessGroup> groups = detail::ProcessGroups(root);
  if (groups.empty()) {
    return std::nullopt;
  }
  const fs::path cgroups = root / "sys/fs/cgroup";
  std::optional<std::uint64_t> room;
  const auto take = [&room](std::optional<std::uint64_t> found) {
    if (found) {
      room = room ? std::min(*room, *found) : *found;
    }
  };
  // v2's line has no controllers, v1's memory line names it.
  for (const detail::ProcessGroup& group : groups) {
    if (group.controllers.empty()) {
      take(LeastRoom(GroupFolders(cgroups, group.path), "memory.max", "memory.current"));
    } else if (("," + group.controllers + ",").find(",memory,") != std::string::npos) {
      take(LeastRoom(GroupFolders(cgroups / "memory", group.path), "memory.limit_in_bytes",
                     "memory.usage_in_bytes"));
    }
  }
  return room;
}

// Free physical memory as the platform reports it where Linux's files are not there.
std::optional<std::uint64_t> PlatformAvailable() noexcept {
#if defined(_WIN32)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (GlobalMemoryStatusEx(&status) != 0) {
    return status.ullAvailPhys;
  }
#elif defined(_SC_AVPHYS_PAGES)
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
#endif
  return std::nullopt;
}

}  // namespace

namespace detail {

std::uint64_t MemoryBudget(const MemoryFacts& facts) noexcept {
  std::optional<std::uint64_t> least = facts.available;
  if (facts.groupRoom) {
    least = least ? std::min(*least, *facts.groupRoom) : *facts.groupRoom;
  }
  if (!least) {
    return kUnknownBudget;
  }
  constexpr std::uint64_t kShareNumerator = 3;
  constexpr std::uint64_t kShareDenominator = 4;
  return *least / kShareDenominator * kShareNumerator;
}

MemoryFacts ReadLinuxMemoryFacts(const fs::path& root) noexcept {
  try {
    return {MemAvailable(root), GroupRoom(root)};
  } catch (...) {
    // Out of memory while reading a few small files: they tell nothing, then.
    return {};
  }
}

MemoryFacts SystemMemoryFacts() noexcept {
#if defined(_WIN32)
  // "/" is the current drive's root there, and under Wine that is the Linux host's: its
  // files would tell of the host, not of what Windows gives this process.
  return {PlatformAvailable(), std::nullopt};
#else
  MemoryFacts facts = ReadLinuxMemoryFacts("/");
  if (!facts.available) {
    facts.available = PlatformAvailable();
  }
  return facts;
#endif
}

}  // namespace detail

std::uint64_t DefaultMemoryBudget() noexcept {
  return detail::MemoryBudget(detail::SystemMemoryFacts());
}

}  // namespace radoz
