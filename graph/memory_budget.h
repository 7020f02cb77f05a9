#pragma once

#include <cstdint>

namespace radoz {

// The most memory a run's points may take: three quarters of the least of what the system
// tells of the memory the process can still have (the available memory, the room under its
// control groups' limits), 4 GiB when it tells nothing. Asked afresh at every call.
[[nodiscard]] std::uint64_t DefaultMemoryBudget() noexcept;

}  // namespace radoz
