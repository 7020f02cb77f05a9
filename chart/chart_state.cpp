#include "chart/chart_state.h"

#include <optional>
#include <utility>
#include <vector>

#include "chart/data/line_series.h"
#include "chart/data/minmax_index.h"
#include "chart/description.h"
#include "chart/interaction.h"
#include "chart/scene/axis_scale.h"
#include "chart/scene/scene.h"
#include "chart/values/text_measure.h"

namespace chart {

struct ChartState::Data {
  explicit Data(const TextMeasure& textMeasure) : measure(textMeasure) {}

  const TextMeasure& measure;
  std::function<void()> repaint;
  std::function<void(const Rect&)> repaintArea;
  bool focused = false;
  LineSeries series;
  std::string title;
  std::string bottomTitle;
  std::string leftTitle;
  NumberFormat numbers;
  Size size;
  double ratio = 1;
  // Ranges that a zoom or scroll set; an axis without one fits the points. Never of zero
  // width nor non-finite.
  std::optional<AxisRange> bottomSet;
  std::optional<AxisRange> leftSet;
  Interaction interaction;
  // The last scene laid out; its size and ratio say what for. Stale once the series, a
  // title, a range or the number format has changed.
  std::optional<Scene> scene;
  bool sceneStale = true;
  // Counts the scenes laid out, so that the key of a frame's curve changes with its scene.
  std::uint64_t scenes = 0;
  // The last frame Frame() built: a frame with a base of the same key (which names the scene)
  // takes its base as it stands and builds only its overlay.
  std::optional<DisplayList> lastFrame;
  // The description DescriptionChanged() last saw, and the scene it was asked in: what it
  // tells changes only with what changes the scene.
  std::optional<std::string> described;
  std::uint64_t describedScene = 0;
};

ChartState::ChartState(const TextMeasure& measure) : m_data(std::make_unique<Data>(measure)) {
  m_data->series.SetChangedCallback([this] { Invalidate(); });
}

ChartState::~ChartState() = default;

void ChartState::SetRepaintCallback(std::function<void()> repaint) {
  m_data->repaint = std::move(repaint);
}

void ChartState::SetRepaintAreaCallback(std::function<void(const Rect&)> repaint) {
  m_data->repaintArea = std::move(repaint);
}

void ChartState::RequestRepaint() const {
  if (m_data->repaint) {
    m_data->repaint();
  }
}

LineSeries& ChartState::Series() noexcept {
  return m_data->series;
}
const LineSeries& ChartState::Series() const noexcept {
  return m_data->series;
}

namespace {

// Stores `text` where it differs; whether it did.
bool Store(std::string& kept, std::string_view text) {
  if (kept == text) {
    return false;
  }
  kept = text;
  return true;
}

}  // namespace

void ChartState::SetTitle(std::string_view title) {
  if (Store(m_data->title, title)) {
    Invalidate();
  }
}

void ChartState::SetBottomAxisTitle(std::string_view title) {
  if (Store(m_data->bottomTitle, title)) {
    Invalidate();
  }
}

void ChartState::SetLeftAxisTitle(std::string_view title) {
  if (Store(m_data->leftTitle, title)) {
    Invalidate();
  }
}

const std::string& ChartState::Title() const noexcept {
  return m_data->title;
}
const std::string& ChartState::BottomAxisTitle() const noexcept {
  return m_data->bottomTitle;
}
const std::string& ChartState::LeftAxisTitle() const noexcept {
  return m_data->leftTitle;
}

void ChartState::SetNumberFormat(const NumberFormat& format) {
  if (format == m_data->numbers) {
    return;
  }
  m_data->numbers = format;
  Invalidate();
}

void ChartState::SetView(Size size, double ratio) {
  Data& d = *m_data;
  if (d.size == size && d.ratio == ratio) {
    return;
  }
  // The scene stays until it is next asked for, which lays it out anew at this size.
  d.size = size;
  d.ratio = ratio;
  RequestRepaint();
}

AxisRange ChartState::BottomRange() const {
  if (m_data->bottomSet) {
    return *m_data->bottomSet;
  }
  const std::size_t count = m_data->series.Count();
  return count == 0 ? AxisRange{} : AxisRange{0, static_cast<double>(count - 1)};
}

AxisRange ChartState::LeftRange() const {
  if (m_data->leftSet) {
    return *m_data->leftSet;
  }
  const LineSeries& series = m_data->series;
  if (series.Count() == 0) {
    return {};
  }
  const auto extremes = series.Index().Find(series.Values(), 0, series.Count() - 1);
  if (extremes.least == MinMaxIndex::Extremes::npos) {
    return {};
  }
  return {series.Y(extremes.least), series.Y(extremes.greatest)};
}

bool ChartState::IsZoomed() const noexcept {
  return m_data->bottomSet || m_data->leftSet;
}

Rect ChartState::PlotArea() {
  return CurrentScene().Area();
}

void ChartState::ZoomTo(const AxisRange& bottom, const AxisRange& left) {
  if (const std::optional<AxisRange> b = UsableRange(bottom)) {
    m_data->bottomSet = b;
  }
  if (const std::optional<AxisRange> l = UsableRange(left)) {
    m_data->leftSet = l;
  }
  Invalidate();
}

void ChartState::UndoZoom() {
  m_data->bottomSet.reset();
  m_data->leftSet.reset();
  Invalidate();
}

void ChartState::Invalidate() {
  m_data->sceneStale = true;
  m_data->interaction.ForgetHover();
  RequestRepaint();
}

const Scene& ChartState::CurrentScene() {
  const Data& d = *m_data;
  if (d.scene && !d.sceneStale && d.scene->size == d.size) {
    return *d.scene;  // at whatever ratio the last frame was painted
  }
  return SceneAt(d.ratio);
}

const Scene& ChartState::SceneAt(double ratio) {
  Data& d = *m_data;
  if (d.scene && !d.sceneStale && d.scene->size == d.size && d.scene->mapping.Ratio() == ratio) {
    return *d.scene;
  }
  if (d.scene && d.scene->size != d.size) {
    // The segment hovered in the old layout is not under the pointer in the new one.
    d.interaction.ForgetHover();
  }
  SceneInput input;
  input.size = d.size;
  input.ratio = ratio;
  input.text = &d.measure;
  input.title = d.title;
  input.bottomTitle = d.bottomTitle;
  input.leftTitle = d.leftTitle;
  input.series = &d.series;
  input.bottom = BottomRange();
  input.left = LeftRange();
  input.numbers = d.numbers;
  d.scene.emplace(BuildScene(input));
  d.sceneStale = false;
  ++d.scenes;
  return *d.scene;
}

const DisplayList& ChartState::Frame(double ratio, Argb face, Argb accent, FocusLook look) {
  Data& d = *m_data;
  const Scene& scene = SceneAt(ratio);
  Overlay overlay = MouseOverlay(scene);
  overlay.face = face;
  overlay.focused = d.focused;
  overlay.accent = accent;
  overlay.focusLook = look;
  overlay.curveKey = d.scenes;
  if (d.lastFrame && d.lastFrame->baseKey == BaseKeyOf(overlay)) {
    ReplaceOverlay(*d.lastFrame, scene, overlay);
  } else {
    d.lastFrame = BuildDisplayList(scene, overlay);
  }
  return *d.lastFrame;
}

DisplayList ChartState::Picture(double ratio, Argb face) {
  const Scene& scene = SceneAt(ratio);
  Overlay overlay;
  overlay.face = face;
  overlay.curveKey = m_data->scenes;
  return BuildDisplayList(scene, overlay);
}

Overlay ChartState::MouseOverlay(const Scene& scene) const {
  const Data& d = *m_data;
  Overlay overlay;
  if (const auto end = d.interaction.Hovered(); end && *end < scene.curve.size()) {
    overlay.highlight = *end;
    overlay.highlightColor = d.series.Color(scene.curve[*end].index);
  }
  overlay.rubberBand = d.interaction.RubberBand();
  return overlay;
}

template <typename Event>
bool ChartState::Apply(Event event) {
  Data& d = *m_data;
  // What the mouse drew before the event; its bounds are worked out only if the event
  // repaints no more than that.
  std::optional<Overlay> before;
  if (d.repaintArea) {
    before = MouseOverlay(CurrentScene());
  }
  const InteractionOutcome outcome = event();
  if (outcome.undoZoom) {
    UndoZoom();
  } else if (outcome.bottom || outcome.left) {
    if (outcome.bottom) {
      d.bottomSet = outcome.bottom;
    }
    if (outcome.left) {
      d.leftSet = outcome.left;
    }
    Invalidate();
  } else if (outcome.repaint) {
    // Only what the mouse draws changed: where it stood and where it stands now.
    std::vector<Rect> areas;
    if (before) {
      const Scene& scene = CurrentScene();
      areas = OverlayBounds(scene, *before);
      const std::vector<Rect> after = OverlayBounds(scene, MouseOverlay(scene));
      areas.insert(areas.end(), after.begin(), after.end());
    }
    if (areas.empty()) {
      RequestRepaint();
    }
    for (const Rect& area : areas) {
      d.repaintArea(area);
    }
  }
  return outcome.handled;
}

bool ChartState::Press(MouseButton button, PointF at) {
  return Apply([&] { return m_data->interaction.Press(CurrentScene(), button, at); });
}

bool ChartState::Move(PointF at) {
  return Apply([&] { return m_data->interaction.Move(CurrentScene(), at); });
}

bool ChartState::Release(MouseButton button, PointF at) {
  return Apply([&] { return m_data->interaction.Release(CurrentScene(), button, at); });
}

bool ChartState::Wheel(double notches) {
  return Apply([&] { return m_data->interaction.Wheel(CurrentScene(), notches); });
}

void ChartState::Leave() {
  Apply([this] { return m_data->interaction.Leave(); });
}

std::string ChartState::Description() const {
  return DescribeChart(m_data->series, BottomRange(), LeftRange(), IsZoomed(), m_data->numbers);
}

bool ChartState::DescriptionChanged() {
  Data& d = *m_data;
  if (d.described && !d.sceneStale && d.describedScene == d.scenes) {
    return false;
  }
  d.describedScene = d.scenes;
  std::string now = Description();
  if (d.described == now) {
    return false;
  }
  const bool first = !d.described.has_value();
  d.described = std::move(now);
  return !first;
}

void ChartState::SetFocused(bool focused) {
  if (m_data->focused == focused) {
    return;
  }
  m_data->focused = focused;
  RequestRepaint();
}

bool ChartState::IsFocused() const noexcept {
  return m_data->focused;
}

bool ChartState::NextFrameIsLong() const noexcept {
  return m_data->series.UnindexedCount() >= kLongFramePoints;
}

}  // namespace chart
