#include "chart/qt/chart_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWheelEvent>

#include "chart/chart_copy.h"
#include "chart/chart_state.h"
#include "chart/qt/chart_accessible.h"
#include "chart/qt/clipboard_copy.h"
#include "chart/qt/conversions.h"
#include "chart/qt/font_measure.h"
#include "chart/qt/locale_format.h"
#include "chart/qt/painter_replay.h"

namespace chart {

namespace {

// The chart's own font, not the window's: 8-point Arial, or its metric twin where Arial is
// missing.
constexpr int kFontPoints = 8;
constexpr QSize kPreferredSize{400, 425};
constexpr double kWheelNotch = 120;  // angle delta of one notch, in eighths of a degree
constexpr QRgb kFallbackFace = 0xfff0f0f0;

// The wait cursor over the application while it lives, where it is shown at all.
class WaitCursor final {
 public:
  explicit WaitCursor(bool shown) : m_shown(shown) {
    if (m_shown) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
  }
  ~WaitCursor() {
    if (m_shown) {
      QGuiApplication::restoreOverrideCursor();
    }
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool m_shown;
};

[[nodiscard]] MouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::kLeft;
    case Qt::RightButton:
      return MouseButton::kRight;
    case Qt::MiddleButton:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kOther;
  }
}

}  // namespace

struct ChartView::Data {
  QFont font = ChartView::Font();
  qt::FontMeasure measure{font};
  ChartState state{measure};
  qt::PainterReplay replay;
};

ChartView::ChartView(QWidget* parent) : QWidget(parent), m_data(std::make_unique<Data>()) {
  qt::InstallChartAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  // Every frame fills the whole chart: Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  m_data->state.SetNumberFormat(qt::NumberFormatOf(locale()));
  m_data->state.SetRepaintCallback([this] { update(); });
  // A hover repaints the overlay's old and new places, given in device pixels: the logical
  // pixels that hold them.
  m_data->state.SetRepaintAreaCallback(
      [this](const Rect& area) { update(qt::LogicalOutward(area, devicePixelRatioF())); });
}

ChartView::~ChartView() = default;

void ChartView::TellView() {
  m_data->state.SetView(qt::FromQSize(size()), devicePixelRatioF());
}

LineSeries& ChartView::Series() noexcept {
  return m_data->state.Series();
}
const LineSeries& ChartView::Series() const noexcept {
  return m_data->state.Series();
}

void ChartView::SetTitle(const QString& title) {
  m_data->state.SetTitle(qt::FromQString(title));
  // What a screen reader calls the chart.
  setAccessibleName(title);
}
void ChartView::SetBottomAxisTitle(const QString& title) {
  m_data->state.SetBottomAxisTitle(qt::FromQString(title));
}
void ChartView::SetLeftAxisTitle(const QString& title) {
  m_data->state.SetLeftAxisTitle(qt::FromQString(title));
}

QString ChartView::Title() const {
  return qt::ToQString(m_data->state.Title());
}
QString ChartView::BottomAxisTitle() const {
  return qt::ToQString(m_data->state.BottomAxisTitle());
}
QString ChartView::LeftAxisTitle() const {
  return qt::ToQString(m_data->state.LeftAxisTitle());
}
QString ChartView::Description() const {
  return qt::ToQString(m_data->state.Description());
}

AxisRange ChartView::BottomRange() const {
  return m_data->state.BottomRange();
}
AxisRange ChartView::LeftRange() const {
  return m_data->state.LeftRange();
}
bool ChartView::IsZoomed() const noexcept {
  return m_data->state.IsZoomed();
}

QRect ChartView::PlotArea() const {
  return qt::ToQRect(m_data->state.PlotArea());
}

void ChartView::ZoomTo(const AxisRange& bottom, const AxisRange& left) {
  m_data->state.ZoomTo(bottom, left);
}

void ChartView::UndoZoom() {
  m_data->state.UndoZoom();
}

QSize ChartView::sizeHint() const {
  return kPreferredSize;
}

QFont ChartView::Font() {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(kFontPoints);
  return font;
}

void ChartView::Paint(QPainter& painter, const QRegion& part) {
  // A hidden widget hears of no resize until it is shown: a paint of it (into an image) tells
  // the state its size first.
  if (!isVisible()) {
    TellView();
  }
  const QPaintDevice* device = painter.device();
  const double ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
  const WaitCursor wait(m_data->state.NextFrameIsLong());
  // The focus frame starts from the style's highlight, as the fields' focus outline does.
  const DisplayList& list =
      m_data->state.Frame(ratio, Face(), qt::FromQColor(palette().color(QPalette::Highlight)));
  m_data->replay.Replay(painter, list, m_data->font, part);
}

Argb ChartView::Face() const {
  QColor face = palette().color(QPalette::Button);
  if (!face.isValid()) {
    face = QColor::fromRgba(kFallbackFace);
  }
  return qt::FromQColor(face);
}

void ChartView::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    Paint(painter, event->region());
  }
  if (m_data->state.DescriptionChanged()) {
    qt::TellDescriptionChanged(*this);
  }
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  if (m_data->state.Press(ButtonOf(event->button()), qt::FromQPointF(event->position()))) {
    event->accept();
  } else {
    QWidget::mousePressEvent(event);
  }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  m_data->state.Move(qt::FromQPointF(event->position()));
  event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_data->state.Release(ButtonOf(event->button()), qt::FromQPointF(event->position()))) {
    event->accept();
  } else {
    QWidget::mouseReleaseEvent(event);
  }
}

void ChartView::wheelEvent(QWheelEvent* event) {
  // The wheel belongs to the chart only while it has the focus.
  if (!hasFocus() || !m_data->state.Wheel(event->angleDelta().y() / kWheelNotch)) {
    event->ignore();
    return;
  }
  event->accept();
}

void ChartView::keyPressEvent(QKeyEvent* event) {
  // Other keys change nothing in the chart.
  if (!event->matches(QKeySequence::Copy)) {
    QWidget::keyPressEvent(event);
    return;
  }
  qt::PutOnClipboard(CopyChart(m_data->state, devicePixelRatioF(), Face()), m_data->font);
  event->accept();
}

void ChartView::focusInEvent(QFocusEvent* event) {
  m_data->state.SetFocused(true);
  QWidget::focusInEvent(event);
}

void ChartView::focusOutEvent(QFocusEvent* event) {
  m_data->state.SetFocused(false);
  QWidget::focusOutEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
  m_data->state.Leave();
  QWidget::leaveEvent(event);
}

void ChartView::resizeEvent(QResizeEvent* event) {
  TellView();
  QWidget::resizeEvent(event);
}

void ChartView::showEvent(QShowEvent* event) {
  // On a screen now, whose pixel ratio may not be the one the widget had while hidden.
  TellView();
  QWidget::showEvent(event);
}

bool ChartView::event(QEvent* event) {
  switch (event->type()) {
    // Qt 6.4 tells each widget of a window moved to another screen; Qt 6.6 on tells a change of
    // the ratio itself, on the same screen too.
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
      TellView();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void ChartView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    m_data->state.SetNumberFormat(qt::NumberFormatOf(locale()));
  }
  QWidget::changeEvent(event);
}

}  // namespace chart
