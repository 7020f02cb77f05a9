#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// How many threads the generator may keep busy. Private to graph/ and its tests.

#include <filesystem>
#include <optional>

namespace radoz::detail {

// The cores this process may run on: those of its affinity mask on Linux (what taskset or a
// container's cpuset leaves it), no more than its control groups' CPU quota allows, else the
// machine's count; at least 1.
[[nodiscard]] unsigned UsableCores() noexcept;

// The cores' worth of time that the tightest CPU quota over the process's control groups under
// `root` grants (tests pass a folder that mirrors /proc and /sys), rounded up: cgroup v2's
// cpu.max in the group and every one above it, v1's cpu.cfs_quota_us over cpu.cfs_period_us
// under cpu/. Nothing when no group sets one or the files tell nothing. Never throws.
[[nodiscard]] std::optional<unsigned> QuotaCores(const std::filesystem::path& root) noexcept;

}  // namespace radoz::detail
