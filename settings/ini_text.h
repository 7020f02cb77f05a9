#pragma once

// The INI file's rules on its text, without the file: how a value is found, and how one write
// changes the bytes. Nothing here touches the disk; the bytes come as a stream (ini_lines.h),
// so a read or a write's plan holds a fixed buffer and one line's kept units.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/ini_lines.h"

namespace radoz::ini {

// The most characters (bytes of an 8-bit file, UTF-16 units of a UTF-16 one and of the text
// of a UTF-8 one) that a read returns; a longer value is cut to its first kMaxValueLength
// characters, a UTF-8 one never inside a character.
inline constexpr std::size_t kMaxValueLength = 2047;

// The value of `key` in `section` of a file, or nothing when the section or the key is
// missing. Names match regardless of ASCII letter case; the first of repeated sections, and
// the first of repeated keys within it, is the one that counts. Names and the result are
// the file's own bytes for an 8-bit file and UTF-8 for a UTF-16 one (a name that is no UTF-8
// is in no UTF-16 file). Reads no further than the key, and keeps of each line only what the
// names and the longest value a read returns need. The source form throws ReadFailure when
// the source fails.
[[nodiscard]] std::optional<std::string> LookUp(const ByteSource& file, std::string_view section,
                                                std::string_view key);
[[nodiscard]] std::optional<std::string> LookUp(std::string_view file, std::string_view section,
                                                std::string_view key);

// One write's change of a file: the bytes [from, to) become `insert`.
struct Splice {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::string insert;
};

// The change that stores `value` under `key` in `section`:
// - an existing key's line becomes "<its own name>=<value>" with its own line end, in its
//   place (a last line without one gets the file's);
// - a missing key goes on a new line after the section's last key line (after its header
//   when it has none), before the next section's header;
// - a missing section goes at the end of the text: its header, then the key line, with no
//   blank line before it; a last line without its line end gets one first.
// A line the write adds takes the file's line end: that of its first line that has one, CR
// LF in a file without any, and CR LF where a lone CR would join the empty LF line after it
// into one line end. Every other byte stays; the value is stored as given. Texts are
// the file's own bytes for an 8-bit file and UTF-8 for a UTF-16 one; the names must pass
// IsStorableSection and IsStorableKey, the value IsStorable. Nothing when the file's
// encoding cannot hold the texts exactly (a UTF-16 file, a text that is no UTF-8), which
// refuses the write. Reads no further than it must and keeps of each line only what the
// names need; throws ReadFailure when the source fails.
[[nodiscard]] std::optional<Splice> PlanEdit(const ByteSource& file, std::string_view section,
                                             std::string_view key, std::string_view value);

// The bytes of `file` after `splice`.
[[nodiscard]] std::string Apply(std::string_view file, const Splice& splice);

// Apply(file, PlanEdit(file, ...)), or nothing when the plan refuses.
[[nodiscard]] std::optional<std::string> Edit(std::string_view file, std::string_view section,
                                              std::string_view key, std::string_view value);

// Whether a value keeps the file's structure: no CR, LF or NUL.
[[nodiscard]] bool IsStorable(std::string_view text) noexcept;
// Whether a name can be read back under itself once written: storable, not empty, no blank
// at either end; a section name without "]", a key name without "=" that does not start
// with ";" or "[" (which would make its line a comment or a broken header).
[[nodiscard]] bool IsStorableSection(std::string_view name) noexcept;
[[nodiscard]] bool IsStorableKey(std::string_view name) noexcept;

}  // namespace radoz::ini
