#include "graph/memory_budget.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace radoz {

std::uint64_t PhysicalMemoryBytes() noexcept {
#if defined(_WIN32)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
}

std::uint64_t DefaultMemoryBudget() noexcept {
  constexpr std::uint64_t kUnknownBudget = std::uint64_t{4} << 30;
  const std::uint64_t physical = PhysicalMemoryBytes();
  return physical == 0 ? kUnknownBudget : physical / 2;
}

}  // namespace radoz
