#include "chart/scene/curve.h"

#include <algorithm>
#include <cmath>

#include "chart/data/line_series.h"
#include "chart/data/minmax_index.h"

namespace chart {

int DeviceLineWidth(double width, double ratio) noexcept {
  if (width <= 0) {
    return 1;
  }
  return std::max(1, static_cast<int>(std::lround(width * ratio)));
}

namespace {

// A span leaves out a segment only where the segment keeps this far, in device pixels, inside
// the rows it fills solid: a hairline reaches half a pixel beyond its ends and half a pixel to
// each side, and blends its end pixels; a wide line reaches half its width to each side, and
// its bevels no farther.
constexpr double kHiddenMargin = 1;
[[nodiscard]] constexpr double HiddenMargin(double width) noexcept {
  return width > 1 ? width / 2 : kHiddenMargin;
}
// A run of points in one column shorter than this, in device pixels, has no solid rows to hide
// segments in, and is drawn as it is.
constexpr double kLeastSpanHeight = 2;
// How much of the way across a span is drawn where it starts or ends outside the solid rows.
constexpr double kStub = 2;

// The points first..last that show in the area, plus one neighbour outside on each side.
struct Span {
  std::size_t first = 0;
  std::size_t last = 0;
};

[[nodiscard]] Span DrawnSpan(const PlotMapping& mapping, std::size_t count) noexcept {
  const AxisMap& bottom = mapping.DeviceBottom();
  const Rect& area = mapping.DeviceArea();
  const std::size_t firstInside = bottom.FirstIndexAtColumn(area.left, count);
  const std::size_t firstAfter = bottom.FirstIndexAtColumn(area.left + area.width, count);
  return {firstInside > 0 ? firstInside - 1 : 0, std::min(firstAfter, count - 1)};
}

// Calls `column(first, last, snapped x or none)` for the drawn points of each device column.
template <typename Column>
void ForEachColumn(const PlotMapping& mapping, std::size_t count, Column column) {
  const Span span = DrawnSpan(mapping, count);
  const AxisMap& bottom = mapping.DeviceBottom();
  for (std::size_t first = span.first; first <= span.last;) {
    const std::int64_t at = bottom.Column(static_cast<double>(first));
    const std::size_t last = std::min(bottom.FirstIndexAtColumn(at + 1, count) - 1, span.last);
    const bool snapped = last - first >= kReducedPerColumn;
    column(first, last, snapped ? std::optional(PlotMapping::DeviceXOfColumn(at)) : std::nullopt);
    first = last + 1;
  }
}

void AppendPoint(std::vector<CurvePoint>& curve, const PlotMapping& mapping,
                 std::span<const double> values, std::size_t index, std::optional<double> x) {
  if (!curve.empty() && curve.back().index == index) {
    return;
  }
  curve.push_back(
      {index,
       {x ? *x : mapping.DeviceXOf(static_cast<double>(index)), mapping.DeviceYOf(values[index])}});
}

}  // namespace

std::vector<CurvePoint> EveryPointCurve(const LineSeries& series, const PlotMapping& mapping) {
  std::vector<CurvePoint> curve;
  const std::span<const double> values = series.Values();
  if (values.empty()) {
    return curve;
  }
  ForEachColumn(mapping, values.size(),
                [&](std::size_t first, std::size_t last, std::optional<double> x) {
                  for (std::size_t point = first; point <= last; ++point) {
                    AppendPoint(curve, mapping, values, point, x);
                  }
                });
  return curve;
}

std::vector<CurvePoint> ReducedCurve(const LineSeries& series, const PlotMapping& mapping) {
  std::vector<CurvePoint> curve;
  const std::span<const double> values = series.Values();
  if (values.empty()) {
    return curve;
  }
  const MinMaxIndex& index = series.Index();
  ForEachColumn(
      mapping, values.size(), [&](std::size_t first, std::size_t last, std::optional<double> x) {
        if (!x || !series.IsOneColor(first, last)) {
          for (std::size_t point = first; point <= last; ++point) {
            AppendPoint(curve, mapping, values, point, x);
          }
          return;
        }
        const MinMaxIndex::Extremes extremes = index.Find(values, first, last);
        AppendPoint(curve, mapping, values, first, x);
        if (extremes.least != MinMaxIndex::Extremes::npos) {
          AppendPoint(curve, mapping, values, std::min(extremes.least, extremes.greatest), x);
          AppendPoint(curve, mapping, values, std::max(extremes.least, extremes.greatest), x);
        }
        AppendPoint(curve, mapping, values, last, x);
      });
  return curve;
}

namespace {

// A run of curve points in one device column, first..last in the curve.
struct Run {
  std::size_t first;
  std::size_t last;
  bool span;
  double top;
  double bottom;
};

// The rows a span fills solid, shrunk by the margin that keeps a segment's edges inside them.
[[nodiscard]] bool Hides(const Run& run, double top, double bottom, double margin) noexcept {
  return run.span && top - margin >= std::ceil(run.top) &&
         bottom + margin <= std::floor(run.bottom);
}

[[nodiscard]] std::vector<Run> FindRuns(const LineSeries& series,
                                        std::span<const CurvePoint> curve) {
  std::vector<Run> runs;
  for (std::size_t first = 0; first < curve.size();) {
    std::size_t last = first;
    double top = curve[first].position.y;
    double bottom = top;
    bool finite = std::isfinite(top);
    while (last + 1 < curve.size() && curve[last + 1].position.x == curve[first].position.x) {
      ++last;
      const double y = curve[last].position.y;
      finite = finite && std::isfinite(y);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    const bool span = last > first && finite && bottom - top >= kLeastSpanHeight &&
                      series.IsOneColor(curve[first + 1].index, curve[last].index);
    runs.push_back({first, last, span, top, bottom});
    first = last + 1;
  }
  return runs;
}

}  // namespace

CurveStrokes StrokeCurve(const LineSeries& series, std::span<const CurvePoint> curve,
                         double width) {
  CurveStrokes strokes;
  strokes.width = width;
  const double margin = HiddenMargin(width);
  const auto hides = [margin](const Run& run, double top, double bottom) {
    return Hides(run, top, bottom, margin);
  };
  const std::vector<Run> runs = FindRuns(series, curve);
  bool open = false;  // whether the last polyline ends at the next segment's start
  const auto line = [&](PointF a, PointF b, Argb color) {
    if (!open || strokes.polylines.back().color != color || strokes.points.back() != a) {
      strokes.polylines.push_back({strokes.points.size(), 1, color});
      strokes.points.push_back(a);
    }
    strokes.points.push_back(b);
    ++strokes.polylines.back().count;
    open = true;
  };
  const auto segment = [&](std::size_t from, std::size_t to, bool drawn) {
    const PointF a = curve[from].position;
    const PointF b = curve[to].position;
    if (!drawn || !std::isfinite(a.y) || !std::isfinite(b.y)) {
      open = false;
      return;
    }
    line(a, b, series.Color(curve[to].index));
  };

  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    if (r > 0) {
      // The segment from the last run into this one; hidden where both spans fill its rows.
      const Run& before = runs[r - 1];
      const double ya = curve[before.last].position.y;
      const double yb = curve[run.first].position.y;
      const double top = std::min(ya, yb);
      const double bottom = std::max(ya, yb);
      const bool adjacent =
          std::abs(curve[run.first].position.x - curve[before.last].position.x) <= 1;
      segment(before.last, run.first,
              !(adjacent && hides(before, top, bottom) && hides(run, top, bottom)));
    }
    if (run.span) {
      strokes.spans.push_back({static_cast<std::int64_t>(std::floor(curve[run.first].position.x)),
                               run.top, run.bottom, series.Color(curve[run.last].index)});
      // The span stands for the column's points and for the way from its first to its last,
      // which lies inside it. Where that way starts or ends outside the span's solid rows, a
      // stub of it is drawn there, so that the span's end pixel is covered as the whole way
      // would cover it; the polyline leaves off and takes up inside the solid rows.
      const PointF a = curve[run.first].position;
      const PointF b = curve[run.last].position;
      const double along = b.y > a.y ? kStub : -kStub;
      const PointF stubA{a.x, a.y + along};
      const PointF stubB{b.x, b.y - along};
      const bool apart = std::abs(b.y - a.y) > 2 * kStub;
      if (!apart || !hides(run, std::min(a.y, b.y), std::max(a.y, b.y))) {
        const Argb color = series.Color(curve[run.last].index);
        if (!apart) {
          line(a, b, color);
        } else {
          if (!hides(run, std::min(a.y, stubA.y), std::max(a.y, stubA.y))) {
            line(a, stubA, color);
          }
          open = false;
          if (!hides(run, std::min(b.y, stubB.y), std::max(b.y, stubB.y))) {
            line(stubB, b, color);
          }
        }
      }
      open = open && strokes.points.back() == b;
    } else {
      for (std::size_t point = run.first + 1; point <= run.last; ++point) {
        segment(point - 1, point, true);
      }
    }
  }
  return strokes;
}

std::optional<std::size_t> SegmentNear(std::span<const CurvePoint> points, PointF at,
                                       double radius) noexcept {
  // Only a segment that reaches the band within the radius left and right of `at` can be that
  // near: from the one that ends at the band's first point to the one that starts at its last.
  // The points go left to right, so a hover costs the same at any number of them.
  const double left = at.x - radius;
  const double right = at.x + radius;
  const auto first = std::partition_point(
      points.begin(), points.end(), [left](const CurvePoint& p) { return p.position.x < left; });
  const auto after = std::partition_point(
      first, points.end(), [right](const CurvePoint& p) { return p.position.x <= right; });
  const auto from = static_cast<std::size_t>(first - points.begin());
  const auto to = static_cast<std::size_t>(after - points.begin());
  std::optional<std::size_t> nearest;
  double best = radius * radius;
  for (std::size_t end = std::max<std::size_t>(from, 1); end <= to && end < points.size(); ++end) {
    const PointF a = points[end - 1].position;
    const PointF ab = points[end].position - a;
    const double length = Dot(ab, ab);
    const double along = length > 0 ? std::clamp(Dot(at - a, ab) / length, 0.0, 1.0) : 0.0;
    const PointF off = at - (a + along * ab);
    const double distance = Dot(off, off);
    if (distance <= best) {
      best = distance;
      nearest = end;
    }
  }
  return nearest;
}

}  // namespace chart
