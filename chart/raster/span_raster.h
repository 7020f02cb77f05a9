#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "chart/scene/curve.h"
#include "chart/values/geometry.h"

namespace chart {

// A block of pixels the front end owns, seen as 32-bit premultiplied ARGB: each pixel one
// native 32-bit value 0xAARRGGBB (blue, green, red, alpha in memory on a little-endian
// machine), rows top-down, `stride` bytes apart. That is the layout of a Windows 32-bit
// top-down premultiplied bitmap and of Qt's premultiplied ARGB32 image, so either can be
// written here and blended as it is. The raster's top left pixel stands at `origin` in device
// pixels, where the curve's strokes are given.
class SpanRaster final {
 public:
  SpanRaster(std::uint32_t* pixels, std::ptrdiff_t stride, Size size, Point origin) noexcept
      : m_bytes(reinterpret_cast<std::byte*>(pixels)),
        m_stride(stride),
        m_size(size),
        m_origin(origin) {}

  [[nodiscard]] Size Extent() const noexcept { return m_size; }
  [[nodiscard]] Point Origin() const noexcept { return m_origin; }
  // The pixel in row `y`, column `x` of the raster (not device pixels).
  [[nodiscard]] std::uint32_t& At(int x, int y) const noexcept {
    return reinterpret_cast<std::uint32_t*>(m_bytes + y * m_stride)[x];
  }

  // Every pixel transparent.
  void Clear() noexcept;
  // A vertical span of one device column: solid where it covers whole pixels, each end pixel
  // as much as the span covers of it; what lies outside the raster is left out. Written, not
  // blended: spans come first onto a clear raster, one per column.
  void Fill(const CurveStrokes::Span& span) noexcept;
  void Fill(std::span<const CurveStrokes::Span> spans) noexcept;

 private:
  // The pixels of `from` inside `device` (device pixels) onto the same device pixels of `to`,
  // where both have them: a frame's pixels kept, or put back.
  friend void CopyPixels(const SpanRaster& from, const SpanRaster& to, const Rect& device) noexcept;

  std::byte* m_bytes;
  std::ptrdiff_t m_stride;
  Size m_size;
  Point m_origin;
};

}  // namespace chart
