/*
 * Lays out one frame of the chart from its size, texts, axis ranges and series. Each step needs
 * the one before: the text height fixes the area's height, the height fixes the left axis's
 * values, their widest label fixes the area's left edge, and only then can the mapping be built.
 * Ticks, titles and curve are placed through that mapping, the left labels after the titles and
 * bottom labels, which they must not touch. Text measure and series are dereferenced without a
 * check, so both pointers must be set.
 */
#include "chart/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "chart/data/line_series.h"
#include "chart/scene/axis_scale.h"

namespace chart {

namespace {

constexpr int kTextGap = 3;
constexpr int kLeftLabelGap = 2;
constexpr double kBottomLabelGap = 8;

struct Frame {
  int top;
  int bottom;  // room below the area
};

// The room depends on whether a title was given, not on whether it fits later. With a text height
// of 12 and both titles, top is 4 + 15 + 1 = 20 and bottom is 1 + 4 + 3 + 12 + 15 + 4 = 39.
[[nodiscard]] Frame VerticalFrame(const SceneInput& in, int text) {
  const int top = kMargin + (in.title.empty() ? 0 : text + kTextGap) + kFrameWidth;
  const int bottom = kFrameWidth + kTickLength + kTextGap + text +
                     (in.bottomTitle.empty() ? 0 : kTextGap + text) + kMargin;
  return {top, bottom};
}

// The room right of the area: half the label of the last point that can show, which stands
// at the right edge.
[[nodiscard]] int RightRoom(const SceneInput& in) {
  const std::size_t count = in.series->Count();
  std::size_t lastShown = 0;
  if (count > 0) {
    const double end = std::floor(in.bottom.max);
    // The negated test also sends NaN to point 0, and the cap at 1e18 keeps the conversion to an
    // integer in range. A maximum of 9.7 over 100 points gives point 9.
    lastShown = !(end > 0) ? 0 : std::min(static_cast<std::size_t>(std::min(end, 1e18)), count - 1);
  }
  const std::string lastLabel = count > 0 ? in.series->Label(lastShown) : std::string("0");
  return kMargin + (in.text->Width(lastLabel) + 1) / 2 + kFrameWidth;
}

[[nodiscard]] std::vector<BottomTick> PlaceBottomTicks(const SceneInput& in,
                                                       const PlotMapping& mapping, int labelTop,
                                                       int text) {
  std::vector<BottomTick> ticks;
  const Rect& area = mapping.Area();
  const AxisMap& bottom = mapping.Bottom();
  const LineSeries& series = *in.series;
  const auto add = [&](std::size_t index, std::int64_t column, std::string label) {
    const int x = area.left + static_cast<int>(column);
    // Taken before the label is moved into the tick. A width of 20 gives half 11 and a box of 23
    // pixels, with the tick's column in its middle.
    const int half = in.text->Width(label) / 2 + 1;
    ticks.push_back({index,
                     x,
                     {Rect{x - half, labelTop, 2 * half + 1, text}, std::move(label)},
                     column > 0 && column < area.width - 1});
  };
  const std::size_t count = series.Count();
  if (count == 0) {
    // With no points the axis still shows its one value.
    add(0, bottom.Column(0), "0");
    return ticks;
  }
  const std::size_t first = bottom.FirstIndexAtColumn(0, count);
  // The first point beyond the area's last column, so the points that show are first to after - 1.
  const std::size_t after = bottom.FirstIndexAtColumn(bottom.Pixels(), count);
  // No point falls in the area. Returning here also keeps after - 1 from wrapping round at zero.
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

constexpr std::string_view kEllipsis = "\u2026";

// Whether the code point is a combining mark, which belongs to the letter before it.
[[nodiscard]] bool IsCombining(char32_t point) noexcept {
  constexpr char32_t kFirstMark = 0x0300;
  constexpr char32_t kLastMark = 0x036F;
  return point >= kFirstMark && point <= kLastMark;
}

// The byte offsets at which `text` may be cut: after each letter with its combining marks.
[[nodiscard]] std::vector<std::size_t> CutPoints(std::string_view text) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<radoz::Utf8Character> character = radoz::DecodeUtf8(text, at);
    // A byte that does not decode counts as a character of its own, so the loop still moves on.
    const std::size_t length = character ? character->length : 1;
    if (character && IsCombining(character->point) && !cuts.empty()) {
      // The mark moves the last cut behind itself: "e" and a two-byte accent leave one cut at 3,
      // not cuts at 1 and 3. A mark that opens the text has no letter to join and gets its own
      // cut.
      cuts.back() = at + length;
    } else {
      cuts.push_back(at + length);
    }
    at += length;
  }
  return cuts;
}

// The beginning of `text` up to a cut, without the blanks before it, and "…".
[[nodiscard]] std::string Shortened(std::string_view text, std::size_t cut) {
  std::string_view kept = text.substr(0, cut);
  while (!kept.empty() && kept.back() == ' ') {
    kept.remove_suffix(1);
  }
  std::string shortened(kept);
  shortened += kEllipsis;
  return shortened;
}

}  // namespace

