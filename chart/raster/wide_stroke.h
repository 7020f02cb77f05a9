#pragma once

#include <span>

#include "chart/scene/curve.h"
#include "chart/values/color.h"
#include "chart/values/geometry.h"

namespace chart {

// Takes a wide curve's cover a row at a time.
class CoverRows {
 public:
  // How much of the pixels (x, y), (x + 1, y), ... the strokes cover, from 0 to 1, in device
  // pixels.
  virtual void Row(int y, int x, std::span<const float> cover) = 0;

 protected:
  CoverRows() = default;
  ~CoverRows() = default;
  CoverRows(const CoverRows&) = default;
  CoverRows& operator=(const CoverRows&) = default;
};

// Heights in a row at which a wide curve's cover is taken; across, it is exact.
inline constexpr int kCoverSamples = 16;

// How much of each device pixel inside `clip` the strokes of `color` cover at the strokes'
// width (CurveStrokes: the union of the segments of its polylines, each `width` across and
// cut square at its points, of a bevel on the outer side of each join and of the spans'
// rectangles). A pixel that several strokes cover is covered once. The spans alone are covered
// exactly; where a polyline reaches a pixel, the pixel's cover, of the polyline and the spans
// beside it together, is exact across and taken at kCoverSamples heights in the row. Rows come
// from the top down, each once, and only rows with cover in them; a segment with a coordinate
// that is no number is left out. Costs a pass over the pixels the spans reach, and
// kCoverSamples passes over the polylines' shapes and the spans beside them in each row they
// cross.
void CoverWideStrokes(const CurveStrokes& strokes, Argb color, const Rect& clip, CoverRows& rows);

}  // namespace chart
