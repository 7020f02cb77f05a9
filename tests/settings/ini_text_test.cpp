// The INI rules on bytes in memory: what a read finds, and what a write makes of a file.
#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>

#include "fixture_bytes.h"

namespace {

using namespace std::string_literals;
using radoz::fixture::Utf16BeFile;
using radoz::fixture::Utf16File;
namespace ini = radoz::ini;

// Checks the INI reader, writer and line scanner against byte strings held in memory, without
// touching the disk. The read and write rules are tables: each row becomes a test of its own and
// holds its whole input and the expected result. The other tests chain edits so that the output of
// one is the input of the next, compare reads before and after a write into random files, and
// drive the scanner with sources that hand out bytes piecemeal or fail. An empty optional means no
// such key on a read and a refusal on a write, so it never equals an empty string.
struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nothing: the caller's default applies
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing row would be shown as a dump of the struct's raw bytes instead of
// its name.
void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

class ReadRule : public ::testing::TestWithParam<ReadCase> {};

// Compares optionals, not strings, so "Period=" must give an empty string and a missing key must
// give nothing; a reader that mixed the two up would fail EmptyValueIsNotMissing or MissingKey.
TEST_P(ReadRule, FindsTheValue) {
  const ReadCase& row = GetParam();
  EXPECT_EQ(ini::LookUp(row.file, row.section, row.key), row.expected);
}

// Must stay longer than kMaxValueLength: substr takes at most what is there, so with a limit of
// 3000 or more the rows built on this text would still pass but would no longer show a cut.
const std::string k3000(3000, 'v');

std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += text;
  return out;
}

