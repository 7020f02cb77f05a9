#include "settings/ini_text.h"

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

constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = 0x3FF;

constexpr char32_t kTwoByteFirst = 0x80;
constexpr char32_t kThreeByteFirst = 0x800;
constexpr int kContinuationBits = 6;
constexpr unsigned kContinuationMask = 0x3F;
constexpr unsigned kContinuationTag = 0x80;
constexpr unsigned kContinuationTagMask = 0xC0;

[[nodiscard]] bool IsWide(Encoding encoding) noexcept {
  return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

[[nodiscard]] std::string_view MarkOf(Encoding encoding) noexcept {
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

[[nodiscard]] Encoding EncodingOf(std::string_view start) noexcept {
  if (start.starts_with(kUtf16LeBom))
    return Encoding::Utf16Le;
  if (start.starts_with(kUtf16BeBom))
    return Encoding::Utf16Be;
  if (start.starts_with(kUtf8Bom))
    return Encoding::Utf8;
  return Encoding::Bytes;
}

[[nodiscard]] std::u16string_view UnitsOf(LineEnd end) noexcept {
  switch (end) {
    case LineEnd::Lf:
      return u"\n";
    case LineEnd::CrLf:
      return u"\r\n";
    case LineEnd::Cr:
      return u"\r";
    case LineEnd::None:
      break;
  }
  return {};
}

[[nodiscard]] bool IsBlank(char16_t c) noexcept {
  return c == u' ' || c == u'\t';
}

template <typename Char>
[[nodiscard]] std::basic_string_view<Char> Trim(std::basic_string_view<Char> text) noexcept {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

[[nodiscard]] char16_t FoldCase(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

[[nodiscard]] bool SameName(std::u16string_view a, std::u16string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

void Classify(ScannedLine& line) {
  line.kind = LineKind::Other;
  line.name = {};
  line.value = {};
  const std::u16string_view text = Trim(std::u16string_view(line.text));
  if (text.empty()) {
    line.kind = LineKind::Blank;
  } else if (text.front() == u';') {
    line.kind = LineKind::Comment;
  } else if (text.front() == u'[') {
    const std::size_t close = text.find(u']');
    if (close != std::u16string_view::npos) {
      line.kind = LineKind::Section;
      line.name = Trim(text.substr(1, close - 1));
    }
  } else if (const std::size_t equals = text.find(u'='); equals != std::u16string_view::npos) {
    line.kind = LineKind::Key;
    line.name = Trim(text.substr(0, equals));
    line.value = Trim(text.substr(equals + 1));
  }
}

// The forms of a multi-byte UTF-8 sequence by its number of continuation bytes (1 to 3): the
// lead byte's tag under its mask, and the least code point that needs this many bytes.
struct Utf8Form {
  unsigned mask;
  unsigned tag;
  char32_t least;
};
constexpr Utf8Form kUtf8Forms[] = {
    {0xE0, 0xC0, kTwoByteFirst}, {0xF0, 0xE0, kThreeByteFirst}, {0xF8, 0xF0, kFirstSupplementary}};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < kTwoByteFirst) {
    out.push_back(static_cast<char>(c));
    return;
  }
  int continuations = c < kThreeByteFirst ? 1 : c < kFirstSupplementary ? 2 : 3;
  const unsigned tag = kUtf8Forms[continuations - 1].tag;
  out.push_back(static_cast<char>(tag | (c >> (kContinuationBits * continuations))));
  while (continuations-- > 0) {
    out.push_back(static_cast<char>(
        kContinuationTag | ((c >> (kContinuationBits * continuations)) & kContinuationMask)));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < kFirstSupplementary) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= kFirstSupplementary;
  out.push_back(static_cast<char16_t>(kHighSurrogateFirst + (c >> kSurrogateBits)));
  out.push_back(static_cast<char16_t>(kLowSurrogateFirst + (c & kSurrogateMask)));
}

// The code point of the UTF-8 sequence at `pos` and its length, or nothing when the bytes
// there are no well-formed sequence (overlong forms and surrogates included).
struct Decoded {
  char32_t c = 0;
  std::size_t length = 0;
};

[[nodiscard]] std::optional<Decoded> DecodeUtf8(std::string_view text, std::size_t pos) {
  const unsigned lead = static_cast<unsigned char>(text[pos]);
  for (std::size_t continuations = 1; continuations <= std::size(kUtf8Forms); ++continuations) {
    const Utf8Form& form = kUtf8Forms[continuations - 1];
    if ((lead & form.mask) != form.tag)
      continue;
    if (pos + continuations >= text.size())
      return std::nullopt;
    char32_t c = lead & ~form.mask & kByteMask;
    for (std::size_t k = 1; k <= continuations; ++k) {
      const unsigned byte = static_cast<unsigned char>(text[pos + k]);
      if ((byte & kContinuationTagMask) != kContinuationTag)
        return std::nullopt;
      c = (c << kContinuationBits) | (byte & kContinuationMask);
    }
    if (c < form.least || c > kLastCodePoint || (c >= kHighSurrogateFirst && c <= kSurrogateLast)) {
      return std::nullopt;
    }
    return Decoded{c, continuations + 1};
  }
  return std::nullopt;
}

[[nodiscard]] std::u16string ToUnits(Encoding encoding, std::string_view text) {
  if (IsWide(encoding))
    return Utf8ToUtf16(text);
  std::u16string units(text.size(), u'\0');
  std::transform(text.begin(), text.end(), units.begin(),
                 [](char c) { return static_cast<unsigned char>(c); });
  return units;
}

[[nodiscard]] std::string FromUnits(Encoding encoding, std::u16string_view units) {
  if (IsWide(encoding))
    return Utf16ToUtf8(units);
  std::string text(units.size(), '\0');
  std::transform(units.begin(), units.end(), text.begin(),
                 [](char16_t unit) { return static_cast<char>(unit); });
  return text;
}

// The file's own bytes for units of its text.
[[nodiscard]] std::string Encode(Encoding encoding, std::u16string_view units) {
  if (!IsWide(encoding))
    return FromUnits(encoding, units);
  const bool littleEndian = encoding == Encoding::Utf16Le;
  std::string bytes;
  bytes.reserve(2 * units.size());
  for (const char16_t unit : units) {
    const auto low = static_cast<char>(unit & kByteMask);
    const auto high = static_cast<char>(unit >> kBitsPerByte);
    bytes.push_back(littleEndian ? low : high);
    bytes.push_back(littleEndian ? high : low);
  }
  return bytes;
}

// The unit at byte offset `at` of a file in `encoding`.
[[nodiscard]] char16_t ToUnitAt(Encoding encoding, std::string_view bytes, std::size_t at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  if (!IsWide(encoding))
    return first;
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<char16_t>(encoding == Encoding::Utf16Le ? first | (second << kBitsPerByte)
                                                             : second | (first << kBitsPerByte));
}

}  // namespace

LineScanner::LineScanner(ByteSource source)
    : m_source(std::move(source)), m_buffer(kScanBuffer, '\0') {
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
    unit = static_cast<unsigned char>(m_buffer[m_pos++]);
    ++m_offset;
    return true;
  }
  // An odd last byte stays unread, so that TextEnd() ends before it.
  if (m_size - m_pos < 2 && !FillTo(2))
    return false;
  unit = ToUnitAt(m_encoding, std::string_view(m_buffer.data(), m_size), m_pos);
  m_pos += 2;
  m_offset += 2;
  return true;
}

bool LineScanner::Next(ScannedLine& line) {
  const std::uint64_t unitSize = IsWide(m_encoding) ? 2 : 1;
  line.text.clear();
  line.begin = m_offset - (m_pending ? unitSize : 0);
  line.end = LineEnd::None;
  char16_t unit = 0;
  if (!IsWide(m_encoding) && !m_pending) {
    // The common case, a run of bytes up to the line end, taken a buffer at a time.
    for (;;) {
      if (m_pos == m_size && !FillTo(1))
        break;
      const char* const first = m_buffer.data() + m_pos;
      const char* const last = m_buffer.data() + m_size;
      const char* const stop =
          std::find_if(first, last, [](char c) { return c == '\n' || c == '\r'; });
      const std::size_t taken = static_cast<std::size_t>(stop - first);
      const std::size_t had = line.text.size();
      line.text.resize(had + taken);
      std::transform(first, stop, line.text.begin() + static_cast<std::ptrdiff_t>(had),
                     [](char c) { return static_cast<unsigned char>(c); });
      m_pos += taken;
      m_offset += taken;
      if (stop != last)
        break;
    }
  }
  if (!NextUnit(unit)) {
    if (line.text.empty() && m_offset == line.begin)
      return false;
    line.endOffset = m_offset;
    Classify(line);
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
    line.text.push_back(unit);
    if (!NextUnit(unit))
      break;
  }
  line.endOffset = m_offset - (m_pending ? unitSize : 0);
  Classify(line);
  return true;
}

ByteSource SourceOf(std::string_view bytes) {
  return [bytes](char* buffer, std::size_t size) mutable {
    const std::size_t given = std::min(size, bytes.size());
    std::copy_n(bytes.data(), given, buffer);
    bytes.remove_prefix(given);
    return static_cast<std::ptrdiff_t>(given);
  };
}

namespace {

[[nodiscard]] std::u16string_view Unquoted(std::u16string_view raw) noexcept {
  if (raw.size() >= 2 && raw.front() == raw.back() &&
      (raw.front() == u'"' || raw.front() == u'\'')) {
    raw = raw.substr(1, raw.size() - 2);
  }
  return raw;
}

// A value of a UTF-8 file cut as its UTF-16 text is, never inside a character: a byte that
// is no UTF-8 counts as one unit and stays as it is. A character whose pair of units the cut
// parts reads as U+FFFD, as in a UTF-16 file (the platform returns the pair's first half).
[[nodiscard]] std::string CutAsUtf16(std::string bytes) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::optional<Decoded> decoded = DecodeUtf8(bytes, pos);
    const std::size_t needs = decoded && decoded->c >= kFirstSupplementary ? 2 : 1;
    if (units + needs > kMaxValueLength) {
      bytes.resize(pos);
      if (units < kMaxValueLength)
        AppendUtf8(bytes, kReplacement);
      return bytes;
    }
    units += needs;
    pos += decoded ? decoded->length : 1;
  }
  return bytes;
}

}  // namespace

