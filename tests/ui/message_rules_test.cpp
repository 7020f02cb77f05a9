// What the error box says: the full stop, the caption from the program file's name, the
// message of each kind of failure, and the catch points that show them.
#include "ui/message_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/failures.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "tests/ui/recording_error_box.h"
#include "ui/catch_point.h"

namespace radoz {
namespace {

struct TextRow {
  const char* name;
  std::string message;
  std::string text;
};

void PrintTo(const TextRow& row, std::ostream* out) {
  *out << row.name;
}

class ErrorBoxTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterCodeUnitsAboveIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxTextTest,
    ::testing::Values(TextRow{"Letter", "Unable to write to /x/Setting.ini",
                              "Unable to write to /x/Setting.ini."},
                      TextRow{"Digit", "Error 5", "Error 5."}, TextRow{"Colon", "Note:", "Note:."},
                      TextRow{"Question", "Why?", "Why?."}, TextRow{"Slash", "a/", "a/."},
                      TextRow{"FullStop", "Out of memory.", "Out of memory."},
                      TextRow{"Quote", "'x' is not", "'x' is not."},
                      TextRow{"EndsInQuote", "'abc'", "'abc'"},
                      TextRow{"Parenthesis", "(a)", "(a)"}, TextRow{"Comma", "a,", "a,"},
                      TextRow{"Hyphen", "a-", "a-"}, TextRow{"Exclamation", "Stop!", "Stop!"},
                      TextRow{"Space", "a ", "a "}, TextRow{"Empty", "", ""},
                      // Just below and above the full stop.
                      TextRow{"Plus", "a+", "a+"}, TextRow{"Tilde", "a~", "a~."},
                      // Above U+002E by code unit: a letter outside ASCII (two bytes, three bytes),
                      // a trailing low surrogate (four bytes), a stray byte (U+FFFD).
                      TextRow{"CzechLetter", "Rozlišení", "Rozlišení."},
                      TextRow{"Ellipsis", "a\xE2\x80\xA6", "a\xE2\x80\xA6."},
                      TextRow{"Surrogate", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80."},
                      TextRow{"StrayByte", "a\x80", "a\x80."}),
    [](const auto& info) { return std::string(info.param.name); });

struct WidthRow {
  const char* name;
  int freeWidth;
  int chromeWidth;
  int fitsFrom;  // the narrowest width at which the text fits
  int width;
  std::vector<int> tried;
};

void PrintTo(const WidthRow& row, std::ostream* out) {
  *out << row.name;
}

class BoxTextWidthTest : public ::testing::TestWithParam<WidthRow> {};

TEST_P(BoxTextWidthTest, TheNarrowestPartOfTheScreenThatFits) {
  const WidthRow& row = GetParam();
  std::vector<int> tried;
  EXPECT_EQ(BoxTextWidth(row.freeWidth, row.chromeWidth,
                         [&](int width) {
                           tried.push_back(width);
                           return width >= row.fitsFrom;
                         }),
            row.width);
  EXPECT_EQ(tried, row.tried);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxTextWidthTest,
    ::testing::Values(
        // 1600 pixels free, 100 of the box besides its text: 1000, 1200 and 1400 less that.
        WidthRow{"FitsAtFiveEighths", 1600, 100, 0, 900, {900}},
        WidthRow{"FitsAtThreeQuarters", 1600, 100, 901, 1100, {900, 1100}},
        WidthRow{"FitsAtSevenEighths", 1600, 100, 1300, 1300, {900, 1100, 1300}},
        WidthRow{"FitsNowhereTakesTheWidest", 1600, 100, 5000, 1300, {900, 1100, 1300}},
        // The parts round down: 5/8, 3/4 and 7/8 of 1023 are 639.4, 767.3 and 895.1.
        WidthRow{"PartsRoundDown", 1023, 0, 800, 895, {639, 767, 895}},
        // A screen narrower than the box's own parts leaves the text a pixel.
        WidthRow{"NoRoomAtAll", 100, 200, 5000, 1, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ASCII and the two letters the rows need, so that the rows show which part is lowered.
std::string TestLower(std::string_view text) {
  std::string lowered;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "Á") {
      lowered += "á";
      ++i;
    } else if (text.substr(i, 2) == "Č") {
      lowered += "č";
      ++i;
    } else {
      const char c = text[i];
      lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return lowered;
}

struct TitleRow {
  const char* name;
  std::string path;  // "/" stands for this platform's folder separator
  std::string title;
};

void PrintTo(const TitleRow& row, std::ostream* out) {
  *out << row.name;
}

class ApplicationTitleTest : public ::testing::TestWithParam<TitleRow> {};

TEST_P(ApplicationTitleTest, FileNameBeforeTheFirstDotFirstCharacterKept) {
  std::string path = GetParam().path;
  std::replace(path.begin(), path.end(), '/', kPathSeparators.front());
  EXPECT_EQ(ApplicationTitle(path, &TestLower), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationTitleTest,
                         ::testing::Values(TitleRow{"Program", "/opt/radoz/bin/Radoz", "Radoz"},
                                           TitleRow{"UpperCase", "/usr/bin/ABC.exe", "Abc"},
                                           TitleRow{"TwoDots", "/p/AbcDef.Gh.exe", "Abcdef"},
                                           TitleRow{"LowerFirstStays", "/p/radoz", "radoz"},
                                           TitleRow{"DottedFolder", "/home/a.b/RADOZ", "Radoz"},
                                           TitleRow{"NoFolder", "RADOZ.exe", "Radoz"},
                                           // The first character is kept whole, however long.
                                           TitleRow{"NonAscii", "/p/ČÁRA.bin", "Čára"},
                                           TitleRow{"OneCharacter", "/p/Č.exe", "Č"},
                                           TitleRow{"LeadingDot", "/p/.Hidden", ""},
                                           TitleRow{"EndsInAFolder", "/p/", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each kind of failure becomes its message with the full stop, under the title; anything
// else that escapes is still shown; a handler that succeeds shows nothing.
TEST(RunReported, ShowsEachKindOfFailureOnce) {
  test::RecordingErrorBox box;
  const std::string title = "Abc";
  RunReported(box, title, [] { throw EIniFileException("Unable to write to /a/Setting.ini"); });
  RunReported(box, title, [] { throw EConvertError("'x' is not a valid integer value"); });
  RunReported(box, title, [] { throw EZeroDivide(); });
  RunReported(box, title, [] { throw EInvalidOp(); });
  RunReported(box, title, [] { throw EOutOfMemory(); });
  RunReported(box, title, [] { throw std::bad_alloc(); });
  RunReported(box, title, [] { throw std::runtime_error("plain"); });
  RunReported(box, title, [] { throw 42; });
  RunReported(box, title, [] {});
  EXPECT_EQ(box.Texts(),
            (std::vector<std::string>{
                "Unable to write to /a/Setting.ini.", "'x' is not a valid integer value.",
                "Floating point division by zero.", "Invalid floating point operation.",
                "Out of memory.", "Out of memory.", "plain.", "Unknown failure."}));
  for (const auto& shown : box.shown) {
    EXPECT_EQ(shown.caption, title);
  }
}

// A box that fails itself leaves nothing to show the failure in; the failure ends there.
TEST(RunReported, ABoxThatFailsEndsTheFailureThere) {
  class FailingBox final : public ErrorBox {
   public:
    int shown = 0;
    void Show(const std::string&, const std::string&) override {
      ++shown;
      throw std::bad_alloc();
    }
  } box;
  EXPECT_NO_THROW(RunReported(box, "Abc", [] { throw EZeroDivide(); }));
  EXPECT_EQ(box.shown, 1);
}

}  // namespace
}  // namespace radoz
