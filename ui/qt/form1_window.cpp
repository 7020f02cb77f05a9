#include "ui/qt/form1_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <limits>

#include "chart/data/line_series.h"
#include "chart/qt/chart_view.h"
#include "ui/layout.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/frame_extents.h"
#include "ui/qt/qt_text.h"

namespace radoz {

using chart::qt::FromQSize;
using chart::qt::ToQRect;
using chart::qt::ToQSize;

namespace {

// What the frame and caption bar add to a top-level window's client size, asked of the
// hidden native window. Windows knows it then; under X11 a window manager that follows the
// freedesktop conventions tells it before the window is mapped. Where neither does (another
// X11 window manager, offscreen), the window's measure is its client size.
QSize FrameOf(QWidget& window) {
#ifdef Q_OS_WIN
  window.winId();
  if (const QWindow* handle = window.windowHandle()) {
    const QMargins margins = handle->frameMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
  }
  return {0, 0};
#else
  return FrameBeforeMapping(window).value_or(QSize(0, 0));
#endif
}

bool IsNormal(const QWidget& window) {
  return (window.windowState() &
          (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

int PrimaryScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : kDesignDpi;
}

}  // namespace

QFont WindowFont(int logicalDpi) {
  QFont font(ToQString(kWindowFontFamily));
  font.setPixelSize(WindowFontPixels(logicalDpi));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

Form1Window::Form1Window(TForm1& form, const QFont& windowFont)
    // Asked first, before the window has anything to report.
    : m_form(form), m_drawnFrame(DrawnFrameBeforeShowing()), m_applied(m_drawnFrame.has_value()) {
  InstallWindowAccessibility();
  setWindowTitle(ToQString(kCaption));
  setFont(windowFont);
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);

  // Where the window font measures otherwise than the designed 13 pixels (another screen
  // resolution, or a stand-in for the layout's family), the whole layout scales with it.
  const QFontMetrics metrics(windowFont);
  const int textHeight = metrics.height();
  // In the order of creation, which is also the stacking order.
  for (std::size_t index = 0; index < kControls.size(); ++index) {
    const ControlEntry& row = kControls[index];
    const QString text = ToQString(row.text);
    QWidget* control = nullptr;
    switch (row.kind) {
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        control = label;
        break;
      }
      case ControlKind::Chart:
        Chart1 = new chart::ChartView(this);
        Chart1->SetTitle(ToQString(kChartTitle));
        Chart1->SetBottomAxisTitle(ToQString(kBottomAxisTitle));
        Chart1->SetLeftAxisTitle(ToQString(kLeftAxisTitle));
        Series1 = &Chart1->Series();
        m_series.emplace(*Series1);
        control = Chart1;
        break;
      case ControlKind::Field: {
        auto* edit = new QLineEdit(text, this);
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        control = edit;
        break;
      }
      case ControlKind::Button:
        Button1 = new QPushButton(text, this);
        // Neither default nor cancel: Enter in a field presses nothing, but Enter on the
        // focused button presses it, as Space does.
        Button1->setAutoDefault(true);
        Button1->setDefault(false);
        connect(Button1, &QPushButton::clicked, this, [this] { m_form.Button1Clicked(); });
        control = Button1;
        break;
    }
    control->setObjectName(ToQString(row.name));
    control->setFocusPolicy(TakesFocus(row.kind) ? Qt::StrongFocus : Qt::NoFocus);
    const Size caption{metrics.horizontalAdvance(text), textHeight};
    control->setGeometry(ToQRect(ControlPlace(row, ScaleRect(row.geometry, textHeight), caption)));
    m_controls[index] = control;
  }
  edtPerioda = Edit(Field::edtPerioda);
  edtRes = Edit(Field::edtRes);
  edtMin = Edit(Field::edtMin);
  edtMax = Edit(Field::edtMax);
  Label2 = Label(Field::edtPerioda);
  Label3 = Label(Field::edtRes);
  Label4 = Label(Field::edtMin);
  Label5 = Label(Field::edtMax);

  // Buddies without a mnemonic: the label names its field and gives it no shortcut.
  for (const Field field : kFields) {
    Label(field)->setBuddy(Edit(field));
  }
  for (std::size_t i = 1; i < kTabOrder.size(); ++i) {
    setTabOrder(m_controls[ControlIndex(kTabOrder[i - 1])], m_controls[ControlIndex(kTabOrder[i])]);
  }
  // The first tab stop takes the focus when the window is first activated.
  m_controls[ControlIndex(kTabOrder.front())]->setFocus(Qt::OtherFocusReason);

  resize(ToQSize(ScaleSize(kDesignClientSize, textHeight)));
  m_frame = m_drawnFrame ? m_drawnFrame->frame : FrameOf(*this);
  // The smallest window in the window's measure, which holds the frame where it is known.
  setMinimumSize((ToQSize(kMinimumWindowSize) - m_frame).expandedTo({0, 0}));
  FollowScreen(screen());
}

QLineEdit* Form1Window::Edit(Field field) const {
  return static_cast<QLineEdit*>(m_controls[FieldIndex(field)]);
}

QLabel* Form1Window::Label(Field field) const {
  return static_cast<QLabel*>(m_controls[LabelIndex(field)]);
}

std::string Form1Window::FieldText(Field field) const {
  return Edit(field)->text().toStdString();
}

void Form1Window::SetFieldText(Field field, const std::string& text) {
  Edit(field)->setText(QString::fromStdString(text));
}

Size Form1Window::OuterSize() const {
  if (isMaximized() || isFullScreen()) {
    // The window manager draws a thinner frame, or none, around a maximised window: TForm1
    // holds this within the free area, which is what it fills.
    return FromQSize(size() + m_frame);
  }
  const QSize normal = isMinimized() ? normalGeometry().size() : size();
  return FromQSize(ToQSize(m_applied.Read(FromQSize(normal), devicePixelRatioF())) + m_frame);
}

WindowState Form1Window::State() const {
  if (isMinimized()) {
    return WindowState::Minimised;
  }
  return isMaximized() ? WindowState::Maximised : WindowState::Normal;
}

void Form1Window::ApplyOuterSize(Size size) {
  // A hidden window hears of its new size only when it is shown; TForm1 delivers the change
  // itself, and the report at show then finds nothing new.
  resize(ToQSize(size) - m_frame);
  // What the window took, within its own limits too.
  m_applied.Apply(FromQSize(isMinimized() ? normalGeometry().size() : this->size()));
}

Size Form1Window::FreeArea() const {
  const QScreen* on = screen();
  if (on == nullptr) {
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  }
  if (m_drawnFrame) {
    // The compositor's own room for a window, in the window's measure: a window given it
    // has the client area of a maximised one.
    return FromQSize(m_drawnFrame->maximisedClient + m_frame);
  }
  return FittingFreeArea(FromQSize(on->availableGeometry().size()), devicePixelRatioF());
}

void Form1Window::HoldWithinFreeArea() {
  // The window manager holds the client area within this, and with it the outer size. A
  // maximised window is the window manager's to fit to the free area, frame and all.
  m_holdAtResize = false;
  if (!IsNormal(*this)) {
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return;
  }
  setMaximumSize(ClientLimit());
}

QSize Form1Window::ClientLimit() const {
  return (ToQSize(FreeArea()) - m_frame).expandedTo(minimumSize());
}

void Form1Window::FollowScreen(QScreen* on) {
  disconnect(m_screenWatch);
  if (on != nullptr) {
    m_screenWatch =
        connect(on, &QScreen::availableGeometryChanged, this, &Form1Window::HoldWithinFreeArea);
  }
  HoldWithinFreeArea();
}

void Form1Window::FitChart(Size size) {
  Chart1->resize(ToQSize(size));
}

SeriesSink& Form1Window::Series() {
  return *m_series;
}

void Form1Window::BeginBusy() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void Form1Window::EndBusy() noexcept {
  QGuiApplication::restoreOverrideCursor();
}

void Form1Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_holdAtResize && IsNormal(*this)) {
    HoldWithinFreeArea();
  }
  if (IsNormal(*this)) {
    m_applied.Reported(FromQSize(size()), devicePixelRatioF());
  }
  m_form.SizeReported();
}

