#include "chart/chart_view.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "chart/axis_scale.h"
#include "chart/curve.h"
#include "chart/line_series.h"
#include "chart/minmax_index.h"

namespace chart {

namespace {

// The chart's own font, not the window's: 8-point Arial, or its metric twin where Arial is
// missing.
constexpr int kFontPoints = 8;
// Layout, in pixels.
constexpr int kMargin = 4;
constexpr int kTextGap = 3;
constexpr int kTickLength = 4;
constexpr int kLeftLabelGap = 2;
constexpr double kBottomLabelGap = 8;
constexpr int kFrameWidth = 1;
constexpr QSize kPreferredSize{400, 425};
constexpr qreal kUpwards = -90;  // degrees, to turn text to read from bottom to top
// A drag shorter than this in both directions is a click.
constexpr int kMinDrag = 4;
// Pointer distance within which a segment counts as under it, and the highlight's width.
constexpr double kHoverRadius = 3;
constexpr int kHighlightWidth = 3;
// One wheel notch scrolls the vertical axis by this share of the plotting area's height.
constexpr double kWheelShare = 0.1;
constexpr double kWheelNotch = 120;  // angle delta of one notch, in eighths of a degree

constexpr QRgb kTitleColor = 0xff0000ff;
constexpr QRgb kTextColor = 0xff000000;
constexpr QRgb kAxisColor = 0xff000000;
constexpr QRgb kFrameColor = 0xff808080;
constexpr QRgb kGridColor = 0xff808080;
constexpr QRgb kFallbackFace = 0xfff0f0f0;

[[nodiscard]] QFont ChartFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(kFontPoints);
  return font;
}

[[nodiscard]] AxisRange Shifted(AxisRange range, double by) noexcept {
  return {range.min + by, range.max + by};
}

[[nodiscard]] AxisRange Ordered(AxisRange range) noexcept {
  return range.min <= range.max ? range : AxisRange{range.max, range.min};
}

enum class Drag { kNone, kZoom, kScroll };

}  // namespace

struct ChartView::Data {
  LineSeries series;
  QString title;
  QString bottomTitle;
  QString leftTitle;
  QFont font = ChartFont();
  // Ranges that a zoom or scroll set; an axis without one fits the points.
  std::optional<AxisRange> bottomSet;
  std::optional<AxisRange> leftSet;

  Drag drag = Drag::kNone;
  QPoint pressedAt;
  QPoint dragAt;
  // The axes as they stood when a scroll began, so that the drag moves them by its whole way.
  struct ScrollStart {
    PlotMapping mapping;
    AxisRange bottom;
    AxisRange left;
  };
  std::optional<ScrollStart> scrollFrom;

  // The polyline of the last repaint, for finding the segment under the pointer.
  std::vector<CurvePoint> drawn;
  // The highlighted segment, as the indices of its two points.
  std::optional<std::pair<std::size_t, std::size_t>> hover;
};

struct ChartView::Layout {
  QRect area;
  AxisRange bottom;
  AxisRange left;
  std::vector<double> leftTicks;
  int textHeight = 0;
};

ChartView::ChartView(QWidget* parent) : QWidget(parent), m_data(std::make_unique<Data>()) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  m_data->series.SetChangedCallback([this] {
    m_data->hover.reset();
    update();
  });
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
  update();
}

void ChartView::SetBottomAxisTitle(const QString& title) {
  if (title == m_data->bottomTitle) {
    return;
  }
  m_data->bottomTitle = title;
  update();
}

void ChartView::SetLeftAxisTitle(const QString& title) {
  if (title == m_data->leftTitle) {
    return;
  }
  m_data->leftTitle = title;
  update();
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
  return ComputeLayout().area;
}

void ChartView::ZoomTo(const AxisRange& bottom, const AxisRange& left) {
  m_data->bottomSet = Ordered(bottom);
  m_data->leftSet = Ordered(left);
  ClearHover();
  update();
}

void ChartView::UndoZoom() {
  m_data->bottomSet.reset();
  m_data->leftSet.reset();
  ClearHover();
  update();
}

QSize ChartView::sizeHint() const {
  return kPreferredSize;
}

