/*
 * Writes and copies premultiplied pixels given in device coordinates, subtracting each raster's
 * origin to reach its own rows and columns. Filling stores values without reading what was there,
 * so clearing comes first, then the spans, then whatever is blended over them.
 */
#include "chart/raster/span_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/values/color.h"

namespace chart {

void SpanRaster::Clear() noexcept {
  for (int y = 0; y < m_size.height; ++y) {
    // Goes row by row because the stride may differ from the width in bytes; bytes between rows
    // stay untouched.
    std::memset(&At(0, y), 0, static_cast<std::size_t>(m_size.width) * sizeof(std::uint32_t));
  }
}

void CopyPixels(const SpanRaster& from, const SpanRaster& to, const Rect& device) noexcept {
  const int left = std::max({device.left, from.m_origin.x, to.m_origin.x});
  const int top = std::max({device.top, from.m_origin.y, to.m_origin.y});
  const int right = std::min({device.left + device.width, from.m_origin.x + from.m_size.width,
                              to.m_origin.x + to.m_size.width});
  const int bottom = std::min({device.top + device.height, from.m_origin.y + from.m_size.height,
                               to.m_origin.y + to.m_size.height});
  // Must come before the byte count, where a negative width would turn into a huge unsigned size.
  if (right <= left || bottom <= top) {
    return;
  }
  const auto bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  for (int y = top; y < bottom; ++y) {
    std::memcpy(&to.At(left - to.m_origin.x, y - to.m_origin.y),
                &from.At(left - from.m_origin.x, y - from.m_origin.y), bytes);
  }
}

void SpanRaster::Fill(std::span<const CurveStrokes::Span> spans) noexcept {
  for (const CurveStrokes::Span& span : spans) {
    Fill(span);
  }
}

void SpanRaster::Fill(const CurveStrokes::Span& span) noexcept {
  const std::int64_t column = span.column - m_origin.x;
  if (column < 0 || column >= m_size.width) {
    return;
  }
  const int x = static_cast<int>(column);
  const double top = span.top - m_origin.y;
  const double bottom = span.bottom - m_origin.y;
  const Argb color = span.color;
  const auto store = [&](int row, double cover) {
    if (row < 0 || row >= m_size.height) {
      return;
    }
    const auto alpha =
        static_cast<std::uint32_t>(std::lround(color.Alpha() * std::clamp(cover, 0.0, 1.0)));
    At(x, row) = Premultiplied(color.WithAlpha(alpha));
  };
  // The curve reaches a column's extreme and turns back, so two of its segments cover the end
  // pixel, each as much as the span does.
  const auto twice = [](double cover) { return 1 - (1 - cover) * (1 - cover); };
  const double topRow = std::floor(top);
  const double bottomRow = std::floor(bottom);
  // Both ends lie in one pixel: from 2.25 to 2.75 the cover is 0.5, stored as 0.75.
  if (topRow == bottomRow) {
    store(static_cast<int>(topRow), twice(bottom - top));
    return;
  }
  store(static_cast<int>(topRow), twice(topRow + 1 - top));
  // Held to the raster's rows, since this loop writes without the check in `store`. From 2.25 to
  // 5.5, rows 3 and 4 are solid.
  const int first = static_cast<int>(std::max(topRow + 1, 0.0));
  const int last = static_cast<int>(std::min(bottomRow, static_cast<double>(m_size.height)));
  const std::uint32_t solid = Premultiplied(color);
  for (int row = first; row < last; ++row) {
    At(x, row) = solid;
  }
  // A span ending exactly on a row boundary has no cover here and stores a transparent pixel over
  // what the row held.
  store(static_cast<int>(bottomRow), twice(bottom - bottomRow));
}

}  // namespace chart
