#include "ui/text_boundaries.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace radoz {

namespace {

enum class Kind { kLetter, kDigit, kBlank, kBreak, kMark, kOther };

struct Character {
  int start;
  int end;
  char32_t code;
  Kind kind;
};

[[nodiscard]] bool In(char32_t code, char32_t first, char32_t last) {
  return code >= first && code <= last;
}

[[nodiscard]] Kind KindOf(char32_t c) {
  if (c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
      c == 0x2029) {
    return Kind::kBreak;
  }
  if (c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || In(c, 0x2000, 0x200A) || c == 0x202F ||
      c == 0x205F || c == 0x3000) {
    return Kind::kBlank;
  }
  if (In(c, 0x0300, 0x036F) || In(c, 0x1AB0, 0x1AFF) || In(c, 0x1DC0, 0x1DFF) ||
      In(c, 0x20D0, 0x20FF) || In(c, 0xFE00, 0xFE0F) || In(c, 0xFE20, 0xFE2F) || c == 0x200D) {
    return Kind::kMark;
  }
  if (In(c, U'0', U'9')) {
    return Kind::kDigit;
  }
  if (In(c, U'a', U'z') || In(c, U'A', U'Z')) {
    return Kind::kLetter;
  }
  // Beyond ASCII, letters (Czech's among them) save for the blocks of signs: Latin-1's
  // punctuation, the multiplication and division signs, general punctuation to the symbol
  // blocks, CJK punctuation, private use and the surrogates' and specials' ranges.
  if (c < 0xC0 || c == 0xD7 || c == 0xF7 || In(c, 0x2010, 0x2BFF) || In(c, 0x3001, 0x303F) ||
      In(c, 0xD800, 0xF8FF) || In(c, 0xFF01, 0xFF0F) || In(c, 0xFFF0, 0xFFFF)) {
    return Kind::kOther;
  }
  return Kind::kLetter;
}

// The text's code points, each with the combining marks that follow it; a mark at the start
// stands alone, and so does an unpaired surrogate.
[[nodiscard]] std::vector<Character> Characters(std::u16string_view text) {
  std::vector<Character> characters;
  const int length = static_cast<int>(text.size());
  int at = 0;
  while (at < length) {
    const char16_t unit = text[static_cast<std::size_t>(at)];
    char32_t code = unit;
    int next = at + 1;
    if (In(unit, 0xD800, 0xDBFF) && next < length &&
        In(text[static_cast<std::size_t>(next)], 0xDC00, 0xDFFF)) {
      code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
             (static_cast<char32_t>(text[static_cast<std::size_t>(next)]) - 0xDC00);
      ++next;
    }
    const Kind kind = In(unit, 0xD800, 0xDFFF) && code == unit ? Kind::kOther : KindOf(code);
    if (kind == Kind::kMark && !characters.empty() && characters.back().kind != Kind::kBreak) {
      characters.back().end = next;
    } else if (kind == Kind::kBreak && code == U'\n' && !characters.empty() &&
               characters.back().code == U'\r' && characters.back().end == at) {
      characters.back().end = next;  // CR LF is one line break
    } else {
      characters.push_back({at, next, code, kind});
    }
    at = next;
  }
  return characters;
}

[[nodiscard]] bool IsWordKind(Kind kind) {
  return kind == Kind::kLetter || kind == Kind::kDigit;
}

// Signs that stay inside a word between two letters, and inside a number between two digits.
[[nodiscard]] bool JoinsLetters(char32_t c) {
  return c == U'\'' || c == 0x2019 || c == U'.' || c == U':' || c == 0xB7;
}
[[nodiscard]] bool JoinsDigits(char32_t c) {
  return c == U',' || c == U'.' || c == U';' || c == U'\'' || c == 0x2019;
}

[[nodiscard]] bool EndsSentence(char32_t c) {
  return c == U'.' || c == U'!' || c == U'?' || c == 0x2026;
}
[[nodiscard]] bool ClosesSentence(char32_t c) {
  return c == U')' || c == U']' || c == U'"' || c == U'\'' || c == 0xBB || c == 0x201D ||
         c == 0x2019;
}

// Where each piece of `unit` starts, in characters, and the count of characters at the end.
[[nodiscard]] std::vector<std::size_t> Starts(const std::vector<Character>& cs, TextUnit unit) {
  std::vector<std::size_t> starts;
  const std::size_t n = cs.size();
  std::size_t i = 0;
  while (i < n) {
    starts.push_back(i);
    const Kind kind = cs[i].kind;
    switch (unit) {
      case TextUnit::kCharacter:
        ++i;
        break;
      case TextUnit::kWord:
        if (IsWordKind(kind)) {
          ++i;
          while (i < n) {
            if (IsWordKind(cs[i].kind)) {
              ++i;
            } else if (i + 1 < n && cs[i - 1].kind == cs[i + 1].kind &&
                       ((cs[i + 1].kind == Kind::kLetter && JoinsLetters(cs[i].code)) ||
                        (cs[i + 1].kind == Kind::kDigit && JoinsDigits(cs[i].code)))) {
              i += 2;
            } else {
              break;
            }
          }
        } else if (kind == Kind::kBlank) {
          while (i < n && cs[i].kind == Kind::kBlank) {
            ++i;
          }
        } else {
          ++i;
        }
        break;
      case TextUnit::kSentence:
        while (i < n) {
          const Kind k = cs[i].kind;
          const bool ends = EndsSentence(cs[i].code);
          ++i;
          if (k == Kind::kBreak) {
            break;
          }
          if (!ends) {
            continue;
          }
          while (i < n && (EndsSentence(cs[i].code) || ClosesSentence(cs[i].code))) {
            ++i;
          }
          // A full stop inside a number or an abbreviation that a letter follows goes on.
          if (i < n && cs[i].kind != Kind::kBlank && cs[i].kind != Kind::kBreak) {
            continue;
          }
          while (i < n && cs[i].kind == Kind::kBlank) {
            ++i;
          }
          break;
        }
        break;
      case TextUnit::kLine:
        while (i < n && cs[i].kind != Kind::kBreak) {
          ++i;
        }
        if (i < n) {
          ++i;
        }
        break;
      case TextUnit::kWhole:
        i = n;
        break;
    }
  }
  starts.push_back(n);
  return starts;
}

// The pieces of `unit` as [start, end) in code units, in order, covering the text.
[[nodiscard]] std::vector<TextPiece> Pieces(std::u16string_view text, TextUnit unit) {
  const std::vector<Character> cs = Characters(text);
  const std::vector<std::size_t> starts = Starts(cs, unit);
  const auto unitAt = [&](std::size_t c) {
    return c < cs.size() ? cs[c].start : static_cast<int>(text.size());
  };
  std::vector<TextPiece> pieces;
  for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
    pieces.push_back({unitAt(starts[p]), unitAt(starts[p + 1])});
  }
  return pieces;
}

