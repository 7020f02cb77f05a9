#include "settings/ini_lines.h"

#include <algorithm>
#include <utility>

namespace radoz::ini {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::size_t kScanBuffer = 64 * 1024;
constexpr std::size_t kLongestMark = 3;
constexpr int kBitsPerByte = 8;
constexpr unsigned kByteMask = 0xFF;

[[nodiscard]] char16_t Code(char unit) noexcept {
  return static_cast<unsigned char>(unit);
}
[[nodiscard]] char16_t Code(char16_t unit) noexcept {
  return unit;
}

[[nodiscard]] bool IsBlank(char16_t c) noexcept {
  return c == u' ' || c == u'\t';
}

// The unit at byte offset `at` of a file in `encoding`.
[[nodiscard]] char16_t UnitAt(Encoding encoding, const char* bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (!IsWide(encoding))
    return first;
  const auto second = static_cast<unsigned char>(bytes[1]);
  return static_cast<char16_t>(encoding == Encoding::Utf16Le ? first | (second << kBitsPerByte)
                                                             : second | (first << kBitsPerByte));
}

// Makes a ScannedLine of a line's units as they come, in as many pieces as they come in,
// keeping of its name and value no more than it was told. The line's kind is decided by its
// first unit that is no blank: ";" a comment, "[" a header whose name runs to the first "]",
// anything else a key whose name runs to the first "=" (neither found: another line).
class Classifier final {
 public:
  Classifier(ScannedLine& line, KeptUnits kept) : m_line(line), m_kept(kept) {
    m_line.name.clear();
    m_line.value.clear();
    m_line.valueBack = 0;
    m_line.empty = true;
  }

  // Units of the line, no line end among them.
  template <typename Unit>
  void Feed(const Unit* first, const Unit* last) {
    if (first == last)
      return;
    m_line.empty = false;
    while (first != last) {
      switch (m_state) {
        case State::Lead:
          first = SkipBlanks(first, last);
          if (first == last)
            return;
          if (Code(*first) == u';') {
            m_state = State::Ignored;
          } else if (Code(*first) == u'[') {
            m_state = State::SectionLead;
            ++first;
          } else {
            m_state = State::KeyName;  // this unit begins the name, or is its "="
          }
          break;
        case State::SectionLead:
        case State::ValueLead:
          first = SkipBlanks(first, last);
          if (first == last)
            return;
          m_state = m_state == State::SectionLead ? State::SectionName : State::Value;
          break;
        case State::SectionName:
        case State::KeyName: {
          const char16_t stop = m_state == State::SectionName ? u']' : u'=';
          const Unit* const found =
              std::find_if(first, last, [stop](Unit unit) { return Code(unit) == stop; });
          Take(m_line.name, m_name, m_kept.name, first, found);
          if (found == last)
            return;
          m_state = m_state == State::SectionName ? State::SectionClosed : State::ValueLead;
          first = found + 1;
          if (m_state == State::SectionClosed)
            return;
          break;
        }
        case State::Value:
          m_line.valueBack =
              Take(m_line.value, m_value, m_kept.value, first, last).value_or(m_line.valueBack);
          return;
        case State::Ignored:
        case State::SectionClosed:
          return;
      }
    }
  }

  // Once the line has ended: its kind, and its name and value without their trailing blanks.
  void Finish() {
    switch (m_state) {
      case State::Lead:
        m_line.kind = LineKind::Blank;
        break;
      case State::Ignored:
        m_line.kind = LineKind::Comment;
        break;
      case State::SectionClosed:
        m_line.kind = LineKind::Section;
        break;
      case State::ValueLead:
      case State::Value:
        m_line.kind = LineKind::Key;
        break;
      case State::SectionLead:
      case State::SectionName:
      case State::KeyName:
        m_line.kind = LineKind::Other;
        break;
    }
    const bool named = m_line.kind == LineKind::Section || m_line.kind == LineKind::Key;
    m_line.nameLength = named ? m_name.end : 0;
    m_line.valueLength = m_line.kind == LineKind::Key ? m_value.end : 0;
    m_line.name.resize(std::min<std::uint64_t>(m_line.name.size(), m_line.nameLength));
    m_line.value.resize(std::min<std::uint64_t>(m_line.value.size(), m_line.valueLength));
  }

 private:
  enum class State {
    Lead,           // blanks so far
    Ignored,        // a comment: nothing after the ";" counts
    SectionLead,    // after "[", blanks so far
    SectionName,    // in the name, looking for "]"
    SectionClosed,  // after the "]": nothing counts
    KeyName,        // in the name, looking for "="
    ValueLead,      // after "=", blanks so far
    Value,          // in the value
  };

  // A name's or value's units counted from its first one that is no blank.
  struct Stretch {
    std::uint64_t units = 0;  // so far
    std::uint64_t end = 0;    // after the last one that is no blank
  };

  template <typename Unit>
  [[nodiscard]] static const Unit* SkipBlanks(const Unit* first, const Unit* last) {
    return std::find_if(first, last, [](Unit unit) { return !IsBlank(Code(unit)); });
  }

  // Counts [first, last) into `stretch`, keeps as much of it in `kept` as `keep` allows, and
  // returns its last unit that is no blank, if any.
  template <typename Unit>
  static std::optional<char16_t> Take(std::u16string& kept, Stretch& stretch, std::size_t keep,
                                      const Unit* first, const Unit* last) {
    const auto count = static_cast<std::size_t>(last - first);
    if (kept.size() < keep) {
      const std::size_t had = kept.size();
      const std::size_t taken = std::min(keep - had, count);
      kept.resize(had + taken);
      std::transform(first, first + taken, kept.begin() + static_cast<std::ptrdiff_t>(had),
                     [](Unit unit) { return Code(unit); });
    }
    std::optional<char16_t> back;
    for (const Unit* at = last; at != first; --at) {
      if (!IsBlank(Code(at[-1]))) {
        back = Code(at[-1]);
        stretch.end = stretch.units + static_cast<std::uint64_t>(at - first);
        break;
      }
    }
    stretch.units += count;
    return back;
  }

