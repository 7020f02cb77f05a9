#pragma once

// An INI file's bytes as the fuzz targets see them, apart from the reader's own code: which
// encoding its first bytes mark, the units that follow, and the lines those units make.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radoz::fuzz {

// An encoding that the reader tells by the mark its files begin with; a file with none of
// these marks is 8-bit text, whose names and values are its own bytes. Under a mark, names
// and values are passed as UTF-8. An encoding that the reader learns is one more row.
struct EncodingForm {
  const char* name;
  std::string_view mark;
  std::size_t unitBytes;  // 1 or 2
  bool bigEndian;
};
inline constexpr EncodingForm kMarkedEncodings[] = {
    {"UTF-8", "\xEF\xBB\xBF", 1, false},
    {"UTF-16LE", "\xFF\xFE", 2, false},
    {"UTF-16BE", "\xFE\xFF", 2, true},
};

// Whether a CR that no LF follows ends a line. While it does not, a CR at the very end of the
// text is still the last line's (unfinished) end, and one inside a line is text.
inline constexpr bool kLoneCrEndsALine = true;

// The most characters that a read returns: bytes of 8-bit text, UTF-16 units under a mark
// (as the platform's profile functions count them, whose buffer is of UTF-16 units).
inline constexpr std::size_t kLongestRead = 2047;

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr std::u16string_view kCrLf = u"\r\n";

struct ModelText {
  const EncodingForm* form = nullptr;  // nothing: 8-bit text
  std::u16string units;
  std::string tail;  // bytes after the last whole unit
};

inline ModelText ModelDecode(std::string_view bytes) {
  constexpr int kBitsPerByte = 8;
  ModelText text;
  for (const EncodingForm& form : kMarkedEncodings) {
    if (bytes.starts_with(form.mark)) {
      text.form = &form;
      bytes.remove_prefix(form.mark.size());
      break;
    }
  }
  const std::size_t width = text.form ? text.form->unitBytes : 1;
  const std::size_t whole = bytes.size() / width * width;
  for (std::size_t i = 0; i < whole; i += width) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    if (width == 1) {
      text.units.push_back(first);
      continue;
    }
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text.units.push_back(static_cast<char16_t>(text.form->bigEndian
                                                   ? (first << kBitsPerByte) | second
                                                   : (second << kBitsPerByte) | first));
  }
  text.tail = std::string(bytes.substr(whole));
  return text;
}

// The code points of well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF), or nothing.
inline std::optional<std::u32string> CodePoints(std::string_view text) {
  struct Form {
    unsigned leadFrom, leadTo, leadBits;
    char32_t least;
  };
  constexpr Form kForms[] = {{0x00, 0x7F, 0x7F, 0},
                             {0xC2, 0xDF, 0x1F, 0x80},
                             {0xE0, 0xEF, 0x0F, 0x800},
                             {0xF0, 0xF4, 0x07, 0x10000}};
  constexpr unsigned kContinuationTagMask = 0xC0;
  constexpr unsigned kContinuationTag = 0x80;
  constexpr unsigned kContinuationBits = 6;
  constexpr char32_t kSurrogatesFrom = 0xD800;
  constexpr char32_t kSurrogatesTo = 0xDFFF;
  constexpr char32_t kLastCodePoint = 0x10FFFF;

  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    for (std::size_t k = 0; k < std::size(kForms); ++k) {
      if (lead >= kForms[k].leadFrom && lead <= kForms[k].leadTo)
        length = k + 1;
    }
    if (length == 0 || i + length > text.size())
      return std::nullopt;
    const Form& form = kForms[length - 1];
    char32_t c = lead & form.leadBits;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & kContinuationTagMask) != kContinuationTag)
        return std::nullopt;
      c = (c << kContinuationBits) | (next & ~kContinuationTagMask);
    }
    if (c < form.least || c > kLastCodePoint || (c >= kSurrogatesFrom && c <= kSurrogatesTo))
      return std::nullopt;
    out.push_back(c);
    i += length;
  }
  return out;
}

constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighFrom = 0xD800;
constexpr char16_t kLowFrom = 0xDC00;
constexpr char16_t kLowTo = 0xDFFF;
constexpr char16_t kReplacement = 0xFFFD;

inline std::u16string Utf16Of(std::u32string_view points) {
  constexpr unsigned kLowBits = 10;
  constexpr char32_t kLowMask = 0x3FF;
  std::u16string units;
  for (char32_t c : points) {
    if (c < kFirstSupplementary) {
      units.push_back(static_cast<char16_t>(c));
      continue;
    }
    c -= kFirstSupplementary;
    units.push_back(static_cast<char16_t>(kHighFrom + (c >> kLowBits)));
    units.push_back(static_cast<char16_t>(kLowFrom + (c & kLowMask)));
  }
  return units;
}

// UTF-16 units as UTF-8 bytes, one unit a byte; a surrogate without its partner as U+FFFD.
inline std::u16string Utf8UnitsOf(std::u16string_view units) {
  constexpr unsigned kLowBits = 10;
  constexpr char32_t kTwoBytesFrom = 0x80;
  constexpr char32_t kThreeBytesFrom = 0x800;
  constexpr unsigned kContinuationBits = 6;
  constexpr char32_t kContinuationMask = 0x3F;
  constexpr char16_t kContinuationTag = 0x80;
  // The lead byte's tag for 2, 3 and 4 bytes.
  constexpr char16_t kLeadTags[] = {0xC0, 0xE0, 0xF0};
  std::u16string bytes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= kHighFrom && c < kLowFrom && i + 1 < units.size() && units[i + 1] >= kLowFrom &&
        units[i + 1] <= kLowTo) {
      c = kFirstSupplementary + ((c - kHighFrom) << kLowBits) + (units[++i] - kLowFrom);
    } else if (c >= kHighFrom && c <= kLowTo) {
      c = kReplacement;
    }
    if (c < kTwoBytesFrom) {
      bytes.push_back(static_cast<char16_t>(c));
      continue;
    }
    const std::size_t continuations = c < kThreeBytesFrom ? 1 : c < kFirstSupplementary ? 2 : 3;
    bytes.push_back(static_cast<char16_t>(kLeadTags[continuations - 1] |
                                          (c >> (kContinuationBits * continuations))));
    for (std::size_t k = continuations; k-- > 0;) {
      bytes.push_back(static_cast<char16_t>(kContinuationTag |
                                            ((c >> (kContinuationBits * k)) & kContinuationMask)));
    }
  }
  return bytes;
}

// A name or value as units of the file's encoding, or nothing when a marked encoding is
// given a text that is not UTF-8.
inline std::optional<std::u16string> TextUnits(const ModelText& file, std::string_view text) {
  std::u16string units;
  if (!file.form || file.form->unitBytes == 1) {
    if (file.form && !CodePoints(text))
      return std::nullopt;
    for (const char c : text)
      units.push_back(static_cast<unsigned char>(c));
    return units;
  }
  const std::optional<std::u32string> points = CodePoints(text);
  if (!points)
    return std::nullopt;
  return Utf16Of(*points);
}

// Whether the file's encoding holds a text exactly: a UTF-16 one holds only UTF-8 texts (any
// other would come back as other characters); 8-bit text, with a UTF-8 mark or without,
// holds any bytes.
inline bool ModelEncodingHolds(const ModelText& file, std::string_view text) {
  return !file.form || file.form->unitBytes == 1 || CodePoints(text).has_value();
}

struct ModelLine {
  std::u16string_view whole;    // text and line end
  std::u16string_view content;  // the text alone
  bool finished = false;        // whether the line end is one after which a line may follow
  [[nodiscard]] std::u16string_view Ending() const { return whole.substr(content.size()); }
};

