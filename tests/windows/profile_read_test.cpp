// The program's reads beside the platform's own: GetPrivateProfileStringW with a buffer of
// 2048 characters over the same files. Where the two differ, the row says so and why.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "base/wide_text.h"
#include "fixture_bytes.h"
#include "settings/ini_file.h"

namespace {

using radoz::Utf8FromWide;
using radoz::WideFromUtf8;
using radoz::fixture::Utf16BeFile;
using radoz::fixture::Utf16File;
using radoz::fixture::WriteBytes;

constexpr DWORD kProfileBuffer = 2048;
constexpr const char* kDefault = "<default>";

struct ReadCase {
  const char* name;
  std::string bytes;  // the file's content
  const char* section;
  const char* key;
  std::string ours;  // what the program reads
  // What the profile functions read where they differ, and why the program keeps its own.
  std::optional<std::string> platform = std::nullopt;
  const char* why = "";
};

void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

[[nodiscard]] std::string PlatformRead(const std::string& path, const ReadCase& row) {
  wchar_t buffer[kProfileBuffer];
  const DWORD length = ::GetPrivateProfileStringW(
      WideFromUtf8(row.section).c_str(), WideFromUtf8(row.key).c_str(),
      WideFromUtf8(kDefault).c_str(), buffer, kProfileBuffer, WideFromUtf8(path).c_str());
  return Utf8FromWide(std::wstring_view(buffer, length));
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  radoz::fixture::TempDir m_dir;
};

TEST_P(ProfileRead, SameAsThePlatformUnlessTheRowSaysWhy) {
  const ReadCase& row = GetParam();
  // A file of its own for each row: the profile functions may cache what they read.
  const std::string path = m_dir.File(std::string(row.name) + ".ini");
  WriteBytes(path, row.bytes);
  EXPECT_EQ(radoz::TIniFile(path).ReadString(row.section, row.key, kDefault), row.ours);
  EXPECT_EQ(PlatformRead(path, row), row.platform.value_or(row.ours)) << row.why;
}

const std::string kLong(3000, '7');
// 3000 two-byte characters: more than the platform's buffer holds, in units and in bytes.
const std::string kLongBeyondAscii = [] {
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "\u010d";
  return text;
}();

// What the platform makes of 8-bit text: the ANSI code page's characters, in UTF-8.
[[nodiscard]] std::string FromAnsi(std::string_view bytes) {
  wchar_t wide[kProfileBuffer];
  const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                           wide, static_cast<int>(kProfileBuffer));
  return Utf8FromWide(std::wstring_view(wide, static_cast<std::size_t>(std::max(length, 0))));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileRead,
    ::testing::Values(
        ReadCase{"Plain", "[Param]\r\nPeriod=3\r\n", "Param", "Period", "3"},
        ReadCase{"NamesInOtherCase", "[PARAM]\r\nperiod=3\r\n", "param", "PERIOD", "3"},
        ReadCase{"BlanksAroundNameAndValue", "[Param]\r\n \tPeriod \t=  3 \t\r\n", "Param",
                 "Period", "3"},
        ReadCase{"DoubleQuotes", "[Param]\r\nPeriod=\" 3 \"\r\n", "Param", "Period", " 3 "},
        ReadCase{"SingleQuotes", "[Param]\r\nPeriod=' 3'\r\n", "Param", "Period", " 3"},
        ReadCase{"QuotesInsideBlanks", "[Param]\r\nPeriod=  \"3\"  \r\n", "Param", "Period", "3"},
        ReadCase{"OpeningQuoteOnly", "[Param]\r\nPeriod=\"3\r\n", "Param", "Period", "\"3"},
        ReadCase{"ClosingQuoteOnly", "[Param]\r\nPeriod=3'\r\n", "Param", "Period", "3'"},
        ReadCase{"QuotesThatDoNotMatch", "[Param]\r\nPeriod=\"3'\r\n", "Param", "Period", "\"3'"},
        ReadCase{"EmptyValue", "[Param]\r\nPeriod=\r\n", "Param", "Period", ""},
        ReadCase{"MissingKey", "[Param]\r\nMin=1\r\n", "Param", "Period", kDefault},
        ReadCase{"MissingSection", "[Other]\r\nPeriod=3\r\n", "Param", "Period", kDefault},
        ReadCase{"EmptyFile", "", "Param", "Period", kDefault},
        ReadCase{"LongValueCut", "[Param]\r\nPeriod=" + kLong + "\r\n", "Param", "Period",
                 kLong.substr(0, 2047)},
        ReadCase{"LinesEndedByLfAlone", "[Param]\nMin=1\nPeriod=3\n", "Param", "Period", "3"},
        ReadCase{"LastLineWithoutEnd", "[Param]\r\nPeriod=3", "Param", "Period", "3"},
        ReadCase{"ValueHoldsAnEqualsSign", "[Param]\r\nPeriod=a=b\r\n", "Param", "Period", "a=b"},
        ReadCase{"CommentLineIsNoKey", "[Param]\r\n;Period=5\r\nPeriod=3\r\n", "Param", "Period",
                 "3"},
        ReadCase{"RepeatedKeyFirstCounts", "[Param]\r\nPeriod=1\r\nPeriod=2\r\n", "Param", "Period",
                 "1"},
        ReadCase{"RepeatedSectionFirstCounts",
                 "[Param]\r\nMin=1\r\n[Other]\r\n[Param]\r\nPeriod=2\r\n", "Param", "Period",
                 kDefault},
        ReadCase{"KeyBeforeAnySection", "Period=3\r\n[Param]\r\nMin=1\r\n", "Param", "Period",
                 kDefault},
        ReadCase{"LineWithoutEqualsSign", "[Param]\r\nPeriod\r\n", "Param", "Period", kDefault},
        ReadCase{"BlanksBeforeTheHeader", "  [Param]\r\nPeriod=3\r\n", "Param", "Period", "3"},
        ReadCase{"BlanksInsideTheBrackets", "[ Param ]\r\nPeriod=3\r\n", "Param", "Period", "3"},
        ReadCase{"TextAfterTheHeader", "[Param] x\r\nPeriod=3\r\n", "Param", "Period", "3"},
        ReadCase{"HeaderWithoutClosingBracket", "[Param\r\nPeriod=3\r\n", "Param", "Period",
                 kDefault},
        ReadCase{"Utf16File", Utf16File(u"[Param]\r\nPeriod=\u010dty\u0159i\r\n"), "Param",
                 "Period", "\u010dty\u0159i"},
        ReadCase{"Utf16NamesBeyondAscii", Utf16File(u"[NOV\u00c1]\r\nKL\u00cd\u010c=1\r\n"),
                 "NOV\u00c1", "KL\u00cd\u010c", "1"},
        // Letter case is told apart beyond ASCII, by Wine as by the program.
        ReadCase{"Utf16NonAsciiNamesInOtherCase", Utf16File(u"[NOV\u00c1]\r\nKL\u00cd\u010c=1\r\n"),
                 "Nov\u00e1", "Kl\u00ed\u010d", kDefault},
        ReadCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF[Param]\r\nPeriod=3\r\n", "Param", "Period",
                 "3"},
        ReadCase{"Utf8ByteOrderMarkBeyondAscii",
                 "\xEF\xBB\xBF[Param]\r\nPeriod=\xC4\x8Dty\xC5\x99i\r\n", "Param", "Period",
                 "\xC4\x8Dty\xC5\x99i"},
        ReadCase{"Utf16BeFile", Utf16BeFile(u"[Param]\r\nPeriod=\u010dty\u0159i\r\n"), "Param",
                 "Period", "\u010dty\u0159i"},
        ReadCase{"LinesEndedByCrAlone", "[Param]\rMin=1\rPeriod=3\r", "Param", "Period", "3"},
        ReadCase{"Utf8ByteOrderMarkLongValueCut",
                 "\xEF\xBB\xBF[Param]\r\nPeriod=" + kLongBeyondAscii + "\r\n", "Param", "Period",
                 kLongBeyondAscii.substr(0, 2 * 2047)},
        ReadCase{"EightBitBeyondAscii", "[Param]\r\nPeriod=\xE8\r\n", "Param", "Period", "\xE8",
                 FromAnsi("\xE8"),
                 "an 8-bit file's bytes are passed through as they are, so that a hand-edited "
                 "value goes back into the file unchanged; the platform reads them in the ANSI "
                 "code page"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
