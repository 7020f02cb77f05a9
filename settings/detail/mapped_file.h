#pragma once

// How the executable's path is found where /proc/self/exe cannot give it. Private to
// settings/ and its tests.

#include <cstdint>
#include <string>
#include <string_view>

namespace radoz::detail {

// The file mapped at `address` in a /proc/<pid>/maps text, where the kernel escapes a line
// break in a name as "\012"; empty when no mapping of a file holds it. Linux tells paths
// longer than PATH_MAX only this way.
[[nodiscard]] std::string MappedFile(std::string_view maps, std::uintptr_t address);

}  // namespace radoz::detail
