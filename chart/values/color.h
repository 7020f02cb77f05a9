#pragma once

#include <cstdint>

namespace chart {

// A colour as 32-bit ARGB: alpha in the top byte, then red, green and blue (0xAARRGGBB), not
// premultiplied. The toolkits' own colour values of this layout convert one to one.
struct Argb {
  std::uint32_t value = 0;

  [[nodiscard]] static constexpr Argb Opaque(std::uint8_t red, std::uint8_t green,
                                             std::uint8_t blue) noexcept {
    return Argb{0xff000000U | std::uint32_t{red} << 16U | std::uint32_t{green} << 8U |
                std::uint32_t{blue}};
  }
  [[nodiscard]] constexpr std::uint32_t Alpha() const noexcept { return value >> 24U; }
  [[nodiscard]] constexpr std::uint32_t Red() const noexcept { return (value >> 16U) & 0xffU; }
  [[nodiscard]] constexpr std::uint32_t Green() const noexcept { return (value >> 8U) & 0xffU; }
  [[nodiscard]] constexpr std::uint32_t Blue() const noexcept { return value & 0xffU; }
  // The same colour with another alpha.
  [[nodiscard]] constexpr Argb WithAlpha(std::uint32_t alpha) const noexcept {
    return Argb{(value & 0x00ffffffU) | (alpha & 0xffU) << 24U};
  }
  friend bool operator==(const Argb&, const Argb&) = default;
};

// The colour as a premultiplied pixel: each colour channel times alpha / 255, rounded the way
// the toolkits' own premultiplication rounds it, so that pixels written here and pixels a
// toolkit blends agree to the bit.
[[nodiscard]] constexpr std::uint32_t Premultiplied(Argb color) noexcept {
  const std::uint32_t alpha = color.Alpha();
  const auto channel = [alpha](std::uint32_t c) {
    const std::uint32_t t = c * alpha;
    return (t + (t >> 8U) + 0x80U) >> 8U;
  };
  return alpha << 24U | channel(color.Red()) << 16U | channel(color.Green()) << 8U |
         channel(color.Blue());
}

}  // namespace chart
