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
    {"UTF-16LE", "\xFF\xFE", 2, false},
};

// Whether a CR that no LF follows ends a line. While it does not, a CR at the very end of the
// text is still the last line's (unfinished) end, and one inside a line is text.
inline constexpr bool kLoneCrEndsALine = false;

// The most units that a read returns.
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
  constexpr char32_t kFirstSupplementary = 0x10000;
  constexpr char32_t kHighFrom = 0xD800;
  constexpr char32_t kLowFrom = 0xDC00;
  constexpr unsigned kLowBits = 10;
  constexpr char32_t kLowMask = 0x3FF;
  for (char32_t c : *points) {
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

struct ModelLine {
  std::u16string_view whole;    // text and line end
  std::u16string_view content;  // the text alone
  bool finished = false;        // whether the line end is one after which a line may follow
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

// What a read returns for a key line whose value is `written`: without the blanks around it,
// without one matching pair of quotation marks, cut to kLongestRead units; a surrogate whose
// partner the cut took away reads as U+FFFD.
inline std::u16string ModelRead(std::u16string_view written, bool sixteenBitUnits) {
  std::u16string_view value = Trim(written);
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == u'"' || value.front() == u'\'')) {
    value = value.substr(1, value.size() - 2);
  }
  std::u16string read(value.substr(0, kLongestRead));
  constexpr char16_t kHighFrom = 0xD800;
  constexpr char16_t kLowFrom = 0xDC00;
  constexpr char16_t kReplacement = 0xFFFD;
  if (sixteenBitUnits && value.size() > kLongestRead && read.back() >= kHighFrom &&
      read.back() < kLowFrom) {
    read.back() = kReplacement;
  }
  return read;
}

}  // namespace radoz::fuzz
