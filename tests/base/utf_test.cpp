// The program's one converter between UTF-8 and UTF-16.
#include "base/utf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#ifdef _WIN32
#include "base/wide_text.h"
#endif

namespace {

using namespace std::string_literals;

// Checks the conversion between UTF-8 and UTF-16 against literals: first well-formed text in both
// directions, then malformed bytes and unpaired surrogates, then texts that must survive the way
// there and back. The tests share no state. On Windows the last one repeats the check for wide
// strings, whose units are UTF-16 there.
TEST(Utf, ConversionsBothWays) {
  EXPECT_EQ(radoz::Utf8ToUtf16("a\u00e9\u20ac\U0001F600"), u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(radoz::Utf16ToUtf8(u"a\u00e9\u20ac\U0001F600"), "a\u00e9\u20ac\U0001F600");
  // The limits of the encoded lengths: U+10FFFF is the last code point and takes four bytes,
  // U+0800 is the first with three, U+07FF the last with two, and 7F the last with one.
  EXPECT_EQ(radoz::Utf8ToUtf16("\U0010FFFF\u0800\u07FF\x7F"), u"\U0010FFFF\u0800\u07FF\x7F");
  EXPECT_EQ(radoz::Utf8ToUtf16(""), u"");
  // The s suffix keeps the length, so the zero is part of the text; without it the text would end
  // there.
  EXPECT_EQ(radoz::Utf8ToUtf16("a\0b"s), u"a\0b"s);
}

// Malformed input of every kind becomes U+FFFD, one per bad byte or unit, and is no UTF-8.
TEST(Utf, MalformedInput) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string units;
  } rows[] = {
      {"CutShort", "\xC3", u"\uFFFD"},
      {"CutShortBeforeMore", "\xE2\x82x", u"\uFFFD\uFFFDx"},
      {"StrayContinuation", "\x80x", u"\uFFFDx"},
      {"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"OverlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"Surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"PastTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"NoLeadByte", "\xFF", u"\uFFFD"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(radoz::Utf8ToUtf16(row.bytes), row.units) << row.name;
    EXPECT_FALSE(radoz::IsUtf8(row.bytes)) << row.name;
    // Every row starts with its bad byte, so decoding at offset 0 must fail; a good character in
    // front would make it succeed.
    EXPECT_FALSE(radoz::DecodeUtf8(row.bytes, 0)) << row.name;
  }
  const char16_t loneHigh[] = {0xD83D, u'x', 0};
  const char16_t loneLow[] = {0xDE00, 0};
  const char16_t reversed[] = {0xDE00, 0xD83D, 0};
  EXPECT_EQ(radoz::Utf16ToUtf8(loneHigh), "\uFFFDx");
  EXPECT_EQ(radoz::Utf16ToUtf8(loneLow), "\uFFFD");
  EXPECT_EQ(radoz::Utf16ToUtf8(reversed), "\uFFFD\uFFFD");
}

TEST(Utf, WellFormedInputConvertsBackExactly) {
  for (const std::string& text :
       std::initializer_list<std::string>{"", "plain", "\u017elu\u0165ou\u010dk\u00fd",
                                          "\U0001F600\u20ac", "\xEF\xBF\xBD", "a\0b"s}) {
    EXPECT_TRUE(radoz::IsUtf8(text)) << text;
    EXPECT_EQ(radoz::Utf16ToUtf8(radoz::Utf8ToUtf16(text)), text);
  }
  const std::optional<radoz::Utf8Character> euro = radoz::DecodeUtf8("x\u20ac", 1);
  ASSERT_TRUE(euro);
  EXPECT_EQ(euro->point, U'\u20ac');
  EXPECT_EQ(euro->length, 3u);
  std::string out;
  radoz::AppendUtf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\U0001F600");
}

#ifdef _WIN32
// The system's wide texts are UTF-16 units: the same converter at the border.
TEST(Utf, WideTextAtTheSystemsBorder) {
  EXPECT_EQ(radoz::WideFromUtf8("\u010dty\u0159i \U0001F600"), L"\u010dty\u0159i \U0001F600");
  EXPECT_EQ(radoz::Utf8FromWide(L"\u010dty\u0159i \U0001F600"), "\u010dty\u0159i \U0001F600");
  EXPECT_EQ(radoz::WideFromUtf8("\xFF"), L"\uFFFD");
}
#endif

}  // namespace
