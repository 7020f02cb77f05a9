#include "ui/form1.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "chart/line_series.h"
#include "chart/qt/chart_view.h"
#include "graph/int_text.h"
#include "graph/waveform.h"
#include "settings/ini_file.h"
#include "settings/settings_path.h"
#include "ui/error_box.h"
#include "ui/layout.h"
#include "ui/series_adapter.h"

namespace radoz {

TForm1* Form1 = nullptr;

namespace {

// What the frame and caption bar add to a top-level window's client size, asked of the
// hidden native window. Windows knows it then; X11 before mapping, Wayland and the offscreen
// platform do not, and there the window's measure is its client size.
QSize FrameOf(QWidget& window) {
#ifdef Q_OS_WIN
  window.winId();
  if (const QWindow* handle = window.windowHandle()) {
    const QMargins margins = handle->frameMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
  }
#endif
  static_cast<void>(window);
  return {0, 0};
}

constexpr const char* kCaption = "Radoz";
constexpr const char* kChartTitle = "Zkušební graf";
constexpr const char* kBottomAxisTitle = "Perioda";
constexpr const char* kLeftAxisTitle = "Amplituda";

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The table's row for a control; the names are the window's own, so a miss is a typo here.
const ControlEntry& Control(std::string_view name) {
  const auto* row = std::find_if(kControls.begin(), kControls.end(),
                                 [name](const ControlEntry& entry) { return entry.name == name; });
  Q_ASSERT(row != kControls.end());
  return *row;
}

int PrimaryScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  constexpr int kDesignDpi = 96;
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : kDesignDpi;
}

// The wait cursor for as long as a draw runs; nothing repaints meanwhile, only the cursor
// tells the user that a long run is under way.
class WaitCursor final {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

IniFactory SettingsFileFactory() {
  return [] { return std::make_unique<TIniFile>(SettingsPath()); };
}

TForm1::TForm1(ErrorBox& errorBox, IniFactory settings)
    : TForm1(errorBox, std::move(settings), WindowFont(PrimaryScreenDpi())) {}

TForm1::TForm1(ErrorBox& errorBox, IniFactory settings, const QFont& windowFont)
    : m_errorBox(errorBox), m_settings(std::move(settings)) {
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(windowFont);
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);

  // Where the window font measures otherwise than the designed 13 pixels (another screen
  // resolution, or a stand-in for Tahoma), the whole layout scales with it.
  const QFontMetrics metrics(windowFont);
  const int textHeight = metrics.height();
  const auto place = [textHeight](QWidget* widget, std::string_view name) {
    widget->setObjectName(Utf8(name));
    widget->setGeometry(ScaleRect(Control(name).geometry, textHeight));
  };
  const auto makeLabel = [&](std::string_view name) {
    const ControlEntry& entry = Control(name);
    auto* label = new QLabel(Utf8(entry.text), this);
    place(label, name);
    label->setTextFormat(Qt::PlainText);
    label->resize(metrics.horizontalAdvance(label->text()), textHeight);
    return label;
  };
  const auto makeEdit = [&](std::string_view name) {
    auto* edit = new QLineEdit(Utf8(Control(name).text), this);
    place(edit, name);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return edit;
  };

  // In the order of creation, which is also the stacking order.
  Label2 = makeLabel("Label2");
  Label3 = makeLabel("Label3");
  Label4 = makeLabel("Label4");
  Label5 = makeLabel("Label5");

  Chart1 = new chart::ChartView(this);
  place(Chart1, "Chart1");
  Chart1->setFocusPolicy(Qt::StrongFocus);
  Chart1->SetTitle(QString::fromUtf8(kChartTitle));
  Chart1->SetBottomAxisTitle(QString::fromUtf8(kBottomAxisTitle));
  Chart1->SetLeftAxisTitle(QString::fromUtf8(kLeftAxisTitle));
  Series1 = &Chart1->Series();

  edtPerioda = makeEdit("edtPerioda");
  edtRes = makeEdit("edtRes");

  Button1 = new QPushButton(Utf8(Control("Button1").text), this);
  place(Button1, "Button1");
  // Neither default nor cancel: Enter in a field presses nothing, but Enter on the focused
  // button presses it, as Space does.
  Button1->setAutoDefault(true);
  Button1->setDefault(false);
  connect(Button1, &QPushButton::clicked, this,
          [this] { RunReported(m_errorBox, [this] { Button1Click(); }); });

  edtMin = makeEdit("edtMin");
  edtMax = makeEdit("edtMax");