// Row names become test names, so they must be unique and made of letters and digits. A row with a
// zero byte needs the s suffix, or its text would end at that byte. In CaseFoldingIsAsciiOnly the
// bytes C9 and E9 differ by 0x20, just as 'A' and 'a' do, yet must not match. In
// Utf16CutPartsAPair, kMaxValueLength - 1 letters leave room for one unit of a two-unit character;
// the half that remains reads as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadRule,
    ::testing::Values(
        ReadCase{"Plain", "[Param]\r\nPeriod=3\r\n", "Param", "Period", "3"},
        ReadCase{"NamesInOtherCase", "[param]\r\nPERIOD=3\r\n", "Param", "Period", "3"},
        ReadCase{"QueryInOtherCase", "[Param]\r\nWidth=640\r\n", "PARAM", "width", "640"},
        ReadCase{"CaseFoldingIsAsciiOnly", "[Param]\r\n\xC9t\xE9=1\r\n", "Param", "\xE9t\xE9",
                 std::nullopt},
        ReadCase{"BlanksAroundNameAndValue", "[Param]\r\n \t Period \t= \t 3 \t\r\n", "Param",
                 "Period", "3"},
        ReadCase{"BlanksInsideValueStay", "[Param]\r\nPeriod= 1 2 \r\n", "Param", "Period", "1 2"},
        ReadCase{"DoubleQuotes", "[Param]\r\nPeriod=\"3\"\r\n", "Param", "Period", "3"},
        ReadCase{"SingleQuotes", "[Param]\r\nPeriod='3'\r\n", "Param", "Period", "3"},
        ReadCase{"BlanksInsideQuotesStay", "[Param]\r\nPeriod = \" 3 \" \r\n", "Param", "Period",
                 " 3 "},
        ReadCase{"OnlyOnePairRemoved", "[Param]\r\nPeriod=\"\"3\"\"\r\n", "Param", "Period",
                 "\"3\""},
        ReadCase{"QuoteAtStartOnly", "[Param]\r\nPeriod=\"3\r\n", "Param", "Period", "\"3"},
        ReadCase{"QuoteAtEndOnly", "[Param]\r\nPeriod=3'\r\n", "Param", "Period", "3'"},
        ReadCase{"QuotesNotMatching", "[Param]\r\nPeriod=\"3'\r\n", "Param", "Period", "\"3'"},
        ReadCase{"LoneQuote", "[Param]\r\nPeriod=\"\r\n", "Param", "Period", "\""},
        ReadCase{"EmptyQuotes", "[Param]\r\nPeriod=\"\"\r\n", "Param", "Period", ""},
        ReadCase{"EmptyValueIsNotMissing", "[Param]\r\nPeriod=\r\n", "Param", "Period", ""},
        ReadCase{"BlankValueIsEmpty", "[Param]\r\nPeriod=  \t\r\n", "Param", "Period", ""},
        ReadCase{"EqualsInsideValue", "[Param]\r\nPeriod=a=b\r\n", "Param", "Period", "a=b"},
        ReadCase{"EmptyFile", "", "Param", "Period", std::nullopt},
        ReadCase{"MissingSection", "[Other]\r\nPeriod=3\r\n", "Param", "Period", std::nullopt},
        ReadCase{"MissingKey", "[Param]\r\nMin=1\r\n", "Param", "Period", std::nullopt},
        ReadCase{"KeyOfAnotherSection", "[Other]\r\nPeriod=3\r\n[Param]\r\nMin=1\r\n", "Param",
                 "Period", std::nullopt},
        ReadCase{"SectionEndsAtNextHeader", "[Param]\r\nMin=1\r\n[Other]\r\nPeriod=3\r\n", "Param",
                 "Period", std::nullopt},
        ReadCase{"KeyBeforeAnySection", "Period=9\r\n[Param]\r\nMin=1\r\n", "Param", "Period",
                 std::nullopt},
        ReadCase{"CommentIsNoKey", "[Param]\r\n;Period=3\r\n", "Param", "Period", std::nullopt},
        ReadCase{"IndentedCommentIsNoKey", "[Param]\r\n  ;Period=3\r\nPeriod=4\r\n", "Param",
                 "Period", "4"},
        ReadCase{"LineWithoutEqualsIsNoKey", "[Param]\r\nPeriod\r\nMin=1\r\n", "Param", "Period",
                 std::nullopt},
        ReadCase{"FirstOfRepeatedKeys", "[Param]\r\nPeriod=1\r\nperiod=2\r\n", "Param", "Period",
                 "1"},
        ReadCase{"FirstOfRepeatedSections", "[Param]\r\nMin=1\r\n[PARAM]\r\nPeriod=2\r\n", "Param",
                 "Period", std::nullopt},
        ReadCase{"TextAfterBracketIgnored", "[Param] ; note\r\nPeriod=3\r\n", "Param", "Period",
                 "3"},
        ReadCase{"BlanksInsideBrackets", "  [ Param ]\r\nPeriod=3\r\n", "Param", "Period", "3"},
        ReadCase{"HeaderWithoutBracketIsNoHeader", "[Param\r\nPeriod=3\r\n", "Param", "Period",
                 std::nullopt},
        ReadCase{"LfLineEnds", "[Param]\nPeriod=3\nMin=1\n", "Param", "Min", "1"},
        ReadCase{"LastLineWithoutLineEnd", "[Param]\r\nPeriod=3", "Param", "Period", "3"},
        ReadCase{"BytesPassThrough", "[Param]\r\nName=\xE8\x00\xFF\r\n"s, "Param", "Name",
                 "\xE8\x00\xFF"s},
        ReadCase{"LongValueCut", "[Param]\r\nPeriod=" + k3000 + "\r\n", "Param", "Period",
                 k3000.substr(0, ini::kMaxValueLength)},
        ReadCase{"CutAfterQuotesRemoved", "[Param]\r\nPeriod=\"" + k3000 + "\"\r\n", "Param",
                 "Period", k3000.substr(0, ini::kMaxValueLength)},
        ReadCase{"Utf16", Utf16File(u"[Param]\r\nPeriod=3\r\n"), "Param", "Period", "3"},
        ReadCase{"Utf16NamesInOtherCase", Utf16File(u"[pARAM]\r\nperiod = '3' \r\n"), "Param",
                 "Period", "3"},
        ReadCase{"Utf16ValueAsUtf8", Utf16File(u"[Param]\r\nN\u00e1zev=\u017elu\u0165\r\n"),
                 "Param", "N\u00e1zev", "\u017elu\u0165"},
        ReadCase{"Utf16SurrogatePair", Utf16File(u"[Param]\r\nK=\U0001F600\r\n"), "Param", "K",
                 "\U0001F600"},
        ReadCase{"Utf16CutCountsUnits",
                 Utf16File(u"[Param]\r\nK=" + std::u16string(3000, u'\u00e9') + u"\r\n"), "Param",
                 "K", Repeated("\u00e9", ini::kMaxValueLength)},
        ReadCase{"Utf16CutPartsAPair",
                 Utf16File(u"[Param]\r\nK=" + std::u16string(ini::kMaxValueLength - 1, u'a') +
                           u"\U0001F600\r\n"),
                 "Param", "K", std::string(ini::kMaxValueLength - 1, 'a') + "\uFFFD"},
        ReadCase{"Utf16LfLineEnds", Utf16File(u"[Param]\nMin=1\nMax=2"), "Param", "Max", "2"},
        ReadCase{"BomOnly", "\xFF\xFE", "Param", "Period", std::nullopt},
        ReadCase{"Utf16Be", Utf16BeFile(u"[pARAM]\r\nN\u00e1zev = \U0001F600\r\n"), "Param",
                 "n\u00e1zev", "\U0001F600"},
        ReadCase{"Utf16BeMarkBefore8BitTextIsNoText", "\xFE\xFF[Param]\r\nPeriod=3\r\n", "Param",
                 "Period", std::nullopt},
        ReadCase{"Utf8MarkBeforeFirstSection",
                 "\xEF\xBB\xBF[Param]\r\nN\u00e1zev=\u017elu\u0165\r\n", "Param", "N\u00e1zev",
                 "\u017elu\u0165"},
        // Cut as the platform cuts the UTF-16 text: by units; a pair that the cut parts reads
        // as U+FFFD, as in a UTF-16 file.
        ReadCase{"Utf8MarkCutCountsUtf16Units",
                 "\xEF\xBB\xBF[Param]\r\nK=" + Repeated("\u00e9", 3000) + "\r\n", "Param", "K",
                 Repeated("\u00e9", ini::kMaxValueLength)},
        ReadCase{"Utf8MarkCutPartsAPair",
                 "\xEF\xBB\xBF[Param]\r\nK=" + std::string(ini::kMaxValueLength - 1, 'a') +
                     "\U0001F600\r\n",
                 "Param", "K", std::string(ini::kMaxValueLength - 1, 'a') + "\uFFFD"},
        ReadCase{"LoneCrEndsALine", "[Param]\rPeriod=3\rMin=1", "Param", "Min", "1"},
        ReadCase{"LoneCrValueEndsAtCr", "[Param]\rPeriod=3\rMin=1\r", "Param", "Period", "3"},
        ReadCase{"Utf16BeLoneCr", Utf16BeFile(u"[Param]\rMin=1\rMax=2"), "Param", "Max", "2"},
        // A name that is no UTF-8 is in no UTF-16 file, not even as the replacement character
        // that a conversion would make of it.
        ReadCase{"Utf16NameThatIsNoUtf8IsNotThere", Utf16File(u"[Param]\r\nK\uFFFD=1\r\n"), "Param",
                 "K\xFF", std::nullopt},
        ReadCase{"BytesNameThatIsNoUtf8", "[Param]\r\nK\xFF=1\r\nK\xFE=2\r\n", "Param", "K\xFE",
                 "2"},
        // Of a line only what the answer needs is kept; the rest is still read for its facts.
        ReadCase{"LongerNameIsAnotherName", "[Param]\r\nWidthWidth=1\r\nWidth=2\r\n", "Param",
                 "Width", "2"},
        ReadCase{"LongBlanksAroundNames",
                 "[Param" + std::string(100000, ' ') + "]\r\n" + std::string(100000, '\t') +
                     "Width" + std::string(100000, ' ') + "=" + std::string(100000, ' ') + "5" +
                     std::string(100000, ' ') + "\r\n",
                 "Param", "Width", "5"},
        ReadCase{"LongQuotedValue", "[Param]\r\nK=\"" + std::string(100000, 'v') + "\"\r\n",
                 "Param", "K", std::string(ini::kMaxValueLength, 'v')},
        ReadCase{"LongValueWithBlanksThenQuote",
                 "[Param]\r\nK='" + std::string(100000, ' ') + "'   \r\n", "Param", "K",
                 std::string(ini::kMaxValueLength, ' ')},
        ReadCase{"LongValueQuotedAtOneEndOnly",
                 "[Param]\r\nK='" + std::string(100000, 'v') + "\r\n", "Param", "K",
                 "'" + std::string(ini::kMaxValueLength - 1, 'v')},
        ReadCase{"Utf8MarkLongValueOfThreeByteCharacters",
                 "\xEF\xBB\xBF[Param]\r\nK=\"" + Repeated("\u20ac", 10000) + "\"\r\n", "Param", "K",
                 Repeated("\u20ac", ini::kMaxValueLength)},
        ReadCase{"Utf16LongQuotedValue",
                 Utf16File(u"[Param]\r\nK='" + std::u16string(100000, u'\u017e') + u"'\r\n"),
                 "Param", "K", Repeated("\u017e", ini::kMaxValueLength)}),
    [](const auto& info) { return std::string(info.param.name); });