ChartView::Layout ChartView::ComputeLayout() const {
  const Data& d = *m_data;
  const QFontMetrics metrics(d.font);
  Layout layout;
  layout.bottom = BottomRange();
  layout.left = LeftRange();
  layout.textHeight = metrics.height();
  const int text = layout.textHeight;

  const int top = kMargin + (d.title.isEmpty() ? 0 : text + kTextGap) + kFrameWidth;
  const int bottom = kFrameWidth + kTickLength + kTextGap + text +
                     (d.bottomTitle.isEmpty() ? 0 : kTextGap + text) + kMargin;
  const int height = std::max(this->height() - top - bottom, 1);

  layout.leftTicks = TickValues(layout.left, height, text + kLeftLabelGap);
  int labelWidth = 0;
  for (const double tick : layout.leftTicks) {
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(FormatAxisValue(tick, locale())));
  }
  const int left = kMargin + (d.leftTitle.isEmpty() ? 0 : text + kTextGap) + labelWidth + kTextGap +
                   kTickLength + kFrameWidth;

  // Room for half the label of the last point that can show, which stands at the right edge.
  const std::size_t count = d.series.Count();
  std::size_t lastShown = 0;
  if (count > 0) {
    const double end = std::floor(layout.bottom.max);
    lastShown = end <= 0 ? 0 : std::min(static_cast<std::size_t>(end), count - 1);
  }
  const QString lastLabel = count > 0 ? d.series.Label(lastShown) : QStringLiteral("0");
  const int right = kMargin + (metrics.horizontalAdvance(lastLabel) + 1) / 2 + kFrameWidth;
  const int width = std::max(this->width() - left - right, 1);

  layout.area = QRect(left, top, width, height);
  return layout;
}

namespace {

// Where one bottom-axis label stands: the pixel column of its point, and its text.
struct BottomLabel {
  std::int64_t column;
  QString text;
};

// What the painting helpers share of one repaint.
struct Scene {
  const QRect& area;
  const PlotMapping& mapping;
  const QFontMetrics& metrics;
  int textHeight;
  std::vector<int> tickRows;  // of the left axis's labels, one per tick
  std::vector<BottomLabel> bottomLabels;
};

[[nodiscard]] std::vector<BottomLabel> PlaceBottomLabels(const LineSeries& series,
                                                         const PlotMapping& mapping,
                                                         const QFontMetrics& metrics) {
  std::vector<BottomLabel> labels;
  const AxisMap& bottom = mapping.Bottom();
  const std::size_t count = series.Count();
  if (count == 0) {
    // With no points the axis still shows its one value.
    labels.push_back({bottom.Column(0), QStringLiteral("0")});
    return labels;
  }
  const std::size_t first = bottom.FirstIndexAtColumn(0, count);
  const std::size_t after = bottom.FirstIndexAtColumn(bottom.Pixels(), count);
  if (first >= after) {
    return labels;
  }
  const auto widthOf = [&](std::size_t index) {
    return static_cast<double>(metrics.horizontalAdvance(series.Label(index)));
  };
  for (const std::size_t index :
       ChooseBottomLabels(bottom, first, after - 1, widthOf, kBottomLabelGap)) {
    labels.push_back({mapping.ColumnOf(index), series.Label(index)});
  }
  return labels;
}

// Grid lines first, so that the frame and the curve lie over them.
void PaintGrid(QPainter& painter, const Scene& scene) {
  const QRect& area = scene.area;
  painter.save();
  painter.setPen(QPen(QColor::fromRgba(kGridColor), 0, Qt::DotLine));
  for (const int row : scene.tickRows) {
    painter.drawLine(area.left(), row, area.right(), row);
  }
  for (const BottomLabel& label : scene.bottomLabels) {
    const int x = area.left() + static_cast<int>(label.column);
    painter.drawLine(x, area.top(), x, area.bottom());
  }
  painter.restore();
}

void PaintAxes(QPainter& painter, const Scene& scene, const std::vector<double>& ticks,
               const QLocale& locale) {
  const QRect& area = scene.area;
  const int text = scene.textHeight;
  painter.save();
  painter.setPen(QColor::fromRgba(kFrameColor));
  painter.drawRect(area.adjusted(-kFrameWidth, -kFrameWidth, 0, 0));
  painter.setPen(QColor::fromRgba(kAxisColor));
  const int axisX = area.left() - kFrameWidth;
  const int axisY = area.bottom() + kFrameWidth;
  painter.drawLine(axisX, area.top() - kFrameWidth, axisX, axisY);
  painter.drawLine(axisX, axisY, area.right() + kFrameWidth, axisY);
  for (const int row : scene.tickRows) {
    painter.drawLine(axisX - kTickLength, row, axisX - 1, row);
  }
  for (const BottomLabel& label : scene.bottomLabels) {
    const int x = area.left() + static_cast<int>(label.column);
    painter.drawLine(x, axisY + 1, x, axisY + kTickLength);
  }

  painter.setPen(QColor::fromRgba(kTextColor));
  const int labelRight = axisX - kTickLength - kTextGap;
  for (std::size_t k = 0; k < scene.tickRows.size(); ++k) {
    painter.drawText(QRect(0, scene.tickRows[k] - text / 2, labelRight, text),
                     Qt::AlignRight | Qt::AlignVCenter, FormatAxisValue(ticks[k], locale));
  }
  const int labelTop = axisY + kTickLength + kTextGap;
  for (const BottomLabel& label : scene.bottomLabels) {
    const int x = area.left() + static_cast<int>(label.column);
    const int half = scene.metrics.horizontalAdvance(label.text) / 2 + 1;
    painter.drawText(QRect(x - half, labelTop, 2 * half + 1, text), Qt::AlignHCenter | Qt::AlignTop,
                     label.text);
  }
  painter.restore();
}

// The chart's title above, the bottom axis's under its labels, the left axis's turned to read
// upwards beside its labels.
void PaintTitles(QPainter& painter, const Scene& scene, int width, const QString& title,
                 const QString& bottomTitle, const QString& leftTitle) {
  const QRect& area = scene.area;
  const int text = scene.textHeight;
  painter.save();
  painter.setPen(QColor::fromRgba(kTextColor));
  if (!bottomTitle.isEmpty()) {
    const int top = area.bottom() + kFrameWidth + kTickLength + kTextGap + text + kTextGap;
    painter.drawText(QRect(area.left(), top, area.width(), text), Qt::AlignHCenter | Qt::AlignTop,
                     bottomTitle);
  }
  if (!leftTitle.isEmpty()) {
    painter.save();
    painter.translate(kMargin, area.top() + area.height());
    painter.rotate(kUpwards);
    painter.drawText(QRect(0, 0, area.height(), text), Qt::AlignHCenter | Qt::AlignTop, leftTitle);
    painter.restore();
  }
  if (!title.isEmpty()) {
    painter.setPen(QColor::fromRgba(kTitleColor));
    painter.drawText(QRect(0, kMargin, width, text), Qt::AlignHCenter | Qt::AlignTop, title);
  }
  painter.restore();
}

void PaintRubberBand(QPainter& painter, QPoint from, QPoint to) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgba(kAxisColor), 0, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(from, to).normalized());
  painter.restore();
}

}  // namespace