std::u16string_view ReadableValue(std::u16string_view raw) {
  return Unquoted(raw).substr(0, kMaxValueLength);
}

std::optional<std::string> LookUp(const ByteSource& file, std::string_view section,
                                  std::string_view key) {
  LineScanner scanner(file);
  const Encoding encoding = scanner.GetEncoding();
  const std::u16string sectionUnits = ToUnits(encoding, section);
  const std::u16string keyUnits = ToUnits(encoding, key);
  bool inSection = false;
  ScannedLine line;
  while (scanner.Next(line)) {
    if (line.kind == LineKind::Section) {
      if (inSection)
        break;
      inSection = SameName(line.name, sectionUnits);
    } else if (inSection && line.kind == LineKind::Key && SameName(line.name, keyUnits)) {
      if (encoding == Encoding::Utf8)
        return CutAsUtf16(FromUnits(encoding, Unquoted(line.value)));
      return FromUnits(encoding, ReadableValue(line.value));
    }
  }
  return std::nullopt;
}

std::optional<std::string> LookUp(std::string_view file, std::string_view section,
                                  std::string_view key) {
  return LookUp(SourceOf(file), section, key);
}

Splice PlanEdit(const ByteSource& file, std::string_view section, std::string_view key,
                std::string_view value) {
  LineScanner scanner(file);
  const Encoding encoding = scanner.GetEncoding();
  const std::u16string sectionUnits = ToUnits(encoding, section);
  const std::u16string keyUnits = ToUnits(encoding, key);
  const std::u16string valueUnits = ToUnits(encoding, value);

  std::optional<LineEnd> fileEnd;
  bool anyLine = false;
  bool inSection = false;
  bool sectionFound = false;
  LineEnd lastEnd = LineEnd::None;  // of the file's last line so far
  std::uint64_t entryEnd = 0;       // after the section's last entry
  LineEnd entryLineEnd = LineEnd::None;
  bool emptyLfLineAfterEntry = false;
  ScannedLine line;
  while (scanner.Next(line)) {
    anyLine = true;
    lastEnd = line.end;
    // Decided by the line right after the section's last entry so far; a later entry decides
    // anew.
    if (sectionFound && line.begin == entryEnd)
      emptyLfLineAfterEntry = line.text.empty() && line.end == LineEnd::Lf;
    if (!fileEnd && line.end != LineEnd::None)
      fileEnd = line.end;
    if (inSection) {
      if (line.kind == LineKind::Section)
        break;
      if (line.kind != LineKind::Key)
        continue;
      if (SameName(line.name, keyUnits)) {
        // The line keeps the file's spelling of the name; the rest is written afresh.
        std::u16string replacement(line.name);
        replacement += u'=';
        replacement += valueUnits;
        replacement +=
            UnitsOf(line.end != LineEnd::None ? line.end : fileEnd.value_or(LineEnd::CrLf));
        return Splice{line.begin, line.endOffset, Encode(encoding, replacement)};
      }
      entryEnd = line.endOffset;
      entryLineEnd = line.end;
      emptyLfLineAfterEntry = false;
    } else if (!sectionFound && line.kind == LineKind::Section &&
               SameName(line.name, sectionUnits)) {
      inSection = sectionFound = true;
      entryEnd = line.endOffset;
      entryLineEnd = line.end;
      emptyLfLineAfterEntry = false;
    }
  }

  const std::u16string_view lineEnd = UnitsOf(fileEnd.value_or(LineEnd::CrLf));
  std::u16string addition;
  std::uint64_t at = 0;
  if (sectionFound) {
    if (entryLineEnd == LineEnd::None)
      addition = lineEnd;
    at = entryEnd;
  } else {
    if (anyLine && lastEnd == LineEnd::None)
      addition = lineEnd;
    addition += u'[';
    addition += sectionUnits;
    addition += u']';
    addition += lineEnd;
    at = scanner.TextEnd();
  }
  addition += keyUnits;
  addition += u'=';
  addition += valueUnits;
  // A lone CR just before an empty LF line would read as one CR LF with it, and that line
  // would be gone.
  const bool wouldJoin = sectionFound && emptyLfLineAfterEntry && lineEnd == u"\r";
  addition += wouldJoin ? UnitsOf(LineEnd::CrLf) : lineEnd;
  return Splice{at, at, Encode(encoding, addition)};
}

