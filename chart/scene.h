#pragma once

#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "chart/axis_range.h"
#include "chart/curve.h"
#include "chart/plot_mapping.h"

namespace chart {

class LineSeries;

// How wide and high the chart's texts are, in logical pixels.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  [[nodiscard]] virtual int Height() const = 0;
  [[nodiscard]] virtual int Width(const QString& text) const = 0;
};

// Everything a frame of the chart depends on but the pointer.
struct SceneInput {
  QSize size;
  double ratio = 1;  // device pixels per logical pixel of the device painted on
  const TextMeasure* text = nullptr;
  QString title;
  QString bottomTitle;
  QString leftTitle;
  const LineSeries* series = nullptr;
  AxisRange bottom;
  AxisRange left;
  QLocale locale;
};

// A text and the box it stands centred in, in logical pixels.
struct TextBox {
  QRect box;
  QString text;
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
// boxes overlap: a left label that would touch another text is left out.
struct Scene {
  Scene(QSize frameSize, const PlotMapping& plotMapping, int lineHeight)
      : size(frameSize), mapping(plotMapping), textHeight(lineHeight) {}

  QSize size;
  PlotMapping mapping;
  int textHeight;
  std::optional<TextBox> title;
  std::optional<TextBox> bottomTitle;  // clipped to its box
  std::optional<TextBox> leftTitle;    // turned to read upwards, clipped to its box
  std::vector<LeftTick> leftTicks;
  std::vector<BottomTick> bottomTicks;
  std::vector<CurvePoint> curve;  // the reduced curve, in device pixels
  CurveStrokes strokes;

  [[nodiscard]] const QRect& Area() const noexcept { return mapping.Area(); }
};

// Lays the frame out. Costs a pass over the area's device columns, not over the points.
[[nodiscard]] Scene BuildScene(const SceneInput& input);

// The layout's fixed measures, in logical pixels, for the painter and the tests.
inline constexpr int kFrameWidth = 1;
inline constexpr int kTickLength = 4;
inline constexpr int kMargin = 4;

}  // namespace chart
