// The curve's own rasteriser, by properties that hold wherever it runs: how much ink a line
// leaves and where, its ends, its joins, its clip, its colours, and the layer and wide lines
// built on it. Its pictures against Qt's are in curve_raster_qt_test.cpp.
#include "chart/raster/curve_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chart/raster/span_raster.h"
#include "colors.h"
#include "printers.h"

namespace chart {
namespace {

using testing::kBlue;
using testing::kRed;

// Pixels of its own, transparent, and a raster over them whose top left pixel stands at
// `origin` in device pixels.
class Pixels {
 public:
  explicit Pixels(Size size, Point origin = {})
      : m_size(size),
        m_pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)),
        m_raster(m_pixels.data(), static_cast<std::ptrdiff_t>(size.width * sizeof(std::uint32_t)),
                 size, origin) {}

  [[nodiscard]] SpanRaster& Raster() { return m_raster; }
  [[nodiscard]] Rect Whole() const {
    return {m_raster.Origin().x, m_raster.Origin().y, m_size.width, m_size.height};
  }
  [[nodiscard]] std::uint32_t& At(int x, int y) { return m_raster.At(x, y); }
  // How much of the pixel is covered, from its alpha.
  [[nodiscard]] double Cover(int x, int y) const { return (m_raster.At(x, y) >> 24U) / 255.0; }
  [[nodiscard]] double Ink() const {
    double ink = 0;
    for (int y = 0; y < m_size.height; ++y) {
      for (int x = 0; x < m_size.width; ++x) {
        ink += Cover(x, y);
      }
    }
    return ink;
  }
  [[nodiscard]] int Inked() const {
    int count = 0;
    for (std::uint32_t pixel : m_pixels) {
      count += pixel != 0 ? 1 : 0;
    }
    return count;
  }
  [[nodiscard]] const std::vector<std::uint32_t>& All() const { return m_pixels; }
  void Fill(std::uint32_t value) { std::fill(m_pixels.begin(), m_pixels.end(), value); }

 private:
  Size m_size;
  std::vector<std::uint32_t> m_pixels;
  SpanRaster m_raster;
};

constexpr Size kSide{64, 64};
// One pixel's rounding to 8 bits.
constexpr double kLevel = 0.5 / 255;
// Where a point is taken.
constexpr double kSubpixel = 1.0 / 64;

void Draw(Pixels& pixels, const std::vector<PointF>& points, Argb color = kRed) {
  DrawPolyline(pixels.Raster(), points, color, pixels.Whole());
}

struct SegmentCase {
  const char* name;
  PointF from;
  PointF to;
  friend void PrintTo(const SegmentCase& c, std::ostream* out) { *out << c.name; }
};

// Segments of every direction, ends on and off the pixels' middles and edges.
const std::array kSegments{
    SegmentCase{"AlongTheMiddleOfARow", {2.5, 3.5}, {12.5, 3.5}},
    SegmentCase{"OnTheEdgeBetweenTwoRows", {2, 3}, {12, 3}},
    SegmentCase{"Shallow", {2.3, 2.6}, {30.4, 9.1}},
    SegmentCase{"ShallowLeftwards", {50.7, 9.1}, {12.2, 22.8}},
    SegmentCase{"Steep", {5.2, 3.1}, {9.7, 40.6}},
    SegmentCase{"SteepUpwards", {40.9, 55.3}, {31.4, 7.7}},
    SegmentCase{"Diagonal", {3, 3}, {20, 20}},
    SegmentCase{"Short", {10.2, 10.9}, {10.6, 11.1}},
};

class SegmentInk : public ::testing::TestWithParam<SegmentCase> {};