// Searches the cuts by halves, so a long text costs few measurements.
std::string Fitted(std::string_view text, int room, const TextMeasure& measure) {
  if (measure.Width(text) <= room) {
    return std::string(text);
  }
  if (measure.Width(kEllipsis) > room) {
    return {};
  }
  // The longest beginning that fits: a text grows no narrower as letters join it.
  const std::vector<std::size_t> cuts = CutPoints(text);
  std::size_t fits = 0;  // how many of the cuts
  // The whole text is already known not to fit. From here on `fits` cuts fit and `tooMany` do not,
  // until the two are neighbours: with five cuts of which two fit, the bounds go 0 and 5, 2 and 5,
  // 2 and 3.
  std::size_t tooMany = cuts.size();
  while (tooMany - fits > 1) {
    const std::size_t middle = (fits + tooMany) / 2;
    if (measure.Width(Shortened(text, cuts[middle - 1])) <= room) {
      fits = middle;
    } else {
      tooMany = middle;
    }
  }
  return fits == 0 ? std::string(kEllipsis) : Shortened(text, cuts[fits - 1]);
}

Scene BuildScene(const SceneInput& in) {
  const int text = in.text->Height();
  const Frame frame = VerticalFrame(in, text);
  // At least one pixel, so that a tiny widget still has an area to map into; the area may then
  // reach past the widget.
  const int height = std::max(in.size.height - frame.top - frame.bottom, 1);

  const std::vector<double> values = TickValues(in.left, height, text + kLeftLabelGap);
  std::vector<std::string> texts;
  std::vector<int> widths;
  int labelWidth = 0;
  for (const double value : values) {
    texts.push_back(FormatAxisValue(value, in.numbers));
    widths.push_back(in.text->Width(texts.back()));
    labelWidth = std::max(labelWidth, widths.back());
  }
  // The same measures are taken off again for labelRight below, so the widest label ends kTextGap
  // to the right of the left title's strip. That is why left labels are not tested against that
  // title.
  const int left = kMargin + (in.leftTitle.empty() ? 0 : text + kTextGap) + labelWidth + kTextGap +
                   kTickLength + kFrameWidth;
  const int width = std::max(in.size.width - left - RightRoom(in), 1);
  const Rect area{left, frame.top, width, height};

  Scene scene(in.size, PlotMapping(area, in.bottom, in.left, in.ratio), text);
  const PlotMapping& mapping = scene.mapping;

  const int axisY = area.Bottom() + kFrameWidth;
  const int labelTop = axisY + kTickLength + kTextGap;
  scene.bottomTicks = PlaceBottomTicks(in, mapping, labelTop, text);
  // Centred on the whole widget, not on the area. A title of which nothing fits comes back empty
  // and gets no box.
  if (std::string title = Fitted(in.title, in.size.width - 2 * kMargin, *in.text); !title.empty()) {
    const int titleWidth = in.text->Width(title);
    scene.title = TextBox{Rect{(in.size.width - titleWidth) / 2, kMargin, titleWidth, text},
                          std::move(title)};
  }
  if (std::string title = Fitted(in.bottomTitle, area.width, *in.text); !title.empty()) {
    scene.bottomTitle =
        TextBox{Rect{area.left, labelTop + text + kTextGap, area.width, text}, std::move(title)};
  }
  // Measured against the height because the text is turned; its box is one text height wide.
  if (std::string title = Fitted(in.leftTitle, area.height, *in.text); !title.empty()) {
    scene.leftTitle = TextBox{Rect{kMargin, area.top, text, area.height}, std::move(title)};
  }

  // A left label stands at its tick's row inside the area, and only where it touches no other
  // text: in a small chart the labels give way to the titles and the bottom labels.
  const int labelRight = area.left - kFrameWidth - kTickLength - kTextGap;
  const auto touchesOtherText = [&](const Rect& box) {
    if ((scene.title && box.Intersects(scene.title->box)) ||
        (scene.bottomTitle && box.Intersects(scene.bottomTitle->box))) {
      return true;
    }
    return std::any_of(scene.bottomTicks.begin(), scene.bottomTicks.end(),
                       [&](const BottomTick& tick) { return box.Intersects(tick.label.box); });
  };
  for (std::size_t k = 0; k < values.size(); ++k) {
    // The mapping gives pixel centres, so rounding down yields the row that holds the value.
    const double y = std::floor(mapping.YOf(values[k]));
    // Written so that NaN is skipped too, before the conversion to int.
    if (!(y >= area.top && y <= area.Bottom())) {
      continue;
    }
    const int row = static_cast<int>(y);
    // Right-aligned at the ticks and centred on the row: a height of 13 at row 100 covers rows 94
    // to 106.
    const Rect box{labelRight - widths[k], row - text / 2, widths[k], text};
    if (touchesOtherText(box)) {
      continue;
    }
    scene.leftTicks.push_back(
        {values[k], row, {box, std::move(texts[k])}, row > area.top && row < area.Bottom()});
  }

  scene.curve = ReducedCurve(*in.series, mapping);
  // Strokes are made from the reduced curve, so their number follows the device's columns rather
  // than the series' length.
  scene.strokes = StrokeCurve(*in.series, scene.curve, CurveWidthAt(in.ratio));
  return scene;
}

}  // namespace chart