std::string Apply(std::string_view file, const Splice& splice) {
  std::string out;
  out.reserve(file.size() - (splice.to - splice.from) + splice.insert.size());
  out.append(file.substr(0, splice.from));
  out += splice.insert;
  out.append(file.substr(splice.to));
  return out;
}

std::string Edit(std::string_view file, std::string_view section, std::string_view key,
                 std::string_view value) {
  return Apply(file, PlanEdit(SourceOf(file), section, key, value));
}

namespace {

// The bytes that old and new share at their start need no writing: the write begins at the
// first that differs, so that less of it is exposed to a kill.
[[nodiscard]] InPlaceWrite SkipCommonStart(InPlaceWrite plan, std::string_view oldBytes,
                                           std::string_view newBytes) {
  const auto shared = static_cast<std::size_t>(
      std::mismatch(oldBytes.begin(), oldBytes.end(), newBytes.begin(), newBytes.end()).first -
      oldBytes.begin());
  plan.offset = std::min(shared, plan.pieces.front().size());
  plan.pieces.front().remove_prefix(plan.offset);
  return plan;
}

}  // namespace

// In place, the new bytes go over the old ones from the start. Where the new bytes are
// shorter, what stays of the old between their end and the old end would be torn lines
// (this is what a write, then a cut to size, leaves when killed in between). So the one
// write is made at least as long as the old file: the new text, a line end if its last
// line has none, then the old text again without its mark, all whole lines; the cut to the
// new size comes next. Killed before the write: the old file; after it: the new lines,
// then the old ones again (a reader finds the new sections first); after the cut: the new
// file. The write starts at the first byte that differs and is one call, because a write()
// is not cut short between its bytes except at a page boundary (Linux takes a kill only
// between the pages it copies), and a settings file is far smaller than a page. A file
// larger than a page can still be cut at a page boundary by a kill within that one call
// (harmless where the new line is as long as the old one, since the rest is then written
// over itself). A broken UTF-16 file, with half a unit at its end, is the one exception:
// see below.
InPlaceWrite PlanInPlace(std::string_view oldBytes, std::string_view newBytes) {
  InPlaceWrite plan;
  plan.finalSize = newBytes.size();
  plan.pieces.push_back(newBytes);
  if (newBytes.size() >= oldBytes.size())
    return SkipCommonStart(std::move(plan), oldBytes, newBytes);
  const Encoding encoding = EncodingOf(oldBytes);
  const std::size_t unit = IsWide(encoding) ? 2 : 1;
  const std::size_t mark = MarkOf(encoding).size();
  const auto textEnd = [&](std::string_view bytes) {
    return bytes.size() <= mark ? bytes.size() : bytes.size() - (bytes.size() - mark) % unit;
  };
  const std::size_t newText = textEnd(newBytes);
  const std::size_t oldText = textEnd(oldBytes);
  // Half a unit at the end of a broken UTF-16 file must stay last, and whole lines after
  // it would be read out of step: such a file is written as it is, then cut.
  if (newText != newBytes.size())
    return SkipCommonStart(std::move(plan), oldBytes, newBytes);
  static const std::string kLf = "\n";
  static const std::string kWideLfLe("\n\0", 2);
  static const std::string kWideLfBe("\0\n", 2);
  const std::string_view lineEnd = encoding == Encoding::Utf16Le   ? kWideLfLe
                                   : encoding == Encoding::Utf16Be ? kWideLfBe
                                                                   : kLf;
  bool ended = true;
  if (newText >= mark + unit) {
    const char16_t last = ToUnitAt(encoding, newBytes, newText - unit);
    ended = last == u'\n' || last == u'\r';
  }
  plan.pieces = {newBytes.substr(0, newText)};
  if (!ended)
    plan.pieces.push_back(lineEnd);
  plan.pieces.push_back(oldBytes.substr(mark, oldText - mark));
  return SkipCommonStart(std::move(plan), oldBytes, newBytes);
}

