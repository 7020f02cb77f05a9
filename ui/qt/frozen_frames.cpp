/*
 * Freezes the visible top-level windows on construction, keeping each one's size limits and window
 * flags in m_frozen, from which the destructor restores them. In between, eventFilter watches
 * those windows and the box. It swallows state changes that enter or leave the minimised state,
 * and queues a return when one enters it.
 */
#include "ui/qt/frozen_frames.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace radoz {

FrozenFrames::FrozenFrames(QWidget& box) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QWindow* handle = window->windowHandle();
    if (!window->isVisible() || handle == nullptr) {
      continue;
    }
    // Saved first, because setFixedSize below overwrites both limits.
    m_frozen.push_back({window, window->minimumSize(), window->maximumSize(), handle->flags()});
    Qt::WindowFlags flags = handle->flags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags &= ~Qt::WindowMinimizeButtonHint;
    if (!window->isMaximized() && !window->isFullScreen()) {
      flags &= ~Qt::WindowMaximizeButtonHint;
      window->setFixedSize(window->isMinimized() ? window->normalGeometry().size()
                                                 : window->size());
    }
    // Set on the native handle: QWidget::setWindowFlags would hide the window.
    handle->setFlags(flags);
    window->installEventFilter(this);
  }
  box.installEventFilter(this);
}

FrozenFrames::~FrozenFrames() {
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

bool FrozenFrames::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) {
    return false;
  }
  auto* window = static_cast<QWidget*>(watched);
  const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  const Qt::WindowStates now = window->windowState();
  // Testing both states also swallows the change that the queued return causes, whose old state is
  // minimised.
  if (((before | now) & Qt::WindowMinimized) == 0) {
    return false;
  }
  if ((now & Qt::WindowMinimized) != 0) {
    // Queued, as this change is still being delivered. A maximised window that gets minimised goes
    // back to maximised.
    QMetaObject::invokeMethod(
        window, [window, before] { window->setWindowState(before); }, Qt::QueuedConnection);
  }
  return true;
}

}  // namespace radoz
