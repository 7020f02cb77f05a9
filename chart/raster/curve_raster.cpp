#include "chart/raster/curve_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "chart/raster/span_raster.h"
#include "chart/raster/wide_stroke.h"
#include "chart/scene/plot_mapping.h"

namespace chart {

namespace {

// Positions are taken at this fraction of a pixel before anything is drawn, as Qt takes them.
constexpr double kSubpixel = 64;
// A polyline's ends reach this far beyond its first and last points.
constexpr double kCap = 0.5;
// Half the pen's one pixel, across the segment.
constexpr double kHalfPen = 0.5;
// How far off the pixels' centres Qt samples a segment that starts at a polyline's end.
constexpr double kEndShift = 0.5;
// Segments are cut where they leave the clip by more than this, so that what is drawn inside
// does not depend on how far outside a point lies (Qt cuts them there too).
constexpr double kClipMargin = 1;
constexpr std::uint32_t kOpaque = 255;

// Each of the four 8-bit channels of `pixel` times alpha / 255, rounded.
[[nodiscard]] constexpr std::uint32_t Scaled(std::uint32_t pixel, std::uint32_t alpha) noexcept {
  constexpr std::uint32_t kEven = 0x00ff00ffU;
  constexpr std::uint32_t kHalf = 0x00800080U;
  std::uint32_t low = (pixel & kEven) * alpha;
  low = ((low + ((low >> 8U) & kEven) + kHalf) >> 8U) & kEven;
  std::uint32_t high = ((pixel >> 8U) & kEven) * alpha;
  high = (high + ((high >> 8U) & kEven) + kHalf) & ~kEven;
  return low | high;
}

// `source` over `target`, both premultiplied.
[[nodiscard]] constexpr std::uint32_t Over(std::uint32_t source, std::uint32_t target) noexcept {
  return source + Scaled(target, kOpaque - (source >> 24U));
}

// The pixels of the raster that a command may write, in the raster's own columns and rows.
struct PixelClip {
  int left;
  int top;
  int right;  // inclusive
  int bottom;
  [[nodiscard]] bool IsEmpty() const noexcept { return left > right || top > bottom; }
};

[[nodiscard]] PixelClip ClipOf(const SpanRaster& raster, const Rect& deviceClip) noexcept {
  const Point origin = raster.Origin();
  const Size size = raster.Extent();
  return {std::max(deviceClip.left - origin.x, 0), std::max(deviceClip.top - origin.y, 0),
          std::min(deviceClip.Right() - origin.x, size.width - 1),
          std::min(deviceClip.Bottom() - origin.y, size.height - 1)};
}

// Blends one colour into a raster's pixels, each as much as it is covered.
class Ink final {
 public:
  Ink(const SpanRaster& raster, Argb color, const PixelClip& clip) noexcept
      : m_raster(raster), m_premultiplied(Premultiplied(color)), m_clip(clip) {}

  [[nodiscard]] const PixelClip& Clip() const noexcept { return m_clip; }

  [[nodiscard]] bool Contains(int x, int y) const noexcept {
    return x >= m_clip.left && x <= m_clip.right && y >= m_clip.top && y <= m_clip.bottom;
  }
  // `alpha` of 255 covers the pixel whole.
  void Blend(int x, int y, std::uint32_t alpha) const noexcept {
    if (Contains(x, y)) {
      BlendInside(m_raster.At(x, y), alpha);
    }
  }
  // A pixel known to lie inside the clip.
  void BlendInside(std::uint32_t& pixel, std::uint32_t alpha) const noexcept {
    if (alpha == 0) {
      return;
    }
    pixel = Over(alpha == kOpaque ? m_premultiplied : Scaled(m_premultiplied, alpha), pixel);
  }
  [[nodiscard]] std::uint32_t& At(int x, int y) const noexcept { return m_raster.At(x, y); }
  void Blend(int x, int y, double cover) const noexcept { Blend(x, y, AlphaOf(cover)); }

