/*
 * Checks text-to-integer and integer-to-text conversion in two ways. A table of chosen texts goes
 * through StrToInt, which throws on failure, and pins down results, exception class and message.
 * Then 300000 generated texts go through TryStrToInt, which reports failure by its return value,
 * and are compared with a separately written model. The form both accept is blanks, at most one
 * sign, an optional hexadecimal prefix and digits up to the end of the text.
 */
#include "graph/int_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "graph/failures.h"

namespace radoz {
namespace {

struct ConversionCase {
  const char* text;
  std::optional<std::int32_t> result;  // nothing: the text fails
};

// Decimal texts must fit the signed range, while hexadecimal ones name a 32-bit pattern: $FFFFFFFF
// is -1, and its negation wraps to 1. Leading zeros do not count towards overflow, so $000000010
// is 16 although it has nine digits.
const ConversionCase kConversions[] = {
    {"2", 2},
    {"  100", 100},
    {"+7", 7},
    {"-0", 0},
    {"007", 7},
    {"0", 0},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483648", INT32_MIN},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$1F", 31},
    {"x1F", 31},
    {"X1f", 31},
    {"0x1f", 31},
    {"0X1F", 31},
    {"-$10", -16},
    {"-0x10", -16},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"-$80000000", INT32_MIN},
    {"-$FFFFFFFF", 1},
    {"$000000010", 16},
    {"$0000000000000000FFFFFFFF", -1},
    {"$100000000", std::nullopt},
    {"  +$a", 10},
    {"100 ", std::nullopt},
    {"\t5", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"- 5", std::nullopt},
    {"--5", std::nullopt},
    {"+-5", std::nullopt},
    {"$-1", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"1 000", std::nullopt},
    {"0b1", std::nullopt},
    {"$G", std::nullopt},
    {"5\n", std::nullopt},
    {"\xC2\xA0"
     "5",
     std::nullopt},              // no-break space is no blank
    {"\xD9\xA3", std::nullopt},  // an Arabic-Indic digit is no digit
};

TEST(StrToInt, ConvertsOrFailsWithTheWholeTextInTheMessage) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(std::string("text: [") + c.text + "]");
    if (c.result) {
      EXPECT_EQ(StrToInt(c.text), *c.result);
    } else {
      // Caught by hand because both the message and the class name of the exception are checked.
      try {
        (void)StrToInt(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const EConvertError& e) {
        // The text is quoted unchanged, with its blanks and sign.
        EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
        EXPECT_STREQ(e.ClassName(), "EConvertError");
      }
    }
  }
}

TEST(IntToStr, IsPlainDecimal) {
  // INT64_MIN has no positive counterpart in 64 bits, so it catches a conversion that negates
  // first.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1000000, "1000000"},
      {INT32_MIN, "-2147483648"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(IntToStr(value), text);
}

// An independent model of the rule: strip what the rule allows, then read the digits with a
// wide accumulator and check the bounds at the end.
std::optional<std::int32_t> Model(const std::string& text) {
  // Blanks alone are skipped here; a tab stays and later fails as a digit. An empty text and one
  // of blanks both give npos.
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos)
    return std::nullopt;
  bool negative = false;
  // One sign is consumed at most, so a second one reaches the digit loop and fails.
  if (text[i] == '+' || text[i] == '-')
    negative = text[i++] == '-';
  int base = 10;
  // The two-character prefix is tried first, since its 0 would otherwise pass for a decimal digit
  // and the x after it would fail.
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  }
  // A sign or prefix with no digit after it is no number.
  if (i >= text.size())
    return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // With value at most 2^40 before each step, the result stays below 2^45. Once capped, it can
    // only return to the cap.
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Saturate far above both bounds so that long texts cannot overflow the model.
    if (value > (std::uint64_t{1} << 40))
      value = std::uint64_t{1} << 40;
  }
  if (base == 16) {
    if (value > 0xFFFFFFFFu)
      return std::nullopt;
    // Negating as unsigned wraps without overflow: 0 - 0xFFFFFFFF is 1, and 0x80000000 maps to
    // itself.
    const std::uint32_t pattern = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  // The negative side reaches one further than the positive one.
  if (value > (negative ? 2147483648u : 2147483647u))
    return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

TEST(StrToInt, AgreesWithAnIndependentModelOnRandomTexts) {
  std::mt19937_64 random(20261222);
  const std::string alphabet = "  +-$xX0000123456789aAfFgG\t.e";
  for (int round = 0; round < 300000; ++round) {
    std::string text;
    if (round % 3 == 0) {
      // Numbers near the bounds, in both bases.
      const std::int64_t near = static_cast<std::int64_t>(random() % 64) - 32;
      // Each edge is shifted by -32 to 31, which gives accepted and refused values on both sides
      // of the decimal and hexadecimal bounds.
      const std::int64_t edges[] = {0, 2147483647, -2147483648LL, 4294967295LL, 4294967296LL};
      const std::int64_t value = edges[random() % 5] + near;
      if (random() % 2) {
        text = std::to_string(value);
      } else {
        char buffer[40];
        // %llx prints an unsigned magnitude, so the sign is written ahead of the $: -5 becomes
        // -$5.
        std::snprintf(buffer, sizeof(buffer), "%s$%llx", value < 0 ? "-" : "",
                      static_cast<unsigned long long>(value < 0 ? -value : value));
        text = buffer;
      }
    } else {
      // Lengths run from 0 to 13, so the empty text occurs too.
      const std::size_t length = random() % 14;
      for (std::size_t k = 0; k < length; ++k)
        text += alphabet[random() % alphabet.size()];
    }
    std::int32_t value = 0;
    const bool accepted = TryStrToInt(text, value);
    const std::optional<std::int32_t> expected = Model(text);
    ASSERT_EQ(accepted, expected.has_value()) << "[" << text << "]";
    if (accepted) {
      ASSERT_EQ(value, *expected) << "[" << text << "]";
    }
  }
}

}  // namespace
}  // namespace radoz
