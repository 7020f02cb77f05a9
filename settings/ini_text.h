#pragma once

// The INI file's text without the file: how its bytes become lines, how a value is found,
// and how one write changes the bytes. Nothing here touches the disk. A file is read as a
// stream of bytes, so a read holds one line and a fixed buffer however long the file is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace radoz::ini {

// How a file's bytes hold its text, told by its first bytes: 8-bit text whose bytes are
// passed through as they are; the same after a UTF-8 byte-order mark (UTF-8 is 8-bit text
// to these rules); or UTF-16 in either byte order after its byte-order mark. A write keeps
// the file's encoding and its mark; a new file is 8-bit text without one.
enum class Encoding { Bytes, Utf8, Utf16Le, Utf16Be };

// The most characters (bytes of an 8-bit file, UTF-16 units of a UTF-16 one and of the text
// of a UTF-8 one) that a read returns; a longer value is cut to its first kMaxValueLength
// characters, a UTF-8 one never inside a character.
inline constexpr std::size_t kMaxValueLength = 2047;

// Fills at most `size` bytes of `buffer` with the file's next bytes and returns how many it
// gave (0 at the end of the file), or -1 when the file cannot be read.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// A ByteSource that failed while a line was being read.
class ReadFailure final : public std::runtime_error {
 public:
  ReadFailure() : std::runtime_error("the file cannot be read") {}
};

enum class LineKind {
  Blank,    // nothing but blanks
  Comment,  // first non-blank character ";"
  Section,  // "[name]", anything after the "]" ignored
  Key,      // "name=value"
  Other,    // none of these (no "=", or a "[" without "]"): not a key
};

// A line ends at LF, at CR LF, or at a CR that no LF follows; the last line may have none.
enum class LineEnd { None, Lf, CrLf, Cr };

// One line of a file. `text` is the line without its end, as code units (one a byte in an
// 8-bit file). For a Section, `name` is the name between the brackets; for a Key, `name` and
// `value` are the texts before and after the first "="; both without surrounding blanks,
// `value` still with its quotation marks; both view `text`. [begin, end) are the byte
// offsets of the line with its end in the file.
struct ScannedLine {
  LineKind kind = LineKind::Other;
  std::u16string text;
  std::u16string_view name;
  std::u16string_view value;
  LineEnd end = LineEnd::None;
  std::uint64_t begin = 0;
  std::uint64_t endOffset = 0;
};

// Reads a file's lines one at a time from a ByteSource. The encoding is known from the
// start; TextEnd() once Next() has returned false.
class LineScanner final {
 public:
  // Reads the first bytes to tell the encoding; throws ReadFailure when the source fails.
  explicit LineScanner(ByteSource source);

  // The next line into `line` (its storage reused), or false at the end of the text.
  // Throws ReadFailure when the source fails.
  [[nodiscard]] bool Next(ScannedLine& line);

  [[nodiscard]] Encoding GetEncoding() const noexcept { return m_encoding; }
  // Where the text ends: before the odd last byte of a UTF-16 file, which is half a unit
  // and belongs to no line; the file's size otherwise.
  [[nodiscard]] std::uint64_t TextEnd() const noexcept { return m_offset; }

 private:
  [[nodiscard]] bool FillTo(std::size_t wanted);
  [[nodiscard]] bool NextUnit(char16_t& unit);

  ByteSource m_source;
  std::string m_buffer;
  std::size_t m_pos = 0;
  std::size_t m_size = 0;
  bool m_atEnd = false;
  Encoding m_encoding = Encoding::Bytes;
  std::uint64_t m_offset = 0;
  std::optional<char16_t> m_pending;
};

// A ByteSource over bytes in memory; `bytes` must outlive it.
[[nodiscard]] ByteSource SourceOf(std::string_view bytes);

// A raw value as a read returns it: one matching pair of quotation marks (both " or both ')
// removed, then cut to kMaxValueLength units (LookUp cuts a UTF-8 file's value by its
// UTF-16 length instead).
[[nodiscard]] std::u16string_view ReadableValue(std::u16string_view raw);

// The value of `key` in `section` of a file, or nothing when the section or the key is
// missing. Names match regardless of ASCII letter case; the first of repeated sections, and
// the first of repeated keys within it, is the one that counts. Names and the result are
// the file's own bytes for an 8-bit file and UTF-8 for a UTF-16 one. Reads no further than
// the key. The source form throws ReadFailure when the source fails.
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
// IsStorableSection and IsStorableKey, the value IsStorable. Reads no further than it must;
// throws ReadFailure when the source fails.
[[nodiscard]] Splice PlanEdit(const ByteSource& file, std::string_view section,
                              std::string_view key, std::string_view value);

// The bytes of `file` after `splice`.
[[nodiscard]] std::string Apply(std::string_view file, const Splice& splice);

// Apply(file, PlanEdit(file, ...)).
[[nodiscard]] std::string Edit(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view value);

// How to replace a file's bytes in place, in the file itself, so that a process killed
// between any two of the steps leaves only whole lines of the old or the new bytes, never a
// line that was in neither. See the plan in ini_text.cpp. `pieces` are views of the two
// texts, written one after the other from `offset` in one call; then the file is cut to
// `finalSize`.
struct InPlaceWrite {
  std::vector<std::string_view> pieces;
  std::uint64_t offset = 0;
  std::uint64_t finalSize = 0;
};
[[nodiscard]] InPlaceWrite PlanInPlace(std::string_view oldBytes, std::string_view newBytes);

// Whether a value keeps the file's structure: no CR, LF or NUL.
[[nodiscard]] bool IsStorable(std::string_view text) noexcept;
// Whether a name can be read back under itself once written: storable, not empty, no blank
// at either end; a section name without "]", a key name without "=" that does not start
// with ";" or "[" (which would make its line a comment or a broken header).
[[nodiscard]] bool IsStorableSection(std::string_view name) noexcept;
[[nodiscard]] bool IsStorableKey(std::string_view name) noexcept;

// Conversions between UTF-8 and UTF-16. A byte sequence that is not UTF-8, and a UTF-16
// surrogate without its partner, become U+FFFD.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace radoz::ini
