#include "ui/error_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <new>

#include "base/failure.h"
#include "graph/failures.h"

namespace radoz {

namespace {

constexpr QChar kFullStop = u'.';
constexpr const char* kUnknownFailure = "Unknown failure";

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

}  // namespace

void MessageErrorBox::Show(const QString& caption, const QString& text) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focused = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, active.data());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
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
    box.Show(QGuiApplication::applicationDisplayName(), text);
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
