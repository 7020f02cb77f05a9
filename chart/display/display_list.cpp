#include "chart/display/display_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/fnv1a.h"
#include "chart/display/contrast.h"
#include "chart/scene/scene.h"

namespace chart {

namespace {

[[nodiscard]] PointF At(int x, int y) noexcept {
  return {static_cast<double>(x), static_cast<double>(y)};
}

// A straight line along a row or a column of logical pixels, both ends included, as the device
// pixels it covers.
void AddLine(DisplayList& list, PointF from, PointF to, Argb color, double width,
             Dashes dashes = {}) {
  list.commands.emplace_back(
      FillRect{DeviceLineRect(from, to, width, list.ratio), color, dashes, from.y == to.y});
}

void AddOutline(DisplayList& list, const Rect& rect, Argb color, double width, Dashes dashes = {}) {
  if (rect.IsEmpty()) {
    return;
  }
  for (const auto& [from, to] : OutlineEdges(rect)) {
    AddLine(list, from, to, color, width, dashes);
  }
}

void AddText(DisplayList& list, const TextBox& label, Argb color, HAlign horizontal,
             VAlign vertical, bool clip = false, bool upwards = false) {
  list.commands.emplace_back(Text{label.box, DeviceRect(label.box, list.ratio), label.text, color,
                                  horizontal, vertical, clip, upwards});
}

// Grid lines first, so that the frame and the curve lie over them.
void AddGrid(DisplayList& list, const Scene& scene) {
  const Rect& area = scene.Area();
  for (const LeftTick& tick : scene.leftTicks) {
    if (tick.grid) {
      AddLine(list, At(area.left, tick.row), At(area.Right(), tick.row), kGridColor, kHairline,
              kDots);
    }
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    if (tick.grid) {
      AddLine(list, At(tick.x, area.top), At(tick.x, area.Bottom()), kGridColor, kHairline, kDots);
    }
  }
}

void AddAxes(DisplayList& list, const Scene& scene) {
  const Rect& area = scene.Area();
  AddOutline(list, area.Grown(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth), kFrameColor,
             kAxisWidth);
  const auto axis = [&](PointF from, PointF to) {
    AddLine(list, from, to, kAxisColor, kAxisWidth);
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
    AddText(list, tick.label, kTextColor, HAlign::kCentre, VAlign::kCentre);
  }
  for (const BottomTick& tick : scene.bottomTicks) {
    AddText(list, tick.label, kTextColor, HAlign::kCentre, VAlign::kTop);
  }
}

// The chart's title above, the bottom axis's under its labels, the left axis's turned to read
// upwards beside its labels; the axis titles are cut at their boxes.
void AddTitles(DisplayList& list, const Scene& scene) {
  if (scene.bottomTitle) {
    AddText(list, *scene.bottomTitle, kTextColor, HAlign::kCentre, VAlign::kTop, true);
  }
  if (scene.leftTitle) {
    AddText(list, *scene.leftTitle, kTextColor, HAlign::kCentre, VAlign::kTop, true, true);
  }
  if (scene.title) {
    AddText(list, *scene.title, kTitleColor, HAlign::kCentre, VAlign::kTop);
  }
}

// The focus frame along the inside of `rect`: a solid ring, or the system's dots, each pixel
// drawn where its column and row add up to an even number, as the system's checkered pattern
// stands from the window's corner.
void AddFocus(DisplayList& list, const Rect& rect, const Overlay& overlay) {
  if (overlay.focusLook == FocusLook::kSystemDots) {
    const Rect r = DeviceRect(rect, list.ratio);
    if (r.IsEmpty()) {
      return;
    }
    const Argb face = overlay.face;
    constexpr int kFull = 0xff;
    const Argb inverted =
        Argb::Opaque(kFull - face.Red(), kFull - face.Green(), kFull - face.Blue());
    const auto dots = [&](const Rect& edge, bool alongRow) {
      const int phase = (edge.left + edge.top) & 1;
      list.commands.emplace_back(FillRect{edge, inverted, Dashes{1, 1, phase}, alongRow});
    };
    dots({r.left, r.top, r.width, 1}, true);
    dots({r.left, r.Bottom(), r.width, 1}, true);
    dots({r.left, r.top + 1, 1, r.height - 2}, false);
    dots({r.Right(), r.top + 1, 1, r.height - 2}, false);
    return;
  }
  const Argb color = FocusFrameColor(overlay.face, overlay.accent);
  const auto band = [&](const Rect& logical) {
    list.commands.emplace_back(FillRect{DeviceRect(logical, list.ratio), color, {}, true});
  };
  const auto width = static_cast<int>(kFocusWidth);
  band({rect.left, rect.top, rect.width, width});
  band({rect.left, rect.top + rect.height - width, rect.width, width});
  band({rect.left, rect.top + width, width, rect.height - 2 * width});
  band({rect.left + rect.width - width, rect.top + width, width, rect.height - 2 * width});
}

// The highlighted segment's ends in device pixels; none where it is not drawn.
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
  return std::pair{from, to};
}

// The rubber band's outline: its left and top lines stand on the band's first pixels, its
// right and bottom lines one past its last ones.
[[nodiscard]] Rect OutlineOf(const Rect& band) {
  return band.Grown(0, 0, 1, 1);
}

// What the mouse draws over the base: the highlighted segment and the zoom rectangle, which the
// pointer may drag beyond the plot area, over all.
void AppendOverlay(DisplayList& list, const Scene& scene, const Overlay& overlay) {
  if (overlay.highlight) {
    if (const auto ends = HighlightEnds(scene, *overlay.highlight)) {
      list.commands.emplace_back(SmoothLine{ends->first, ends->second, kHighlightWidth * list.ratio,
                                            overlay.highlightColor,
                                            DeviceRect(scene.Area(), list.ratio)});
    }
  }
  if (overlay.rubberBand) {
    AddOutline(list, OutlineOf(*overlay.rubberBand), kAxisColor, kHairline, kDashes);
  }
}

}  // namespace

