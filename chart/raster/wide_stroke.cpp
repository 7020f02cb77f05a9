#include "chart/raster/wide_stroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "chart/scene/plot_mapping.h"

namespace chart {

namespace {

// A convex polygon of at most four corners, and the heights it spans.
struct Shape {
  std::array<PointF, 4> corners{};
  int count = 0;
  double top = 0;
  double bottom = 0;
};

// A span's rectangle.
struct Box {
  double left;
  double right;
  double top;
  double bottom;
};

// The shapes of a polyline's segments and of the bevels on the outer side of its joins.
class Outline final {
 public:
  explicit Outline(double width) : m_half(width / 2) {}

  void AddPolyline(std::span<const PointF> points) {
    bool joined = false;  // whether the next segment joins the last one
    PointF across;        // the last segment's, half the width long
    for (std::size_t i = 1; i < points.size(); ++i) {
      const PointF a = points[i - 1];
      const PointF b = points[i];
      const PointF d = b - a;
      const double length = std::hypot(d.x, d.y);
      if (!std::isfinite(length)) {
        joined = false;  // a gap: no join across it
        continue;
      }
      if (!(length > 0)) {
        continue;
      }
      const PointF n = (m_half / length) * PointF{-d.y, d.x};
      if (joined) {
        // The outer side is the one the turn leaves, away from where the next segment goes.
        const double turn = across.x * n.y - across.y * n.x;
        if (turn > 0) {
          Add({a, a - across, a - n});
        } else if (turn < 0) {
          Add({a, a + across, a + n});
        }
      }
      Add({a + n, b + n, b - n, a - n});
      across = n;
      joined = true;
    }
  }

  [[nodiscard]] std::vector<Shape>& Shapes() noexcept { return m_shapes; }

 private:
  void Add(std::initializer_list<PointF> corners) {
    Shape shape;
    for (const PointF& p : corners) {
      shape.corners[static_cast<std::size_t>(shape.count++)] = p;
    }
    shape.top = shape.corners[0].y;
    shape.bottom = shape.top;
    for (int i = 1; i < shape.count; ++i) {
      shape.top = std::min(shape.top, shape.corners[static_cast<std::size_t>(i)].y);
      shape.bottom = std::max(shape.bottom, shape.corners[static_cast<std::size_t>(i)].y);
    }
    if (shape.bottom > shape.top) {
      m_shapes.push_back(shape);
    }
  }

  double m_half;
  std::vector<Shape> m_shapes;
};

// Where the horizontal line at `y` crosses a convex shape, from left to right; false where it
// misses it.
[[nodiscard]] bool ChordOf(const Shape& shape, double y, double& left, double& right) noexcept {
  bool found = false;
  for (int i = 0; i < shape.count; ++i) {
    const PointF p = shape.corners[static_cast<std::size_t>(i)];
    const PointF q = shape.corners[static_cast<std::size_t>((i + 1) % shape.count)];
    if ((p.y > y && q.y > y) || (p.y < y && q.y < y) || p.y == q.y) {
      continue;
    }
    const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
    left = found ? std::min(left, x) : x;
    right = found ? std::max(right, x) : x;
    found = true;
  }
  return found && right > left;
}

// One row's cover taken at sample heights: the parts of pixels where a stretch starts or ends,
// and whole pixels as differences from one pixel to the next, so that a long stretch costs as
// much as a short one; and the pixels whose cover it decides.
class RowCover final {
 public:
  RowCover(int left, int right)
      : m_left(left),
        m_right(right),
        m_part(Size()),
        m_whole(Size()),
        m_cover(Size()),
        m_marked(Size()) {}

  // Covers x from `from` to `to`, device pixels, `weight` high.
  void Add(double from, double to, float weight) noexcept {
    if (!Clipped(from, to)) {
      return;
    }
    const double first = std::floor(from);
    const double last = std::floor(to);
    const std::size_t at = Index(first);
    const std::size_t end = Index(last);
    Reached(first, last);
    if (at == end) {
      m_part[at] += static_cast<float>(to - from) * weight;
      return;
    }
    m_part[at] += static_cast<float>(first + 1 - from) * weight;
    m_whole[at + 1] += weight;
    m_whole[end] -= weight;
    m_part[end] += static_cast<float>(to - last) * weight;
  }

