#pragma once

#ifndef RADOZ_GRAPH_DETAIL
#error "graph/detail/ is private to graph/ and its tests (they link graph_detail)"
#endif

// The envelope over many points at once, for the generator's threads: each needs the
// envelope where its share of the run begins. Private to graph/ and its tests.

#include <cstdint>

namespace radoz::detail {

// The envelope after the steps before points first, first + 1, ..., end - 1, from `start`:
// bit for bit what EnvelopeStep gives one point at a time. Where the steps stay within one
// binade and round alike, the sum moves by the same amount each step, so the steps there are
// taken many at once; the cost grows with the binades crossed, not with end - first.
[[nodiscard]] double EnvelopeAfter(double start, std::int64_t first, std::int64_t end,
                                   std::int32_t peak, double inkrement) noexcept;

}  // namespace radoz::detail
