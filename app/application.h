#pragma once

#include <QApplication>
#include <QTranslator>

#include "ui/error_box.h"

class QLocale;

namespace radoz {

// The application object. Its name, fixed when it is made, is the application title that
// ApplicationTitle() gives for the executable; it captions the error box and no other
// window. Qt's own texts (the fields' context menu, the box's button) come in the language
// of the user's locale where Qt has a translation for it. It is the last catch point: a
// failure that escapes any event handling is shown in the error box and the event loop goes
// on.
class RadozApplication final : public QApplication {
  Q_OBJECT

 public:
  RadozApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The error box every catch point shows failures in.
  [[nodiscard]] ErrorBox& Errors() noexcept { return *m_errorBox; }
  // Replaces the message box (tests record failures instead); `box` must outlive its use,
  // which ends at UseOwnErrorBox() or at another SetErrorBox().
  void SetErrorBox(ErrorBox& box) noexcept { m_errorBox = &box; }
  // The application's own message box again.
  void UseOwnErrorBox() noexcept { m_errorBox = &m_messageBox; }

 private:
  MessageErrorBox m_messageBox;
  ErrorBox* m_errorBox = &m_messageBox;
  QTranslator m_toolkitTexts;
};

// Loads Qt's own translations (qtbase) for `locale` from Qt's translations folder into
// `translator`; false when Qt has none for it.
[[nodiscard]] bool LoadToolkitTexts(QTranslator& translator, const QLocale& locale);

// The program: makes the application object, the main window with FormCreate run, shows the
// window and runs the event loop until the window is closed. Reads no command line, no
// environment and no setting of its own; returns the exit status.
[[nodiscard]] int RunProgram(int& argc, char** argv);

}  // namespace radoz
