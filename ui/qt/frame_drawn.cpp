#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include "ui/qt/frame_extents.h"

namespace radoz {

namespace {

constexpr int kAnswerDeadlineMs = 2000;
constexpr int kPollStepMs = 2;
constexpr QSize kStandInSize{100, 100};

}  // namespace

std::optional<DrawnFrame> DrawnFrameBeforeShowing() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return std::nullopt;
  }
  // A plain window has no backing store: shown, it commits no picture, and the compositor
  // maps nothing. Qt makes its decorations as it is shown; the compositor answers the
  // maximised state with the size it gives.
  QWindow standIn;
  standIn.resize(kStandInSize);
  standIn.setWindowStates(Qt::WindowMaximized);
  standIn.setVisible(true);
  QElapsedTimer waited;
  waited.start();
  while (standIn.geometry().size() == kStandInSize && waited.elapsed() < kAnswerDeadlineMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kPollStepMs);
    QThread::msleep(kPollStepMs);
  }
  const QMargins margins = standIn.frameMargins();
  const QSize maximised = standIn.geometry().size();
  standIn.setVisible(false);
  if (maximised == kStandInSize) {
    return std::nullopt;
  }
  return DrawnFrame{{margins.left() + margins.right(), margins.top() + margins.bottom()},
                    maximised};
}

}  // namespace radoz
