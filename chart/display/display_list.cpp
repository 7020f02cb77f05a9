#include "chart/display/display_list.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "chart/display/contrast.h"
#include "chart/scene/scene.h"

namespace chart {

namespace {

[[nodiscard]] PointF At(int x, int y) noexcept {
  return {static_cast<double>(x), static_cast<double>(y)};
}

// Grid lines first, so that the frame and the curve lie over them.
void AddGrid(DisplayList& list, const Scene& scene) {
  const Rect& area = scene.Area();
  const auto dotted = [&](PointF from, PointF to) {
    list.commands.emplace_back(Line{from, to, kGridColor, kHairline, Dash::kDot, false, {}});
  };
  for (const LeftTick& tick : scene.leftTicks) {
    if (tick.grid) {
      dotted(At(area.left, tick.row), At(area.Right(), tick.row));
    }
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    if (tick.grid) {
      dotted(At(tick.x, area.top), At(tick.x, area.Bottom()));
    }
  }
}

void AddAxes(DisplayList& list, const Scene& scene) {
  const Rect& area = scene.Area();
  list.commands.emplace_back(RectOutline{
      area.Grown(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth), kFrameColor, kAxisWidth});
  const auto axis = [&](PointF from, PointF to) {
    list.commands.emplace_back(Line{from, to, kAxisColor, kAxisWidth, Dash::kSolid, false, {}});
  };
  const int axisX = area.left - kFrameWidth;
  const int axisY = area.Bottom() + kFrameWidth;
  axis(At(axisX, area.top - kFrameWidth), At(axisX, axisY));
  axis(At(axisX, axisY), At(area.Right() + kFrameWidth, axisY));
  for (const LeftTick& tick : scene.leftTicks) {
    axis(At(axisX - kTickLength, tick.row), At(axisX - 1, tick.row));
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    axis(At(tick.x, axisY + 1), At(tick.x, axisY + kTickLength));
  }
  for (const LeftTick& tick : scene.leftTicks) {
    list.commands.emplace_back(
        Text{tick.label.box, tick.label.text, kTextColor, HAlign::kCentre, VAlign::kCentre});
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    list.commands.emplace_back(Text{tick.label.box, tick.label.text, kTextColor});
  }
}

// The chart's title above, the bottom axis's under its labels, the left axis's turned to read
// upwards beside its labels; the axis titles are cut at their boxes.
void AddTitles(DisplayList& list, const Scene& scene) {
  if (scene.bottomTitle) {
    list.commands.emplace_back(Text{scene.bottomTitle->box, scene.bottomTitle->text, kTextColor,
                                    HAlign::kCentre, VAlign::kTop, true});
  }
  if (scene.leftTitle) {
    list.commands.emplace_back(Text{scene.leftTitle->box, scene.leftTitle->text, kTextColor,
                                    HAlign::kCentre, VAlign::kTop, true, true});
  }
  if (scene.title) {
    list.commands.emplace_back(Text{scene.title->box, scene.title->text, kTitleColor});
  }
}

// The highlighted segment's ends in logical pixels; none where it is not drawn.
[[nodiscard]] std::optional<std::pair<PointF, PointF>> HighlightEnds(const Scene& scene,
                                                                     std::size_t end) {
  if (end == 0 || end >= scene.curve.size()) {
    return std::nullopt;
  }
  const PointF from = scene.curve[end - 1].position;
  const PointF to = scene.curve[end].position;
  if (!std::isfinite(from.y) || !std::isfinite(to.y)) {
    return std::nullopt;
  }
  const double ratio = scene.mapping.Ratio();
  return std::pair{from / ratio, to / ratio};
}

void AddHighlight(DisplayList& list, const Scene& scene, std::size_t end, Argb color) {
  if (const auto ends = HighlightEnds(scene, end)) {
    list.commands.emplace_back(
        Line{ends->first, ends->second, color, kHighlightWidth, Dash::kSolid, true, scene.Area()});
  }
}

// The rubber band's outline: its left and top lines stand on the band's first pixels, its
// right and bottom lines one past its last ones.
[[nodiscard]] Rect OutlineOf(const Rect& band) {
  return band.Grown(0, 0, 1, 1);
}

// The base's key: its scene's, its face's and the focus's (with the accent it is drawn in).
[[nodiscard]] std::uint64_t BaseKey(const Overlay& overlay) {
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  const std::uint64_t focus =
      overlay.focused ? (std::uint64_t{overlay.accent.value} << 1U) | 1U : 0;
  return (((overlay.curveKey * kPrime) ^ overlay.face.value) * kPrime) ^ focus;
}

}  // namespace

Rect DeviceLineRect(PointF from, PointF to, double width, double ratio) noexcept {
  const bool alongRow = from.y == to.y;
  if (!alongRow && from.x != to.x) {
    return {};
  }
  const double low = alongRow ? std::min(from.x, to.x) : std::min(from.y, to.y);
  const double high = alongRow ? std::max(from.x, to.x) : std::max(from.y, to.y);
  const double at = alongRow ? from.y : from.x;
  const int across = DeviceLineWidth(width, ratio);
  int start = 0;
  int acrossStart = 0;
  int end = 0;
  if (width == kHairline) {
    // One device pixel: the one each logical position falls in.
    const auto pixel = [ratio](double v) { return static_cast<int>(std::floor(v * ratio)); };
    acrossStart = pixel(at);
    start = pixel(low);
    end = pixel(high) + 1;
  } else {
    // Where a line standing at the logical position v begins across: the first device pixel
    // whose middle lies past its centred pen's edge.
    const auto standsAt = [ratio, across](double v) {
      constexpr double kMiddle = 0.5;
      return static_cast<int>(std::floor(v * ratio - across / 2.0 - kMiddle)) + 1;
    };
    acrossStart = standsAt(at);
    // Along, the pixels between the lines that would stand just before its first and just
    // after its last logical pixel: a tick meets its axis, and a corner closes, without a gap.
    start = standsAt(low - 1) + across;
    end = standsAt(high + 1);
  }
  return alongRow ? Rect{start, acrossStart, end - start, across}
                  : Rect{acrossStart, start, across, end - start};
}

std::array<std::pair<PointF, PointF>, 4> OutlineEdges(const Rect& rect) noexcept {
  const PointF topLeft = At(rect.left, rect.top);
  const PointF topRight = At(rect.Right(), rect.top);
  const PointF bottomLeft = At(rect.left, rect.Bottom());
  const PointF bottomRight = At(rect.Right(), rect.Bottom());
  return {std::pair{topLeft, topRight}, std::pair{bottomLeft, bottomRight},
          std::pair{topLeft, bottomLeft}, std::pair{topRight, bottomRight}};
}

void AppendCurve(DisplayList& list, const CurveStrokes& strokes, const Rect& deviceArea,
                 std::uint64_t key) {
  // Hairline polylines alone are drawn straight onto the frame: a layer would only add its fill
  // and blend. Spans need the layer, and the polylines go into it with them; so does a wide
  // curve, whose strokes are covered together.
  if (strokes.spans.empty() && strokes.polylines.empty()) {
    return;
  }
  if (!strokes.spans.empty() || strokes.IsWide()) {
    list.commands.emplace_back(CurveLayer{deviceArea, key, &strokes});
    return;
  }
  for (const CurveStrokes::Polyline& line : strokes.polylines) {
    list.commands.emplace_back(Polyline{std::span(strokes.points).subspan(line.first, line.count),
                                        line.color, deviceArea});
  }
}

DisplayList BuildDisplayList(const Scene& scene, const Overlay& overlay) {
  DisplayList list;
  list.size = scene.size;
  list.ratio = scene.mapping.Ratio();
  // The face, the frame, two axes, three titles, the highlight, the band; a grid line, a tick
  // and a label per tick; a polyline each or one layer.
  constexpr std::size_t kFixedCommands = 9;
  list.commands.reserve(kFixedCommands + 3 * (scene.leftTicks.size() + scene.bottomTicks.size()) +
                        (scene.strokes.spans.empty() ? scene.strokes.polylines.size() : 1));
  list.commands.emplace_back(
      FillRect{Rect{0, 0, scene.size.width, scene.size.height}, overlay.face});
  AddGrid(list, scene);
  AddAxes(list, scene);
  AddTitles(list, scene);
  AppendCurve(list, scene.strokes, scene.mapping.DeviceArea(), overlay.curveKey);
  // The focus frame keeps to the chart's edge, clear of the plot area where a hover draws, so
  // it belongs to the base: a hover need not draw it again.
  if (overlay.focused) {
    list.commands.emplace_back(
        FocusFrame{Rect{0, 0, scene.size.width, scene.size.height}.Grown(
                       -kFocusInset, -kFocusInset, -kFocusInset, -kFocusInset),
                   FocusFrameColor(overlay.face, overlay.accent), kFocusWidth});
  }
  list.baseLength = list.commands.size();
  list.baseKey = BaseKey(overlay);
  if (overlay.highlight) {
    AddHighlight(list, scene, *overlay.highlight, overlay.highlightColor);
  }
  if (overlay.rubberBand) {
    list.commands.emplace_back(
        RectOutline{OutlineOf(*overlay.rubberBand), kAxisColor, kHairline, Dash::kDash});
  }
  return list;
}

std::optional<Rect> HighlightArea(const Scene& scene, std::size_t end) {
  const auto ends = HighlightEnds(scene, end);
  if (!ends) {
    return std::nullopt;
  }
  // Half the width to each side and beyond each end, and a pixel of smoothing.
  const double reach = kHighlightWidth / 2 + 1;
  const Rect& area = scene.Area();
  const auto clamped = [](double v, int low, int high) {
    return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
  };
  const int left = clamped(std::floor(std::min(ends->first.x, ends->second.x) - reach), area.left,
                           area.Right() + 1);
  const int top = clamped(std::floor(std::min(ends->first.y, ends->second.y) - reach), area.top,
                          area.Bottom() + 1);
  const int right = clamped(std::ceil(std::max(ends->first.x, ends->second.x) + reach),
                            area.left - 1, area.Right());
  const int bottom = clamped(std::ceil(std::max(ends->first.y, ends->second.y) + reach),
                             area.top - 1, area.Bottom());
  if (right < left || bottom < top) {
    return std::nullopt;
  }
  return Rect::Spanning({left, top}, {right, bottom});
}

std::vector<Rect> RubberBandArea(const Rect& band) {
  const Rect outline = OutlineOf(band);
  const Rect around = outline.Grown(1, 1, 1, 1);
  constexpr int kSide = 3;  // the outline's pixel and one on each side
  return {Rect{around.left, around.top, around.width, kSide},
          Rect{around.left, around.Bottom() - kSide + 1, around.width, kSide},
          Rect{around.left, around.top, kSide, around.height},
          Rect{around.Right() - kSide + 1, around.top, kSide, around.height}};
}

}  // namespace chart
