#pragma once

// The program's one converter between UTF-8 and UTF-16, standard library only: the settings
// file's UTF-16 text and, on Windows, the system's texts at its border (wide_text.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace radoz {

// What stands in for a byte sequence that is not UTF-8 or a surrogate without its partner.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// The first code point that takes two UTF-16 units (a surrogate pair) and four UTF-8 bytes.
inline constexpr char32_t kFirstSupplementary = 0x10000;

// One code point read from UTF-8, and how many bytes it took.
struct Utf8Character {
  char32_t point = 0;
  std::size_t length = 0;
};

// The well-formed UTF-8 sequence that begins at `pos` (which must be inside `text`), or nothing
// where the bytes there are none: a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF.
[[nodiscard]] std::optional<Utf8Character> DecodeUtf8(std::string_view text,
                                                      std::size_t pos) noexcept;

// Appends the UTF-8 bytes of `point`, a code point that is no surrogate.
void AppendUtf8(std::string& out, char32_t point);

// Whether `text` is well-formed UTF-8 throughout, so that a conversion keeps it exactly.
[[nodiscard]] bool IsUtf8(std::string_view text) noexcept;

// UTF-8 to UTF-16: each byte that begins no well-formed sequence becomes one U+FFFD.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8: each surrogate without its partner becomes U+FFFD.
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace radoz
