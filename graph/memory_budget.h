#pragma once

#include <cstdint>

namespace radoz {

// The machine's physical memory in bytes, or 0 when the system does not tell.
[[nodiscard]] std::uint64_t PhysicalMemoryBytes() noexcept;

// The most memory a run's points may take: half the physical memory (4 GiB when unknown).
[[nodiscard]] std::uint64_t DefaultMemoryBudget() noexcept;

}  // namespace radoz
