#pragma once

// The integer text rules written out once more for the fuzz targets, on another plan than the
// program's reader: the text is first cut into blanks, sign, prefix and digits, and the decimal
// bound is compared as a digit string, so that the two cannot share an arithmetic slip.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace radoz::fuzz {

inline std::string ConversionMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

inline std::optional<std::int32_t> ModelStrToInt(std::string_view text) {
  constexpr std::string_view kDecimalDigits = "0123456789";
  constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
  constexpr std::string_view kHexPrefixes[] = {"0x", "0X", "$", "x", "X"};
  constexpr std::size_t kMostHexDigits = 8;
  constexpr std::string_view kPositiveBound = "2147483647";
  constexpr std::string_view kNegativeBound = "2147483648";
  constexpr unsigned kLettersFrom = 10;

  std::string_view rest = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  const bool negative = rest.starts_with('-');
  if (negative || rest.starts_with('+'))
    rest.remove_prefix(1);
  bool hex = false;
  for (const std::string_view prefix : kHexPrefixes) {
    if (rest.starts_with(prefix)) {
      hex = true;
      rest.remove_prefix(prefix.size());
      break;
    }
  }
  if (rest.empty() || rest.find_first_not_of(hex ? kHexDigits : kDecimalDigits) != rest.npos)
    return std::nullopt;
  const std::string_view significant =
      rest.substr(std::min(rest.find_first_not_of('0'), rest.size()));

  if (hex) {
    if (significant.size() > kMostHexDigits)
      return std::nullopt;
    std::uint32_t pattern = 0;
    for (const char c : significant) {
      const std::size_t at = kHexDigits.find(c);
      const unsigned digit =
          at < 16 ? static_cast<unsigned>(at) : static_cast<unsigned>(at - 16 + kLettersFrom);
      pattern = pattern * 16 + digit;
    }
    // The two's complement pattern of the negated value, kept to 32 bits.
    if (negative)
      pattern = ~pattern + 1;
    return static_cast<std::int32_t>(pattern);
  }

  const std::string_view bound = negative ? kNegativeBound : kPositiveBound;
  if (significant.size() > bound.size() ||
      (significant.size() == bound.size() && significant > bound)) {
    return std::nullopt;
  }
  std::int64_t magnitude = 0;
  for (const char c : significant)
    magnitude = magnitude * 10 + (c - '0');
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace radoz::fuzz