inline std::vector<ModelLine> ModelLines(std::u16string_view units) {
  std::vector<ModelLine> lines;
  std::size_t begin = 0;
  while (begin < units.size()) {
    std::size_t i = begin;
    while (i < units.size() && units[i] != kLf &&
           !(kLoneCrEndsALine && units[i] == kCr && i + 1 < units.size() && units[i + 1] != kLf)) {
      ++i;
    }
    std::size_t end = i;
    std::size_t contentEnd = i;
    bool finished = false;
    if (i < units.size()) {
      end = i + 1;
      finished = true;
      if (units[i] == kLf && i > begin && units[i - 1] == kCr)
        contentEnd = i - 1;
    } else if (i > begin && units[i - 1] == kCr) {
      contentEnd = i - 1;
      finished = kLoneCrEndsALine;
    }
    lines.push_back(
        {units.substr(begin, end - begin), units.substr(begin, contentEnd - begin), finished});
    begin = end;
  }
  return lines;
}

// The line end that lines a write adds take: the end of the file's first line that has one,
// CR LF in a file with none.
inline std::u16string FileLineEnd(const std::vector<ModelLine>& lines) {
  for (const ModelLine& line : lines) {
    if (!line.Ending().empty())
      return std::u16string(line.Ending());
  }
  return std::u16string(kCrLf);
}

inline std::u16string_view Trim(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

inline bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto fold = [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

// What a line's text makes of it: blanks only, a comment (";" first), a section header ("["
// and a "]" after it; the name between them), a key line (an "="; the name before it), or
// anything else.
enum class ModelKind { Blank, Comment, Section, Key, Other };

struct Classified {
  ModelKind kind = ModelKind::Other;
  std::u16string_view name;
};

inline Classified Classify(std::u16string_view content) {
  const std::u16string_view text = Trim(content);
  if (text.empty())
    return {ModelKind::Blank, {}};
  if (text.front() == u';')
    return {ModelKind::Comment, {}};
  if (text.front() == u'[') {
    const std::size_t close = text.find(u']');
    if (close == text.npos)
      return {};
    return {ModelKind::Section, Trim(text.substr(1, close - 1))};
  }
  const std::size_t equals = text.find(u'=');
  if (equals == text.npos)
    return {};
  return {ModelKind::Key, Trim(text.substr(0, equals))};
}

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether a value keeps the file's lines as they are: no CR, LF or NUL.
inline bool ModelStorable(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos;
}

// Whether a name, once written, reads back under itself: storable, not empty, without blanks
// at its ends (a read drops them); a section name without "]" (the header would end there);
// a key name without "=" (the value would begin there) that does not begin as a comment or a
// header does.
inline bool ModelNameReadsBack(std::string_view name) {
  return ModelStorable(name) && !name.empty() && !IsBlank(name.front()) && !IsBlank(name.back());
}
inline bool ModelSectionReadsBack(std::string_view name) {
  return ModelNameReadsBack(name) && name.find(']') == name.npos;
}
inline bool ModelKeyReadsBack(std::string_view name) {
  return ModelNameReadsBack(name) && name.find('=') == name.npos && name.front() != ';' &&
         name.front() != '[';
}

// The first kLongestRead UTF-16 units; a high surrogate whose partner the cut took away
// reads as U+FFFD.
inline std::u16string CutUtf16(std::u16string_view value) {
  std::u16string read(value.substr(0, kLongestRead));
  if (value.size() > kLongestRead && read.back() >= kHighFrom && read.back() < kLowFrom)
    read.back() = kReplacement;
  return read;
}

// What a read returns, as units of the file, for a key line whose value is `written` (units
// of well-formed text): without the blanks around it, without one matching pair of quotation
// marks, cut to kLongestRead characters. Under a UTF-8 mark the cut counts the UTF-16 units
// of the text, as under a UTF-16 one, and never leaves part of a character.
inline std::u16string ModelRead(const ModelText& file, std::u16string_view written) {
  std::u16string_view value = Trim(written);
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == u'"' || value.front() == u'\'')) {
    value = value.substr(1, value.size() - 2);
  }
  if (!file.form)
    return std::u16string(value.substr(0, kLongestRead));
  if (file.form->unitBytes == 2)
    return CutUtf16(value);
  const std::string bytes(value.begin(), value.end());
  return Utf8UnitsOf(CutUtf16(Utf16Of(*CodePoints(bytes))));
}

}  // namespace radoz::fuzz
