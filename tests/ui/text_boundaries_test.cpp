#include "ui/text_boundaries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace radoz {

void PrintTo(const TextPiece& piece, std::ostream* out) {
  *out << "{" << piece.start << ", " << piece.end << "}";
}

namespace {

enum class Ask { kAt, kBefore, kAfter };

struct PieceRow {
  const char* name;
  std::u16string_view text;
  TextUnit unit;
  Ask ask;
  int offset;
  TextPiece expected;
};

void PrintTo(const PieceRow& row, std::ostream* out) {
  *out << row.name;
}

TextPiece Answer(const PieceRow& row) {
  switch (row.ask) {
    case Ask::kAt:
      return PieceAt(row.text, row.offset, row.unit);
    case Ask::kBefore:
      return PieceBefore(row.text, row.offset, row.unit);
    case Ask::kAfter:
      return PieceAfter(row.text, row.offset, row.unit);
  }
  return {};
}

class TextPieceTest : public ::testing::TestWithParam<PieceRow> {};

TEST_P(TextPieceTest, Answers) {
  EXPECT_EQ(Answer(GetParam()), GetParam().expected);
}

using enum TextUnit;
using enum Ask;
constexpr TextPiece kNone{-1, -1};

INSTANTIATE_TEST_SUITE_P(
    Table, TextPieceTest,
    ::testing::Values(
        // An empty field: nothing at, before or after its only offset; nothing outside it.
        PieceRow{"EmptyWordAt", u"", kWord, kAt, 0, {0, 0}},
        PieceRow{"EmptyLineAt", u"", kLine, kAt, 0, {0, 0}},
        PieceRow{"EmptyWholeAt", u"", kWhole, kAt, 0, {0, 0}},
        PieceRow{"EmptyCharacterBefore", u"", kCharacter, kBefore, 0, {0, 0}},
        PieceRow{"EmptySentenceAfter", u"", kSentence, kAfter, 0, {0, 0}},
        PieceRow{"EmptyPastEnd", u"", kWord, kAt, 1, kNone},
        PieceRow{"EmptyBeforeStart", u"", kWord, kBefore, -1, kNone},
        // One character: the caret at its end, where a screen reader asks after typing it.
        PieceRow{"OneCharacterAt", u"2", kCharacter, kAt, 0, {0, 1}},
        PieceRow{"OneCharacterAtEnd", u"2", kCharacter, kAt, 1, {1, 1}},
        PieceRow{"OneCharacterBeforeEnd", u"2", kCharacter, kBefore, 1, {0, 1}},
        PieceRow{"OneCharacterAfterStart", u"2", kCharacter, kAfter, 0, {1, 1}},
        PieceRow{"OneWordAtEnd", u"2", kWord, kAt, 1, {1, 1}},
        PieceRow{"OneWordBeforeEnd", u"2", kWord, kBefore, 1, {0, 1}},
        PieceRow{"OneLineAtEnd", u"2", kLine, kAt, 1, {0, 1}},
        PieceRow{"OneSentenceAtEnd", u"2", kSentence, kAt, 1, {1, 1}},
        // A number: one word, the caret after it at the end.
        PieceRow{"NumberWordAtStart", u"100", kWord, kAt, 0, {0, 3}},
        PieceRow{"NumberWordInside", u"100", kWord, kAt, 2, {0, 3}},
        PieceRow{"NumberWordAtEnd", u"100", kWord, kAt, 3, {3, 3}},
        PieceRow{"NumberWordBeforeEnd", u"100", kWord, kBefore, 3, {0, 3}},
        PieceRow{"NumberWordAfterStart", u"100", kWord, kAfter, 0, {3, 3}},
        PieceRow{"NumberWholeAtEnd", u"100", kWhole, kAt, 3, {0, 3}},
        PieceRow{"NumberWholeBefore", u"100", kWhole, kBefore, 3, {0, 0}},
        PieceRow{"NumberWholeAfter", u"100", kWhole, kAfter, 0, {3, 3}},
        PieceRow{"NumberPastEnd", u"100", kWord, kAt, 4, kNone},
        PieceRow{"NumberBeforeStart", u"100", kLine, kAt, -1, kNone},
        PieceRow{"NumberAfterPastEnd", u"100", kCharacter, kAfter, 4, kNone},
        PieceRow{"NumberBeforeFarBeforeStart", u"100", kSentence, kBefore, -100, kNone},
        // Signs stand alone; a hexadecimal number is one word; a comma inside a number stays.
        PieceRow{"SignAlone", u"-0x1F", kWord, kAt, 0, {0, 1}},
        PieceRow{"HexadecimalOneWord", u"-0x1F", kWord, kAfter, 0, {1, 5}},
        PieceRow{"DecimalCommaInside", u"1,5 a", kWord, kAt, 1, {0, 3}},
        PieceRow{"BlanksOneWord", u"a   b", kWord, kAt, 2, {1, 4}},
        // Czech: letters beyond ASCII belong to their word, the colon does not.
        PieceRow{"CzechWord", u"Počet period:", kWord, kAt, 2, {0, 5}},
        PieceRow{"CzechBlank", u"Počet period:", kWord, kAfter, 0, {5, 6}},
        PieceRow{"CzechSecondWord", u"Počet period:", kWord, kAt, 9, {6, 12}},
        PieceRow{"CzechColon", u"Počet period:", kWord, kAfter, 6, {12, 13}},
        PieceRow{"CzechWordBeforeColon", u"Počet period:", kWord, kBefore, 12, {6, 12}},
        PieceRow{"CzechLetter", u"Rozlišení", kCharacter, kAt, 5, {5, 6}},
        PieceRow{"CzechWholeWord", u"Rozlišení", kWord, kAt, 8, {0, 9}},
        // A letter and its combining caron (c + U+030C) are one character and in one word.
        PieceRow{"CombiningMarkWithLetter", u"Poc\u030Cet", kCharacter, kAt, 3, {2, 4}},
        PieceRow{"CombiningMarkAfter", u"Poc\u030Cet", kCharacter, kAfter, 2, {4, 5}},
        PieceRow{"CombiningMarkInWord", u"Poc\u030Cet", kWord, kAt, 0, {0, 6}},
        // A surrogate pair is one character, asked at either half.
        PieceRow{"SurrogatePairFirstHalf", u"a\U0001F600b", kCharacter, kAt, 1, {1, 3}},
        PieceRow{"SurrogatePairSecondHalf", u"a\U0001F600b", kCharacter, kAt, 2, {1, 3}},
        PieceRow{"SurrogatePairBefore", u"a\U0001F600b", kCharacter, kBefore, 3, {1, 3}},
        PieceRow{"LoneSurrogate",
                 u"a\xD800"
                 u"b",
                 kCharacter,
                 kAt,
                 1,
                 {1, 2}},
        // Sentences end after their mark and the blanks after it, not at a full stop inside
        // a number.
        PieceRow{"FirstSentence", u"Ahoj. Jak se máš? Dobře", kSentence, kAt, 2, {0, 6}},
        PieceRow{"SecondSentence", u"Ahoj. Jak se máš? Dobře", kSentence, kAt, 6, {6, 18}},
        PieceRow{"LastSentence", u"Ahoj. Jak se máš? Dobře", kSentence, kAfter, 7, {18, 23}},
        PieceRow{"SentenceBefore", u"Ahoj. Jak se máš? Dobře", kSentence, kBefore, 20, {6, 18}},
        PieceRow{"NumberInSentence", u"Je 1.5 m. Ano", kSentence, kAt, 0, {0, 10}},
        // Lines end after their break; CR LF is one break; a final break starts a new line.
        PieceRow{"FirstLine", u"ab\ncd", kLine, kAt, 1, {0, 3}},
        PieceRow{"LastLineAtEnd", u"ab\ncd", kLine, kAt, 5, {3, 5}},
        PieceRow{"LineBeforeLast", u"ab\ncd", kLine, kBefore, 5, {0, 3}},
        PieceRow{"NewLineAfterFinalBreak", u"ab\n", kLine, kAt, 3, {3, 3}},
        PieceRow{"CrLfOneBreak", u"a\r\nb", kLine, kAfter, 0, {3, 4}},
        PieceRow{"CrLfOneCharacter", u"a\r\nb", kCharacter, kAt, 2, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the text and the offset: the piece at an offset holds it, the one before ends where
// it starts and the one after starts where it ends, so that stepping through a text piece by
// piece neither skips nor repeats any of it.
TEST(TextPieces, TileEveryTextAtEveryOffset) {
  const std::u16string_view texts[] = {u"",
                                       u"2",
                                       u"100",
                                       u"-0x1F",
                                       u"Počet period:",
                                       u"Poc\u030Cet  1,5!",
                                       u"a\U0001F600b",
                                       u"Ahoj. Jak se máš?\nDobře\r\n",
                                       u"edtMin",
                                       u"..  ''"};
  for (const std::u16string_view text : texts) {
    const int length = static_cast<int>(text.size());
    for (const TextUnit unit : {kCharacter, kWord, kSentence, kLine, kWhole}) {
      for (int offset = -2; offset <= length + 2; ++offset) {
        const std::string where = "offset " + std::to_string(offset) + " of a text of " +
                                  std::to_string(length) + ", unit " +
                                  std::to_string(static_cast<int>(unit));
        const TextPiece at = PieceAt(text, offset, unit);
        const TextPiece before = PieceBefore(text, offset, unit);
        const TextPiece after = PieceAfter(text, offset, unit);
        if (offset < 0 || offset > length) {
          EXPECT_EQ(at, kNone) << where;
          EXPECT_EQ(before, kNone) << where;
          EXPECT_EQ(after, kNone) << where;
          continue;
        }
        EXPECT_LE(0, at.start) << where;
        EXPECT_LE(at.start, at.end) << where;
        EXPECT_LE(at.end, length) << where;
        if (offset < length) {
          EXPECT_LE(at.start, offset) << where;
          EXPECT_LT(offset, at.end) << where;
        }
        EXPECT_EQ(before.end, at.start) << where;
        EXPECT_TRUE((before.start < before.end || before == TextPiece{0, 0})) << where;
        EXPECT_EQ(after.start, at.end) << where;
        EXPECT_TRUE((after.start < after.end || after == TextPiece{length, length})) << where;
      }
    }
  }
}

}  // namespace
}  // namespace radoz