// One pixel of ink at each step along the longer axis, spread across the two nearest pixels,
// and the line's ends reaching half a pixel beyond its points, no further.
TEST_P(SegmentInk, IsOnePixelPerStepAndReachesHalfAPixelBeyondTheEnds) {
  const SegmentCase& c = GetParam();
  Pixels pixels(kSide);
  Draw(pixels, {c.from, c.to});
  const bool alongX = std::abs(c.to.x - c.from.x) >= std::abs(c.to.y - c.from.y);
  const double from = alongX ? std::min(c.from.x, c.to.x) : std::min(c.from.y, c.to.y);
  const double to = alongX ? std::max(c.from.x, c.to.x) : std::max(c.from.y, c.to.y);
  EXPECT_NEAR(pixels.Ink(), to - from + 1, pixels.Inked() * kLevel + 2 * kSubpixel);
  for (int step = 0; step < kSide.width; ++step) {
    double ink = 0;
    for (int across = 0; across < kSide.width; ++across) {
      ink += alongX ? pixels.Cover(step, across) : pixels.Cover(across, step);
    }
    // How much of this step lies within the line's reach.
    const double expected =
        std::clamp(std::min(step + 1.0, to + 0.5) - std::max(step + 0.0, from - 0.5), 0.0, 1.0);
    EXPECT_NEAR(ink, expected, 2 * kLevel + kSubpixel) << "at step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Segments, SegmentInk, ::testing::ValuesIn(kSegments),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the ink of a step stands across the line, weighted by its pixels' cover.
[[nodiscard]] double MiddleAcross(const Pixels& pixels, int step, bool alongX) {
  double ink = 0;
  double moment = 0;
  for (int across = 0; across < kSide.width; ++across) {
    const double cover = alongX ? pixels.Cover(step, across) : pixels.Cover(across, step);
    ink += cover;
    moment += cover * (across + 0.5);
  }
  return moment / ink;
}

struct PlaceCase {
  const char* name;
  PointF from;
  PointF to;
  // Where the polyline's end stands, Qt samples the first segment half a pixel further on
  // (towards the larger coordinate) when the end lies in the lower half of its pixel, half a
  // pixel back when in the upper; segments between joins are sampled at the pixels' middles.
  double endShift;
  friend void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }
};

class SegmentPlace : public ::testing::TestWithParam<PlaceCase> {};

// The points taken at 1/64 of a pixel and the cover at 1/255 move a step's middle this far.
constexpr double kPlace = 0.03;

TEST_P(SegmentPlace, StandsOnTheLineAtEachStep) {
  const PlaceCase& c = GetParam();
  const bool alongX = std::abs(c.to.x - c.from.x) >= std::abs(c.to.y - c.from.y);
  const auto major = [&](PointF p) { return alongX ? p.x : p.y; };
  const auto minor = [&](PointF p) { return alongX ? p.y : p.x; };
  const double slope = (minor(c.to) - minor(c.from)) / (major(c.to) - major(c.from));
  const auto lineAt = [&](double at) { return minor(c.from) + (at - major(c.from)) * slope; };
  const int first = static_cast<int>(std::ceil(std::min(major(c.from), major(c.to)))) + 1;
  const int last = static_cast<int>(std::floor(std::max(major(c.from), major(c.to)))) - 2;
  // Alone, the segment starts and ends the polyline; in the middle of three, both its ends
  // are joins. The other two segments lie far away across.
  const PointF away = alongX ? PointF{0, 40} : PointF{40, 0};
  Pixels alone(kSide);
  Draw(alone, {c.from, c.to});
  Pixels joined(kSide);
  Draw(joined, {c.from + away, c.from, c.to, c.to + away});
  for (int step = first; step <= last; ++step) {
    const double middle = step + 0.5;
    EXPECT_NEAR(MiddleAcross(joined, step, alongX), lineAt(middle), kPlace) << "at step " << step;
    EXPECT_NEAR(MiddleAcross(alone, step, alongX), lineAt(middle + c.endShift), kPlace)
        << "at step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentPlace,
    ::testing::Values(PlaceCase{"RightFromTheLowerHalf", {2.25, 2.2}, {22.25, 12.2}, 0.5},
                      PlaceCase{"RightFromTheUpperHalf", {2.75, 2.2}, {22.75, 12.2}, -0.5},
                      // Drawn leftwards, the lower end is the last point.
                      PlaceCase{"LeftToTheLowerHalf", {22.7, 12.2}, {2.25, 2.2}, 0.5},
                      PlaceCase{"LeftToTheUpperHalf", {22.1, 2.2}, {2.6, 12.9}, -0.5},
                      PlaceCase{"DownFromTheLowerHalf", {2.2, 2.1}, {12.2, 22.1}, 0.5},
                      PlaceCase{"UpToTheUpperHalf", {12.2, 22.1}, {2.2, 2.8}, -0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The ink of each step along the longer axis, summed across.
[[nodiscard]] std::vector<double> StepInk(const Pixels& pixels) {
  std::vector<double> steps;
  for (int x = 0; x < kSide.width; ++x) {
    double ink = 0;
    for (int y = 0; y < kSide.height; ++y) {
      ink += pixels.Cover(x, y);
    }
    steps.push_back(ink);
  }
  return steps;
}

TEST(PolylineJoins, AreNotDrawnTwice) {
  // Through a point on the way, one pixel of ink at every step, as along the one segment; a
  // join inside a pixel's column leaves each segment half of that column, and where their
  // halves share a pixel they blend rather than add, as Qt's do.
  for (const double join : {21.0, 21.5}) {
    const PointF from{2.3, 4.1};
    const PointF to{40.7, 20.3};
    const PointF on{join, from.y + (join - from.x) * (to.y - from.y) / (to.x - from.x)};
    Pixels split(kSide);
    Draw(split, {from, on, to});
    const std::vector<double> steps = StepInk(split);
    for (int x = 2; x <= 40; ++x) {
      if (x == static_cast<int>(join) && join != std::floor(join)) {
        EXPECT_GE(steps[x], 0.5) << "at the join";
        EXPECT_LE(steps[x], 1 + 2 * kLevel) << "at the join";
      } else {
        EXPECT_NEAR(steps[x], 1, 2 * kLevel + kSubpixel) << "at step " << x << ", join at " << join;
      }
    }
  }
  // Round a corner, the ink of both segments' steps and of the two ends, less what they blend
  // in the corner's pixels; a join drawn as two ends would add a pixel's worth.
  Pixels corner(kSide);
  Draw(corner, {{2.5, 10.5}, {20.5, 10.5}, {30.5, 50.5}});
  EXPECT_LE(corner.Ink(), 18 + 40 + 1 + corner.Inked() * kLevel);
  EXPECT_GE(corner.Ink(), 18 + 40 + 0.5);
}

// Whether two pictures' pixels agree within `levels` in every channel.
[[nodiscard]] bool Alike(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                         int levels) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
      const int p = static_cast<int>((a[i] >> shift) & 0xffU);
      const int q = static_cast<int>((b[i] >> shift) & 0xffU);
      if (std::abs(p - q) > levels) {
        return false;
      }
    }
  }
  return true;
}

// The picture's mirror images that Qt's own drawing keeps: the points' order, the axes swapped,
// and a move by whole pixels.
TEST(PolylineSymmetry, KeepsItsPixelsReversedTransposedAndMoved) {
  std::mt19937 random(4);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 50; ++n) {
    std::vector<PointF> points;
    for (int i = 0; i < 6; ++i) {
      points.push_back({4 + unit(random) * 56, 4 + unit(random) * 56});
    }
    Pixels drawn(kSide);
    Draw(drawn, points);

    // Where the polyline crosses itself, the two layers of ink blend in the other order.
    Pixels reversed(kSide);
    Draw(reversed, std::vector<PointF>(points.rbegin(), points.rend()));
    EXPECT_TRUE(Alike(reversed.All(), drawn.All(), 1)) << "polyline " << n;

    std::vector<PointF> swapped;
    for (const PointF& p : points) {
      swapped.push_back({p.y, p.x});
    }
    Pixels transposed(kSide);
    Draw(transposed, swapped);
    int unlike = 0;
    for (int y = 0; y < kSide.height; ++y) {
      for (int x = 0; x < kSide.width; ++x) {
        unlike += transposed.At(y, x) != drawn.At(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(unlike, 0) << "polyline " << n;

    const Point by{-37, 25};
    std::vector<PointF> shifted;
    for (const PointF& p : points) {
      shifted.push_back({p.x + by.x, p.y + by.y});
    }
    Pixels moved(kSide, by);
    Draw(moved, shifted);
    EXPECT_EQ(moved.All(), drawn.All()) << "polyline " << n;
  }
}

TEST(PolylineClip, WritesNothingOutsideAndTheSameInside) {
  constexpr std::uint32_t kUntouched = 0x12345678U;
  const std::vector<PointF> points{{-20, 30.3}, {30.6, 2.2}, {50.1, 61.7}, {3.3, 44.4}};
  Pixels whole(kSide);
  Draw(whole, points);
  Pixels clipped(kSide);
  const Rect clip{9, 7, 40, 44};
  // Outside the clip nothing is read or written; inside the clip starts clear.
  clipped.Fill(kUntouched);
  for (int y = clip.top; y <= clip.Bottom(); ++y) {
    for (int x = clip.left; x <= clip.Right(); ++x) {
      clipped.At(x, y) = 0;
    }
  }
  DrawPolyline(clipped.Raster(), points, kRed, clip);
  for (int y = 0; y < kSide.height; ++y) {
    for (int x = 0; x < kSide.width; ++x) {
      const bool inside = clip.Contains({x, y});
      EXPECT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : kUntouched) << x << ", " << y;
    }
  }
}

// The pixels of a colour that is not opaque over a pixel GDI left: opaque in effect, its alpha
// byte zero.
TEST(PolylineColour, BlendsPremultipliedOverWhatIsThere) {
  const Argb halfBlue{0x800000ffU};
  Pixels clear(kSide);
  Draw(clear, {{2.5, 3.5}, {12.5, 3.5}}, halfBlue);
  EXPECT_EQ(clear.At(5, 3), Premultiplied(halfBlue));
  EXPECT_EQ(clear.At(5, 2), 0U);

  constexpr std::uint32_t kGdiGrey = 0x00c0c0c0U;
  Pixels onGrey(kSide);
  onGrey.Fill(kGdiGrey);
  Draw(onGrey, {{2, 3.5}, {12, 3.5}}, halfBlue);
  const std::uint32_t solid = onGrey.At(5, 3);
  // 0xc0 * (1 - 0x80 / 255) in red and green, plus the half blue in blue.
  EXPECT_NEAR((solid >> 16U) & 0xffU, 0xc0 * 127.0 / 255, 1);
  EXPECT_NEAR((solid >> 8U) & 0xffU, 0xc0 * 127.0 / 255, 1);
  EXPECT_NEAR(solid & 0xffU, 0x80 + 0xc0 * 127.0 / 255, 1);
  // Half of the end pixel, which the line reaches from 1.5: a quarter of the blue's strength.
  const std::uint32_t end = onGrey.At(1, 3);
  EXPECT_NEAR((end >> 16U) & 0xffU, 0xc0 * (1 - 64.0 / 255), 1);
  EXPECT_EQ(onGrey.At(5, 2), kGdiGrey);
}

TEST(PolylinePoints, LeavesOutWhatIsNoNumberAndCutsWhatLiesFar) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Pixels gap(kSide);
  Draw(gap, {{2.5, 3.5}, {12.5, 3.5}, {20.5, nan}, {30.5, 3.5}, {40.5, 3.5}});
  Pixels pieces(kSide);
  Draw(pieces, {{2.5, 3.5}, {12.5, 3.5}});
  DrawPolyline(pieces.Raster(), std::vector<PointF>{{30.5, 3.5}, {40.5, 3.5}}, kRed,
               pieces.Whole());
  // Neither end beside the gap is an end of the polyline, so it does not reach beyond it.
  EXPECT_NEAR(gap.Cover(12, 3), 0.5, kLevel);
  EXPECT_NEAR(gap.Cover(30, 3), 0.5, kLevel);
  EXPECT_NEAR(gap.Ink(), 10 + 0.5 + 10 + 0.5, gap.Inked() * kLevel);
  EXPECT_EQ(gap.Cover(20, 3), 0);
  EXPECT_GT(pieces.Ink(), gap.Ink());

  // A point a long way off draws the row it crosses all the way.
  Pixels far(kSide);
  Draw(far, {{-1e12, 3.5}, {30, 3.5}});
  for (int x = 0; x < 30; ++x) {
    EXPECT_EQ(far.Cover(x, 3), 1) << x;
  }
  EXPECT_NEAR(far.Cover(30, 3), 0.5, kLevel);
  EXPECT_NEAR(far.Ink(), 30.5, far.Inked() * kLevel);
}

TEST(WideLine, CoversItsAreaSquaredOffBeyondBothEnds) {
  Pixels flat(kSide);
  DrawWideLine(flat.Raster(), {3.5, 5.5}, {10.5, 5.5}, 3, kRed, flat.Whole());
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      // 1.5 pixels on every side of the way from 3.5 to 10.5: columns 2 to 11, rows 4 to 6.
      const bool inside = x >= 2 && x <= 11 && y >= 4 && y <= 6;
      EXPECT_EQ(flat.Cover(x, y), inside ? 1 : 0) << x << ", " << y;
    }
  }

  const PointF from{10.3, 7.9};
  const PointF to{44.1, 52.6};
  Pixels slanted(kSide);
  DrawWideLine(slanted.Raster(), from, to, 4.5, kRed, slanted.Whole());
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  EXPECT_NEAR(slanted.Ink(), 4.5 * (length + 4.5), slanted.Inked() * kLevel);
  Pixels reversed(kSide);
  DrawWideLine(reversed.Raster(), to, from, 4.5, kRed, reversed.Whole());
  for (std::size_t i = 0; i < slanted.All().size(); ++i) {
    EXPECT_NEAR(reversed.All()[i] >> 24U, slanted.All()[i] >> 24U, 1) << i;
  }

  Pixels none(kSide);
  DrawWideLine(none.Raster(), from, from, 3, kRed, none.Whole());
  EXPECT_EQ(none.Inked(), 0);

  // From a point a long way off, the rows it crosses all the way, as from the picture's edge.
  Pixels far(kSide);
  DrawWideLine(far.Raster(), {-1e12, 5.5}, {10.5, 5.5}, 3, kRed, far.Whole());
  Pixels near(kSide);
  DrawWideLine(near.Raster(), {-10, 5.5}, {10.5, 5.5}, 3, kRed, near.Whole());
  EXPECT_EQ(far.All(), near.All());
  EXPECT_EQ(far.Cover(0, 4), 1);
  EXPECT_EQ(far.Cover(11, 6), 1);
  EXPECT_EQ(far.Cover(12, 5), 0);
}

