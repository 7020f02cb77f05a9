#include "settings/ini_text.h"

namespace radoz::ini {

namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::u16string_view kLineEnd = u"\r\n";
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

[[nodiscard]] bool IsBlank(char16_t c) noexcept {
  return c == u' ' || c == u'\t';
}

[[nodiscard]] std::u16string_view Trim(std::u16string_view text) noexcept {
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
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i]))
      return false;
  }
  return true;
}

[[nodiscard]] Line Classify(std::u16string_view units, std::size_t begin, std::size_t contentEnd,
                            std::size_t end) {
  Line line;
  line.begin = begin;
  line.contentEnd = contentEnd;
  line.end = end;
  const std::u16string_view text = Trim(units.substr(begin, contentEnd - begin));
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
  return line;
}

// Where a section and a key lie among the lines. `lastEntry` is the line after which a
// missing key goes: the section's last key line, or its header.
struct Place {
  std::optional<std::size_t> section;
  std::optional<std::size_t> key;
  std::size_t lastEntry = 0;
};

[[nodiscard]] Place Find(const std::vector<Line>& lines, std::u16string_view section,
                         std::u16string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section)) {
      place.section = i;
      break;
    }
  }
  if (!place.section)
    return place;
  place.lastEntry = *place.section;
  for (std::size_t i = *place.section + 1; i < lines.size() && lines[i].kind != LineKind::Section;
       ++i) {
    if (lines[i].kind != LineKind::Key)
      continue;
    if (!place.key && SameName(lines[i].name, key))
      place.key = i;
    place.lastEntry = i;
  }
  return place;
}

// What a line needs before another line may follow it: a last line without its line end
// gets CR LF, one that ends in a lone CR gets the LF.
[[nodiscard]] std::u16string_view MissingLineEnd(std::u16string_view units, const Line& line) {
  if (line.end == line.contentEnd)
    return kLineEnd;
  if (line.end - line.contentEnd == 1 && units[line.contentEnd] == u'\r')
    return u"\n";
  return {};
}

[[nodiscard]] std::u16string ToUnits(Encoding encoding, std::string_view text) {
  if (encoding == Encoding::Utf16Le)
    return Utf8ToUtf16(text);
  std::u16string units(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    units[i] = static_cast<unsigned char>(text[i]);
  return units;
}

[[nodiscard]] std::string FromUnits(Encoding encoding, std::u16string_view units) {
  if (encoding == Encoding::Utf16Le)
    return Utf16ToUtf8(units);
  std::string text(units.size(), '\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    text[i] = static_cast<char>(units[i]);
  return text;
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

}  // namespace

Text Decode(std::string_view bytes) {
  Text text;
  if (!bytes.starts_with(kUtf16LeBom)) {
    text.units = ToUnits(Encoding::Bytes, bytes);
    return text;
  }
  text.encoding = Encoding::Utf16Le;
  const std::string_view body = bytes.substr(kUtf16LeBom.size());
  text.units.resize(body.size() / 2);
  for (std::size_t i = 0; i < text.units.size(); ++i) {
    const auto low = static_cast<unsigned char>(body[2 * i]);
    const auto high = static_cast<unsigned char>(body[2 * i + 1]);
    text.units[i] = static_cast<char16_t>(low | (high << kBitsPerByte));
  }
  if (body.size() % 2 != 0)
    text.strayByte.push_back(body.back());
  return text;
}

std::string Encode(const Text& text) {
  if (text.encoding == Encoding::Bytes)
    return FromUnits(Encoding::Bytes, text.units);
  std::string bytes(kUtf16LeBom);
  bytes.reserve(kUtf16LeBom.size() + 2 * text.units.size() + text.strayByte.size());
  for (const char16_t unit : text.units) {
    bytes.push_back(static_cast<char>(unit & kByteMask));
    bytes.push_back(static_cast<char>(unit >> kBitsPerByte));
  }
  bytes += text.strayByte;
  return bytes;
}

std::vector<Line> SplitLines(std::u16string_view units) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < units.size()) {
    const std::size_t lf = units.find(u'\n', begin);
    const std::size_t end = lf == std::u16string_view::npos ? units.size() : lf + 1;
    std::size_t contentEnd = lf == std::u16string_view::npos ? units.size() : lf;
    if (contentEnd > begin && units[contentEnd - 1] == u'\r')
      --contentEnd;
    lines.push_back(Classify(units, begin, contentEnd, end));
    begin = end;
  }
  return lines;
}

std::u16string_view ReadableValue(std::u16string_view raw) {
  if (raw.size() >= 2 && raw.front() == raw.back() &&
      (raw.front() == u'"' || raw.front() == u'\'')) {
    raw = raw.substr(1, raw.size() - 2);
  }
  return raw.substr(0, kMaxValueLength);
}

std::optional<std::string> LookUp(std::string_view file, std::string_view section,
                                  std::string_view key) {
  const Text text = Decode(file);
  const std::vector<Line> lines = SplitLines(text.units);
  const Place place = Find(lines, ToUnits(text.encoding, section), ToUnits(text.encoding, key));
  if (!place.key)
    return std::nullopt;
  return FromUnits(text.encoding, ReadableValue(lines[*place.key].value));
}

std::string Edit(std::string_view file, std::string_view section, std::string_view key,
                 std::string_view value) {
  Text text = Decode(file);
  const std::vector<Line> lines = SplitLines(text.units);
  const std::u16string sectionUnits = ToUnits(text.encoding, section);
  const std::u16string keyUnits = ToUnits(text.encoding, key);
  const std::u16string valueUnits = ToUnits(text.encoding, value);
  const Place place = Find(lines, sectionUnits, keyUnits);
  std::u16string& units = text.units;

  if (place.key) {
    // The line keeps the file's spelling of the name; the rest is written afresh.
    const Line& line = lines[*place.key];
    std::u16string replacement(line.name);
    replacement += u'=';
    replacement += valueUnits;
    replacement += kLineEnd;
    units.replace(line.begin, line.end - line.begin, replacement);
  } else {
    std::u16string addition;
    std::size_t at = units.size();
    if (place.section) {
      const Line& after = lines[place.lastEntry];
      addition = MissingLineEnd(units, after);
      at = after.end;
    } else {
      if (!lines.empty())
        addition = MissingLineEnd(units, lines.back());
      addition += u'[';
      addition += sectionUnits;
      addition += u']';
      addition += kLineEnd;
    }
    addition += keyUnits;
    addition += u'=';
    addition += valueUnits;
    addition += kLineEnd;
    units.insert(at, addition);
  }
  return Encode(text);
}

bool IsStorable(std::string_view text) noexcept {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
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