void ChartView::Paint(QPainter& painter) {
  Data& d = *m_data;
  const Layout layout = ComputeLayout();
  const PlotMapping mapping(layout.area, layout.bottom, layout.left);
  const QFontMetrics metrics(d.font);
  const LineSeries& series = d.series;

  Scene scene{layout.area, mapping, metrics, layout.textHeight, {}, {}};
  for (const double tick : layout.leftTicks) {
    scene.tickRows.push_back(static_cast<int>(std::floor(mapping.YOf(tick))));
  }
  scene.bottomLabels = PlaceBottomLabels(series, mapping, metrics);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QColor face = palette().color(QPalette::Button);
  if (!face.isValid()) {
    face = QColor::fromRgba(kFallbackFace);
  }
  painter.fillRect(rect(), face);
  painter.setFont(d.font);
  PaintGrid(painter, scene);
  PaintAxes(painter, scene, layout.leftTicks, locale());
  PaintTitles(painter, scene, width(), d.title, d.bottomTitle, d.leftTitle);

  painter.setClipRect(layout.area);
  painter.setRenderHint(QPainter::Antialiasing, true);
  d.drawn = ReducedCurve(series, mapping);
  DrawCurve(painter, series, d.drawn);
  if (d.hover && d.hover->second < series.Count()) {
    const auto [from, to] = *d.hover;
    painter.setPen(QPen(series.Color(to), kHighlightWidth));
    painter.drawLine(mapping.PointOf(from, series.Y(from)), mapping.PointOf(to, series.Y(to)));
  }
  painter.setClipping(false);

  if (d.drag == Drag::kZoom && d.dragAt != d.pressedAt) {
    PaintRubberBand(painter, d.pressedAt, d.dragAt);
  }
  painter.restore();
}

