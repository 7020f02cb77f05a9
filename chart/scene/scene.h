#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/scene/curve.h"
#include "chart/scene/plot_mapping.h"
#include "chart/values/axis_range.h"
#include "chart/values/geometry.h"
#include "chart/values/number_format.h"
#include "chart/values/text_measure.h"

namespace chart {

class LineSeries;

// Everything a frame of the chart depends on but the pointer.
struct SceneInput {
  Size size;
  double ratio = 1;  // device pixels per logical pixel of the device painted on
  const TextMeasure* text = nullptr;
  std::string title;  // UTF-8, as every text of the chart
  std::string bottomTitle;
  std::string leftTitle;
  const LineSeries* series = nullptr;
  AxisRange bottom;
  AxisRange left;
  NumberFormat numbers;  // how the left axis's labels write their values
};

// A text and the box it stands centred in, in logical pixels.
struct TextBox {
  Rect box;
  std::string text;
};

// A left-axis label at a value, the row of its tick, and whether a grid line crosses the area
// there (never in the area's outermost rows, beside the frame).
struct LeftTick {
  double value;
  int row;
  TextBox label;
  bool grid;
};

// A bottom-axis label under the point of `index`, the column of its tick, and its grid line.
struct BottomTick {
  std::size_t index;
  int x;
  TextBox label;
  bool grid;
};

// What one frame of the chart shows, laid out: the plotting area and its mapping, the titles,
// the axes' ticks and labels, and the curve reduced to the device's pixels. No two texts'
// boxes overlap: a left label that would touch another text is left out. A title fits its
// room: the chart's width within the margins, the area's width or its height (Fitted).
struct Scene {
  Scene(Size frameSize, const PlotMapping& plotMapping, int lineHeight)
      : size(frameSize), mapping(plotMapping), textHeight(lineHeight) {}

  Size size;
  PlotMapping mapping;
  int textHeight;
  std::optional<TextBox> title;
  std::optional<TextBox> bottomTitle;  // clipped to its box
  std::optional<TextBox> leftTitle;    // turned to read upwards, clipped to its box
  std::vector<LeftTick> leftTicks;
  std::vector<BottomTick> bottomTicks;
  std::vector<CurvePoint> curve;  // the reduced curve, in device pixels
  CurveStrokes strokes;

  [[nodiscard]] const Rect& Area() const noexcept { return mapping.Area(); }
};

// `text` as it fits in `room` pixels: whole where it fits, else as much of its beginning as fits
// with "…" after it, cut between letters (never inside a UTF-8 character nor before a
// combining mark) and without the blanks before the cut; nothing where not even "…" fits.
[[nodiscard]] std::string Fitted(std::string_view text, int room, const TextMeasure& measure);

// Lays the frame out. Costs a pass over the area's device columns, not over the points.
[[nodiscard]] Scene BuildScene(const SceneInput& input);

// The layout's fixed measures, in logical pixels, for the display list and the tests.
inline constexpr int kFrameWidth = 1;
inline constexpr int kTickLength = 4;
inline constexpr int kMargin = 4;

}  // namespace chart
