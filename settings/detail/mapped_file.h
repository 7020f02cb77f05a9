#pragma once

// How the executable's path is found where /proc/self/exe cannot give it. Private to
// settings/ and its tests.

#ifndef RADOZ_SETTINGS_DETAIL
#error "settings/detail/ is private to settings/ and its tests"
#endif

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace radoz::detail {

// The name of the file mapped at `address` in a /proc/<pid>/maps text, as the text shows it;
// empty when no mapping of a file holds it. Linux tells paths longer than PATH_MAX only this
// way.
[[nodiscard]] std::string MappedName(std::string_view maps, std::uintptr_t address);

// The paths that such a name can stand for. The kernel shows a line break in a name as the
// four characters "\012" and leaves those four characters as they are, so each of them is
// either; nothing when a name holds so many that the paths are too many to try.
[[nodiscard]] std::vector<std::string> PathsOfMappedName(std::string_view name);

}  // namespace radoz::detail
