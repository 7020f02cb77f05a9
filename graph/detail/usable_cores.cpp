#include "graph/detail/usable_cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace radoz::detail {

unsigned UsableCores() noexcept {
#if defined(__linux__)
  // std::thread::hardware_concurrency counts every core of the machine, the ones the process
  // may not use included.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return static_cast<unsigned>(count);
    }
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace radoz::detail