  ScannedLine& m_line;
  KeptUnits m_kept;
  State m_state = State::Lead;
  Stretch m_name;
  Stretch m_value;
};

}  // namespace

Encoding EncodingOf(std::string_view start) noexcept {
  if (start.starts_with(kUtf16LeBom))
    return Encoding::Utf16Le;
  if (start.starts_with(kUtf16BeBom))
    return Encoding::Utf16Be;
  if (start.starts_with(kUtf8Bom))
    return Encoding::Utf8;
  return Encoding::Bytes;
}

std::string_view MarkOf(Encoding encoding) noexcept {
  switch (encoding) {
    case Encoding::Utf8:
      return kUtf8Bom;
    case Encoding::Utf16Le:
      return kUtf16LeBom;
    case Encoding::Utf16Be:
      return kUtf16BeBom;
    case Encoding::Bytes:
      break;
  }
  return {};
}

bool IsWide(Encoding encoding) noexcept {
  return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

std::string EncodeUnits(Encoding encoding, std::u16string_view units) {
  std::string bytes;
  if (!IsWide(encoding)) {
    bytes.resize(units.size());
    std::transform(units.begin(), units.end(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    return bytes;
  }
  const bool littleEndian = encoding == Encoding::Utf16Le;
  bytes.reserve(2 * units.size());
  for (const char16_t unit : units) {
    const auto low = static_cast<char>(unit & kByteMask);
    const auto high = static_cast<char>(unit >> kBitsPerByte);
    bytes.push_back(littleEndian ? low : high);
    bytes.push_back(littleEndian ? high : low);
  }
  return bytes;
}

ByteSource SourceOf(std::string_view bytes) {
  return [bytes](char* buffer, std::size_t size) mutable {
    const std::size_t given = std::min(size, bytes.size());
    std::copy_n(bytes.data(), given, buffer);
    bytes.remove_prefix(given);
    return static_cast<std::ptrdiff_t>(given);
  };
}

LineScanner::LineScanner(ByteSource source, KeptUnits kept)
    : m_source(std::move(source)), m_kept(kept), m_buffer(kScanBuffer, '\0') {
  static_cast<void>(FillTo(kLongestMark));
  m_encoding = EncodingOf(std::string_view(m_buffer.data(), m_size));
  m_pos = MarkOf(m_encoding).size();
  m_offset = m_pos;
}

bool LineScanner::FillTo(std::size_t wanted) {
  if (m_size - m_pos >= wanted)
    return true;
  if (m_pos > 0) {
    std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos),
              m_buffer.begin() + static_cast<std::ptrdiff_t>(m_size), m_buffer.begin());
    m_size -= m_pos;
    m_pos = 0;
  }
  while (!m_atEnd && m_size < wanted) {
    const std::ptrdiff_t got = m_source(m_buffer.data() + m_size, m_buffer.size() - m_size);
    if (got < 0)
      throw ReadFailure();
    if (got == 0)
      m_atEnd = true;
    m_size += static_cast<std::size_t>(got);
  }
  return m_size >= wanted;
}

bool LineScanner::NextUnit(char16_t& unit) {
  if (m_pending) {
    unit = *m_pending;
    m_pending.reset();
    return true;
  }
  if (!IsWide(m_encoding)) {
    if (m_pos == m_size && !FillTo(1))
      return false;
    unit = Code(m_buffer[m_pos++]);
    ++m_offset;
    return true;
  }
  // An odd last byte stays unread, so that TextEnd() ends before it.
  if (m_size - m_pos < 2 && !FillTo(2))
    return false;
  unit = UnitAt(m_encoding, m_buffer.data() + m_pos);
  m_pos += 2;
  m_offset += 2;
  return true;
}

bool LineScanner::Next(ScannedLine& line) {
  const std::uint64_t unitSize = IsWide(m_encoding) ? 2 : 1;
  line.begin = m_offset - (m_pending ? unitSize : 0);
  line.end = LineEnd::None;
  Classifier classifier(line, m_kept);
  if (!IsWide(m_encoding) && !m_pending) {
    // The common case, a run of bytes up to the line end, taken a buffer at a time.
    for (;;) {
      if (m_pos == m_size && !FillTo(1))
        break;
      const char* const first = m_buffer.data() + m_pos;
      const char* const last = m_buffer.data() + m_size;
      const char* const stop =
          std::find_if(first, last, [](char c) { return c == '\n' || c == '\r'; });
      classifier.Feed(first, stop);
      const auto taken = static_cast<std::size_t>(stop - first);
      m_pos += taken;
      m_offset += taken;
      if (stop != last)
        break;
    }
  }
  char16_t unit = 0;
  if (!NextUnit(unit)) {
    if (line.empty && m_offset == line.begin)
      return false;
    line.endOffset = m_offset;
    classifier.Finish();
    return true;
  }
  for (;;) {
    if (unit == u'\n') {
      line.end = LineEnd::Lf;
      break;
    }
    if (unit == u'\r') {
      char16_t next = 0;
      line.end = LineEnd::Cr;
      if (NextUnit(next)) {
        if (next == u'\n')
          line.end = LineEnd::CrLf;
        else
          m_pending = next;
      }
      break;
    }
    classifier.Feed(&unit, &unit + 1);
    if (!NextUnit(unit))
      break;
  }
  line.endOffset = m_offset - (m_pending ? unitSize : 0);
  classifier.Finish();
  return true;
}

}  // namespace radoz::ini
