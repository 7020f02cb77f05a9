#include "settings/ini_text.h"

#include <algorithm>
#include <utility>

#include "base/utf.h"

namespace radoz::ini {

namespace {

// What a read keeps of a value: its opening quotation mark, then as much as the longest value
// that a read returns takes in any encoding (kMaxValueLength UTF-16 units of UTF-8 text, three
// bytes at most for each) and the character after that, which tells where the cut falls.
constexpr std::size_t kLongestUtf8Character = 4;
constexpr std::size_t kBytesPerUnitAtMost = 3;
constexpr std::size_t kKeptValue =
    1 + kBytesPerUnitAtMost * kMaxValueLength + kLongestUtf8Character;

[[nodiscard]] bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

[[nodiscard]] char16_t FoldCase(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

[[nodiscard]] bool SameName(std::u16string_view a, std::u16string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

// Whether the line's name is `name`; a name longer than what the scanner kept is longer than
// any that is looked for.
[[nodiscard]] bool NameIs(const ScannedLine& line, std::u16string_view name) noexcept {
  return line.nameLength == name.size() && SameName(line.name, name);
}

// A text as units of the file's encoding, or nothing where a UTF-16 file cannot hold it: a
// text that is no UTF-8 would come back as other characters.
[[nodiscard]] std::optional<std::u16string> ToUnits(Encoding encoding, std::string_view text) {
  if (IsWide(encoding)) {
    if (!IsUtf8(text))
      return std::nullopt;
    return Utf8ToUtf16(text);
  }
  std::u16string units(text.size(), u'\0');
  std::transform(text.begin(), text.end(), units.begin(),
                 [](char c) { return static_cast<unsigned char>(c); });
  return units;
}

[[nodiscard]] std::string FromUnits(Encoding encoding, std::u16string_view units) {
  if (IsWide(encoding))
    return Utf16ToUtf8(units);
  return EncodeUnits(encoding, units);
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

// The start of a key line's value without one matching pair of quotation marks, as far as the
// scanner kept it.
[[nodiscard]] std::u16string_view Unquoted(const ScannedLine& line) noexcept {
  std::u16string_view kept = line.value;
  if (line.valueLength >= 2 && !kept.empty() && kept.front() == line.valueBack &&
      (kept.front() == u'"' || kept.front() == u'\'')) {
    kept.remove_prefix(1);
    if (line.valueLength <= line.value.size())
      kept.remove_suffix(1);
  }
  return kept;
}

// A value of a UTF-8 file cut as its UTF-16 text is, never inside a character: a byte that
// is no UTF-8 counts as one unit and stays as it is. A character whose pair of units the cut
// parts reads as U+FFFD, as in a UTF-16 file (the platform returns the pair's first half).
[[nodiscard]] std::string CutAsUtf16(std::string bytes) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::optional<Utf8Character> decoded = DecodeUtf8(bytes, pos);
    const std::size_t needs = decoded && decoded->point >= kFirstSupplementary ? 2 : 1;
    if (units + needs > kMaxValueLength) {
      bytes.resize(pos);
      if (units < kMaxValueLength)
        AppendUtf8(bytes, kReplacementCharacter);
      return bytes;
    }
    units += needs;
    pos += decoded ? decoded->length : 1;
  }
  return bytes;
}

// What a read returns of a key line's value.
[[nodiscard]] std::string ReadValue(Encoding encoding, const ScannedLine& line) {
  const std::u16string_view value = Unquoted(line);
  if (encoding == Encoding::Utf8)
    return CutAsUtf16(FromUnits(encoding, value));
  return FromUnits(encoding, value.substr(0, kMaxValueLength));
}

// What a scanner keeps of names and values: a name as long as the longer of the two looked
// for (UTF-16 takes no more units than UTF-8 takes bytes), and of values `value` units.
[[nodiscard]] KeptUnits KeptFor(std::string_view section, std::string_view key,
                                std::size_t value) noexcept {
  return {std::max(section.size(), key.size()), value};
}

}  // namespace

std::optional<std::string> LookUp(const ByteSource& file, std::string_view section,
                                  std::string_view key) {
  // Outside the section only section names count, and no value.
  const KeptUnits outside = KeptFor(section, {}, 0);
  LineScanner scanner(file, outside);
  const Encoding encoding = scanner.GetEncoding();
  const std::optional<std::u16string> sectionUnits = ToUnits(encoding, section);
  const std::optional<std::u16string> keyUnits = ToUnits(encoding, key);
  if (!sectionUnits || !keyUnits)
    return std::nullopt;
  bool inSection = false;
  ScannedLine line;
  while (scanner.Next(line)) {
    if (line.kind == LineKind::Section) {
      if (inSection)
        break;
      inSection = NameIs(line, *sectionUnits);
      scanner.Keep(inSection ? KeptFor(section, key, kKeptValue) : outside);
    } else if (inSection && line.kind == LineKind::Key && NameIs(line, *keyUnits)) {
      return ReadValue(encoding, line);
    }
  }
  return std::nullopt;
}

std::optional<std::string> LookUp(std::string_view file, std::string_view section,
                                  std::string_view key) {
  return LookUp(SourceOf(file), section, key);
}

std::optional<Splice> PlanEdit(const ByteSource& file, std::string_view section,
                               std::string_view key, std::string_view value) {
  LineScanner scanner(file, KeptFor(section, key, 0));
  const Encoding encoding = scanner.GetEncoding();
  const std::optional<std::u16string> sectionUnits = ToUnits(encoding, section);
  const std::optional<std::u16string> keyUnits = ToUnits(encoding, key);
  const std::optional<std::u16string> valueUnits = ToUnits(encoding, value);
  if (!sectionUnits || !keyUnits || !valueUnits)
    return std::nullopt;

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
      emptyLfLineAfterEntry = line.empty && line.end == LineEnd::Lf;
    if (!fileEnd && line.end != LineEnd::None)
      fileEnd = line.end;
    if (inSection) {
      if (line.kind == LineKind::Section)
        break;
      if (line.kind != LineKind::Key)
        continue;
      if (NameIs(line, *keyUnits)) {
        // The line keeps the file's spelling of the name; the rest is written afresh.
        std::u16string replacement(line.name);
        replacement += u'=';
        replacement += *valueUnits;
        replacement +=
            UnitsOf(line.end != LineEnd::None ? line.end : fileEnd.value_or(LineEnd::CrLf));
        return Splice{line.begin, line.endOffset, EncodeUnits(encoding, replacement)};
      }
      entryEnd = line.endOffset;
      entryLineEnd = line.end;
      emptyLfLineAfterEntry = false;
    } else if (!sectionFound && line.kind == LineKind::Section && NameIs(line, *sectionUnits)) {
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
    addition += *sectionUnits;
    addition += u']';
    addition += lineEnd;
    at = scanner.TextEnd();
  }
  addition += *keyUnits;
  addition += u'=';
  addition += *valueUnits;
  // A lone CR just before an empty LF line would read as one CR LF with it, and that line
  // would be gone.
  const bool wouldJoin = sectionFound && emptyLfLineAfterEntry && lineEnd == u"\r";
  addition += wouldJoin ? UnitsOf(LineEnd::CrLf) : lineEnd;
  return Splice{at, at, EncodeUnits(encoding, addition)};
}

std::string Apply(std::string_view file, const Splice& splice) {
  std::string out;
  out.reserve(file.size() - (splice.to - splice.from) + splice.insert.size());
  out.append(file.substr(0, splice.from));
  out += splice.insert;
  out.append(file.substr(splice.to));
  return out;
}

std::optional<std::string> Edit(std::string_view file, std::string_view section,
                                std::string_view key, std::string_view value) {
  const std::optional<Splice> splice = PlanEdit(SourceOf(file), section, key, value);
  if (!splice)
    return std::nullopt;
  return Apply(file, *splice);
}

bool IsStorable(std::string_view text) noexcept {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsStorableSection(std::string_view name) noexcept {
  return IsStorable(name) && !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) &&
         name.find(']') == std::string_view::npos;
}

bool IsStorableKey(std::string_view name) noexcept {
  return IsStorable(name) && !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back()) &&
         name.find('=') == std::string_view::npos && name.front() != ';' && name.front() != '[';
}

}  // namespace radoz::ini
