#include "ui/window_size.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/layout.h"

namespace radoz {

namespace {

// How far a reported dimension can lie from the applied one at `ratio`: a logical length is
// rounded to device pixels from where the window stands (less than a device pixel off) and
// back (less than a logical pixel off again).
int RoundingSlack(double ratio) noexcept {
  if (!(ratio > 0) || ratio == std::floor(ratio)) {
    return 0;
  }
  return static_cast<int>(std::ceil(1.0 / ratio));
}

bool Within(Size reported, Size applied, int slack) noexcept {
  return std::abs(reported.width - applied.width) <= slack &&
         std::abs(reported.height - applied.height) <= slack;
}

}  // namespace

Size HeldWindowSize(Size requested, Size freeArea) noexcept {
  const auto held = [](int length, int smallest, int largest) {
    return std::clamp(length, smallest, std::max(smallest, largest));
  };
  return {held(requested.width, kMinimumWindowSize.width, freeArea.width),
          held(requested.height, kMinimumWindowSize.height, freeArea.height)};
}

Size FittingFreeArea(Size logicalFree, double devicePixelRatio) noexcept {
  if (!(devicePixelRatio > 0) || devicePixelRatio == std::floor(devicePixelRatio)) {
    return logicalFree;
  }
  // A device length d shows as round(d / r): the screen has at least (L - 1/2) * r device
  // pixels. A window of W logical pixels, its client area rounded to device pixels (a device
  // pixel at most) and its frame known in whole logical pixels (r / 2 at most), takes at most
  // W * r + 1 + r / 2: k pixels less fit where k * r >= r + 1 (two above a ratio of one).
  const int less = static_cast<int>(std::ceil(1.0 + 1.0 / devicePixelRatio));
  return {logicalFree.width - less, logicalFree.height - less};
}

int AppliedSize::Slack(double devicePixelRatio) const noexcept {
  const int rounding = RoundingSlack(devicePixelRatio);
  return m_drawsDecorations && devicePixelRatio > 1 ? std::max(rounding, 1) : rounding;
}

void AppliedSize::Reported(Size reported, double devicePixelRatio) noexcept {
  if (m_applied && !Within(reported, *m_applied, Slack(devicePixelRatio))) {
    m_applied.reset();
  }
}

Size AppliedSize::Read(Size reported, double devicePixelRatio) const noexcept {
  if (m_applied && Within(reported, *m_applied, Slack(devicePixelRatio))) {
    return *m_applied;
  }
  return reported;
}

}  // namespace radoz
