#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/display/frame_cache.h"
#include "chart/raster/curve_raster.h"
#include "chart/raster/span_raster.h"
#include "chart/values/geometry.h"

namespace chart::win32 {

// The fonts the chart's texts are drawn in at a resolution: 8-point Arial (the system's nearest
// where Arial is missing), level, and turned a quarter to read from bottom to top. Throws
// std::bad_alloc where the system makes no font.
class ChartFonts final {
 public:
  explicit ChartFonts(UINT dpi);
  ~ChartFonts();
  ChartFonts(const ChartFonts&) = delete;
  ChartFonts& operator=(const ChartFonts&) = delete;

  [[nodiscard]] UINT Dpi() const noexcept { return m_dpi; }
  [[nodiscard]] HFONT Level() const noexcept { return m_level; }
  [[nodiscard]] HFONT Upwards() const noexcept { return m_upwards; }

 private:
  UINT m_dpi;
  HFONT m_level;
  HFONT m_upwards;
};

// A frame's pixels: a top-down 32-bit DIB section (blue, green, red and a byte GDI leaves
// alone or clears, per pixel), selected into a memory dc of its own.
class FrameBitmap final {
 public:
  // Throws std::bad_alloc where the system gives no dc.
  FrameBitmap();
  ~FrameBitmap();
  FrameBitmap(const FrameBitmap&) = delete;
  FrameBitmap& operator=(const FrameBitmap&) = delete;

  // Pixels of `size`, kept while the size stays; throws std::bad_alloc where the system has
  // none to give.
  void Fit(Size size);

  [[nodiscard]] HDC Dc() const noexcept { return m_dc; }
  [[nodiscard]] Size Extent() const noexcept { return m_size; }
  // The pixels, with the chart's top left pixel at the origin.
  [[nodiscard]] SpanRaster Raster() const noexcept;

 private:
  void Drop() noexcept;

  HDC m_dc;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_original = nullptr;
  std::uint32_t* m_bits = nullptr;
  Size m_size;
};

// Replays display lists into the pixels of a frame bitmap (a top-down 32-bit DIB section): the
// core's raster fills the rectangles and draws the curve's polylines and layer and the smooth
// highlighted segment, GDI draws the texts in the chart's fonts. Which base to keep, restore or
// draw anew the core's frame cache decides over the bitmap's pixels and a kept copy of them;
// the curve layer is kept for the frames that share its key.
class GdiReplay final {
 public:
  // `dc` has the bitmap selected and `frame` stands over its pixels, top left at the chart's
  // top left; they keep what the last replay drew. Leaves the dc's selected objects as it found
  // them.
  void Replay(HDC dc, SpanRaster& frame, const DisplayList& list, const ChartFonts& fonts);

 private:
  class Pixels;

  void Draw(HDC dc, SpanRaster& frame, const DisplayList& list, const ChartFonts& fonts,
            std::size_t from, std::size_t to);

  CurveReplay m_curve;
  std::vector<std::uint32_t> m_kept;
  Size m_keptSize;
  FrameCache m_cache;
};

}  // namespace chart::win32