TEST(BlendLayer, BlendsWhereTheTwoOverlapOnly) {
  constexpr std::uint32_t kGdiFace = 0x00f0f0f0U;
  Pixels frame({8, 6});
  frame.Fill(kGdiFace);
  Pixels layer({4, 4}, {6, 4});
  layer.At(0, 0) = Premultiplied(kRed);
  layer.At(1, 0) = Premultiplied(kBlue.WithAlpha(0x40));
  layer.At(0, 1) = Premultiplied(kBlue);  // at (6, 5), inside
  layer.At(0, 2) = Premultiplied(kBlue);  // at (6, 6), below the frame
  BlendLayer(frame.Raster(), layer.Raster());
  EXPECT_EQ(frame.At(6, 4), Premultiplied(kRed));
  const std::uint32_t quarter = frame.At(7, 4);
  EXPECT_NEAR((quarter >> 16U) & 0xffU, 0xf0 * (1 - 0x40 / 255.0), 1);
  EXPECT_NEAR(quarter & 0xffU, 0x40 + 0xf0 * (1 - 0x40 / 255.0), 1);
  EXPECT_EQ(frame.At(6, 5), Premultiplied(kBlue));
  int untouched = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      untouched += frame.At(x, y) == kGdiFace ? 1 : 0;
    }
  }
  EXPECT_EQ(untouched, 8 * 6 - 3);
}