  for (std::size_t i = 1; i < kTabOrder.size(); ++i) {
    setTabOrder(findChild<QWidget*>(Utf8(kTabOrder[i - 1]), Qt::FindDirectChildrenOnly),
                findChild<QWidget*>(Utf8(kTabOrder[i]), Qt::FindDirectChildrenOnly));
  }
  // The first tab stop takes the focus when the window is first activated.
  Chart1->setFocus(Qt::OtherFocusReason);

  setMinimumSize(kMinimumWindowSize);
  resize(ScaleSize(kDesignClientSize, textHeight));
  m_frame = FrameOf(*this);
  m_deliveredSize = size();
}

TForm1::~TForm1() {
  if (Form1 == this) {
    Form1 = nullptr;
  }
}

void TForm1::FormCreate() {
  using namespace settings_keys;
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  GetParam();
  // Both are read and converted before either is applied, so a bad one applies neither.
  const std::int32_t width = StrToInt(ini->ReadString(kSection, kWidth, kWidthDefault));
  const std::int32_t height = StrToInt(ini->ReadString(kSection, kHeight, kHeightDefault));
  SetOuterWidth(width);
  SetOuterHeight(height);
  VykresliGraf();
}

void TForm1::FormResize() {
  using namespace settings_keys;
  const QSize outer = OuterSize();
  // Below the margins the chart has no room at all.
  Chart1->resize(std::max(0, outer.width() - kChartWidthMargin),
                 std::max(0, outer.height() - kChartHeightMargin));
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  ini->WriteString(kSection, kWidth, IntToStr(outer.width()));
  ini->WriteString(kSection, kHeight, IntToStr(outer.height()));
}

void TForm1::Button1Click() {
  VykresliGraf();
  SetParam();
}

void TForm1::GetParam() {
  using namespace settings_keys;
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  const auto read = [&ini](const char* key, const char* fallback) {
    return QString::fromStdString(ini->ReadString(kSection, key, fallback));
  };
  edtPerioda->setText(read(kPeriod, kPeriodDefault));
  edtRes->setText(read(kResolution, kResolutionDefault));
  edtMin->setText(read(kMin, kMinDefault));
  edtMax->setText(read(kMax, kMaxDefault));
}

void TForm1::SetParam() {
  using namespace settings_keys;
  const std::unique_ptr<TCustomIniFile> ini = m_settings();
  // Each text is taken just before its own write.
  ini->WriteString(kSection, kPeriod, edtPerioda->text().toStdString());
  ini->WriteString(kSection, kResolution, edtRes->text().toStdString());
  ini->WriteString(kSection, kMin, edtMin->text().toStdString());
  ini->WriteString(kSection, kMax, edtMax->text().toStdString());
}

void TForm1::VykresliGraf() {
  const WaitCursor waiting;
  const ParameterTexts texts{edtPerioda->text().toStdString(), edtRes->text().toStdString(),
                             edtMin->text().toStdString(), edtMax->text().toStdString()};
  ChartSeriesSink sink(*Series1);
  GenerateWaveform(texts, sink);
}

QSize TForm1::OuterSize() const {
  return (isMinimized() ? normalGeometry().size() : size()) + m_frame;
}

void TForm1::SetOuterWidth(int width) {
  ApplyOuterSize({width, OuterSize().height()});
}

void TForm1::SetOuterHeight(int height) {
  ApplyOuterSize({OuterSize().width(), height});
}

void TForm1::ApplyOuterSize(const QSize& wanted) {
  const QSize before = size();
  resize(wanted - m_frame);
  // A hidden window hears of its new size only when it is shown: the change is delivered
  // here, before the next step, and the report at show then finds nothing new.
  if (size() != before) {
    DeliverResize();
  }
}

void TForm1::DeliverResize() {
  m_deliveredSize = size();
  RunReported(m_errorBox, [this] { FormResize(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size() != m_deliveredSize) {
    DeliverResize();
  }
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Maximise, minimise and restore each run FormResize, also when the size stays.
  if (event->type() == QEvent::WindowStateChange) {
    DeliverResize();
  }
}

std::unique_ptr<TForm1> CreateForm(ErrorBox& errorBox, IniFactory settings) {
  // Form1 refers to the window before its constructor begins.
  void* storage = ::operator new(sizeof(TForm1));
  Form1 = static_cast<TForm1*>(storage);
  std::unique_ptr<TForm1> form;
  try {
    form.reset(new (storage) TForm1(errorBox, std::move(settings)));
  } catch (...) {
    Form1 = nullptr;
    ::operator delete(storage);
    throw;
  }
  RunReported(errorBox, [&form] { form->FormCreate(); });
  return form;
}

}  // namespace radoz
