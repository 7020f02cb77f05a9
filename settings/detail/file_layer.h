#pragma once

// What the two file layers (ini_store_posix.cpp, ini_store_win32.cpp) share: the temporary
// files' names, reading a whole file, when a write goes in place, and the in-place steps.

#include <optional>
#include <string>
#include <string_view>

#include "settings/ini_store.h"
#include "settings/ini_text.h"

namespace radoz::ini::detail {

// What follows TemporaryPrefix in a temporary file's name, to be filled in as mkstemp does.
inline constexpr std::string_view kTemporaryXs = "XXXXXX";

// The characters that end a folder in a path that the system's file functions take.
#ifdef _WIN32
inline constexpr std::string_view kFileSeparators = "\\/:";
#else
inline constexpr std::string_view kFileSeparators = "/";
#endif

// The temporary file's path template for `target`: its folder, TemporaryPrefix, kTemporaryXs.
[[nodiscard]] std::string TemporaryTemplate(std::string_view target);

// Whether `name`, a name in the target's folder, is one that this program gives its
// temporary files for the target whose TemporaryPrefix is `prefix`.
[[nodiscard]] bool IsTemporaryName(std::string_view name, std::string_view prefix) noexcept;

// Every byte that `source` gives up to its end, or nothing when it fails.
[[nodiscard]] std::optional<std::string> ReadAll(const ByteSource& source);

// Whether a temporary file could not be made for a reason that writing in place gets round
// (errno): the folder takes no new file for want of permission, or the volume is read-only.
[[nodiscard]] bool FolderRefusesNewFiles(int error) noexcept;

// The largest size the file takes during `plan`, to reserve before the first step.
[[nodiscard]] FileOffset LongestState(const InPlaceWrite& plan) noexcept;

// Runs the steps of `plan` on `fd` through `steps` and then `flush`. When one fails and the
// file held `oldBytes` before (`existed`), it gets them back as far as the steps allow.
[[nodiscard]] bool RunInPlace(int fd, const InPlaceWrite& plan, std::string_view oldBytes,
                              bool existed, const WriteSteps& steps, int (*flush)(int fd));

}  // namespace radoz::ini::detail
