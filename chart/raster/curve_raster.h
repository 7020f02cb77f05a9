#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chart/display/display_list.h"
#include "chart/scene/curve.h"
#include "chart/values/color.h"
#include "chart/values/geometry.h"

namespace chart {

class SpanRaster;

// The curve's anti-aliasing, drawn by the program itself into a SpanRaster's premultiplied
// pixels, for a platform whose own drawing does not smooth lines. Positions are device pixels,
// where the pixel (x, y) spans x to x + 1 and y to y + 1 (the raster's origin is subtracted);
// `deviceClip` is in device pixels too, and nothing outside it or outside the raster is
// written. Everything is blended source over: onto a transparent layer it leaves a layer to
// blend, onto opaque pixels (whatever their alpha byte holds) their final colour.

// A polyline one device pixel wide, the way Qt's raster engine draws a cosmetic pen of width 1
// with anti-aliasing, so that a chart drawn here looks like the one drawn there: each segment
// steps along its longer axis one pixel at a time and spreads one pixel of ink across the two
// pixels nearest to it on the other axis; the polyline's two ends reach half a pixel beyond
// its first and last points, and where a segment's lower end on its longer axis is such an end
// it is sampled half a pixel off, as Qt samples it. Coordinates are taken at 1/64 of a pixel.
// Segments that overlap blend over each other; the joins are not drawn twice. A segment with
// a coordinate that is no number is left out. Costs a few operations per pixel drawn.
void DrawPolyline(SpanRaster& raster, std::span<const PointF> points, Argb color,
                  const Rect& deviceClip) noexcept;

// The curve's layer: the raster cleared, the spans written (SpanRaster::Fill), the polylines
// drawn over them, within the raster. A wide curve is its strokes' cover instead
// (CoverWideStrokes), each colour blended over the ones before it. Throws std::bad_alloc where a
// wide curve's cover finds no memory.
void RenderCurveLayer(SpanRaster& raster, const CurveStrokes& strokes);

// A straight line `width` device pixels wide from `from` to `to`, its ends squared off half
// the width beyond the two points (the highlighted segment), each pixel covered as much as the
// line's area covers it. Nothing is drawn for a line of no length.
void DrawWideLine(SpanRaster& raster, PointF from, PointF to, double width, Argb color,
                  const Rect& deviceClip) noexcept;

// The device pixels that `fill` fills (ForEachDash), written into the raster, or blended source
// over where its colour is not opaque; what lies outside the raster is left out. Costs a store
// per pixel.
void FillDevicePixels(SpanRaster& raster, const FillRect& fill) noexcept;

// Blends `layer` source over onto `target` where the two overlap, each standing at its own
// origin.
void BlendLayer(SpanRaster& target, const SpanRaster& layer) noexcept;

// The commands of a display list that need smoothing, drawn into the pixels of a frame whose
// top left pixel is the chart's: the curve's polylines straight onto it, the curve layer
// rendered into pixels of its own and blended on, and the smooth highlighted segment.
// Keeps the layer's pixels for as long as frames bring the same key.
class CurveReplay final {
 public:
  void Draw(SpanRaster& frame, const Polyline& polyline) noexcept;
  void Draw(SpanRaster& frame, const CurveLayer& layer);
  void Draw(SpanRaster& frame, const SmoothLine& line) noexcept;
  // Gives the layer's pixels back, when no frame needs them.
  void Forget() noexcept;

 private:
  std::vector<std::uint32_t> m_layer;
  std::optional<std::uint64_t> m_key;
  Rect m_layerArea;
};

}  // namespace chart
