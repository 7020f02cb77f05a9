#include "ui/error_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <new>
#include <vector>

#include "base/failure.h"
#include "graph/failures.h"

#ifdef RADOZ_HAVE_XCB
#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#endif

namespace radoz {

namespace {

constexpr QChar kFullStop = u'.';
constexpr QChar kEllipsis = u'\u2026';
constexpr const char* kUnknownFailure = "Unknown failure";

// A line of the box holds no more than this many average characters, so that a long text
// reads as a paragraph rather than as one line across the screen.
constexpr int kReadableLineChars = 80;
// What the windowing system's frame and caption bar may add to the box on each axis; the
// box is kept this much inside the screen's free area.
constexpr int kFrameAllowance = 64;

// What the box has no use for: a minimise or maximise button.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

#ifdef RADOZ_HAVE_XCB
// An X reply, freed as xcb asks.
template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XReply<Reply> Owned(Reply* reply) {
  return XReply<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto reply = Owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The running window manager's name, as it writes it on its check window; empty when none
// says.
QByteArray WindowManagerName(xcb_connection_t* connection, xcb_window_t root) {
  const auto check = Owned(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                       XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  if (check == nullptr || xcb_get_property_value_length(check.get()) != sizeof(xcb_window_t)) {
    return {};
  }
  const xcb_window_t window = *static_cast<xcb_window_t*>(xcb_get_property_value(check.get()));
  constexpr uint32_t kNameWords = 64;
  const auto name = Owned(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, window, Atom(connection, "_NET_WM_NAME"),
                       Atom(connection, "UTF8_STRING"), 0, kNameWords),
      nullptr));
  if (name == nullptr) {
    return {};
  }
  return {static_cast<const char*>(xcb_get_property_value(name.get())),
          xcb_get_property_value_length(name.get())};
}
#endif

// openbox takes a window's minimise and maximise buttons from its type alone: of the Motif
// hints that Qt writes for the box's flags it heeds only "no resize" and "no move", and of
// the types it knows only a toolbar (or a torn-off menu) has neither button. Under openbox
// the box's native window is therefore typed a toolbar, then a dialog, before it is first
// shown, which is when openbox reads the type; other window managers heed the flags.
void WithoutFrameButtons(QWidget& box) {
#ifdef RADOZ_HAVE_XCB
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(box.winId());
  const auto tree =
      Owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  if (tree == nullptr || WindowManagerName(connection, tree->root) != "Openbox") {
    return;
  }
  const xcb_atom_t types[] = {Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                              Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, std::size(types),
                      types);
  xcb_flush(connection);
#else
  Q_UNUSED(box);
#endif
}

// The message the user sees for the failure being handled.
QString CurrentFailureMessage() {
  try {
    throw;
  } catch (const Exception& failure) {
    return QString::fromStdString(failure.Message());
  } catch (const std::bad_alloc&) {
    return QString::fromStdString(EOutOfMemory().Message());
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (...) {
    return QString::fromUtf8(kUnknownFailure);
  }
}

// The text's own line breaks as the layout's forced breaks, one code unit for one, so that
// offsets stay those of the text: CR LF is a space and a break, a lone CR or LF a break.
QString WithLineSeparators(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
      text[i] = pair ? QChar(u' ') : QChar(QChar::LineSeparator);
    } else if (text[i] == u'\n') {
      text[i] = QChar::LineSeparator;
    }
  }
  return text;
}

struct Line {
  qsizetype start;
  qsizetype length;
};

std::vector<Line> LayOut(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<Line> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.push_back({line.textStart(), line.textLength()});
  }
  layout.endLayout();
  return lines;
}

// A line's text without the break or the spaces at its end, which show nothing.
QString LineText(const QString& piece, const Line& line) {
  QString text = piece.sliced(line.start, line.length);
  while (!text.isEmpty() && (text.back() == QChar::LineSeparator || text.back() == u' ')) {
    text.chop(1);
  }
  return text;
}

// Lines taken from one end of a text, with where each starts in it.
struct End {
  QStringList lines;
  std::vector<qsizetype> starts;
  std::vector<qsizetype> ends;
  bool all = false;  // the text has no more lines than were asked for
};