[[nodiscard]] CurveStrokes SpanAndCrossing(Argb spanColor) {
  CurveStrokes strokes;
  strokes.spans.push_back({13, 4.5, 30.25, spanColor});
  strokes.points = {{2.5, 20.5}, {30.5, 20.5}};
  strokes.polylines.push_back({0, 2, kRed});
  return strokes;
}

TEST(CurveLayer, WritesTheSpansOnAClearLayerAndThePolylinesOverThem) {
  Pixels pixels({32, 32}, {10, 2});
  pixels.Fill(0xffffffffU);  // what the last frame left
  const CurveStrokes strokes = SpanAndCrossing(kBlue);
  RenderCurveLayer(pixels.Raster(), strokes);

  Pixels expected({32, 32}, {10, 2});
  expected.Raster().Fill(strokes.spans);
  DrawPolyline(expected.Raster(), strokes.points, kRed, expected.Whole());
  EXPECT_EQ(pixels.All(), expected.All());
  // The span's column in the line's row: red over blue.
  EXPECT_EQ(pixels.At(3, 18), Premultiplied(kRed));
  EXPECT_EQ(pixels.At(3, 10), Premultiplied(kBlue));
  EXPECT_EQ(pixels.At(4, 10), 0U);
}

// A wide curve of the given points and spans in red, as its layer is rendered.
[[nodiscard]] CurveStrokes Wide(double width, std::vector<std::vector<PointF>> lines,
                                std::vector<CurveStrokes::Span> spans = {}) {
  CurveStrokes strokes;
  strokes.width = width;
  for (const std::vector<PointF>& line : lines) {
    strokes.polylines.push_back({strokes.points.size(), line.size(), kRed});
    strokes.points.insert(strokes.points.end(), line.begin(), line.end());
  }
  strokes.spans = std::move(spans);
  return strokes;
}

