#include "chart/chart_view.h"

#include <QPainter>
#include <algorithm>

#include "chart/line_series.h"

namespace chart {

struct ChartView::Data {
  LineSeries series;
  QString title;
  QString bottomTitle;
  QString leftTitle;
};

ChartView::ChartView(QWidget* parent) : QWidget(parent), m_data(std::make_unique<Data>()) {
  setFocusPolicy(Qt::StrongFocus);
  m_data->series.SetChangedCallback([this] { update(); });
}

ChartView::~ChartView() = default;

LineSeries& ChartView::Series() noexcept {
  return m_data->series;
}
const LineSeries& ChartView::Series() const noexcept {
  return m_data->series;
}

void ChartView::SetTitle(const QString& title) {
  m_data->title = title;
  update();
}
void ChartView::SetBottomAxisTitle(const QString& title) {
  m_data->bottomTitle = title;
  update();
}
void ChartView::SetLeftAxisTitle(const QString& title) {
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
  const auto n = m_data->series.Count();
  return n == 0 ? AxisRange{} : AxisRange{0, static_cast<double>(n - 1)};
}

AxisRange ChartView::LeftRange() const {
  const auto& s = m_data->series;
  if (s.Count() == 0)
    return {};
  AxisRange r{s.Y(0), s.Y(0)};
  for (std::size_t i = 1; i < s.Count(); ++i) {
    r.min = std::min(r.min, s.Y(i));
    r.max = std::max(r.max, s.Y(i));
  }
  return r;
}

bool ChartView::IsZoomed() const noexcept {
  return false;
}

QRect ChartView::PlotArea() const {
  return rect().adjusted(60, 30, -20, -50);
}

QSize ChartView::sizeHint() const {
  return {600, 400};
}

void ChartView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  const QRect area = PlotArea();
  painter.drawText(QRect(0, 0, width(), area.top()), Qt::AlignCenter, m_data->title);
  painter.drawRect(area);
  const auto& s = m_data->series;
  const AxisRange bx = BottomRange();
  const AxisRange ly = LeftRange();
  auto map = [&](std::size_t i) {
    const double fx = bx.max > bx.min ? (s.X(i) - bx.min) / (bx.max - bx.min) : 0.5;
    const double fy = ly.max > ly.min ? (s.Y(i) - ly.min) / (ly.max - ly.min) : 0.5;
    return QPointF(area.left() + fx * area.width(), area.bottom() - fy * area.height());
  };
  for (std::size_t i = 1; i < s.Count(); ++i) {
    painter.setPen(s.Color(i));
    painter.drawLine(map(i - 1), map(i));
  }
}

}  // namespace chart
