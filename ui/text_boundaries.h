#pragma once

#include <string_view>

namespace radoz {

// The pieces of a field's text that assistive technology asks for around an offset: the
// character, word, sentence or line there, the one before it and the one after it. Offsets and
// lengths count UTF-16 code units, as the toolkits' text interfaces do; a character is a code
// point with the combining marks after it, never half of a surrogate pair.
//
// Every answer is found in one pass over the text, for any offset: a request before the start
// or past the end has an answer too (none), so that no request can keep the caller waiting.
enum class TextUnit {
  kCharacter,
  // Runs of letters and digits (with the apostrophe or full stop inside a word, and the comma
  // or full stop inside a number), runs of blanks, and each other sign alone.
  kWord,
  // Up to and including the full stop, question or exclamation mark that ends it, and the
  // blanks after it.
  kSentence,
  // Up to and including its line break. A field's text is one line unless it holds a break.
  kLine,
  kWhole,
};

// A piece [start, end) of the text. {-1, -1} where the offset lies outside the text.
struct TextPiece {
  int start = -1;
  int end = -1;
  friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

// The piece of `unit` that holds `offset`, for 0 <= offset <= length. At the end, after the
// last character, there is no character, word or sentence: the empty piece {length, length};
// the caret there stands on the last line (or on a new empty one after a final line break).
[[nodiscard]] TextPiece PieceAt(std::u16string_view text, int offset, TextUnit unit);
// The piece before the one at `offset`: {0, 0} where that one is the first.
[[nodiscard]] TextPiece PieceBefore(std::u16string_view text, int offset, TextUnit unit);
// The piece after the one at `offset`: {length, length} where that one is the last.
[[nodiscard]] TextPiece PieceAfter(std::u16string_view text, int offset, TextUnit unit);

}  // namespace radoz