  // Marks the pixels that x from `from` to `to` reaches.
  void Mark(double from, double to) noexcept {
    if (!Clipped(from, to)) {
      return;
    }
    const double first = std::floor(from);
    const double last = std::floor(to);
    Reached(first, last);
    for (std::size_t i = Index(first); i <= Index(last); ++i) {
      m_marked[i] = 1;
    }
  }

  [[nodiscard]] bool IsEmpty() const noexcept { return m_first > m_last; }
  [[nodiscard]] int First() const noexcept { return m_first; }
  [[nodiscard]] int Last() const noexcept { return m_last; }

  // Turns the row into each pixel's cover, readable by At() and Marked() until Clear().
  void Resolve() noexcept {
    float whole = 0;
    for (int x = m_first; x <= m_last; ++x) {
      const std::size_t i = Index(x);
      whole += m_whole[i];
      m_cover[i] = whole + m_part[i];
    }
  }
  [[nodiscard]] float At(int x) const noexcept {
    return x >= m_first && x <= m_last ? m_cover[Index(x)] : 0.0F;
  }
  [[nodiscard]] bool Marked(int x) const noexcept {
    return x >= m_first && x <= m_last && m_marked[Index(x)] != 0;
  }

  void Clear() noexcept {
    if (IsEmpty()) {
      return;
    }
    // One past the last pixel holds the end of a stretch that reaches the right edge.
    const std::size_t end = Index(m_last) + 1;
    for (std::size_t i = Index(m_first); i <= end; ++i) {
      m_part[i] = 0;
      m_whole[i] = 0;
      m_cover[i] = 0;
      m_marked[i] = 0;
    }
    m_first = std::numeric_limits<int>::max();
    m_last = std::numeric_limits<int>::min();
  }

 private:
  // Holds x from `from` to `to` to the row; false where nothing of it is left.
  [[nodiscard]] bool Clipped(double& from, double& to) const noexcept {
    from = std::max(from, static_cast<double>(m_left));
    to = std::min(to, static_cast<double>(m_right) + 1);
    return to > from;
  }
  void Reached(double first, double last) noexcept {
    m_first = std::min(m_first, static_cast<int>(first));
    m_last = std::max(m_last, std::min(static_cast<int>(last), m_right));
  }
  [[nodiscard]] std::size_t Size() const noexcept {
    return static_cast<std::size_t>(m_right - m_left + 2);
  }
  [[nodiscard]] std::size_t Index(double x) const noexcept {
    return static_cast<std::size_t>(static_cast<int>(x) - m_left);
  }
  [[nodiscard]] std::size_t Index(int x) const noexcept {
    return static_cast<std::size_t>(x - m_left);
  }

