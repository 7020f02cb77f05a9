#pragma once

// How a write changes a file in the file itself, where the folder takes no new file: the plan
// of its one write and its cut to size. Private to settings/ and its tests.

#ifndef RADOZ_SETTINGS_DETAIL
#error "settings/detail/ is private to settings/ and its tests"
#endif

#include <cstdint>
#include <string_view>

#include "settings/ini_lines.h"
#include "settings/ini_text.h"

namespace radoz::ini::detail {

// The new bytes go over the old ones from where they first differ, in one write: the
// splice's insert (less what the old bytes there already hold), then the old bytes after the
// splice, moved to their new place, and where the file gets shorter, blanks up to the old
// size; then the file is cut to the new size. Killed before the write: the old file; after
// it: the new file, followed by blanks where it is shorter (which every read and every later
// write takes for blanks at the end of the last line, or a blank last line); after the cut:
// the new file. A write is not cut short between its bytes except at a page boundary (Linux
// takes a kill only between the pages it copies), so a larger file can be cut there: the
// write runs behind a mark (detail/unfinished_write.h), which needs neither the blanks nor
// the one call, and takes these steps alone for a broken UTF-16 file. Such a file, with half a unit
// at its end, is the one exception: blanks after that half unit would read as other characters, so
// it is written without them and the cut alone takes the old bytes away.
struct InPlaceWrite {
  std::uint64_t offset = 0;      // where the write begins
  std::string_view insert;       // written first: a view of the splice's insert
  std::uint64_t tailFrom = 0;    // then the old bytes [tailFrom, tailFrom + tailLength)
  std::uint64_t tailLength = 0;  //   (none where they stay in their place)
  std::uint64_t blanks = 0;      // then this many bytes of blank units
  std::uint64_t finalSize = 0;   // then the file is cut to this size
};

// Whether a file of `size` bytes in `encoding` is a broken UTF-16 one: half a unit at its end.
[[nodiscard]] bool IsBrokenWide(std::uint64_t size, Encoding encoding) noexcept;

// The plan that takes a file of `oldSize` bytes in `encoding` through `splice`. `oldAtSplice`
// is what the layer read of the old bytes from splice.from on (any length), so that a
// beginning they share with the insert is not written again.
[[nodiscard]] InPlaceWrite PlanInPlace(std::uint64_t oldSize, Encoding encoding,
                                       const Splice& splice, std::string_view oldAtSplice);

// The largest size the file takes during `plan`'s own steps (behind a mark it takes more:
// MarkedSize, detail/unfinished_write.h).
[[nodiscard]] std::uint64_t LongestState(const InPlaceWrite& plan) noexcept;

// One blank unit in the file's own bytes.
[[nodiscard]] std::string_view BlankUnit(Encoding encoding) noexcept;

}  // namespace radoz::ini::detail
