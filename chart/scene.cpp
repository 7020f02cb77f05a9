#include "chart/scene.h"

#include <algorithm>
#include <cmath>

#include "chart/axis_scale.h"
#include "chart/line_series.h"

namespace chart {

namespace {

constexpr int kTextGap = 3;
constexpr int kLeftLabelGap = 2;
constexpr double kBottomLabelGap = 8;

struct Frame {
  int top;
  int bottom;  // room below the area
};

[[nodiscard]] Frame VerticalFrame(const SceneInput& in, int text) {
  const int top = kMargin + (in.title.isEmpty() ? 0 : text + kTextGap) + kFrameWidth;
  const int bottom = kFrameWidth + kTickLength + kTextGap + text +
                     (in.bottomTitle.isEmpty() ? 0 : kTextGap + text) + kMargin;
  return {top, bottom};
}

// The room right of the area: half the label of the last point that can show, which stands
// at the right edge.
[[nodiscard]] int RightRoom(const SceneInput& in) {
  const std::size_t count = in.series->Count();
  std::size_t lastShown = 0;
  if (count > 0) {
    const double end = std::floor(in.bottom.max);
    lastShown = !(end > 0) ? 0 : std::min(static_cast<std::size_t>(std::min(end, 1e18)), count - 1);
  }
  const QString lastLabel = count > 0 ? in.series->Label(lastShown) : QStringLiteral("0");
  return kMargin + (in.text->Width(lastLabel) + 1) / 2 + kFrameWidth;
}

[[nodiscard]] std::vector<BottomTick> PlaceBottomTicks(const SceneInput& in,
                                                       const PlotMapping& mapping, int labelTop,
                                                       int text) {
  std::vector<BottomTick> ticks;
  const QRect& area = mapping.Area();
  const AxisMap& bottom = mapping.Bottom();
  const LineSeries& series = *in.series;
  const auto add = [&](std::size_t index, std::int64_t column, const QString& label) {
    const int x = area.left() + static_cast<int>(column);
    const int half = in.text->Width(label) / 2 + 1;
    ticks.push_back({index,
                     x,
                     {QRect(x - half, labelTop, 2 * half + 1, text), label},
                     column > 0 && column < area.width() - 1});
  };
  const std::size_t count = series.Count();
  if (count == 0) {
    // With no points the axis still shows its one value.
    add(0, bottom.Column(0), QStringLiteral("0"));
    return ticks;
  }
  const std::size_t first = bottom.FirstIndexAtColumn(0, count);
  const std::size_t after = bottom.FirstIndexAtColumn(bottom.Pixels(), count);
  if (first >= after) {
    return ticks;
  }
  const auto widthOf = [&](std::size_t index) {
    return static_cast<double>(in.text->Width(series.Label(index)));
  };
  for (const std::size_t index :
       ChooseBottomLabels(bottom, first, after - 1, widthOf, kBottomLabelGap)) {
    add(index, mapping.ColumnOf(index), series.Label(index));
  }
  return ticks;
}

}  // namespace

Scene BuildScene(const SceneInput& in) {
  const int text = in.text->Height();
  const Frame frame = VerticalFrame(in, text);
  const int height = std::max(in.size.height() - frame.top - frame.bottom, 1);

  const std::vector<double> values = TickValues(in.left, height, text + kLeftLabelGap);
  std::vector<QString> texts;
  std::vector<int> widths;
  int labelWidth = 0;
  for (const double value : values) {
    texts.push_back(FormatAxisValue(value, in.locale));
    widths.push_back(in.text->Width(texts.back()));
    labelWidth = std::max(labelWidth, widths.back());
  }
  const int left = kMargin + (in.leftTitle.isEmpty() ? 0 : text + kTextGap) + labelWidth +
                   kTextGap + kTickLength + kFrameWidth;
  const int width = std::max(in.size.width() - left - RightRoom(in), 1);
  const QRect area(left, frame.top, width, height);

  Scene scene(in.size, PlotMapping(area, in.bottom, in.left, in.ratio), text);
  const PlotMapping& mapping = scene.mapping;

  const int axisY = area.bottom() + kFrameWidth;
  const int labelTop = axisY + kTickLength + kTextGap;
  scene.bottomTicks = PlaceBottomTicks(in, mapping, labelTop, text);
  if (!in.title.isEmpty()) {
    const int titleWidth = in.text->Width(in.title);
    scene.title =
        TextBox{QRect((in.size.width() - titleWidth) / 2, kMargin, titleWidth, text), in.title};
  }
  if (!in.bottomTitle.isEmpty()) {
    scene.bottomTitle =
        TextBox{QRect(area.left(), labelTop + text + kTextGap, area.width(), text), in.bottomTitle};
  }
  if (!in.leftTitle.isEmpty()) {
    scene.leftTitle = TextBox{QRect(kMargin, area.top(), text, area.height()), in.leftTitle};
  }

  // A left label stands at its tick's row inside the area, and only where it touches no other
  // text: in a small chart the labels give way to the titles and the bottom labels.
  const int labelRight = area.left() - kFrameWidth - kTickLength - kTextGap;
  const auto touchesOtherText = [&](const QRect& box) {
    if ((scene.title && box.intersects(scene.title->box)) ||
        (scene.bottomTitle && box.intersects(scene.bottomTitle->box))) {
      return true;
    }
    return std::any_of(scene.bottomTicks.begin(), scene.bottomTicks.end(),
                       [&](const BottomTick& tick) { return box.intersects(tick.label.box); });
  };
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double y = std::floor(mapping.YOf(values[k]));
    if (!(y >= area.top() && y <= area.bottom())) {
      continue;
    }
    const int row = static_cast<int>(y);
    const QRect box(labelRight - widths[k], row - text / 2, widths[k], text);
    if (touchesOtherText(box)) {
      continue;
    }
    scene.leftTicks.push_back(
        {values[k], row, {box, texts[k]}, row > area.top() && row < area.bottom()});
  }

  scene.curve = ReducedCurve(*in.series, mapping);
  scene.strokes = StrokeCurve(*in.series, scene.curve);
  return scene;
}

}  // namespace chart
