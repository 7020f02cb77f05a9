#pragma once

#include <optional>

#include "ui/geometry.h"

namespace radoz {

// `requested` as the window may take it on a screen whose free area (the desktop less its
// panels) is `freeArea`, both in the window's measure: each dimension no smaller than the
// smallest window and no larger than the free area, which gives way to the smallest window on
// a screen smaller still. A stored size that the screen cannot hold so opens a window that
// fits, as the desktop's own windows are held within the screen.
[[nodiscard]] Size HeldWindowSize(Size requested, Size freeArea) noexcept;

// The free area in a window's logical pixels that its window, applied at that size, is sure
// to fit on a screen whose free area is `logicalFree`: the screen's device pixels divided by
// `devicePixelRatio` and rounded. At a whole ratio that is the area as it is; at a fractional
// one the screen may have up to half a logical pixel less than it says, and the window's
// client area and frame are rounded to device pixels each on its own, so it is a pixel or
// two less (two above a ratio of one).
[[nodiscard]] Size FittingFreeArea(Size logicalFree, double devicePixelRatio) noexcept;

// The window's normal size as the windowing system reports it, read against the size last
// applied. Where a logical pixel is not a whole number of device pixels (a device pixel ratio
// of 1.25, 1.5 or 1.75), the system lays the window out in device pixels from where it
// stands and may report a pixel or two more or less than was applied; such a report stands
// for the applied size, so that the size stored is the size applied and a start, a close and
// a start again give the same numbers. At a whole ratio sizes come back exact. A report
// further off means that the size was changed otherwise, and the applied size is forgotten.
//
// Where the toolkit draws the window's decorations itself (Qt on Wayland), a whole ratio above
// one rounds them too: their device pixels need not be a whole number of logical ones (a
// border of 3 device pixels at ratio 2), and the size comes back a pixel larger; such a window
// takes a pixel's slack at any ratio above one.
class AppliedSize final {
 public:
  AppliedSize() = default;
  explicit AppliedSize(bool drawsDecorations) noexcept : m_drawsDecorations(drawsDecorations) {}

  void Apply(Size size) noexcept { m_applied = size; }
  // A report of the normal size at `devicePixelRatio`: forgets the applied size where
  // `reported` cannot be it.
  void Reported(Size reported, double devicePixelRatio) noexcept;
  // The normal size the handlers read for `reported`.
  [[nodiscard]] Size Read(Size reported, double devicePixelRatio) const noexcept;

 private:
  [[nodiscard]] int Slack(double devicePixelRatio) const noexcept;

  std::optional<Size> m_applied;
  bool m_drawsDecorations = false;
};

}  // namespace radoz
