#pragma once

// What the two file layers (ini_store_posix.cpp, ini_store_win32.cpp) share: a path's last
// part, a number in hexadecimal, when a write goes in place, reading the old file at offsets and
// planning from it (and telling meanwhile whether it came to its end too soon), the in-place steps,
// and how one try of a write ends. Private to settings/ and its tests.

#ifndef RADOZ_SETTINGS_DETAIL
#error "settings/detail/ is private to settings/ and its tests"
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/detail/in_place.h"
#include "settings/ini_store.h"

namespace radoz::ini::detail {

// The characters that end a folder in a path that the system's file functions take.
#ifdef _WIN32
inline constexpr std::string_view kFileSeparators = "\\/:";
#else
inline constexpr std::string_view kFileSeparators = "/";
#endif

// The last part of a path: what follows its last separator.
[[nodiscard]] std::string_view BaseName(std::string_view path) noexcept;

// The kHexDigits lowercase hexadecimal digits of `value`, the highest first: in the temporary
// files' names and in the marks of writes in place.
inline constexpr int kHexDigits = 16;
[[nodiscard]] std::string HexOf(std::uint64_t value);

// Whether a temporary file could not be made for a reason that writing in place gets round
// (errno): the folder takes no new file for want of permission, or the volume is read-only.
[[nodiscard]] bool FolderRefusesNewFiles(int error) noexcept;

// Reads up to `size` bytes at `offset` of the file `fd`: how many it gave (0 at the end), or
// -1 on an error, as pread does.
using ReadAt = std::ptrdiff_t (*)(int fd, char* buffer, std::size_t size, FileOffset offset);

// Reads exactly `size` bytes at `offset` into `out`; false when the file ends before them or
// cannot be read.
[[nodiscard]] bool ReadExactly(ReadAt readAt, int fd, FileOffset offset, std::size_t size,
                               std::string& out);

// A ByteSource over the file `fd` from its start, which counts the bytes it gave and whether
// it came to the end.
struct CountingSource {
  ReadAt readAt;
  int fd;
  std::uint64_t given = 0;
  bool ended = false;
  [[nodiscard]] ByteSource Source();
};

// The splice that `plan` makes of the bytes of the file `fd` (none when it does not exist),
// read from its start: nothing when it refuses. `changed` when the file came to its end before
// `size`, the size it had, or the splice reaches past it.
[[nodiscard]] std::optional<Splice> PlanFrom(const EditPlanner& plan, ReadAt readAt, int fd,
                                             bool existed, std::uint64_t size, bool& changed);

// What a write in place reads before it writes: its splice, the encoding that the file's
// first bytes mark, and the plan (which views the splice's insert, so this is never copied).
struct InPlaceRead {
  std::optional<Splice> splice;
  Encoding encoding = Encoding::Bytes;
  InPlaceWrite plan;
};

// How one try of a write ended: written, failed, or the file changed under it (which makes
// the write start again once).
enum class Outcome { Written, Failed, Changed };

// Fills `read` for the file `fd` of `size` bytes; nothing when the write may go on, else how it
// ends: Failed when `plan` refuses, Changed when the file ends before the bytes it reads.
[[nodiscard]] std::optional<Outcome> ReadForInPlace(const EditPlanner& plan, ReadAt readAt, int fd,
                                                    std::uint64_t size, InPlaceRead& read);

// Runs `plan` on `fd`, a file of `oldSize` bytes in `encoding`, through `steps` and then
// `flush`: behind a mark (RunMarked, detail/unfinished_write.h), which a kill at any moment
// cannot tear. A broken UTF-16 file, with half a unit at its end, takes the plan's own steps:
// where what the write covers is small enough to be held, one call of steps.writeAt, and a
// step that fails gives the file its old bytes back as far as the steps allow; a larger one
// moves the old bytes through a fixed buffer in several calls.
[[nodiscard]] bool RunInPlace(int fd, const InPlaceWrite& plan, std::uint64_t oldSize,
                              Encoding encoding, const WriteSteps& steps, ReadAt readAt,
                              int (*flush)(int fd));

}  // namespace radoz::ini::detail
