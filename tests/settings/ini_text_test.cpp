// The INI rules on bytes in memory: what a read finds, and what a write makes of a file.
#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "temp_dir.h"

namespace {

using namespace std::string_literals;
using radoz::fixture::Utf16File;
namespace ini = radoz::ini;

struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nothing: the caller's default applies
};

void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

class ReadRule : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRule, FindsTheValue) {
  const ReadCase& row = GetParam();
  EXPECT_EQ(ini::LookUp(row.file, row.section, row.key), row.expected);
}

const std::string k3000(3000, 'v');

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
        ReadCase{
            "Utf16CutCountsUnits",
            Utf16File(u"[Param]\r\nK=" + std::u16string(3000, u'\u00e9') + u"\r\n"), "Param", "K",
            [] {
              std::string cut;
              for (std::size_t i = 0; i < ini::kMaxValueLength; ++i)
                cut += "\u00e9";
              return cut;
            }()},
        ReadCase{"Utf16LfLineEnds", Utf16File(u"[Param]\nMin=1\nMax=2"), "Param", "Max", "2"},
        ReadCase{"BomOnly", "\xFF\xFE", "Param", "Period", std::nullopt},
        ReadCase{"ByteOrderMarkOfAnotherKindIsBytes", "\xFE\xFF[Param]\r\nPeriod=3\r\n", "Param",
                 "Period", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

void PrintTo(const WriteCase& row, std::ostream* out) {
  *out << row.name;
}

class WriteRule : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteRule, ChangesOnlyWhatItMust) {
  const WriteCase& row = GetParam();
  EXPECT_EQ(ini::Edit(row.before, row.section, row.key, row.value), row.after);
}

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
        WriteCase{"LoneCrAtEndCompleted", "x=1\r", "Param", "Width", "500",
                  "x=1\r\n[Param]\r\nWidth=500\r\n"},
        WriteCase{"LastLineReplaced", "[Param]\r\nWidth=500", "Param", "Width", "640",
                  "[Param]\r\nWidth=640\r\n"},
        WriteCase{"LfLinesKeepTheirEnds", "[Param]\nWidth=500\n[Other]\nx=1\n", "Param", "Height",
                  "400", "[Param]\nWidth=500\nHeight=400\r\n[Other]\nx=1\n"},
        WriteCase{"LfLineReplacedGetsCrLf", "[Param]\nWidth=500\nHeight=400\n", "Param", "Width",
                  "640", "[Param]\nWidth=640\r\nHeight=400\n"},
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
                  Utf16File(u"[Other]\nx=1\r\n[Param]\r\nWidth=500\r\n")},
        WriteCase{"Utf16BomOnly", "\xFF\xFE", "Param", "Width", "500",
                  Utf16File(u"[Param]\r\nWidth=500\r\n")},
        WriteCase{"Utf16StrayByteKeptLast", Utf16File(u"[Param]\r\n") + "\x41", "Param", "Width",
                  "5", Utf16File(u"[Param]\r\nWidth=5\r\n") + "\x41"}),
    [](const auto& info) { return std::string(info.param.name); });

// The example file: the first start stores the window's size, the first press of the button
// the four parameters, in this order.
TEST(WriteSequence, FirstStartAndOnePress) {
  std::string file;
  for (const auto& [key, value] : {std::pair{"Width", "500"}, {"Height", "400"}}) {
    file = ini::Edit(file, "Param", key, value);
  }
  EXPECT_EQ(file, "[Param]\r\nWidth=500\r\nHeight=400\r\n");
  for (const auto& [key, value] :
       {std::pair{"Period", "3"}, {"Resolution", "100"}, {"Min", "1"}, {"Max", "2"}}) {
    file = ini::Edit(file, "Param", key, value);
  }
  EXPECT_EQ(
      file,
      "[Param]\r\nWidth=500\r\nHeight=400\r\nPeriod=3\r\nResolution=100\r\nMin=1\r\nMax=2\r\n");
  // Later writes replace in place; the order of the lines stays.
  file = ini::Edit(file, "Param", "Width", "800");
  file = ini::Edit(file, "Param", "Period", "4");
  EXPECT_EQ(
      file,
      "[Param]\r\nWidth=800\r\nHeight=400\r\nPeriod=4\r\nResolution=100\r\nMin=1\r\nMax=2\r\n");
}

TEST(Storable, RefusesWhatWouldBreakALine) {
  EXPECT_TRUE(ini::IsStorable(""));
  EXPECT_TRUE(ini::IsStorable(" a=b;[c] \t\"'"));
  EXPECT_FALSE(ini::IsStorable("1\r"));
  EXPECT_FALSE(ini::IsStorable("\n1"));
  EXPECT_FALSE(ini::IsStorable("1\0002"s));
}

TEST(Lines, KindsAndBounds) {
  const std::u16string text = u"; c\r\n[ A ] x\nk = v \r\n\t\r\nplain\n[B";
  const auto lines = ini::SplitLines(text);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].kind, ini::LineKind::Comment);
  EXPECT_EQ(lines[1].kind, ini::LineKind::Section);
  EXPECT_EQ(lines[1].name, u"A");
  EXPECT_EQ(lines[2].kind, ini::LineKind::Key);
  EXPECT_EQ(lines[2].name, u"k");
  EXPECT_EQ(lines[2].value, u"v");
  EXPECT_EQ(lines[3].kind, ini::LineKind::Blank);
  EXPECT_EQ(lines[4].kind, ini::LineKind::Other);
  EXPECT_EQ(lines[5].kind, ini::LineKind::Other);
  // Text and line end of each line, CR LF and LF alike, and none at the very end.
  EXPECT_EQ(lines[0].contentEnd - lines[0].begin, 3u);
  EXPECT_EQ(lines[0].end - lines[0].contentEnd, 2u);
  EXPECT_EQ(lines[1].end - lines[1].contentEnd, 1u);
  EXPECT_EQ(lines[5].end, text.size());
  EXPECT_EQ(lines[5].contentEnd, text.size());
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].begin, lines[i - 1].end);
}

TEST(Utf, ConversionsBothWays) {
  EXPECT_EQ(ini::Utf8ToUtf16("a\u00e9\u20ac\U0001F600"), u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(ini::Utf16ToUtf8(u"a\u00e9\u20ac\U0001F600"), "a\u00e9\u20ac\U0001F600");
  // Malformed input of every kind becomes U+FFFD, one per bad byte or unit.
  EXPECT_EQ(ini::Utf8ToUtf16("\xC3"), u"\uFFFD");                      // cut short
  EXPECT_EQ(ini::Utf8ToUtf16("\x80x"), u"\uFFFDx");                    // stray continuation
  EXPECT_EQ(ini::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(ini::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // surrogate
  EXPECT_EQ(ini::Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // > U+10FFFF
  EXPECT_EQ(ini::Utf8ToUtf16("\xFF"), u"\uFFFD");
  const char16_t loneHigh[] = {0xD83D, u'x', 0};
  const char16_t loneLow[] = {0xDE00, 0};
  EXPECT_EQ(ini::Utf16ToUtf8(loneHigh), "\uFFFDx");
  EXPECT_EQ(ini::Utf16ToUtf8(loneLow), "\uFFFD");
}

}  // namespace
