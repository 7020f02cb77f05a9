#include "ui/qt/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "ui/message_rules.h"
#include "ui/qt/box_lines.h"
#include "ui/qt/frame_buttons.h"
#include "ui/qt/frozen_frames.h"
#include "ui/qt/qt_text.h"

namespace radoz {

namespace {

// What the windowing system's frame and caption bar may add to the box on each axis; the
// box is kept this much inside the screen's free area.
constexpr int kFrameAllowance = 64;

// What the box has no use for: a minimise or maximise button.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The box: the stop icon, the text, one OK button. Its size is that of its text.
class ErrorDialog final : public QDialog {
 public:
  ErrorDialog(const QString& caption, const QString& text, QWidget* owner)
      : QDialog(owner, kBoxFlags), m_text(text) {
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    // A screen reader names the picture rather than leave an unnamed image in the box.
    icon->setAccessibleName(QStringLiteral("Chyba"));
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // A plain message box's OK carries no icon, whatever the desktop gives dialog buttons.
    buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon());
    buttons->setCenterButtons(
        style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this) != 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(label, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // What the box needs besides its text, measured while the text is still empty; the text
    // gets as much of the screen's free area as the desktop's message box would take.
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize free = screen != nullptr ? screen->availableGeometry().size() : QSize();
    const QSize chrome = sizeHint() + QSize(kFrameAllowance, kFrameAllowance);
    const QFont font = label->font();
    const int lines = (free.height() - chrome.height()) / QFontMetrics(font).lineSpacing();
    std::optional<QString> whole;
    const int width = BoxTextWidth(free.width(), chrome.width(), [&](int candidate) {
      whole = WholeLines(text, font, candidate, lines);
      return whole.has_value();
    });
    label->setText(whole ? *whole : BoxLines(text, font, width, lines));

    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this,
            [this] { QGuiApplication::clipboard()->setText(m_text); });
    WithoutFrameButtons(*this);
  }

 private:
  QString m_text;
};

// The window the box belongs to: the active one, or else a shown window of the program.
QWidget* BoxOwner(QWidget* active) {
  if (active != nullptr) {
    return active;
  }
  const QWidgetList windows = QApplication::topLevelWidgets();
  const auto shown = std::find_if(windows.begin(), windows.end(), [](const QWidget* window) {
    return window->isVisible() &&
           (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
  });
  return shown != windows.end() ? *shown : nullptr;
}

}  // namespace

void MessageErrorBox::Show(const std::string& caption, const std::string& text) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focused = QApplication::focusWidget();
  ErrorDialog box(ToQString(caption), ToQString(text), BoxOwner(active.data()));
  {
    const FrozenFrames frozen(box);
    box.exec();
  }
  if (active) {
    active->activateWindow();
  }
  if (focused) {
    focused->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace radoz
