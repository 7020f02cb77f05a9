/*
 * Parses 32-bit integers from text and prints 64-bit ones, without consulting the locale.
 * TryStrToInt holds the whole grammar in one left-to-right pass, and StrToInt only turns its false
 * into an exception. IntToStr splits off the sign and leaves the digits to FormatMagnitude. No
 * state outlives a call.
 */
#include "graph/int_text.h"

#include "graph/failures.h"

namespace radoz {

namespace {

constexpr std::uint64_t kInt32Max = 2147483647;
constexpr std::uint64_t kUint32Max = 0xFFFFFFFF;

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The decimal digits of `value` into `out` (room for 20); returns how many.
std::size_t FormatMagnitude(std::uint64_t value, char* out) noexcept {
  char reversed[20];
  std::size_t n = 0;
  // The body runs before the test, so 0 still yields one digit, "0".
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = reversed[n - 1 - i];
  return n;
}

}  // namespace

// `value` is written only on success; after a false return it keeps what the caller had in it.
bool TryStrToInt(std::string_view text, std::int32_t& value) noexcept {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  const std::string_view rest = text.substr(pos);
  std::size_t prefix = 0;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    prefix = 1;
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    prefix = 2;
  }
  const std::string_view digits = rest.substr(prefix);
  // Rejects a text that ends after its blanks, sign or prefix, such as "", "-" or "$".
  if (digits.empty())
    return false;

  // Magnitudes are gathered in 64 bits and checked after every digit, so no text overflows.
  std::uint64_t magnitude = 0;
  if (prefix != 0) {
    for (const char c : digits) {
      const int d = HexDigit(c);
      if (d < 0)
        return false;
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(d);
      if (magnitude > kUint32Max)
        return false;
    }
    auto pattern = static_cast<std::uint32_t>(magnitude);
    // The sign negates modulo 2^32: "-$1" gives 0xFFFFFFFF, stored as -1, and "-$FFFFFFFF" gives
    // 1.
    if (negative)
      pattern = 0u - pattern;
    value = static_cast<std::int32_t>(pattern);
    return true;
  }

  // The negative range reaches one further, so "-2147483648" passes while "2147483648" fails at
  // its last digit.
  const std::uint64_t bound = negative ? kInt32Max + 1 : kInt32Max;
  for (const char c : digits) {
    if (c < '0' || c > '9')
      return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > bound)
      return false;
  }
  const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
  // Negated in 64 bits before narrowing, because 2147483648 has no positive int32 form.
  value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

std::string IntToStr(std::int64_t value) {
  // One sign and at most 20 digits; no terminator is stored, as the length goes to the string.
  char buffer[21];
  std::size_t n = 0;
  // Negate in unsigned arithmetic so that the most negative value has a magnitude too.
  auto magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    buffer[n++] = '-';
    magnitude = 0 - magnitude;
  }
  n += FormatMagnitude(magnitude, buffer + n);
  return std::string(buffer, n);
}

}  // namespace radoz
