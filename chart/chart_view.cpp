#include "chart/chart_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

#include "chart/axis_scale.h"
#include "chart/chart_painter.h"
#include "chart/interaction.h"
#include "chart/line_series.h"
#include "chart/minmax_index.h"
#include "chart/scene.h"

namespace chart {

namespace {

// The chart's own font, not the window's: 8-point Arial, or its metric twin where Arial is
// missing.
constexpr int kFontPoints = 8;
constexpr QSize kPreferredSize{400, 425};
constexpr double kWheelNotch = 120;  // angle delta of one notch, in eighths of a degree
constexpr QRgb kFallbackFace = 0xfff0f0f0;

[[nodiscard]] QFont ChartFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(kFontPoints);
  return font;
}

// The font's measures, with the widths of the texts measured lately kept: a zoom or scroll
// frame measures the same labels again and again.
constexpr qsizetype kKeptWidths = 4096;
class CachedFontMeasure final : public TextMeasure {
 public:
  explicit CachedFontMeasure(const QFont& font) : m_metrics(font) {}
  [[nodiscard]] int Height() const override { return m_metrics.height(); }
  [[nodiscard]] int Width(const QString& text) const override {
    const auto found = m_widths.constFind(text);
    if (found != m_widths.constEnd()) {
      return *found;
    }
    if (m_widths.size() >= kKeptWidths) {
      m_widths.clear();  // zooming through many points meets ever new labels
    }
    return *m_widths.insert(text, m_metrics.horizontalAdvance(text));
  }

 private:
  QFontMetrics m_metrics;
  mutable QHash<QString, int> m_widths;
};

}  // namespace

struct ChartView::Data {
  LineSeries series;
  QString title;
  QString bottomTitle;
  QString leftTitle;
  QFont font = ChartFont();
  CachedFontMeasure measure{font};
  // Ranges that a zoom or scroll set; an axis without one fits the points. Never of zero
  // width nor non-finite.
  std::optional<AxisRange> bottomSet;
  std::optional<AxisRange> leftSet;
  Interaction interaction;
  // The last scene laid out; its size and ratio say what for. Stale once the series, a
  // title, a range or the locale (changeEvent) has changed.
  std::optional<Scene> scene;
  // The scene's curve as drawn, for the frames that only the pointer changes.
  std::optional<QImage> curveLayer;
  bool sceneStale = true;
};

ChartView::ChartView(QWidget* parent) : QWidget(parent), m_data(std::make_unique<Data>()) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  m_data->series.SetChangedCallback([this] { Invalidate(); });
}

ChartView::~ChartView() = default;

LineSeries& ChartView::Series() noexcept {
  return m_data->series;
}
const LineSeries& ChartView::Series() const noexcept {
  return m_data->series;
}

void ChartView::SetTitle(const QString& title) {
  if (title == m_data->title) {
    return;
  }
  m_data->title = title;
  Invalidate();
}

void ChartView::SetBottomAxisTitle(const QString& title) {
  if (title == m_data->bottomTitle) {
    return;
  }
  m_data->bottomTitle = title;
  Invalidate();
}

void ChartView::SetLeftAxisTitle(const QString& title) {
  if (title == m_data->leftTitle) {
    return;
  }
  m_data->leftTitle = title;
  Invalidate();
}

QString ChartView::Title() const {
  return m_data->title;
}
QString ChartView::BottomAxisTitle() const {
  return m_data->bottomTitle;
}
QString ChartView::LeftAxisTitle() const {
  return m_data->leftTitle;
}

AxisRange ChartView::BottomRange() const {
  if (m_data->bottomSet) {
    return *m_data->bottomSet;
  }
  const std::size_t count = m_data->series.Count();
  return count == 0 ? AxisRange{} : AxisRange{0, static_cast<double>(count - 1)};
}