  [[nodiscard]] static std::uint32_t AlphaOf(double cover) noexcept {
    return static_cast<std::uint32_t>(std::clamp(cover, 0.0, 1.0) * kOpaque + kPixelCentre);
  }

 private:
  const SpanRaster& m_raster;
  std::uint32_t m_premultiplied;
  PixelClip m_clip;
};

// A segment's end: where it stands and whether the polyline ends there.
struct End {
  PointF at;
  bool cap;
};

// The region segments are cut to, in raster pixels: the raster grown by the margin.
struct Bounds {
  double low[2];
  double high[2];
};

[[nodiscard]] double Along(PointF p, int axis) noexcept {
  return axis == 0 ? p.x : p.y;
}

// Cuts a..b to `bounds`; false where nothing of it is left. A cut end stands exactly on the
// bound it was cut at, and stays an end of the polyline or a join as it was.
[[nodiscard]] bool Cut(End& a, End& b, const Bounds& bounds) noexcept {
  const PointF d = b.at - a.at;
  double enter = 0;
  double leave = 1;
  int enterAxis = -1;
  int leaveAxis = -1;
  double enterAt = 0;
  double leaveAt = 0;
  for (int axis = 0; axis < 2; ++axis) {
    const double from = Along(a.at, axis);
    const double step = Along(d, axis);
    const double low = bounds.low[axis];
    const double high = bounds.high[axis];
    if (step == 0) {
      if (from < low || from > high) {
        return false;
      }
      continue;
    }
    double tLow = (low - from) / step;
    double tHigh = (high - from) / step;
    double atLow = low;
    double atHigh = high;
    if (tLow > tHigh) {
      std::swap(tLow, tHigh);
      std::swap(atLow, atHigh);
    }
    if (tLow > enter) {
      enter = tLow;
      enterAxis = axis;
      enterAt = atLow;
    }
    if (tHigh < leave) {
      leave = tHigh;
      leaveAxis = axis;
      leaveAt = atHigh;
    }
  }
  if (enter >= leave) {
    return false;
  }
  const PointF start = a.at;
  const auto snapped = [&](double t, int axis, double at) {
    PointF p = start + t * d;
    if (axis == 0) {
      p.x = at;
    } else if (axis == 1) {
      p.y = at;
    }
    return p;
  };
  if (enterAxis >= 0) {
    a.at = snapped(enter, enterAxis, enterAt);
  }
  if (leaveAxis >= 0) {
    b.at = snapped(leave, leaveAxis, leaveAt);
  }
  return true;
}

// Where the pen's upper edge stands across a segment, with 32 bits of fraction: exact enough
// for any raster, and no rounding to a whole pixel from step to step.
constexpr double kFraction = 4294967296.0;
constexpr unsigned kFractionBits = 32;

// The steps a segment takes along its longer axis, and how far it reaches on that axis.
struct StepRange {
  int first;
  int last;
  double from;
  double to;
};

// Each step's pixel of ink (less at the two ends of the reach) split across at the pen's upper
// edge, which starts at `edge` and moves by `rise` a step: what lies below the edge goes to the
// lower of the two pixels. `Major` is the axis stepped along, 0 for x.
template <int Major>
void Steps(const Ink& ink, const StepRange& range, std::int64_t edge, std::int64_t rise) noexcept {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kFractionBits - 1);
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
  // Where every pixel the steps reach across lies inside the clip (as along, where the steps
  // were cut to it), no pixel needs its own check.
  const std::int64_t lastEdge = edge + rise * (range.last - range.first);
  const auto lowest = static_cast<int>(std::min(edge, lastEdge) >> kFractionBits);
  const auto highest = static_cast<int>(std::max(edge, lastEdge) >> kFractionBits) + 1;
  const PixelClip& clip = ink.Clip();
  const bool inside = Major == 0 ? lowest >= clip.top && highest <= clip.bottom
                                 : lowest >= clip.left && highest <= clip.right;
  for (int step = range.first; step <= range.last; ++step, edge += rise) {
    std::uint32_t alpha = kOpaque;
    if (step == range.first || step == range.last) {
      const double s = step;
      alpha = Ink::AlphaOf(std::min(s + 1, range.to) - std::max(s, range.from));
    }
    const auto row = static_cast<int>(edge >> kFractionBits);
    const std::uint64_t below = static_cast<std::uint64_t>(edge) & kFractionMask;
    const auto lower = static_cast<std::uint32_t>((alpha * below + kHalf) >> kFractionBits);
    const std::uint32_t upper = alpha - lower;
    const int x = Major == 0 ? step : row;
    const int y = Major == 0 ? row : step;
    if (inside) {
      // Across a column the two pixels are a row apart; across a row, neighbours.
      std::uint32_t& first = ink.At(x, y);
      ink.BlendInside(first, upper);
      ink.BlendInside(Major == 0 ? ink.At(x, y + 1) : (&first)[1], lower);
    } else {
      ink.Blend(x, y, upper);
      ink.Blend(Major == 0 ? x : x + 1, Major == 0 ? y + 1 : y, lower);
    }
  }
}

// One segment of a polyline: one step per pixel along its longer axis, and in each step one
// pixel's width of ink spread over the two pixels nearest to the line across.
void DrawSegment(const Ink& ink, End a, End b, const Bounds& bounds) noexcept {
  const PointF d = b.at - a.at;
  if (d.x == 0 && d.y == 0) {
    return;
  }
  const int major = std::abs(d.x) >= std::abs(d.y) ? 0 : 1;
  const int minor = 1 - major;
  const double slope = Along(d, minor) / Along(d, major);
  if (!Cut(a, b, bounds)) {
    return;
  }
  const End& low = Along(a.at, major) <= Along(b.at, major) ? a : b;
  const End& high = &low == &a ? b : a;
  const double lowAt = Along(low.at, major);
  const double from = lowAt - (low.cap ? kCap : 0);
  const double to = Along(high.at, major) + (high.cap ? kCap : 0);
  if (!(to > from)) {
    return;
  }
  // Qt steps from a polyline's end at its lower side half a pixel off the pixels' centres,
  // towards the nearer pixel edge: to match its curve, so does this.
  double offset = 0;
  if (low.cap) {
    offset = lowAt - std::floor(lowAt) < kPixelCentre ? kEndShift : -kEndShift;
  }
  const PixelClip& clip = ink.Clip();
  const int clipFirst = major == 0 ? clip.left : clip.top;
  const int clipLast = major == 0 ? clip.right : clip.bottom;
  const double firstStep = std::max(std::floor(from), static_cast<double>(clipFirst));
  const double lastStep = std::min(std::ceil(to) - 1, static_cast<double>(clipLast));
  if (firstStep > lastStep) {
    return;
  }
  const double base = Along(low.at, minor) + (kPixelCentre + offset - lowAt) * slope - kHalfPen;
  const int first = static_cast<int>(firstStep);
  const int last = static_cast<int>(lastStep);
  auto edge = static_cast<std::int64_t>(std::floor((base + first * slope) * kFraction));
  const auto rise = static_cast<std::int64_t>(std::floor(slope * kFraction + kPixelCentre));
  if (major == 0) {
    Steps<0>(ink, {first, last, from, to}, edge, rise);
  } else {
    Steps<1>(ink, {first, last, from, to}, edge, rise);
  }
}

[[nodiscard]] PointF Taken(PointF p, Point origin) noexcept {
  return {std::trunc((p.x - origin.x) * kSubpixel) / kSubpixel,
          std::trunc((p.y - origin.y) * kSubpixel) / kSubpixel};
}

[[nodiscard]] bool IsFinite(PointF p) noexcept {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// A convex polygon of few corners.
struct Polygon {
  static constexpr int kMost = 12;
  std::array<PointF, kMost> corners{};
  int count = 0;
};

// The part of `polygon` on the side of the line `axis` = `at` that `keepAbove` names.
[[nodiscard]] Polygon CutAt(const Polygon& polygon, int axis, double at, bool keepAbove) noexcept {
  Polygon kept;
  const auto inside = [&](PointF p) {
    return keepAbove ? Along(p, axis) >= at : Along(p, axis) <= at;
  };
  for (int i = 0; i < polygon.count; ++i) {
    const PointF p = polygon.corners[i];
    const PointF q = polygon.corners[(i + 1) % polygon.count];
    const bool pIn = inside(p);
    const bool qIn = inside(q);
    if (pIn && kept.count < Polygon::kMost) {
      kept.corners[kept.count++] = p;
    }
    if (pIn != qIn && kept.count < Polygon::kMost) {
      const double t = (at - Along(p, axis)) / (Along(q, axis) - Along(p, axis));
      PointF cut = p + t * (q - p);
      (axis == 0 ? cut.x : cut.y) = at;
      kept.corners[kept.count++] = cut;
    }
  }
  return kept;
}

[[nodiscard]] double AreaOf(const Polygon& polygon) noexcept {
  double twice = 0;
  for (int i = 0; i < polygon.count; ++i) {
    const PointF p = polygon.corners[i];
    const PointF q = polygon.corners[(i + 1) % polygon.count];
    twice += p.x * q.y - q.x * p.y;
  }
  return std::abs(twice) / 2;
}

}  // namespace

void FillDevicePixels(SpanRaster& raster, const FillRect& fill) noexcept {
  if (fill.color.Alpha() == 0) {
    return;
  }
  const Point origin = raster.Origin();
  const Size size = raster.Extent();
  const std::uint32_t pixel = Premultiplied(fill.color);
  const bool opaque = fill.color.Alpha() == kOpaque;
  ForEachDash(fill, [&](const Rect& device) {
    const int left = std::max(device.left - origin.x, 0);
    const int top = std::max(device.top - origin.y, 0);
    const int right = std::min(device.left + device.width - origin.x, size.width);
    const int bottom = std::min(device.top + device.height - origin.y, size.height);
    if (right <= left) {
      return;
    }
    if (opaque) {
      // One row filled, the others copied from it: a face of a million pixels at the speed of
      // a copy.
      std::uint32_t* first = &raster.At(left, top);
      std::fill(first, first + (right - left), pixel);
      const auto bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
      for (int y = top + 1; y < bottom; ++y) {
        std::memcpy(&raster.At(left, y), first, bytes);
      }
      return;
    }
    for (int y = top; y < bottom; ++y) {
      std::uint32_t* row = &raster.At(0, y);
      for (int x = left; x < right; ++x) {
        row[x] = Over(pixel, row[x]);
      }
    }
  });
}

void DrawPolyline(SpanRaster& raster, std::span<const PointF> points, Argb color,
                  const Rect& deviceClip) noexcept {
  const PixelClip clip = ClipOf(raster, deviceClip);
  if (points.size() < 2 || clip.IsEmpty() || color.Alpha() == 0) {
    return;
  }
  const Ink ink(raster, color, clip);
  // Cut at the raster's edges, not the clip's: the clip only masks pixels, as Qt's does.
  const Size size = raster.Extent();
  const Bounds bounds{{-kClipMargin, -kClipMargin},
                      {size.width + kClipMargin, size.height + kClipMargin}};
  const Point origin = raster.Origin();
  const std::size_t last = points.size() - 1;
  PointF from = Taken(points[0], origin);
  for (std::size_t i = 1; i <= last; ++i) {
    const PointF to = Taken(points[i], origin);
    if (IsFinite(from) && IsFinite(to)) {
      DrawSegment(ink, {from, i == 1}, {to, i == last}, bounds);
    }
    from = to;
  }
}

namespace {

// A wide curve's cover, blended into a raster in one colour; where an opaque colour covers a
// pixel whole, the pixel is the colour.
class InkRows final : public CoverRows {
 public:
  InkRows(const Ink& ink, const SpanRaster& raster, Argb color) noexcept
      : m_ink(ink),
        m_raster(raster),
        m_solid(color.Alpha() == kOpaque ? Premultiplied(color) : 0) {}
  void Row(int y, int x, std::span<const float> cover) override {
    const Point origin = m_raster.Origin();
    const int row = y - origin.y;
    const PixelClip& clip = m_ink.Clip();
    if (row < clip.top || row > clip.bottom) {
      return;
    }
    const int first = std::max(x - origin.x, clip.left);
    const int last = std::min(x - origin.x + static_cast<int>(cover.size()) - 1, clip.right);
    std::uint32_t* pixel = &m_raster.At(0, row);
    for (int column = first; column <= last; ++column) {
      const float c = cover[static_cast<std::size_t>(column - (x - origin.x))];
      if (c >= 1 && m_solid != 0) {
        pixel[column] = m_solid;
      } else if (c > 0) {
        m_ink.BlendInside(pixel[column], Ink::AlphaOf(c));  // the clip is kept above
      }
    }
  }