[[nodiscard]] Pixels Layer(const CurveStrokes& strokes, Point origin = {}) {
  Pixels pixels(kSide, origin);
  RenderCurveLayer(pixels.Raster(), strokes);
  return pixels;
}

// How much of each pixel of a row the layer covers, left to right.
[[nodiscard]] std::vector<double> CoverOfRow(const Pixels& pixels, int y, int from, int to) {
  std::vector<double> cover;
  for (int x = from; x <= to; ++x) {
    cover.push_back(std::round(pixels.Cover(x, y) * 100) / 100);
  }
  return cover;
}

TEST(WideCurve, CoversItsWidthAcrossAndEndsSquareAtItsPoints) {
  // Two pixels wide along row 10's middle: half of row 9, row 10, half of row 11; from x = 5 to
  // 20.25.
  const Pixels along = Layer(Wide(2, {{{5, 10.5}, {20.25, 10.5}}}));
  EXPECT_EQ(CoverOfRow(along, 9, 3, 21), (std::vector<double>{0, 0, .5, .5, .5, .5, .5, .5, .5, .5,
                                                              .5, .5, .5, .5, .5, .5, .5, .13, 0}));
  EXPECT_EQ(CoverOfRow(along, 10, 3, 21),
            (std::vector<double>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, .25, 0}));
  EXPECT_NEAR(along.Cover(10, 11), 0.5, kLevel);
  EXPECT_EQ(along.Cover(10, 12), 0);
  EXPECT_NEAR(along.Ink(), 2 * 15.25, along.Inked() * kLevel);
  // Down a column, 1.5 wide: three quarters of its neighbours' halves.
  const Pixels down = Layer(Wide(1.5, {{{30.5, 4}, {30.5, 40}}}));
  EXPECT_EQ(CoverOfRow(down, 20, 28, 32), (std::vector<double>{0, .25, 1, .25, 0}));
  EXPECT_EQ(down.Cover(30, 3), 0);
  EXPECT_EQ(down.Cover(30, 40), 0);
  // Slanted, it covers its length times its width.
  const PointF from{10.3, 7.9};
  const PointF to{44.1, 52.6};
  const Pixels slanted = Layer(Wide(3, {{from, to}}));
  EXPECT_NEAR(slanted.Ink(), 3 * std::hypot(to.x - from.x, to.y - from.y), 0.01 * slanted.Ink());
}

