/*
 * Converts text one code point at a time and keeps no state between calls. DecodeUtf8 holds the
 * UTF-8 validity checks; IsUtf8 and Utf8ToUtf16 step through the text by the lengths it returns,
 * the first stopping at a bad byte, the second replacing it. Utf16ToUtf8 joins or replaces
 * surrogates before AppendUtf8 encodes the result.
 */
#include "base/utf.h"

#include <iterator>

namespace radoz {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = 0x3FF;

constexpr char32_t kTwoByteFirst = 0x80;
constexpr char32_t kThreeByteFirst = 0x800;
constexpr int kContinuationBits = 6;
constexpr unsigned kContinuationMask = 0x3F;
constexpr unsigned kContinuationTag = 0x80;
constexpr unsigned kContinuationTagMask = 0xC0;
constexpr unsigned kByteMask = 0xFF;

// The forms of a sequence by its number of continuation bytes (1 to 3): the lead byte's tag
// under its mask, and the least code point that needs this many bytes.
struct Utf8Form {
  unsigned mask;
  unsigned tag;
  char32_t least;
};
// Entry n - 1 serves n continuation bytes, for decoding and encoding alike.
constexpr Utf8Form kUtf8Forms[] = {
    {0xE0, 0xC0, kTwoByteFirst}, {0xF0, 0xE0, kThreeByteFirst}, {0xF8, 0xF0, kFirstSupplementary}};

[[nodiscard]] bool IsSurrogate(char32_t c) noexcept {
  return c >= kHighSurrogateFirst && c <= kSurrogateLast;
}

}  // namespace

// Example: E2 82 AC matches the second form, so c starts as 2, becomes 0x82, then 0x20AC, with
// length 3.
std::optional<Utf8Character> DecodeUtf8(std::string_view text, std::size_t pos) noexcept {
  const unsigned lead = static_cast<unsigned char>(text[pos]);
  if (lead < kTwoByteFirst)
    return Utf8Character{lead, 1};
  for (std::size_t continuations = 1; continuations <= std::size(kUtf8Forms); ++continuations) {
    const Utf8Form& form = kUtf8Forms[continuations - 1];
    if ((lead & form.mask) != form.tag)
      continue;
    // The sequence's last byte is at pos + continuations, so this keeps the loop below inside the
    // text.
    if (pos + continuations >= text.size())
      return std::nullopt;
    char32_t c = lead & ~form.mask & kByteMask;
    for (std::size_t k = 1; k <= continuations; ++k) {
      const unsigned byte = static_cast<unsigned char>(text[pos + k]);
      if ((byte & kContinuationTagMask) != kContinuationTag)
        return std::nullopt;
      c = (c << kContinuationBits) | (byte & kContinuationMask);
    }
    // Correct tags are not enough: C0 80 decodes to 0, which is under the two-byte least of 0x80.
    if (c < form.least || c > kLastCodePoint || IsSurrogate(c))
      return std::nullopt;
    return Utf8Character{c, continuations + 1};
  }
  // Reached by a continuation byte in lead position and by leads from 0xF8 up.
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < kTwoByteFirst) {
    out.push_back(static_cast<char>(point));
    return;
  }
  int continuations = point < kThreeByteFirst ? 1 : point < kFirstSupplementary ? 2 : 3;
  const unsigned tag = kUtf8Forms[continuations - 1].tag;
  out.push_back(static_cast<char>(tag | (point >> (kContinuationBits * continuations))));
  // The decrement comes before the body, so the final byte is written with shift 0. For U+20AC the
  // lead is E2, then 82 and AC follow.
  while (continuations-- > 0) {
    out.push_back(static_cast<char>(
        kContinuationTag | ((point >> (kContinuationBits * continuations)) & kContinuationMask)));
  }
}

bool IsUtf8(std::string_view text) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Character> c = DecodeUtf8(text, pos);
    if (!c)
      return false;
    pos += c->length;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Character> c = DecodeUtf8(text, pos);
    if (!c) {
      out.push_back(static_cast<char16_t>(kReplacementCharacter));
      // Only one byte is skipped, so a valid character right after a broken sequence survives: E2
      // 82 41 gives two replacements, then "A".
      ++pos;
      continue;
    }
    pos += c->length;
    if (c->point < kFirstSupplementary) {
      out.push_back(static_cast<char16_t>(c->point));
    } else {
      // For U+1F600 the offset is 0xF600, whose upper ten bits give D83D and lower ten DE00.
      const char32_t offset = c->point - kFirstSupplementary;
      out.push_back(static_cast<char16_t>(kHighSurrogateFirst + (offset >> kSurrogateBits)));
      out.push_back(static_cast<char16_t>(kLowSurrogateFirst + (offset & kSurrogateMask)));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool high = c >= kHighSurrogateFirst && c < kLowSurrogateFirst;
    if (high && i + 1 < text.size() && text[i + 1] >= kLowSurrogateFirst &&
        text[i + 1] <= kSurrogateLast) {
      c = kFirstSupplementary + ((c - kHighSurrogateFirst) << kSurrogateBits) +
          (text[i + 1] - kLowSurrogateFirst);
      // The low half is already used; read again, it would count as unpaired.
      ++i;
    } else if (IsSurrogate(c)) {
      // AppendUtf8 does not check for surrogates, so they must be replaced here.
      c = kReplacementCharacter;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace radoz