 private:
  const Ink& m_ink;
  const SpanRaster& m_raster;
  std::uint32_t m_solid;
};

void RenderWideCurve(SpanRaster& raster, const CurveStrokes& strokes, const Rect& whole) {
  std::vector<Argb> colors;
  const auto add = [&colors](Argb color) {
    if (std::find(colors.begin(), colors.end(), color) == colors.end()) {
      colors.push_back(color);
    }
  };
  for (const CurveStrokes::Span& span : strokes.spans) {
    add(span.color);
  }
  for (const CurveStrokes::Polyline& line : strokes.polylines) {
    add(line.color);
  }
  for (const Argb color : colors) {
    const Ink ink(raster, color, ClipOf(raster, whole));
    InkRows rows(ink, raster, color);
    CoverWideStrokes(strokes, color, whole, rows);
  }
}

}  // namespace

void RenderCurveLayer(SpanRaster& raster, const CurveStrokes& strokes) {
  raster.Clear();
  const Point origin = raster.Origin();
  const Size size = raster.Extent();
  const Rect whole{origin.x, origin.y, size.width, size.height};
  if (strokes.IsWide()) {
    RenderWideCurve(raster, strokes, whole);
    return;
  }
  raster.Fill(strokes.spans);
  for (const CurveStrokes::Polyline& line : strokes.polylines) {
    DrawPolyline(raster, std::span(strokes.points).subspan(line.first, line.count), line.color,
                 whole);
  }
}

void DrawWideLine(SpanRaster& raster, PointF from, PointF to, double width, Argb color,
                  const Rect& deviceClip) noexcept {
  const PixelClip clip = ClipOf(raster, deviceClip);
  const Point origin = raster.Origin();
  const PointF shift{static_cast<double>(origin.x), static_cast<double>(origin.y)};
  End start{from - shift, false};
  End end{to - shift, false};
  const double length = std::hypot(end.at.x - start.at.x, end.at.y - start.at.y);
  if (clip.IsEmpty() || !(length > 0) || !std::isfinite(length) || !(width > 0) ||
      !std::isfinite(width)) {
    return;
  }
  // Cut where it lies well outside the clip: what a far end adds is not seen, and its size
  // would only cost the area's precision.
  const double reach = width + kClipMargin;
  const Bounds bounds{{clip.left - reach, clip.top - reach},
                      {clip.right + 1 + reach, clip.bottom + 1 + reach}};
  const PointF direction = (1 / length) * (end.at - start.at);
  if (!Cut(start, end, bounds)) {
    return;
  }
  const PointF a = start.at;
  const PointF b = end.at;
  const double half = width / 2;
  const PointF along = half * direction;
  const PointF across{-along.y, along.x};
  Polygon line;
  line.count = 4;
  line.corners = {a - along + across, b + along + across, b + along - across, a - along - across};
  double top = line.corners[0].y;
  double bottom = top;
  for (int i = 1; i < line.count; ++i) {
    top = std::min(top, line.corners[i].y);
    bottom = std::max(bottom, line.corners[i].y);
  }
  const Ink ink(raster, color, clip);
  const int firstRow = std::max(static_cast<int>(std::floor(top)), clip.top);
  const int lastRow = std::min(static_cast<int>(std::ceil(bottom)) - 1, clip.bottom);
  for (int row = firstRow; row <= lastRow; ++row) {
    const Polygon strip = CutAt(CutAt(line, 1, row, true), 1, static_cast<double>(row) + 1, false);
    if (strip.count < 3) {
      continue;
    }
    double left = strip.corners[0].x;
    double right = left;
    for (int i = 1; i < strip.count; ++i) {
      left = std::min(left, strip.corners[i].x);
      right = std::max(right, strip.corners[i].x);
    }
    const int firstColumn = std::max(static_cast<int>(std::floor(left)), clip.left);
    const int lastColumn = std::min(static_cast<int>(std::ceil(right)) - 1, clip.right);
    // Each pixel's cover as the difference of the strip's area left of its two edges: one cut
    // per pixel edge.
    const auto areaLeftOf = [&strip](double x) { return AreaOf(CutAt(strip, 0, x, false)); };
    double before = areaLeftOf(firstColumn);
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const double after = areaLeftOf(static_cast<double>(column) + 1);
      ink.Blend(column, row, after - before);
      before = after;
    }
  }
}

