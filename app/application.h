#pragma once

#include <QApplication>

#include "ui/error_box.h"

namespace radoz {

// The application object. Its title, fixed when it is made, is the executable's name by
// ApplicationTitle(); it captions the error box. It is the last catch point: a failure that
// escapes any event handling is shown in the error box and the event loop goes on.
class RadozApplication final : public QApplication {
  Q_OBJECT

 public:
  RadozApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The error box every catch point shows failures in.
  [[nodiscard]] ErrorBox& Errors() noexcept { return *m_errorBox; }
  // Replaces the message box (tests record failures instead); `box` must outlive its use.
  void SetErrorBox(ErrorBox& box) noexcept { m_errorBox = &box; }

 private:
  MessageErrorBox m_messageBox;
  ErrorBox* m_errorBox = &m_messageBox;
};

// The program: makes the application object, the main window with FormCreate run, shows the
// window and runs the event loop until the window is closed. Reads no command line, no
// environment and no setting of its own; returns the exit status.
[[nodiscard]] int RunProgram(int& argc, char** argv);

}  // namespace radoz
