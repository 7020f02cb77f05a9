#pragma once

#include <QIcon>
#include <QImage>
#include <array>

namespace radoz {

// The sizes of the program's main icon, largest first; the largest is stored as PNG.
inline constexpr std::array<int, 5> kIconSizes{256, 48, 32, 24, 16};

// The main icon's picture at `size` × `size` pixels, 32 bits with alpha: a red wave that
// swells and fades, on a light tile.
[[nodiscard]] QImage PaintIcon(int size);

// The main icon with every size of kIconSizes.
[[nodiscard]] QIcon MainIcon();

}  // namespace radoz