void BlendLayer(SpanRaster& target, const SpanRaster& layer) noexcept {
  const Point offset = layer.Origin() - target.Origin();
  const Size size = layer.Extent();
  const Size extent = target.Extent();
  const int left = std::max(offset.x, 0);
  const int top = std::max(offset.y, 0);
  const int right = std::min(offset.x + size.width, extent.width);
  const int bottom = std::min(offset.y + size.height, extent.height);
  const auto blend = [](std::uint32_t s, std::uint32_t& pixel) {
    if (s != 0) {
      pixel = (s >> 24U) == kOpaque ? s : Over(s, pixel);
    }
  };
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* source = &layer.At(left - offset.x, y - offset.y);
    std::uint32_t* pixel = &target.At(left, y);
    int x = left;
    // Most of a curve's layer is transparent: two pixels at a time are looked at and passed.
    for (; x + 1 < right; x += 2, source += 2, pixel += 2) {
      std::uint64_t pair = 0;
      std::memcpy(&pair, source, sizeof pair);
      if (pair != 0) {
        blend(source[0], pixel[0]);
        blend(source[1], pixel[1]);
      }
    }
    if (x < right) {
      blend(*source, *pixel);
    }
  }
}

void CurveReplay::Draw(SpanRaster& frame, const Polyline& polyline) noexcept {
  DrawPolyline(frame, polyline.points, polyline.color, polyline.deviceClip);
}

void CurveReplay::Draw(SpanRaster& frame, const CurveLayer& layer) {
  const Rect& area = layer.deviceArea;
  if (area.IsEmpty() || layer.strokes == nullptr) {
    return;
  }
  const std::size_t pixels =
      static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
  const bool kept = m_key == layer.key && m_layerArea == area && m_layer.size() == pixels;
  if (!kept) {
    m_key.reset();
    m_layer.resize(pixels);
    m_layerArea = area;
  }
  SpanRaster raster(m_layer.data(), static_cast<std::ptrdiff_t>(area.width * sizeof(std::uint32_t)),
                    area.Extent(), area.TopLeft());
  if (!kept) {
    RenderCurveLayer(raster, *layer.strokes);
    m_key = layer.key;
  }
  BlendLayer(frame, raster);
}

void CurveReplay::Draw(SpanRaster& frame, const SmoothLine& line) noexcept {
  DrawWideLine(frame, line.from, line.to, line.width, line.color, line.deviceClip);
}

void CurveReplay::Forget() noexcept {
  m_key.reset();
  m_layer = {};
}

}  // namespace chart