bool IsStorable(std::string_view text) noexcept {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsStorableSection(std::string_view name) noexcept {
  return IsStorable(name) && !name.empty() && Trim(name) == name &&
         name.find(']') == std::string_view::npos;
}

bool IsStorableKey(std::string_view name) noexcept {
  return IsStorable(name) && !name.empty() && Trim(name) == name &&
         name.find('=') == std::string_view::npos && name.front() != ';' && name.front() != '[';
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < kTwoByteFirst) {
      out.push_back(lead);
      ++pos;
    } else if (const std::optional<Decoded> decoded = DecodeUtf8(text, pos)) {
      AppendUtf16(out, decoded->c);
      pos += decoded->length;
    } else {
      out.push_back(kReplacement);
      ++pos;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool high = c >= kHighSurrogateFirst && c < kLowSurrogateFirst;
    const bool low = c >= kLowSurrogateFirst && c <= kSurrogateLast;
    if (high && i + 1 < text.size() && text[i + 1] >= kLowSurrogateFirst &&
        text[i + 1] <= kSurrogateLast) {
      c = kFirstSupplementary + ((c - kHighSurrogateFirst) << kSurrogateBits) +
          (text[i + 1] - kLowSurrogateFirst);
      ++i;
    } else if (high || low) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace radoz::ini
