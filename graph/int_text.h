#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace radoz {

// The integer text conversion: optional leading blanks (U+0020 only), one optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X", to the end of the
// text. Decimal magnitudes up to 2147483647 (2147483648 with "-"); hexadecimal values up to 32
// bits, read as two's complement. Any other text throws EConvertError with the message
// "'<text>' is not a valid integer value", the text unchanged. Text is UTF-8; every byte
// outside ASCII is invalid here.
[[nodiscard]] std::int32_t StrToInt(std::string_view text);

// As StrToInt, but reports failure by returning false instead of throwing.
[[nodiscard]] bool TryStrToInt(std::string_view text, std::int32_t& value) noexcept;

// Plain decimal: a leading "-" for negative values, no leading zeros, no grouping.
[[nodiscard]] std::string IntToStr(std::int64_t value);

}  // namespace radoz
