#pragma once

// How an INI file's bytes become lines: the encoding its first bytes mark, where each line
// ends, and what kind of line it is with its name and value. Nothing here touches the disk. A
// file is read as a stream of bytes, and of a line only as much is kept as its caller can use,
// so that a read holds a fixed buffer and a few short texts however long a line or the file is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace radoz::ini {

// How a file's bytes hold its text, told by its first bytes: 8-bit text whose bytes are
// passed through as they are; the same after a UTF-8 byte-order mark (UTF-8 is 8-bit text
// to these rules); or UTF-16 in either byte order after its byte-order mark. A write keeps
// the file's encoding and its mark; a new file is 8-bit text without one.
enum class Encoding { Bytes, Utf8, Utf16Le, Utf16Be };

// The encoding that a file beginning with `start` (its first three bytes are enough) has.
[[nodiscard]] Encoding EncodingOf(std::string_view start) noexcept;
// The byte-order mark that files in `encoding` begin with (empty for 8-bit text).
[[nodiscard]] std::string_view MarkOf(Encoding encoding) noexcept;
// Whether the encoding's units are UTF-16 units of two bytes, or bytes.
[[nodiscard]] bool IsWide(Encoding encoding) noexcept;
// The file's own bytes for units of its text (an 8-bit file's units are bytes).
[[nodiscard]] std::string EncodeUnits(Encoding encoding, std::u16string_view units);

// Fills at most `size` bytes of `buffer` with the file's next bytes and returns how many it
// gave (0 at the end of the file), or -1 when the file cannot be read.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// A ByteSource over bytes in memory; `bytes` must outlive it.
[[nodiscard]] ByteSource SourceOf(std::string_view bytes);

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

// One line of a file, as units (one a byte in an 8-bit file). For a Section, the name is the
// text between the brackets; for a Key, the name and the value are the texts before and after
// the first "="; each without the blanks (spaces and tabs) around it, the value still with its
// quotation marks. Of each only its first units are kept, as many as the scanner was told;
// the lengths are of the whole texts, so that a name is whole exactly when nameLength is at
// most what was kept. [begin, endOffset) are the byte offsets of the line with its end.
struct ScannedLine {
  LineKind kind = LineKind::Other;
  std::u16string name;
  std::uint64_t nameLength = 0;
  std::u16string value;
  std::uint64_t valueLength = 0;
  char16_t valueBack = 0;  // the value's last unit, when it has one
  bool empty = true;       // no unit at all before the line's end
  LineEnd end = LineEnd::None;
  std::uint64_t begin = 0;
  std::uint64_t endOffset = 0;
};

// How much of a line's name and value a scanner keeps, in units.
struct KeptUnits {
  std::size_t name = 0;
  std::size_t value = 0;
};

// Reads a file's lines one at a time from a ByteSource. The encoding is known from the
// start; TextEnd() once Next() has returned false. Memory: a fixed buffer and the kept units.
class LineScanner final {
 public:
  // Reads the first bytes to tell the encoding; throws ReadFailure when the source fails.
  LineScanner(ByteSource source, KeptUnits kept);

  // The next line into `line` (its storage reused), or false at the end of the text.
  // Throws ReadFailure when the source fails.
  [[nodiscard]] bool Next(ScannedLine& line);

  // How much of the lines from the next one on is kept.
  void Keep(KeptUnits kept) noexcept { m_kept = kept; }

  [[nodiscard]] Encoding GetEncoding() const noexcept { return m_encoding; }
  // Where the text ends: before the odd last byte of a UTF-16 file, which is half a unit
  // and belongs to no line; the file's size otherwise.
  [[nodiscard]] std::uint64_t TextEnd() const noexcept { return m_offset; }

 private:
  [[nodiscard]] bool FillTo(std::size_t wanted);
  [[nodiscard]] bool NextUnit(char16_t& unit);

  ByteSource m_source;
  KeptUnits m_kept;
  std::string m_buffer;
  std::size_t m_pos = 0;
  std::size_t m_size = 0;
  bool m_atEnd = false;
  Encoding m_encoding = Encoding::Bytes;
  std::uint64_t m_offset = 0;
  std::optional<char16_t> m_pending;
};

}  // namespace radoz::ini