[[nodiscard]] bool InText(std::u16string_view text, int offset) {
  return offset >= 0 && static_cast<std::size_t>(offset) <= text.size();
}

// The index of the piece that holds `offset` (< length).
[[nodiscard]] std::size_t PieceIndex(const std::vector<TextPiece>& pieces, int offset) {
  const auto after = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                      [](int at, const TextPiece& p) { return at < p.start; });
  return static_cast<std::size_t>(after - pieces.begin()) - 1;
}

[[nodiscard]] TextPiece At(std::u16string_view text, const std::vector<TextPiece>& pieces,
                           int offset, TextUnit unit) {
  const int length = static_cast<int>(text.size());
  if (offset < length) {
    return pieces[PieceIndex(pieces, offset)];
  }
  // At the end the caret stands on the last line, unless a line break ends the text.
  if (unit == TextUnit::kWhole ||
      (unit == TextUnit::kLine && length > 0 &&
       KindOf(text[static_cast<std::size_t>(length - 1)]) != Kind::kBreak)) {
    return pieces.empty() ? TextPiece{0, 0} : pieces.back();
  }
  return {length, length};
}

}  // namespace

TextPiece PieceAt(std::u16string_view text, int offset, TextUnit unit) {
  if (!InText(text, offset)) {
    return {};
  }
  return At(text, Pieces(text, unit), offset, unit);
}

TextPiece PieceBefore(std::u16string_view text, int offset, TextUnit unit) {
  if (!InText(text, offset)) {
    return {};
  }
  const std::vector<TextPiece> pieces = Pieces(text, unit);
  const TextPiece at = At(text, pieces, offset, unit);
  if (at.start == 0) {
    return {0, 0};
  }
  return pieces[PieceIndex(pieces, at.start - 1)];
}

TextPiece PieceAfter(std::u16string_view text, int offset, TextUnit unit) {
  if (!InText(text, offset)) {
    return {};
  }
  const std::vector<TextPiece> pieces = Pieces(text, unit);
  const TextPiece at = At(text, pieces, offset, unit);
  const int length = static_cast<int>(text.size());
  if (at.end >= length) {
    return {length, length};
  }
  return pieces[PieceIndex(pieces, at.end)];
}

}  // namespace radoz
