#pragma once

// The INI file's text without the file: how its bytes become lines, how a value is found,
// and how one write changes the bytes. Nothing here touches the disk.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radoz::ini {

// How a file's bytes hold its text: 8-bit text whose bytes are passed through as they are,
// or UTF-16LE after its byte-order mark.
enum class Encoding { Bytes, Utf16Le };

// The most characters (bytes of an 8-bit file, UTF-16 units of a UTF-16LE one) that a read
// returns; a longer value is cut to its first kMaxValueLength characters.
inline constexpr std::size_t kMaxValueLength = 2047;

// A file's text as code units: one unit per byte for 8-bit text, or the UTF-16 units that
// follow the byte-order mark. Encode(Decode(bytes)) == bytes for every input.
struct Text {
  Encoding encoding = Encoding::Bytes;
  std::u16string units;
  // The odd last byte of a UTF-16LE file, which is half a unit: kept, and kept last.
  std::string strayByte;
};

[[nodiscard]] Text Decode(std::string_view bytes);
[[nodiscard]] std::string Encode(const Text& text);

enum class LineKind {
  Blank,    // nothing but blanks
  Comment,  // first non-blank character ";"
  Section,  // "[name]", anything after the "]" ignored
  Key,      // "name=value"
  Other,    // none of these (no "=", or a "[" without "]"): not a key
};

// One line of the text. [begin, contentEnd) is its text and [contentEnd, end) its line end:
// CR LF, LF, or nothing for a last line without one. For a Section, `name` is the name
// between the brackets; for a Key, `name` and `value` are the texts before and after the
// first "="; both without surrounding blanks, `value` still with its quotation marks.
struct Line {
  LineKind kind = LineKind::Other;
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
  std::u16string_view name;
  std::u16string_view value;
};

// Lines end at LF; a CR just before the LF (or before the end of the text) belongs to the
// line end. The views in the result point into `units`.
[[nodiscard]] std::vector<Line> SplitLines(std::u16string_view units);

// A raw value as a read returns it: one matching pair of quotation marks (both " or both ')
// removed, then cut to kMaxValueLength units.
[[nodiscard]] std::u16string_view ReadableValue(std::u16string_view raw);

// The value of `key` in `section` of a whole file's bytes, or nothing when the section or
// the key is missing. Names match regardless of ASCII letter case; the first of repeated
// sections, and the first of repeated keys within it, is the one that counts. Names and the
// result are the file's own bytes for an 8-bit file and UTF-8 for a UTF-16LE one.
[[nodiscard]] std::optional<std::string> LookUp(std::string_view file, std::string_view section,
                                                std::string_view key);

// The file's bytes after storing `value` under `key` in `section`:
// - an existing key's line becomes "<its own name>=<value>" CR LF, in its place;
// - a missing key goes on a new line after the section's last key line (after its header
//   when it has none), before the next section's header;
// - a missing section goes at the end: its header, then the key line, with no blank line
//   before it; a last line without its line end gets one first.
// Every other line stays as it was, byte for byte; the value is stored as given. Texts are
// the file's own bytes for an 8-bit file and UTF-8 for a UTF-16LE one; they must pass
// IsStorable.
[[nodiscard]] std::string Edit(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view value);

// Whether a section name, key name or value keeps the file's structure: no CR, LF or NUL.
[[nodiscard]] bool IsStorable(std::string_view text) noexcept;

// Conversions between UTF-8 and UTF-16. A byte sequence that is not UTF-8, and a UTF-16
// surrogate without its partner, become U+FFFD.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace radoz::ini