  int m_left;
  int m_right;
  int m_first = std::numeric_limits<int>::max();
  int m_last = std::numeric_limits<int>::min();
  std::vector<float> m_part;
  std::vector<float> m_whole;
  std::vector<float> m_cover;
  std::vector<std::uint8_t> m_marked;
};

// How far across a shape reaches in a row.
struct Extent {
  double left;
  double right;
};

[[nodiscard]] Extent ExtentIn(const Shape& shape, int row) noexcept {
  Extent extent{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  const auto reach = [&extent](double x) {
    extent.left = std::min(extent.left, x);
    extent.right = std::max(extent.right, x);
  };
  // A convex shape reaches farthest across at its corners in the row or where its edges cross
  // the row's top or bottom.
  for (int i = 0; i < shape.count; ++i) {
    const PointF p = shape.corners[static_cast<std::size_t>(i)];
    const PointF q = shape.corners[static_cast<std::size_t>((i + 1) % shape.count)];
    if (p.y >= row && p.y <= row + 1) {
      reach(p.x);
    }
    for (const double y : {static_cast<double>(row), row + 1.0}) {
      if ((p.y < y && q.y > y) || (p.y > y && q.y < y)) {
        reach(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
      }
    }
  }
  return extent;
}

// Where a sample height crosses a shape.
struct Chord {
  double from;
  double to;
  friend bool operator<(const Chord& a, const Chord& b) noexcept { return a.from < b.from; }
};

// A band of rows' cover, pixel by pixel, and how far across each of its rows is covered.
class Band final {
 public:
  Band(int left, int right) : m_left(left), m_right(right) {}

  // The rows from `top` on, all clear: Emit() clears what it hands over.
  void Start(int top, int rows) {
    m_top = top;
    m_rows = rows;
    const std::size_t size = static_cast<std::size_t>(rows) * Width();
    if (m_cover.size() < size) {
      m_cover.resize(size);
    }
    m_first.assign(static_cast<std::size_t>(rows), std::numeric_limits<int>::max());
    m_last.assign(static_cast<std::size_t>(rows), std::numeric_limits<int>::min());
  }
  [[nodiscard]] int Top() const noexcept { return m_top; }
  [[nodiscard]] int Bottom() const noexcept { return m_top + m_rows; }  // one past its last row
  [[nodiscard]] int Left() const noexcept { return m_left; }
  [[nodiscard]] int Right() const noexcept { return m_right; }

  [[nodiscard]] float& At(int x, int y) noexcept {
    return m_cover[static_cast<std::size_t>(y - m_top) * Width() +
                   static_cast<std::size_t>(x - m_left)];
  }
  void Reached(int y, int from, int to) noexcept {
    const auto row = static_cast<std::size_t>(y - m_top);
    m_first[row] = std::min(m_first[row], from);
    m_last[row] = std::max(m_last[row], to);
  }

  // Hands each row's cover over, from the top down, and clears it.
  void Emit(CoverRows& rows) {
    for (int y = m_top; y < Bottom(); ++y) {
      const auto row = static_cast<std::size_t>(y - m_top);
      if (m_first[row] > m_last[row]) {
        continue;
      }
      float* const first = &At(m_first[row], y);
      const auto count = static_cast<std::size_t>(m_last[row] - m_first[row] + 1);
      for (std::size_t i = 0; i < count; ++i) {
        first[i] = std::min(first[i], 1.0F);
      }
      rows.Row(y, m_first[row], std::span<const float>(first, count));
      std::fill(first, first + count, 0.0F);
    }
  }

 private:
  [[nodiscard]] std::size_t Width() const noexcept {
    return static_cast<std::size_t>(m_right - m_left + 1);
  }

  int m_left;
  int m_right;
  int m_top = 0;
  int m_rows = 0;
  std::vector<float> m_cover;  // row by row
  std::vector<int> m_first;
  std::vector<int> m_last;
};

// A stretch of heights, and how much of a pixel's width it covers.
struct Stretch {
  double top;
  double bottom;
  double weight;
};

// What covering boxes column by column keeps from one column to the next.
struct ColumnScratch {
  std::vector<double> edges;
  std::vector<Stretch> reaches;
  std::vector<Stretch> stretches;
};

// Covers the pixel column `x` of the band with the boxes that reach into it, exactly: across,
// part by part between the boxes' edges, and down, as the union of the boxes over each part.
void CoverColumn(int x, std::span<const Box* const> boxes, Band& band, ColumnScratch& scratch) {
  const double top = band.Top();
  const double bottom = band.Bottom();
  for (int y = band.Top(); y < band.Bottom(); ++y) {
    band.Reached(y, x, x);
  }
  // A dense curve's column is mostly one box across the pixel and down the band.
  for (const Box* box : boxes) {
    if (box->left <= x && box->right >= x + 1 && box->top <= top && box->bottom >= bottom) {
      for (int y = band.Top(); y < band.Bottom(); ++y) {
        band.At(x, y) = 1;
      }
      return;
    }
  }
  scratch.edges.assign({static_cast<double>(x), x + 1.0});
  for (const Box* box : boxes) {
    for (const double edge : {box->left, box->right}) {
      if (edge > x && edge < x + 1) {
        scratch.edges.push_back(edge);
      }
    }
  }
  std::sort(scratch.edges.begin(), scratch.edges.end());
  scratch.stretches.clear();
  for (std::size_t i = 1; i < scratch.edges.size(); ++i) {
    const double from = scratch.edges[i - 1];
    const double to = scratch.edges[i];
    if (!(to > from)) {
      continue;
    }
    scratch.reaches.clear();
    for (const Box* box : boxes) {
      if (box->left <= from && box->right >= to) {
        const double t = std::max(box->top, top);
        const double b = std::min(box->bottom, bottom);
        if (b > t) {
          scratch.reaches.push_back({t, b, 0});
        }
      }
    }
    std::sort(scratch.reaches.begin(), scratch.reaches.end(),
              [](const Stretch& a, const Stretch& b) { return a.top < b.top; });
    // The union of the reaches, each of its stretches as wide as this part; the same stretch
    // from another part adds to its weight.
    for (std::size_t k = 0; k < scratch.reaches.size();) {
      Stretch merged{scratch.reaches[k].top, scratch.reaches[k].bottom, to - from};
      std::size_t j = k + 1;
      while (j < scratch.reaches.size() && scratch.reaches[j].top <= merged.bottom) {
        merged.bottom = std::max(merged.bottom, scratch.reaches[j].bottom);
        ++j;
      }
      const auto same = std::find_if(
          scratch.stretches.begin(), scratch.stretches.end(),
          [&](const Stretch& s) { return s.top == merged.top && s.bottom == merged.bottom; });
      if (same != scratch.stretches.end()) {
        same->weight += merged.weight;
      } else {
        scratch.stretches.push_back(merged);
      }
      k = j;
    }
  }
  for (const Stretch& stretch : scratch.stretches) {
    const auto first = static_cast<int>(std::floor(stretch.top));
    const auto last = std::min(static_cast<int>(std::ceil(stretch.bottom)), band.Bottom()) - 1;
    const auto weight = static_cast<float>(stretch.weight);
    band.At(x, first) +=
        static_cast<float>(std::min(stretch.bottom, first + 1.0) - stretch.top) * weight;
    for (int y = first + 1; y < last; ++y) {
      band.At(x, y) += weight;
    }
    if (last > first) {
      band.At(x, last) += static_cast<float>(stretch.bottom - last) * weight;
    }
  }
}

// Covers the band with the boxes that reach into it, given in the order of their left edges
// (and so of their right ones, since all are as wide).
void CoverBoxes(std::span<const Box* const> boxes, Band& band, ColumnScratch& scratch) {
  std::size_t lo = 0;  // the first box that may reach the column
  std::size_t hi = 0;  // one past the last
  int x = band.Left();
  while (lo < boxes.size() && x <= band.Right()) {
    if (lo == hi) {
      const double left = std::clamp(boxes[lo]->left, band.Left() - 1.0, band.Right() + 1.0);
      x = std::max(x, static_cast<int>(std::floor(left)));
      if (x > band.Right()) {
        break;
      }
    }
    while (hi < boxes.size() && boxes[hi]->left < x + 1) {
      ++hi;
    }
    while (lo < hi && boxes[lo]->right <= x) {
      ++lo;
    }
    if (lo < hi && x >= band.Left()) {
      CoverColumn(x, boxes.subspan(lo, hi - lo), band, scratch);
    }
    ++x;
  }
}

}  // namespace

void CoverWideStrokes(const CurveStrokes& strokes, Argb color, const Rect& clip, CoverRows& rows) {
  if (clip.IsEmpty()) {
    return;
  }
  const double half = strokes.width / 2;
  std::vector<Box> boxes;
  for (const CurveStrokes::Span& span : strokes.spans) {
    const double middle = PlotMapping::DeviceXOfColumn(span.column);
    if (span.color == color && std::isfinite(span.top) && std::isfinite(span.bottom) &&
        span.bottom > span.top) {
      boxes.push_back({middle - half, middle + half, span.top, span.bottom});
    }
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  Outline outline(strokes.width);
  for (const CurveStrokes::Polyline& line : strokes.polylines) {
    if (line.color == color) {
      outline.AddPolyline(std::span(strokes.points).subspan(line.first, line.count));
    }
  }
  std::vector<Shape>& shapes = outline.Shapes();
  std::sort(shapes.begin(), shapes.end(),
            [](const Shape& a, const Shape& b) { return a.top < b.top; });
  double top = std::numeric_limits<double>::infinity();
  double bottom = -top;
  for (const Box& box : boxes) {
    top = std::min(top, box.top);
    bottom = std::max(bottom, box.bottom);
  }
  for (const Shape& shape : shapes) {
    top = std::min(top, shape.top);
    bottom = std::max(bottom, shape.bottom);
  }
  if (!(bottom > top)) {
    return;
  }
  const int firstRow =
      std::max(clip.top, static_cast<int>(std::floor(std::max(top, clip.top - 1.0))));
  const int lastRow =
      std::min(clip.Bottom(), static_cast<int>(std::floor(std::min(bottom, clip.Bottom() + 1.0))));

  // Boxes are covered exactly, a band of rows at a time. Where a polyline reaches, the pixels'
  // cover is taken at kCoverSamples heights instead, of the polyline and of the boxes beside it
  // together, so that what they share counts once.
  constexpr int kBandRows = 32;
  Band band(clip.left, clip.Right());
  ColumnScratch scratch;
  RowCover sampled(clip.left, clip.Right());
  std::vector<const Box*> boxesInBand;  // by their left edges
  std::vector<const Shape*> shapesOver;
  std::vector<Chord> chords;
  std::vector<Extent> extents;
  std::vector<const Box*> beside;
  std::size_t nextShape = 0;
  for (int bandTop = firstRow; bandTop <= lastRow; bandTop += kBandRows) {
    band.Start(bandTop, std::min(kBandRows, lastRow + 1 - bandTop));
    boxesInBand.clear();
    for (const Box& box : boxes) {
      if (box.top < band.Bottom() && box.bottom > band.Top()) {
        boxesInBand.push_back(&box);
      }
    }
    CoverBoxes(boxesInBand, band, scratch);

    for (int y = band.Top(); y < band.Bottom(); ++y) {
      while (nextShape < shapes.size() && shapes[nextShape].top < y + 1) {
        shapesOver.push_back(&shapes[nextShape++]);
      }
      std::erase_if(shapesOver, [y](const Shape* shape) { return shape->bottom <= y; });
      if (shapesOver.empty()) {
        continue;
      }
      // The boxes that may share a pixel with the polylines' shapes in this row, each once.
      extents.clear();
      for (const Shape* shape : shapesOver) {
        extents.push_back(ExtentIn(*shape, y));
      }
      std::sort(extents.begin(), extents.end(),
                [](const Extent& a, const Extent& b) { return a.left < b.left; });
      beside.clear();
      auto after = boxesInBand.begin();
      for (const Extent& extent : extents) {
        auto first = std::lower_bound(after, boxesInBand.end(), std::floor(extent.left) - 2 * half,
                                      [](const Box* box, double x) { return box->left < x; });
        after = std::upper_bound(first, boxesInBand.end(), std::floor(extent.right) + 1,
                                 [](double x, const Box* box) { return x < box->left; });
        std::copy_if(first, after, std::back_inserter(beside),
                     [y](const Box* box) { return box->top < y + 1 && box->bottom > y; });
      }
      constexpr float kSample = 1.0F / kCoverSamples;
      for (int sample = 0; sample < kCoverSamples; ++sample) {
        const double height = y + (sample + kPixelCentre) / kCoverSamples;
        chords.clear();
        for (const Shape* shape : shapesOver) {
          double from = 0;
          double to = 0;
          if (shape->top <= height && height <= shape->bottom &&
              ChordOf(*shape, height, from, to)) {
            chords.push_back({from, to});
            // Any box that reaches these pixels is among the ones beside the shapes.
            sampled.Mark(from, to);
          }
        }
        for (const Box* box : beside) {
          if (box->top <= height && height <= box->bottom) {
            chords.push_back({box->left, box->right});
          }
        }
        std::sort(chords.begin(), chords.end());
        // The union: overlapping chords count once.
        for (std::size_t i = 0; i < chords.size();) {
          double to = chords[i].to;
          std::size_t j = i + 1;
          while (j < chords.size() && chords[j].from <= to) {
            to = std::max(to, chords[j].to);
            ++j;
          }
          sampled.Add(chords[i].from, to, kSample);
          i = j;
        }
      }
      sampled.Resolve();
      for (int x = sampled.First(); x <= sampled.Last(); ++x) {
        if (sampled.Marked(x)) {
          band.At(x, y) = sampled.At(x);
        }
      }
      if (!sampled.IsEmpty()) {
        band.Reached(y, sampled.First(), sampled.Last());
      }
      sampled.Clear();
    }
    band.Emit(rows);
  }
}

}  // namespace chart