// The base's key: its scene's, its face's and the focus's (with the accent and the look it is
// drawn in).
std::uint64_t BaseKeyOf(const Overlay& overlay) noexcept {
  const std::uint64_t focus = overlay.focused
                                  ? (std::uint64_t{overlay.accent.value} << 2U) |
                                        (overlay.focusLook == FocusLook::kSystemDots ? 2U : 0U) | 1U
                                  : 0;
  radoz::Fnv1a key;
  key.AddWord(overlay.curveKey);
  key.AddWord(overlay.face.value);
  key.AddWord(focus);
  return key.Value();
}

bool UsesCurveLayer(const DisplayList& list) noexcept {
  return std::any_of(list.commands.begin(), list.commands.end(),
                     [](const DrawCommand& c) { return std::holds_alternative<CurveLayer>(c); });
}

void ReplaceOverlay(DisplayList& list, const Scene& scene, const Overlay& overlay) {
  list.commands.resize(std::min(list.baseLength, list.commands.size()));
  AppendOverlay(list, scene, overlay);
}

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

Rect BoundsOf(const DrawCommand& command) noexcept {
  return std::visit(
      [](const auto& c) -> Rect {
        using Command = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<Command, FillRect>) {
          return c.rect;
        } else if constexpr (std::is_same_v<Command, Text>) {
          return c.device;
        } else if constexpr (std::is_same_v<Command, SmoothLine>) {
          // A squared-off end's corners, half the width beyond the end and half to the side
          // (half the width times the square root of two away), and a pixel of smoothing.
          const double reach = c.width / 2 * std::numbers::sqrt2 + 1;
          const double left = std::floor(std::min(c.from.x, c.to.x) - reach);
          const double top = std::floor(std::min(c.from.y, c.to.y) - reach);
          const double right = std::ceil(std::max(c.from.x, c.to.x) + reach);
          const double bottom = std::ceil(std::max(c.from.y, c.to.y) + reach);
          const Rect& clip = c.deviceClip;
          const auto within = [](double v, int low, int high) {
            return static_cast<int>(
                std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
          };
          const int l = within(left, clip.left, clip.left + clip.width);
          const int t = within(top, clip.top, clip.top + clip.height);
          const int r = within(right, clip.left, clip.left + clip.width);
          const int b = within(bottom, clip.top, clip.top + clip.height);
          return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
        } else if constexpr (std::is_same_v<Command, Polyline>) {
          return c.deviceClip;
        } else {
          return c.deviceArea;
        }
      },
      command);
}

DisplayList BuildDisplayList(const Scene& scene, const Overlay& overlay) {
  DisplayList list;
  list.size = scene.size;
  list.ratio = scene.mapping.Ratio();
  list.device = {static_cast<int>(std::ceil(scene.size.width * list.ratio)),
                 static_cast<int>(std::ceil(scene.size.height * list.ratio))};
  // The face, the frame's four sides, two axes, three titles, the focus frame's four, the
  // highlight, the band's four; a grid line, a tick and a label per tick; a polyline each or one
  // layer.
  constexpr std::size_t kFixedCommands = 19;
  list.commands.reserve(kFixedCommands + 3 * (scene.leftTicks.size() + scene.bottomTicks.size()) +
                        (scene.strokes.spans.empty() ? scene.strokes.polylines.size() : 1));
  list.commands.emplace_back(
      FillRect{Rect{0, 0, list.device.width, list.device.height}, overlay.face, {}, true});
  AddGrid(list, scene);
  AddAxes(list, scene);
  AddTitles(list, scene);
  AppendCurve(list, scene.strokes, scene.mapping.DeviceArea(), overlay.curveKey);
  // The focus frame keeps to the chart's edge, clear of the plot area where a hover draws, so
  // it belongs to the base: a hover need not draw it again.
  if (overlay.focused) {
    AddFocus(list,
             Rect{0, 0, scene.size.width, scene.size.height}.Grown(-kFocusInset, -kFocusInset,
                                                                   -kFocusInset, -kFocusInset),
             overlay);
  }
  list.baseLength = list.commands.size();
  list.baseKey = BaseKeyOf(overlay);
  AppendOverlay(list, scene, overlay);
  return list;
}

std::vector<Rect> OverlayBounds(const Scene& scene, const Overlay& overlay) {
  DisplayList list;
  list.ratio = scene.mapping.Ratio();
  AppendOverlay(list, scene, overlay);
  std::vector<Rect> bounds;
  bounds.reserve(list.commands.size());
  for (const DrawCommand& command : list.commands) {
    if (const Rect r = BoundsOf(command); !r.IsEmpty()) {
      bounds.push_back(r);
    }
  }
  return bounds;
}

}  // namespace chart
