#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// How many threads the generator may keep busy. Private to graph/ and its tests.

namespace radoz::detail {

// The cores this process may run on: those of its affinity mask on Linux (what taskset or a
// container's cpuset leaves it), else the machine's count; at least 1.
[[nodiscard]] unsigned UsableCores() noexcept;

}  // namespace radoz::detail