// Both files are given whole, mark and line ends included. The section, key and value are C
// strings, so no row can pass a zero byte in them.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::optional<std::string> after;  // nothing: the write is refused
};

void PrintTo(const WriteCase& row, std::ostream* out) {
  *out << row.name;
}

class WriteRule : public ::testing::TestWithParam<WriteCase> {};

// The whole resulting file is compared, so a byte changed anywhere outside the edited line fails
// the row, as does a refusal where a file was expected.
TEST_P(WriteRule, ChangesOnlyWhatItMust) {
  const WriteCase& row = GetParam();
  EXPECT_EQ(ini::Edit(row.before, row.section, row.key, row.value), row.after);
}

// An existing key's line is rewritten as name=value: the file's spelling of the name stays, the
// blanks around it go, so "  WIDTH = 500 " becomes "WIDTH=640". A new key goes after the section's
// last entry, ahead of the blank lines and comments that lead to the next header. Added lines take
// the file's first line end, or CR LF when it has none: in AddedLinesTakeTheFirstLineEnd the LF
// after "; a" also finishes "x=1" and ends both new lines. The literal "a\xFF" "b" is split
// because a hex escape would take the b as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, WriteRule,
    ::testing::Values(
        WriteCase{"NewFile", "", "Param", "Width", "500", "[Param]\r\nWidth=500\r\n"},
        WriteCase{"KeyAddedAfterLastEntry", "[Param]\r\nWidth=500\r\n", "Param", "Height", "400",
                  "[Param]\r\nWidth=500\r\nHeight=400\r\n"},
        WriteCase{"ValueReplacedInPlace", "[Param]\r\nWidth=500\r\nHeight=400\r\n", "Param",
                  "Width", "640", "[Param]\r\nWidth=640\r\nHeight=400\r\n"},
        WriteCase{"ReplacedLineKeepsFilesSpelling", "[param]\r\n  WIDTH = 500 \r\nMin=1\r\n",
                  "Param", "Width", "640", "[param]\r\nWIDTH=640\r\nMin=1\r\n"},
        WriteCase{"KeyAddedBeforeNextSection",
                  "[Param]\r\nWidth=500\r\n\r\n; next\r\n[Other]\r\nx=1\r\n", "Param", "Height",
                  "400", "[Param]\r\nWidth=500\r\nHeight=400\r\n\r\n; next\r\n[Other]\r\nx=1\r\n"},
        WriteCase{"KeyAddedAfterHeaderOfEmptySection", "[Param]\r\n; note\r\n[Other]\r\n", "Param",
                  "Width", "500", "[Param]\r\nWidth=500\r\n; note\r\n[Other]\r\n"},
        WriteCase{"SectionAppendedWithoutBlankLine", "; top\r\n[Other]\r\nx=1\r\n", "Param",
                  "Width", "500", "; top\r\n[Other]\r\nx=1\r\n[Param]\r\nWidth=500\r\n"},
        WriteCase{"LineEndAddedBeforeAppendedSection", "[Other]\r\nx=1", "Param", "Width", "500",
                  "[Other]\r\nx=1\r\n[Param]\r\nWidth=500\r\n"},
        WriteCase{"LineEndAddedBeforeAppendedKey", "[Param]\r\nWidth=500", "Param", "Height", "400",
                  "[Param]\r\nWidth=500\r\nHeight=400\r\n"},
        WriteCase{"LoneCrFileKeepsCr", "x=1\r", "Param", "Width", "500",
                  "x=1\r[Param]\rWidth=500\r"},
        // A lone CR before an empty LF line would make one CR LF of the two.
        WriteCase{"LoneCrFileAddedLineBeforeLfLine", "[Param]\rWidth=500\n\n[Other]\r", "Param",
                  "Height", "400", "[Param]\rWidth=500\nHeight=400\r\n\n[Other]\r"},
        // ... but not where a later entry of the section comes after that empty line.
        WriteCase{"LoneCrFileKeyAfterLaterEntry", "[Param]\rWidth=500\n\nx\nMin=1", "Param",
                  "Height", "400", "[Param]\rWidth=500\n\nx\nMin=1\rHeight=400\r"},
        WriteCase{"LoneCrLineReplaced", "[Param]\rWidth=500\rHeight=400", "Param", "Width", "640",
                  "[Param]\rWidth=640\rHeight=400"},
        WriteCase{"LastLineReplaced", "[Param]\r\nWidth=500", "Param", "Width", "640",
                  "[Param]\r\nWidth=640\r\n"},
        WriteCase{"AddedLineTakesLf", "[Param]\nWidth=500\n[Other]\nx=1\n", "Param", "Height",
                  "400", "[Param]\nWidth=500\nHeight=400\n[Other]\nx=1\n"},
        WriteCase{"LfLineReplacedKeepsLf", "[Param]\nWidth=500\nHeight=400\n", "Param", "Width",
                  "640", "[Param]\nWidth=640\nHeight=400\n"},
        WriteCase{"AddedLinesTakeTheFirstLineEnd", "; a\n[Other]\r\nx=1", "Param", "Width", "5",
                  "; a\n[Other]\r\nx=1\n[Param]\nWidth=5\n"},
        WriteCase{"LastLineReplacedTakesFilesEnd", "[Param]\nWidth=500", "Param", "Width", "640",
                  "[Param]\nWidth=640\n"},
        WriteCase{"CommentWithKeyNameUntouched", "[Param]\r\n;Width=1\r\nWidth=2\r\n", "Param",
                  "Width", "3", "[Param]\r\n;Width=1\r\nWidth=3\r\n"},
        WriteCase{"FirstOfRepeatedKeysReplaced", "[Param]\r\nWidth=1\r\nwidth=2\r\n", "Param",
                  "Width", "3", "[Param]\r\nWidth=3\r\nwidth=2\r\n"},
        WriteCase{"FirstOfRepeatedSectionsChanged",
                  "[Param]\r\nMin=1\r\n[Other]\r\n[Param]\r\nWidth=2\r\n", "Param", "Width", "3",
                  "[Param]\r\nMin=1\r\nWidth=3\r\n[Other]\r\n[Param]\r\nWidth=2\r\n"},
        WriteCase{
            "OtherBytesUntouched",
            "\xE9t\xE9 \t\r\n;\xFF\x00\r\n[Param]\r\nName=\xC8\r\n[Other]\r\nMax=x\r\n"s, "Param",
            "Max", "2",
            "\xE9t\xE9 \t\r\n;\xFF\x00\r\n[Param]\r\nName=\xC8\r\nMax=2\r\n[Other]\r\nMax=x\r\n"s},
        WriteCase{"ValueAsGivenLeadingZeros", "[Param]\r\nPeriod=3\r\n", "Param", "Period", "007",
                  "[Param]\r\nPeriod=007\r\n"},
        WriteCase{"ValueAsGivenPlusSign", "", "Param", "Period", "+5", "[Param]\r\nPeriod=+5\r\n"},
        WriteCase{"ValueAsGivenBlanksAndQuotes", "", "Param", "Period", " 'x' ",
                  "[Param]\r\nPeriod= 'x' \r\n"},
        WriteCase{"ValueAsGivenEmpty", "[Param]\r\nPeriod=3\r\n", "Param", "Period", "",
                  "[Param]\r\nPeriod=\r\n"},
        WriteCase{"Utf16ValueReplaced", Utf16File(u"; k\u00f3d\r\n[Param]\r\nN\u00e1zev=a\r\n"),
                  "param", "N\u00e1zev", "\u017elu\u0165 \U0001F600",
                  Utf16File(u"; k\u00f3d\r\n[Param]\r\nN\u00e1zev=\u017elu\u0165 \U0001F600\r\n")},
        WriteCase{"Utf16SectionAppended", Utf16File(u"[Other]\nx=1"), "Param", "Width", "500",
                  Utf16File(u"[Other]\nx=1\n[Param]\nWidth=500\n")},
        WriteCase{"Utf16BomOnly", "\xFF\xFE", "Param", "Width", "500",
                  Utf16File(u"[Param]\r\nWidth=500\r\n")},
        WriteCase{"Utf16StrayByteKeptLast", Utf16File(u"[Param]\r\n") + "\x41", "Param", "Width",
                  "5", Utf16File(u"[Param]\r\nWidth=5\r\n") + "\x41"},
        WriteCase{"Utf16BeKeyAdded", Utf16BeFile(u"[Param]\nN\u00e1zev=a\n"), "Param", "Width",
                  "\u017e", Utf16BeFile(u"[Param]\nN\u00e1zev=a\nWidth=\u017e\n")},
        WriteCase{"Utf16BeSectionAppended", "\xFE\xFF", "Param", "Width", "500",
                  Utf16BeFile(u"[Param]\r\nWidth=500\r\n")},
        WriteCase{"Utf8MarkKeptAndSectionFound", "\xEF\xBB\xBF[Param]\r\nWidth=500\r\n", "Param",
                  "Width", "\u017e", "\xEF\xBB\xBF[Param]\r\nWidth=\u017e\r\n"},
        // The last line, unfinished, is the key's line with the value, but outside any section
        // (the header above it has no "]"): it gets its line end, and the section its own.
        WriteCase{"UnfinishedKeyLineOutsideTheSection", Utf16File(u"[Param\u0000\u5D0D\nK="s),
                  "Param", "K", "", Utf16File(u"[Param\u0000\u5D0D\nK=\n[Param]\nK=\n"s)},
        // A text that a UTF-16 file cannot hold exactly is refused, as names that would not
        // read back are: a conversion would store U+FFFD, and two such names would be one.
        WriteCase{"Utf16RefusesAValueThatIsNoUtf8", Utf16File(u"[Param]\r\n"), "Param", "Name",
                  "a\xFF"
                  "b",
                  std::nullopt},
        WriteCase{"Utf16RefusesAKeyThatIsNoUtf8", Utf16File(u"[Param]\r\nK\uFFFD=1\r\n"), "Param",
                  "K\xFE", "2", std::nullopt},
        WriteCase{"Utf16BeRefusesASectionThatIsNoUtf8", Utf16BeFile(u"[Param]\n"), "P\xC3", "Width",
                  "5", std::nullopt},
        WriteCase{"Utf16RefusesAnEncodedSurrogate", Utf16File(u""), "Param", "K", "\xED\xA0\x80",
                  std::nullopt},
        // An 8-bit file, with a UTF-8 mark or none, holds any bytes as they are.
        WriteCase{"BytesFileTakesAnyBytes", "[Param]\r\nK\xFF=1\r\n", "Param", "K\xFE", "\xFF",
                  "[Param]\r\nK\xFF=1\r\nK\xFE=\xFF\r\n"},
        WriteCase{"Utf8MarkFileTakesAnyBytes", "\xEF\xBB\xBF[Param]\r\n", "Param", "K\xFF", "a\xFF",
                  "\xEF\xBB\xBF[Param]\r\nK\xFF=a\xFF\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The example file: the first start stores the window's size, the first press of the button
// the four parameters, in this order.
TEST(WriteSequence, FirstStartAndOnePress) {
  // Starts as an empty file, so the first edit has to create the section header and the second has
  // to find it again instead of adding another.
  std::string file;
  // Only the first element names std::pair; it fixes the element type of the list, and the bare
  // braces after it are converted to that type.
  for (const auto& [key, value] : {std::pair{"Width", "500"}, {"Height", "400"}}) {
    // The result replaces the input, so each edit sees the lines of those before it. The
    // dereference needs an edit that was not refused.
    file = *ini::Edit(file, "Param", key, value);
  }
  EXPECT_EQ(file, "[Param]\r\nWidth=500\r\nHeight=400\r\n");
  // These four keys are new, so each lands after the entry written just before it, and the order
  // of the calls becomes the order of the lines in the file.
  for (const auto& [key, value] :
       {std::pair{"Period", "3"}, {"Resolution", "100"}, {"Min", "1"}, {"Max", "2"}}) {
    file = *ini::Edit(file, "Param", key, value);
  }
  EXPECT_EQ(
      file,
      "[Param]\r\nWidth=500\r\nHeight=400\r\nPeriod=3\r\nResolution=100\r\nMin=1\r\nMax=2\r\n");
  // Later writes replace in place; the order of the lines stays.
  file = *ini::Edit(file, "Param", "Width", "800");
  file = *ini::Edit(file, "Param", "Period", "4");
  EXPECT_EQ(
      file,
      "[Param]\r\nWidth=800\r\nHeight=400\r\nPeriod=4\r\nResolution=100\r\nMin=1\r\nMax=2\r\n");
}

// A write into arbitrary bytes: the key then reads back as written and no other key changes.
TEST(WriteProperty, ArbitraryFiles) {
  // A fixed seed repeats the same files on each run, so the round number in a failure message is
  // enough to find the file again. The distributions are left to the standard library, so another
  // library may draw other files from the same seed.
  constexpr unsigned kSeed = 7;
  constexpr int kRounds = 3000;
  constexpr std::size_t kLongest = 200;
  // The s suffix keeps the zero byte and the three bytes after it, which a plain C string would
  // drop. LF stands three times among the 20 characters to get more and shorter lines, and the
  // letters are just those of the sections and keys asked for, so that headers and entries arise
  // by chance. No byte FE or EF is in the set, so an 8-bit file cannot begin with a mark by
  // accident.
  const std::string alphabet = "[]=; \t\"'\r\n\n\nPQab\0\xFF\xC3\xA9"s;
  const std::array<const char*, 2> sections = {"P", "Q"};
  const std::array<const char*, 2> names = {"a", "b"};
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<std::size_t> length(0, kLongest);
  // Both bounds of this distribution are inclusive, hence size() - 1; the upper bound itself would
  // index past the last character.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> which(0, 1);
  std::bernoulli_distribution utf16(0.3);

  for (int round = 0; round < kRounds; ++round) {
    const bool wide = utf16(random);
    // A wide file starts with the little-endian UTF-16 mark, and in the loop a zero high byte
    // follows each character. 'P' becomes the bytes 50 00, so each unit is below 0x100 and no
    // surrogates occur.
    std::string file = wide ? "\xFF\xFE" : "";
    // The count is in characters, not bytes: a wide file of the longest size has 2 + 2 * 200 = 402
    // bytes. Zero is possible and leaves an empty file or a bare mark.
    for (std::size_t n = length(random); n > 0; --n) {
      file.push_back(alphabet[pick(random)]);
      if (wide)
        file.push_back('\0');
    }
    const char* section = sections[which(random)];
    const char* key = names[which(random)];
    // Neither the digits nor the v are in the alphabet, so the random text cannot already hold
    // this value, and reading it back proves that this write put it there. It has no outer blanks
    // or quotes, which a read would strip.
    const std::string value = std::to_string(round) + "v";
    // The original file is kept beside the edited one because the comparison below reads both.
    // Names and value are plain ASCII, so a UTF-16 file can hold them exactly and has no ground to
    // refuse them.
    const std::string edited = *ini::Edit(file, section, key, value);

    ASSERT_EQ(ini::LookUp(edited, section, key), value) << "round " << round;
    // Covers the three other pairs of section and key: the same key in the other section, the
    // other key in the same section, and both different. A key that was missing before must still
    // be missing, since the optionals are compared.
    for (const char* otherSection : sections) {
      for (const char* otherKey : names) {
        // Compares pointers, not text. This works because section and key were taken from the same
        // two arrays that the loops run over.
        if (otherSection == section && otherKey == key)
          continue;
        ASSERT_EQ(ini::LookUp(edited, otherSection, otherKey),
                  ini::LookUp(file, otherSection, otherKey))
            << "round " << round;
      }
    }
  }
}

TEST(Storable, RefusesWhatWouldBreakALine) {
  EXPECT_TRUE(ini::IsStorable(""));
  // Storable does not mean that the value reads back unchanged: this one begins with a blank,
  // which a read strips. Signs with a meaning elsewhere in a line are harmless after the first
  // "=".
  EXPECT_TRUE(ini::IsStorable(" a=b;[c] \t\"'"));
  EXPECT_FALSE(ini::IsStorable("1\r"));
  EXPECT_FALSE(ini::IsStorable("\n1"));
  // An octal escape takes at most three digits, so this is '1', a zero byte and '2'. The s suffix
  // is needed for the check to see anything after the '1'.
  EXPECT_FALSE(ini::IsStorable("1\0002"s));
}

// A name is storable exactly when, once written, it reads back under itself.
TEST(Storable, NamesThatReadBack) {
  // The two flags are the expected answers for the same text used as a section name and as a key
  // name.
  struct Name {
    std::string text;
    bool section;
    bool key;
  };
  // The roles differ by what ends or starts the line. "x]y" fails as a section because the header
  // would end at its bracket, while "k=v" fails as a key because the name would end at "=".
  // ";note" and "[x" fail only as keys, where they stand first on the line and make it a comment
  // or a broken header; inside brackets they are plain text. Outer blanks are stripped on reading,
  // so " Param" would come back as "Param" in either role.
  const Name names[] = {
      {"Param", true, true},     {"a b", true, true},    {"x]y", false, true},
      {"k=v", true, false},      {"", false, false},     {" Param", false, false},
      {"Param\t", false, false}, {";note", true, false}, {"[x", true, false},
      {"[x]", false, false},     {"a;b", true, true},    {"P\r", false, false},
      {"\u017e", true, true},    {"x[", true, true},     {"=", true, false},
  };
  for (const Name& name : names) {
    EXPECT_EQ(ini::IsStorableSection(name.text), name.section) << name.text;
    EXPECT_EQ(ini::IsStorableKey(name.text), name.key) << name.text;
    // The text is used as section and key at once below, so it must be allowed in both roles.
    if (name.section && name.key) {
      const std::string file = *ini::Edit("", name.text, name.text, "v");
      EXPECT_EQ(ini::LookUp(file, name.text, name.text), "v") << name.text;
      // Writing "w" over "v" must give the same file as writing "w" into an empty one. If the
      // second write did not recognise the header or the key, it would append lines and the two
      // would differ.
      EXPECT_EQ(ini::Edit(file, name.text, name.text, "w"),
                ini::Edit("", name.text, name.text, "w"))
          << name.text << ": a second write added lines";
    }
  }
}

// Lines read in small pieces, so that a CR LF and a UTF-16 unit fall across two reads.
TEST(Lines, KindsEndsAndOffsets) {
  // "plain\r\r\n" is the hard part: the first CR ends "plain" by itself, and only the second joins
  // the LF, which leaves an empty line between them. After "k = v " the CR is followed by a tab,
  // so it is a line end alone.
  const std::string file = "; c\r\n[ A ] x\nk = v \r\t\r\nplain\r\r\n[B\n=1\n'q' = \"v\"\n";
  std::string_view rest = file;
  ini::LineScanner scanner(
      [&rest](char* buffer, std::size_t size) {
        // The 1 caps each read at a single byte, so on meeting a CR the scanner cannot yet see
        // whether an LF follows. Once the text is used up this gives 0, which tells the scanner
        // that the source has ended.
        const std::size_t given = std::min<std::size_t>({size, rest.size(), 1});
        std::copy_n(rest.data(), given, buffer);
        rest.remove_prefix(given);
        return static_cast<std::ptrdiff_t>(given);
      },
      {16, 16});
  // The length includes the line end. The empty flag is narrower than the kind Blank: it is set
  // only when nothing stands before the line end, so a line with one tab is Blank but not empty.
  struct Expected {
    ini::LineKind kind;
    std::u16string_view name;
    std::u16string_view value;
    ini::LineEnd end;
    std::size_t length;
    bool empty;
  };
  // "[B" has no closing bracket and is Other, not Section. "=1" is still a Key, with an empty
  // name. Quotes stay in both name and value here, so stripping them is not the scanner's work but
  // comes later, on a read.
  const Expected expected[] = {
      {ini::LineKind::Comment, u"", u"", ini::LineEnd::CrLf, 5, false},
      {ini::LineKind::Section, u"A", u"", ini::LineEnd::Lf, 8, false},
      {ini::LineKind::Key, u"k", u"v", ini::LineEnd::Cr, 7, false},
      {ini::LineKind::Blank, u"", u"", ini::LineEnd::CrLf, 3, false},
      {ini::LineKind::Other, u"", u"", ini::LineEnd::Cr, 6, false},
      {ini::LineKind::Blank, u"", u"", ini::LineEnd::CrLf, 2, true},
      {ini::LineKind::Other, u"", u"", ini::LineEnd::Lf, 3, false},
      {ini::LineKind::Key, u"", u"1", ini::LineEnd::Lf, 3, false},
      {ini::LineKind::Key, u"'q'", u"\"v\"", ini::LineEnd::Lf, 10, false},
  };
  // One object serves all calls, so Next has to clear what the line before left in it: the Blank
  // line after "k = v" must show an empty name and value.
  ini::ScannedLine line;
  // Runs through 0, 5, 13, 20, 23, 29, 31, 34 and 37 to 47, the size of the file. Each line must
  // begin where the one before ended, so no byte is skipped or counted twice.
  std::uint64_t offset = 0;
  for (const Expected& row : expected) {
    ASSERT_TRUE(scanner.Next(line));
    EXPECT_EQ(line.kind, row.kind) << offset;
    EXPECT_EQ(line.name, row.name) << offset;
    // The length tells the full size of the name, not of the part kept. The two agree here because
    // no name reaches the limit of 16.
    EXPECT_EQ(line.nameLength, row.name.size()) << offset;
    EXPECT_EQ(line.value, row.value) << offset;
    EXPECT_EQ(line.valueLength, row.value.size()) << offset;
    EXPECT_EQ(line.end, row.end) << offset;
    EXPECT_EQ(line.empty, row.empty) << offset;
    EXPECT_EQ(line.begin, offset);
    EXPECT_EQ(line.endOffset - line.begin, row.length) << offset;
    offset = line.endOffset;
  }
  EXPECT_FALSE(scanner.Next(line));
  EXPECT_EQ(scanner.TextEnd(), file.size());

  // UTF-16: offsets count bytes after the mark, and the odd last byte is no part of the text.
  const std::string wide = Utf16BeFile(u"a=\u017e\rb") + "\x01";
  // The text is 13 bytes: the mark, five units of two bytes, and one stray byte.
  ini::LineScanner wideScanner(ini::SourceOf(wide), {4, 4});
  // Asked before the first call of Next, so the encoding must be known as soon as the scanner is
  // constructed.
  EXPECT_EQ(wideScanner.GetEncoding(), ini::Encoding::Utf16Be);
  ASSERT_TRUE(wideScanner.Next(line));
  EXPECT_EQ(line.name, u"a");
  EXPECT_EQ(line.value, u"\u017e");
  // Offsets are positions in the whole file: the mark takes bytes 0 and 1, so the first line
  // begins at 2. Its four units, the CR among them, take 8 bytes and end it at 10.
  EXPECT_EQ(line.begin, 2u);
  EXPECT_EQ(line.endOffset, 10u);
  ASSERT_TRUE(wideScanner.Next(line));
  EXPECT_EQ(line.kind, ini::LineKind::Other);
  // The stray byte is half a unit and must not come out as a third line. The text therefore ends
  // at 12, one byte before the end of the file.
  EXPECT_FALSE(wideScanner.Next(line));
  EXPECT_EQ(wideScanner.TextEnd(), wide.size() - 1);
}

// A line far longer than anything kept: the scanner keeps its first units of the name and the
// value, no more, and still knows how long they are and how the value ends.
TEST(Lines, KeepsNoMoreOfALineThanItWasTold) {
  const std::string longName(300000, 'n');
  // The last quote has a blank before it, so a scanner that strips trailing blanks too early would
  // lose count: the blank belongs to the value, while the tab and blank after the quote do not.
  // The full length is 1 + 500000 + 4 = 500005.
  const std::string longValue = "'" + std::string(500000, 'v') + " x '";
  const std::string file = "  " + longName + "  =  " + longValue + "\t \n[" + longName + "]\n" +
                           std::string(100000, ' ');
  // The limits are 5 units for a name and 7 for a value, in this order.
  ini::LineScanner scanner(ini::SourceOf(file), {5, 7});
  ini::ScannedLine line;
  ASSERT_TRUE(scanner.Next(line));
  EXPECT_EQ(line.kind, ini::LineKind::Key);
  EXPECT_EQ(line.name, u"nnnnn");
  EXPECT_EQ(line.nameLength, longName.size());
  // The opening quote counts as one of the 7 units, which leaves room for six letters.
  EXPECT_EQ(line.value, u"'vvvvvv");
  EXPECT_EQ(line.valueLength, longValue.size());
  // The closing quote lies far beyond the part kept, so the last unit is reported apart from it.
  // With the first unit it tells whether the quotes match and are to be removed.
  EXPECT_EQ(line.valueBack, u'\'');
  ASSERT_TRUE(scanner.Next(line));
  EXPECT_EQ(line.kind, ini::LineKind::Section);
  EXPECT_EQ(line.name.size(), 5u);
  EXPECT_EQ(line.nameLength, longName.size());
  // The file ends in blanks without a line end; they still make a last line, and only the call
  // after it reports the end.
  ASSERT_TRUE(scanner.Next(line));
  EXPECT_EQ(line.kind, ini::LineKind::Blank);
  EXPECT_FALSE(scanner.Next(line));
}

TEST(Lines, FailingSourceIsAReadFailure) {
  int calls = 0;
  const ini::ByteSource source = [&calls](char* buffer, std::size_t) -> std::ptrdiff_t {
    // The first call passes because the counter is raised after the comparison; later calls fail.
    // The failure thus comes after a byte was delivered, and must not be taken for the end of a
    // file that holds just "x", which would answer that the key is missing.
    if (calls++ > 0)
      return -1;
    buffer[0] = 'x';
    return 1;
  };
  // The exception is the only result wanted, so the cast drops the returned value openly.
  EXPECT_THROW(static_cast<void>(ini::LookUp(source, "Param", "Period")), ini::ReadFailure);
}

}  // namespace
