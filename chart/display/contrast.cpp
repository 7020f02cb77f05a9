#include "chart/display/contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace chart {

namespace {

// The relative luminance of a colour of sRGB channels.
[[nodiscard]] double Luminance(Argb color) noexcept {
  const auto linear = [](std::uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.Red()) + 0.7152 * linear(color.Green()) +
         0.0722 * linear(color.Blue());
}

// One tenth of the way from `color` to `target` per step.
constexpr int kSteps = 10;

}  // namespace

double ContrastRatio(Argb a, Argb b) noexcept {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  constexpr double kFlare = 0.05;
  return (std::max(la, lb) + kFlare) / (std::min(la, lb) + kFlare);
}

Argb FocusFrameColor(Argb face, Argb accent) noexcept {
  // Towards black or white, whichever stands further from the face: the side with room for
  // the contrast.
  const Argb black = Argb::Opaque(0, 0, 0);
  const Argb white = Argb::Opaque(255, 255, 255);
  const std::uint32_t target = ContrastRatio(black, face) >= ContrastRatio(white, face) ? 0 : 255;
  const auto mix = [target](std::uint32_t channel, int step) {
    const double t = static_cast<double>(step) / kSteps;
    return static_cast<std::uint8_t>(std::lround(channel + (double(target) - channel) * t));
  };
  for (int step = 0; step < kSteps; ++step) {
    const Argb color =
        Argb::Opaque(mix(accent.Red(), step), mix(accent.Green(), step), mix(accent.Blue(), step));
    if (ContrastRatio(color, face) >= kFocusContrast) {
      return color;
    }
  }
  return Argb::Opaque(target, target, target);
}

}  // namespace chart