struct OnceCase {
  const char* name;
  CurveStrokes strokes;
  CurveStrokes once;  // what covers the same without overlapping itself
};

class WideOverlaps : public ::testing::TestWithParam<OnceCase> {};

// Where strokes overlap, a pixel is covered once: no ink is doubled and no edge darkened.
TEST_P(WideOverlaps, CoverAPixelOnce) {
  const OnceCase& c = GetParam();
  const Pixels drawn = Layer(c.strokes);
  const Pixels once = Layer(c.once);
  for (std::size_t i = 0; i < drawn.All().size(); ++i) {
    ASSERT_EQ(drawn.All()[i], once.All()[i])
        << "pixel " << i % kSide.width << ", " << i / kSide.width;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, WideOverlaps,
    ::testing::Values(
        OnceCase{"BackAndForth", Wide(2, {{{5.3, 10.7}, {40.1, 30.2}, {5.3, 10.7}, {40.1, 30.2}}}),
                 Wide(2, {{{5.3, 10.7}, {40.1, 30.2}}})},
        OnceCase{"TwoPolylinesOverEachOther",
                 Wide(2, {{{5.3, 10.7}, {40.1, 30.2}}, {{5.3, 10.7}, {40.1, 30.2}}}),
                 Wide(2, {{{5.3, 10.7}, {40.1, 30.2}}})},
        OnceCase{"PolylineInsideASpan",
                 Wide(2, {{{20.5, 12.3}, {20.5, 30.8}}}, {{20, 10.2, 40, kRed}}),
                 Wide(2, {}, {{20, 10.2, 40, kRed}})},
        // Spans of neighbouring columns overlap by half a pixel on each side of their own.
        OnceCase{"NeighbouringSpans", Wide(2, {}, {{20, 10.25, 40, kRed}, {21, 10.25, 40, kRed}}),
                 Wide(3, {{{21, 10.25}, {21, 40}}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideCurve, BevelsItsJoinsOnTheOuterSide) {
  // A right angle, 4 wide: the two legs' rectangles, less the square they share inside the
  // corner, and half the square outside it.
  const PointF corner{40.5, 10.5};
  const Pixels turned = Layer(Wide(4, {{{10.5, 10.5}, corner, {40.5, 50.5}}}));
  EXPECT_NEAR(turned.Ink(), 4 * 30 + 4 * 40 - 4 + 2, turned.Inked() * kLevel);
  // The bevel runs from the top leg's outer edge at (40.5, 8.5) to the right leg's at
  // (42.5, 10.5); a mitre would cover the pixels up to (42.5, 8.5).
  EXPECT_NEAR(turned.Cover(40, 8), 0.375, kLevel);
  EXPECT_NEAR(turned.Cover(41, 9), 0.5, kLevel);
  EXPECT_NEAR(turned.Cover(41, 10), 1, kLevel);
  EXPECT_NEAR(turned.Cover(42, 10), 0.375, kLevel);
  EXPECT_EQ(turned.Cover(41, 8), 0);
  EXPECT_EQ(turned.Cover(42, 8), 0);
  EXPECT_EQ(turned.Cover(42, 9), 0);
  // Straight on, a join adds nothing: the same as one segment.
  const Pixels straight = Layer(Wide(2, {{{5.5, 20.25}, {20.5, 20.25}, {50.5, 20.25}}}));
  const Pixels one = Layer(Wide(2, {{{5.5, 20.25}, {50.5, 20.25}}}));
  EXPECT_EQ(straight.All(), one.All());
}

TEST(WideCurve, LeavesOutNoNumbersAndKeepsToItsRaster) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Pixels gap =
      Layer(Wide(2, {{{5.5, 10.5}, {20.5, 10.5}, {30.5, nan}, {40.5, 10.5}, {50.5, 10.5}}}));
  const Pixels apart = Layer(Wide(2, {{{5.5, 10.5}, {20.5, 10.5}}, {{40.5, 10.5}, {50.5, 10.5}}}));
  EXPECT_EQ(gap.All(), apart.All());

  // A layer whose top left pixel is the device's (20, 30): the curve in device pixels lands
  // at its own place, and what lies outside is cut.
  const Pixels moved = Layer(Wide(2, {{{10.5, 40.5}, {100.5, 40.5}}}), {20, 30});
  EXPECT_EQ(moved.Cover(0, 10), 1);
  EXPECT_EQ(moved.Cover(63, 10), 1);
  EXPECT_NEAR(moved.Cover(0, 9), 0.5, kLevel);
  EXPECT_NEAR(moved.Ink(), 2 * 64, moved.Inked() * kLevel);

  // Far outside, a span and a polyline's end: what lies inside is drawn as it would be.
  const Pixels far =
      Layer(Wide(2, {{{10.5, 20.5}, {1e12, 20.5}}}, {{1'000'000'000'000'000, 5, 30, kRed}}));
  const Pixels near = Layer(Wide(2, {{{10.5, 20.5}, {100.5, 20.5}}}));
  EXPECT_EQ(far.All(), near.All());
}

TEST(WideCurve, BlendsEachColourOverTheOnesBefore) {
  const CurveStrokes strokes = Wide(2, {{{5.5, 20.5}, {40.5, 20.5}}}, {{20, 4.25, 30.25, kBlue}});
  Pixels layer = Layer(strokes);
  // The span first, the polyline over it: red where it crosses the span, blue above.
  EXPECT_EQ(layer.At(20, 20), Premultiplied(kRed));
  EXPECT_EQ(layer.At(20, 10), Premultiplied(kBlue));
  // Half the red over the blue on the polyline's edge in the span's column.
  const std::uint32_t edge = layer.At(20, 19);
  EXPECT_NEAR((edge >> 16U) & 0xffU, 0x80, 1);
  EXPECT_NEAR(edge & 0xffU, 0x80, 1);
  EXPECT_EQ(edge >> 24U, 0xffU);
}

TEST(CurveReplay, KeepsTheLayerWhileItsKeyStays) {
  const Rect area{10, 2, 32, 32};
  const CurveStrokes blue = SpanAndCrossing(kBlue);
  const CurveStrokes green = SpanAndCrossing(testing::kGreen);
  CurveReplay replay;
  const auto frame = [&](const CurveStrokes& strokes, std::uint64_t key) {
    Pixels pixels({48, 40});
    replay.Draw(pixels.Raster(), CurveLayer{area, key, &strokes});
    return pixels.At(13, 12);
  };
  EXPECT_EQ(frame(blue, 1), Premultiplied(kBlue));
  // The same key stands for the same strokes: the kept layer is blended as it is.
  EXPECT_EQ(frame(green, 1), Premultiplied(kBlue));
  EXPECT_EQ(frame(green, 2), Premultiplied(testing::kGreen));
  replay.Forget();
  EXPECT_EQ(frame(blue, 2), Premultiplied(kBlue));
}

TEST(CurveReplay, DrawsSmoothLinesInDevicePixelsWithinTheirClip) {
  // At a ratio of 1.5 the logical clip 4..13 holds the device pixels whose middles lie in
  // 6..21: columns 6 to 20.
  constexpr double kRatio = 1.5;
  CurveReplay replay;
  Pixels wide({40, 40});
  replay.Draw(wide.Raster(), SmoothLine{kRatio * PointF{0, 10}, kRatio * PointF{30, 10}, 3 * kRatio,
                                        kRed, DeviceRect(Rect{4, 0, 10, 30}, kRatio)});
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(wide.Cover(x, 15), x >= 6 && x <= 20 ? 1 : 0) << x;
  }
  // 4.5 device pixels wide around row 15.
  EXPECT_NEAR(wide.Ink(), 15 * 4.5, wide.Inked() * kLevel);
}

// A rectangle of logical pixels covers the device pixels whose middles lie inside it; a middle
// that lies on an edge belongs to the rectangle right of or below that edge, so that two
// rectangles side by side share no pixel and leave none out at any ratio.
TEST(DeviceRect, TakesThePixelsWhoseMiddlesLieInside) {
  struct Case {
    Rect logical;
    double ratio;
    Rect device;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, 1.0, {10, 20, 30, 40}},
      {{10, 20, 30, 40}, 2.0, {20, 40, 60, 80}},
      // Edges at 1.5 and 4.5: the middles 1.5, 2.5, 3.5.
      {{1, 1, 2, 2}, 1.5, {1, 1, 3, 3}},
      // Edges at 3 and 4.5 across, 4.5 and 6 down.
      {{2, 3, 1, 1}, 1.5, {3, 4, 1, 2}},
      // Edges at 1.25 and 5: the middles 1.5 to 4.5.
      {{1, 1, 3, 3}, 1.25, {1, 1, 4, 4}},
      // Edges at 2.5 and 5: the middle 2.5 on the left edge is in, 5.5 is out.
      {{2, 2, 2, 2}, 1.25, {2, 2, 3, 3}},
      // Edges at 3.5 and 7: the middles 3.5 to 6.5.
      {{2, 2, 2, 2}, 1.75, {3, 3, 4, 4}},
      {{0, 0, 0, 0}, 1.5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceRect(c.logical, c.ratio), c.device)
        << c.logical.left << "," << c.logical.top << " " << c.logical.width << "x"
        << c.logical.height << " at " << c.ratio;
  }
}

}  // namespace
}  // namespace chart
