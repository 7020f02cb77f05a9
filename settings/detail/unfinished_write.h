#pragma once

// How a write in place survives being killed at any moment: before it changes a byte of the
// file, it appends a mark that holds all the new bytes it is about to write, and only once
// the mark is on the disk does it write them in place and cut the file to its new size, which
// takes the mark away. Private to settings/ and its tests.
//
// The mark is one comment line in the file's own encoding, after a line end where the file
// had none at its end: ";radoz-unfinished-write", the old size, blanks up to where the new
// bytes will end,
// the new bytes in hexadecimal, and a record of where they go and their checksum. So:
// - killed while the mark is written, the file holds its old lines and part of a comment
//   line, which every read takes for a comment and the next write takes away;
// - killed after the mark is whole, the file holds the mark (whatever is in place by then),
//   which every read finishes in what it is given and the next write finishes on the disk;
// - after the cut, the new file.
// The in-place bytes never reach the mark's record, which begins past the new end.

#ifndef RADOZ_SETTINGS_DETAIL
#error "settings/detail/ is private to settings/ and its tests"
#endif

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/detail/file_layer.h"
#include "settings/detail/in_place.h"
#include "settings/ini_lines.h"
#include "settings/ini_store.h"

namespace radoz::ini::detail {

// A whole mark at the end of a file: its new bytes (`length` of them, written in hexadecimal
// from `hexAt`) go at `offset`, and the file is then cut to `finalSize`; the old bytes
// between the new ones and that size stay where they are.
struct Unfinished {
  Encoding encoding = Encoding::Bytes;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t finalSize = 0;
  std::uint64_t hexAt = 0;
};

// The whole mark that ends the file `fd` of `size` bytes, checked against its checksum;
// nothing when it holds none.
[[nodiscard]] std::optional<Unfinished> FindUnfinished(ReadAt readAt, int fd, std::uint64_t size);

// Where a mark begins that a write killed while writing it left: the beginning of the last
// line, when the file ends at a page boundary (where a kill cuts a write, and where the mark's
// calls end) and that line is the beginning of a mark, with the old size that puts it there;
// nothing otherwise.
[[nodiscard]] std::optional<std::uint64_t> FindTornMark(ReadAt readAt, int fd, std::uint64_t size);

// Hands the file's bytes, as they stand once a whole mark at its end is finished, to `scan`:
// without a torn mark at its end, the plain bytes when it has none.
void ScanFinished(ReadAt readAt, int fd, std::uint64_t size,
                  const std::function<void(ByteSource)>& scan);

// Whether the file holds a mark, whole or torn: the next write must finish it or take it
// away (Repair) before anything else.
[[nodiscard]] bool HasMark(ReadAt readAt, int fd, std::uint64_t size);

// Finishes a whole mark on the disk, or cuts a torn one away, through `steps` and `flush`;
// false when a step fails. Changes nothing when the file holds no mark.
[[nodiscard]] bool Repair(int fd, std::uint64_t size, const WriteSteps& steps, ReadAt readAt,
                          int (*flush)(int fd));

// The size that the file takes at most while `plan` runs with its mark: to reserve before.
[[nodiscard]] std::uint64_t MarkedSize(const InPlaceWrite& plan, std::uint64_t oldSize,
                                       Encoding encoding);

// Runs `plan` on `fd`, a file of `oldSize` bytes in `encoding`: the mark (whose new bytes are
// the plan's insert and then the old bytes it moves), flushed; the new bytes in place; the
// cut, flushed. A step that fails before the mark is whole takes the mark away again; one that
// fails after it finishes the write from the mark where it can.
[[nodiscard]] bool RunMarked(int fd, const InPlaceWrite& plan, std::uint64_t oldSize,
                             Encoding encoding, const WriteSteps& steps, ReadAt readAt,
                             int (*flush)(int fd));

}  // namespace radoz::ini::detail
