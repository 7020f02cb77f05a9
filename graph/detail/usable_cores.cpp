#include "graph/detail/usable_cores.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "graph/detail/control_groups.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace radoz::detail {

namespace {

namespace fs = std::filesystem;

// More cores than any quota is worth counting: a quota of many periods limits nothing.
constexpr std::uint64_t kMostCores = 1u << 16;

// The cores' worth of time that `quota` in each `period` grants, rounded up; nothing for a
// quota that is not there or not a positive number ("max", v1's -1).
std::optional<std::uint64_t> CoresOf(std::optional<std::uint64_t> quota,
                                     std::optional<std::uint64_t> period) {
  if (!quota || !period || *quota == 0 || *period == 0) {
    return std::nullopt;
  }
  return std::min((*quota + *period - 1) / *period, kMostCores);
}

// A v2 group's cpu.max: "QUOTA PERIOD" in microseconds, "max PERIOD" without a quota.
std::optional<std::uint64_t> V2Cores(const fs::path& folder) {
  const std::optional<std::string> text = ReadText(folder / "cpu.max");
  if (!text) {
    return std::nullopt;
  }
  const std::string_view line(*text);
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    return std::nullopt;
  }
  return CoresOf(ParseNumber(line.substr(0, blank)), ParseNumber(line.substr(blank + 1)));
}

// A v1 cpu group's quota and period, one number a file.
std::optional<std::uint64_t> V1Cores(const fs::path& folder) {
  return CoresOf(ReadNumber(folder / "cpu.cfs_quota_us"), ReadNumber(folder / "cpu.cfs_period_us"));
}

}  // namespace

std::optional<unsigned> QuotaCores(const fs::path& root) noexcept {
  try {
    std::optional<std::uint64_t> least;
    const auto take = [&least](std::optional<std::uint64_t> cores) {
      if (cores) {
        least = least ? std::min(*least, *cores) : *cores;
      }
    };
    const fs::path cgroups = root / "sys/fs/cgroup";
    // v2's line has no controllers, v1's cpu line names it.
    for (const ProcessGroup& group : ProcessGroups(root)) {
      if (group.controllers.empty()) {
        for (const fs::path& folder : GroupFolders(cgroups, group.path)) {
          take(V2Cores(folder));
        }
      } else if (("," + group.controllers + ",").find(",cpu,") != std::string::npos) {
        for (const fs::path& folder : GroupFolders(cgroups / "cpu", group.path)) {
          take(V1Cores(folder));
        }
      }
    }
    if (!least) {
      return std::nullopt;
    }
    return static_cast<unsigned>(*least);
  } catch (...) {
    return std::nullopt;  // out of memory reading a few small files: they tell nothing, then
  }
}

unsigned UsableCores() noexcept {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
  // std::thread::hardware_concurrency counts every core of the machine, the ones the process
  // may not use included; a quota lets the process use fewer cores' time than it may run on.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      cores = static_cast<unsigned>(count);
    }
  }
  if (const std::optional<unsigned> quota = QuotaCores("/")) {
    cores = std::min(*quota, cores);
  }
#endif
  return cores;
}

}  // namespace radoz::detail