void ChartView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Paint(painter);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  Data& d = *m_data;
  ClearHover();
  d.pressedAt = d.dragAt = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    d.drag = Drag::kZoom;
  } else if (event->button() == Qt::RightButton) {
    d.drag = Drag::kScroll;
    const Layout layout = ComputeLayout();
    d.scrollFrom = Data::ScrollStart{PlotMapping(layout.area, layout.bottom, layout.left),
                                     layout.bottom, layout.left};
  } else {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  Data& d = *m_data;
  const QPoint at = event->position().toPoint();
  switch (d.drag) {
    case Drag::kZoom:
      d.dragAt = at;
      update();
      break;
    case Drag::kScroll:
      if (at != d.dragAt && d.scrollFrom) {
        d.dragAt = at;
        const PlotMapping& from = d.scrollFrom->mapping;
        // The point under the pointer at the press stays under it: the content follows.
        d.bottomSet = Shifted(d.scrollFrom->bottom,
                              from.BottomValueAt(d.pressedAt.x()) - from.BottomValueAt(at.x()));
        d.leftSet = Shifted(d.scrollFrom->left,
                            from.LeftValueAt(d.pressedAt.y()) - from.LeftValueAt(at.y()));
        update();
      }
      break;
    case Drag::kNone:
      SetHover(at);
      break;
  }
  event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  Data& d = *m_data;
  const Drag drag = d.drag;
  const bool ours = (drag == Drag::kZoom && event->button() == Qt::LeftButton) ||
                    (drag == Drag::kScroll && event->button() == Qt::RightButton);
  if (!ours) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  d.drag = Drag::kNone;
  d.scrollFrom.reset();
  if (drag == Drag::kZoom) {
    const QPoint at = event->position().toPoint();
    const int dx = at.x() - d.pressedAt.x();
    const int dy = at.y() - d.pressedAt.y();
    if (dx >= kMinDrag && dy >= kMinDrag) {
      const Layout layout = ComputeLayout();
      const PlotMapping mapping(layout.area, layout.bottom, layout.left);
      ZoomTo({mapping.BottomValueAt(d.pressedAt.x() + kPixelCentre),
              mapping.BottomValueAt(at.x() + kPixelCentre)},
             {mapping.LeftValueAt(at.y() + kPixelCentre),
              mapping.LeftValueAt(d.pressedAt.y() + kPixelCentre)});
    } else if (dx <= -kMinDrag || dy <= -kMinDrag) {
      // Toward the left or up undoes the zoom; a drag right or down too flat for a
      // rectangle does nothing, so a slip cannot throw a zoom away.
      UndoZoom();
    }
  }
  update();
  event->accept();
}

void ChartView::wheelEvent(QWheelEvent* event) {
  // The wheel belongs to the chart only while it has the focus.
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  const double notches = event->angleDelta().y() / kWheelNotch;
  if (notches == 0) {
    event->ignore();
    return;
  }
  const Layout layout = ComputeLayout();
  const PlotMapping mapping(layout.area, layout.bottom, layout.left);
  const double middle = layout.area.center().y();
  const double by = mapping.LeftValueAt(middle - notches * kWheelShare * layout.area.height()) -
                    mapping.LeftValueAt(middle);
  m_data->leftSet = Shifted(layout.left, by);
  ClearHover();
  update();
  event->accept();
}

void ChartView::leaveEvent(QEvent* event) {
  ClearHover();
  QWidget::leaveEvent(event);
}

void ChartView::SetHover(QPoint at) {
  Data& d = *m_data;
  std::optional<std::pair<std::size_t, std::size_t>> hover;
  if (PlotArea().contains(at)) {
    const QPointF centre(at.x() + kPixelCentre, at.y() + kPixelCentre);
    if (const auto end = SegmentNear(d.drawn, centre, kHoverRadius)) {
      hover.emplace(d.drawn[*end - 1].index, d.drawn[*end].index);
    }
  }
  if (hover != d.hover) {
    d.hover = hover;
    update();
  }
}

void ChartView::ClearHover() {
  if (m_data->hover) {
    m_data->hover.reset();
    update();
  }
}

}  // namespace chart