void Form1Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The native window exists now: follow it to whichever screen it goes to.
  if (QWindow* handle = windowHandle(); handle != nullptr && !event->spontaneous()) {
    connect(handle, &QWindow::screenChanged, this, &Form1Window::FollowScreen,
            Qt::UniqueConnection);
  }
}

void Form1Window::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) {
    return;
  }
  // Minimise and restore run FormResize, though the size stays. A maximise and its undoing
  // change the size too, and Qt tells of the state before the resize: reported now, the old
  // size would be stored before the new one. The resize reports them.
  const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  constexpr Qt::WindowStates kResizing = Qt::WindowMaximized | Qt::WindowFullScreen;
  // A limit below the size the window still has would resize it (QWidget does so), and
  // that request would stand in place of the normal size the window manager restores.
  const QSize limit = ClientLimit();
  if (IsNormal(*this) && (old & kResizing) != 0 &&
      (width() > limit.width() || height() > limit.height())) {
    m_holdAtResize = true;
  } else {
    HoldWithinFreeArea();
  }
  if (((old ^ windowState()) & kResizing) == 0) {
    m_form.SizeReported();
  }
}

ViewMaker QtWindowMaker() {
  return [](TForm1& form) {
    return std::make_unique<Form1Window>(form, WindowFont(PrimaryScreenDpi()));
  };
}

ViewMaker QtWindowMaker(const QFont& windowFont) {
  return [windowFont](TForm1& form) { return std::make_unique<Form1Window>(form, windowFont); };
}

Form1Window& Window(TForm1& form) {
  return dynamic_cast<Form1Window&>(form.View());
}

}  // namespace radoz