// The first (`front`) or last `count` lines of `text`. Only a piece at that end is laid out,
// doubled until it holds more lines than asked for; a line cut by the piece's edge is never
// taken. `guess` is the piece's first length.
End LinesAtEnd(const QString& text, const QFont& font, int width, int count, bool front,
               qsizetype guess) {
  for (qsizetype length = std::max<qsizetype>(guess, 1);; length *= 2) {
    qsizetype from = front ? 0 : std::max<qsizetype>(0, text.size() - length);
    qsizetype to = front ? std::min(length, text.size()) : text.size();
    // A surrogate pair is not split by the piece's edge.
    if (to < text.size() && text[to].isLowSurrogate()) {
      ++to;
    }
    if (from > 0 && text[from].isLowSurrogate()) {
      --from;
    }
    const bool whole = from == 0 && to == text.size();
    const QString piece = WithLineSeparators(text.sliced(from, to - from));
    const std::vector<Line> lines = LayOut(piece, font, width);
    const auto available = static_cast<qsizetype>(lines.size());
    if (!whole && available <= count) {
      continue;
    }
    End end;
    end.all = available <= count;
    const qsizetype taken = std::min<qsizetype>(count, available);
    const qsizetype first = front ? 0 : available - taken;
    for (qsizetype i = first; i < first + taken; ++i) {
      end.lines << LineText(piece, lines[i]);
      end.starts.push_back(from + lines[i].start);
      end.ends.push_back(from + lines[i].start + lines[i].length);
    }
    return end;
  }
}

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
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(
        style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this) != 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(label, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // What the box needs besides its text, measured while the text is still empty; the text
    // gets the rest of the screen's free area.
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize free = screen != nullptr ? screen->availableGeometry().size() : QSize();
    const QSize chrome = sizeHint();
    const QFontMetrics metrics(label->font());
    const int width = std::min(kReadableLineChars * metrics.averageCharWidth(),
                               free.width() - chrome.width() - kFrameAllowance);
    const int lines = (free.height() - chrome.height() - kFrameAllowance) / metrics.lineSpacing();
    label->setText(BoxLines(text, label->font(), width, lines));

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

// For as long as it lives, the user can neither resize, maximise nor minimise the program's
// shown windows or `box`: modality keeps input from them, but not from their frames, which
// belong to the windowing system. Sizes are held and the buttons withdrawn where the window
// manager heeds that; a minimise that comes all the same (some window managers keep the
// button) is undone without reaching the window's handlers. A maximised window keeps its
// maximise button, since a window manager that sees it go would restore the window.
// Everything is put back at the end.
class FrozenFrames final : public QObject {
 public:
  explicit FrozenFrames(QWidget& box) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      QWindow* handle = window->windowHandle();
      if (!window->isVisible() || handle == nullptr) {
        continue;
      }
      m_frozen.push_back({window, window->minimumSize(), window->maximumSize(), handle->flags()});
      Qt::WindowFlags flags = handle->flags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      flags &= ~Qt::WindowMinimizeButtonHint;
      if (!window->isMaximized() && !window->isFullScreen()) {
        flags &= ~Qt::WindowMaximizeButtonHint;
        window->setFixedSize(window->isMinimized() ? window->normalGeometry().size()
                                                   : window->size());
      }
      handle->setFlags(flags);
      window->installEventFilter(this);
    }
    box.installEventFilter(this);
  }
  ~FrozenFrames() override {
    for (auto frozen = m_frozen.rbegin(); frozen != m_frozen.rend(); ++frozen) {
      if (frozen->window.isNull()) {
        continue;
      }
      frozen->window->setMinimumSize(frozen->minimum);
      frozen->window->setMaximumSize(frozen->maximum);
      if (QWindow* handle = frozen->window->windowHandle()) {
        handle->setFlags(frozen->flags);
      }
    }
  }
  FrozenFrames(const FrozenFrames&) = delete;
  FrozenFrames& operator=(const FrozenFrames&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) {
      return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = window->windowState();
    if (((before | now) & Qt::WindowMinimized) == 0) {
      return false;
    }
    if ((now & Qt::WindowMinimized) != 0) {
      QMetaObject::invokeMethod(
          window, [window, before] { window->setWindowState(before); }, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  struct Frozen {
    QPointer<QWidget> window;
    QSize minimum;
    QSize maximum;
    Qt::WindowFlags flags;
  };
  std::vector<Frozen> m_frozen;
};

}  // namespace

void MessageErrorBox::Show(const QString& caption, const QString& text) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focused = QApplication::focusWidget();
  ErrorDialog box(caption, text, BoxOwner(active.data()));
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

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > kFullStop) {
    return message + kFullStop;
  }
  return message;
}

QString BoxLines(const QString& text, const QFont& font, int width, int maxLines) {
  width = std::max(width, 1);
  maxLines = std::max(maxLines, 1);
  // Enough for the lines asked for, unless the text is mostly narrow characters; the piece
  // then grows.
  const int narrowest = std::max(1, QFontMetrics(font).averageCharWidth() / 2);
  const qsizetype guess = qsizetype{maxLines + 1} * (width / narrowest + 1);
  const End head = LinesAtEnd(text, font, width, maxLines, true, guess);
  if (head.all) {
    return head.lines.join(u'\n');
  }
  const int headCount = maxLines / 2;
  const int tailCount = maxLines - 1 - headCount;
  QStringList lines = head.lines.first(headCount);
  const qsizetype headStop = headCount > 0 ? head.ends[headCount - 1] : 0;
  lines << QString(kEllipsis);
  if (tailCount > 0) {
    const End tail = LinesAtEnd(text, font, width, tailCount, false, guess);
    for (qsizetype i = 0; i < tail.lines.size(); ++i) {
      // Laid out from another start, the end could reach back into the lines already shown.
      if (tail.starts[i] >= headStop) {
        lines << tail.lines[i];
      }
    }
  }
  return lines.join(u'\n');
}

QString ApplicationTitle(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  const qsizetype dot = name.indexOf(kFullStop);
  if (dot >= 0) {
    name.truncate(dot);
  }
  if (name.isEmpty()) {
    return name;
  }
  return name.left(1) + name.mid(1).toLower();
}

void ReportCurrentFailure(ErrorBox& box) noexcept {
  try {
    const QString text = ErrorBoxText(CurrentFailureMessage());
    box.Show(QCoreApplication::applicationName(), text);
  } catch (...) {
    // The box itself failed (out of memory, as a rule): there is nothing left to show it in.
  }
}

void RunReported(ErrorBox& box, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportCurrentFailure(box);
  }
}

}  // namespace radoz
