#pragma once

#include <cstdint>
#include <vector>

namespace chart {

class SpanRaster;

// An opaque frame's pixels (its alpha bytes are not read) as the bytes that programs take a
// picture in, written by the program itself: no image library on any platform.

// A PNG file: 8-bit RGB, not interlaced, every row unfiltered, its data one deflate block of
// the fixed codes whose only matches are the pixel to the left and the pixel above (a chart of
// 400 x 425 pixels takes some 30 KB). Costs some ten nanoseconds a pixel.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const SpanRaster& pixels);

// A device-independent bitmap as the Windows clipboard holds one (CF_DIB): a
// BITMAPINFOHEADER of 40 bytes, then 24-bit blue, green, red pixels, rows bottom-up, each
// padded to a multiple of 4 bytes. Every program that pastes a picture reads it; a 32-bit one
// would have programs that read its fourth byte as alpha paste it transparent.
[[nodiscard]] std::vector<std::uint8_t> EncodeDib(const SpanRaster& pixels);

}  // namespace chart