AxisRange ChartView::LeftRange() const {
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

bool ChartView::IsZoomed() const noexcept {
  return m_data->bottomSet || m_data->leftSet;
}

QRect ChartView::PlotArea() const {
  return CurrentScene().Area();
}

void ChartView::ZoomTo(const AxisRange& bottom, const AxisRange& left) {
  if (const std::optional<AxisRange> b = UsableRange(bottom)) {
    m_data->bottomSet = b;
  }
  if (const std::optional<AxisRange> l = UsableRange(left)) {
    m_data->leftSet = l;
  }
  Invalidate();
}

void ChartView::UndoZoom() {
  m_data->bottomSet.reset();
  m_data->leftSet.reset();
  Invalidate();
}

QSize ChartView::sizeHint() const {
  return kPreferredSize;
}

void ChartView::Invalidate() {
  m_data->sceneStale = true;
  m_data->interaction.ForgetHover();
  update();
}

const Scene& ChartView::CurrentScene() const {
  const Data& d = *m_data;
  if (d.scene && !d.sceneStale && d.scene->size == size()) {
    return *d.scene;  // at whatever ratio the last frame was painted
  }
  return CurrentScene(devicePixelRatioF());
}

const Scene& ChartView::CurrentScene(double ratio) const {
  Data& d = *m_data;
  if (d.scene && !d.sceneStale && d.scene->size == size() && d.scene->mapping.Ratio() == ratio) {
    return *d.scene;
  }
  if (d.scene && d.scene->size != size()) {
    // The segment hovered in the old layout is not under the pointer in the new one.
    d.interaction.ForgetHover();
  }
  SceneInput input;
  input.size = size();
  input.ratio = ratio;
  input.text = &d.measure;
  input.title = d.title;
  input.bottomTitle = d.bottomTitle;
  input.leftTitle = d.leftTitle;
  input.series = &d.series;
  input.bottom = BottomRange();
  input.left = LeftRange();
  input.locale = locale();
  d.scene.emplace(BuildScene(input));
  d.curveLayer.reset();
  d.sceneStale = false;
  return *d.scene;
}

void ChartView::Paint(QPainter& painter) {
  Data& d = *m_data;
  const QPaintDevice* device = painter.device();
  const Scene& scene = CurrentScene(device != nullptr ? device->devicePixelRatioF() : 1.0);
  Overlay overlay;
  overlay.font = d.font;
  overlay.face = palette().color(QPalette::Button);
  if (!overlay.face.isValid()) {
    overlay.face = QColor::fromRgba(kFallbackFace);
  }
  if (const auto end = d.interaction.Hovered(); end && *end < scene.curve.size()) {
    overlay.highlight = Highlight{*end, d.series.Color(scene.curve[*end].index)};
  }
  overlay.rubberBand = d.interaction.RubberBand();
  // The curve is kept as a layer where its spans need one anyway; polylines alone are drawn
  // straight, as DrawStrokes does, so that every frame of a scene shows the same pixels.
  if (!d.curveLayer && !scene.strokes.spans.empty()) {
    d.curveLayer = RenderStrokes(scene.strokes, scene.mapping.DeviceArea());
  }
  overlay.curve = d.curveLayer ? &*d.curveLayer : nullptr;
  PaintScene(painter, scene, overlay);
}

void ChartView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Paint(painter);
}

bool ChartView::Apply(const InteractionOutcome& outcome) {
  Data& d = *m_data;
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
    update();
  }
  return outcome.handled;
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  if (Apply(m_data->interaction.Press(CurrentScene(), event->button(), event->position()))) {
    event->accept();
  } else {
    QWidget::mousePressEvent(event);
  }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  Apply(m_data->interaction.Move(CurrentScene(), event->position()));
  event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (Apply(m_data->interaction.Release(CurrentScene(), event->button(), event->position()))) {
    event->accept();
  } else {
    QWidget::mouseReleaseEvent(event);
  }
}

void ChartView::wheelEvent(QWheelEvent* event) {
  // The wheel belongs to the chart only while it has the focus.
  if (!hasFocus() ||
      !Apply(m_data->interaction.Wheel(CurrentScene(), event->angleDelta().y() / kWheelNotch))) {
    event->ignore();
    return;
  }
  event->accept();
}

void ChartView::leaveEvent(QEvent* event) {
  Apply(m_data->interaction.Leave());
  QWidget::leaveEvent(event);
}

void ChartView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    Invalidate();
  }
  QWidget::changeEvent(event);
}

}  // namespace chart
