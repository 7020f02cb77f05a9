#pragma once

#include <QApplication>
#include <QTranslator>
#include <string>

#include "ui/form1.h"
#include "ui/qt/message_box.h"

class QLocale;

namespace radoz {

// The application object. Its title, fixed when it is made, is the one ApplicationTitle()
// gives for the executable; it captions the error box and no other window. Qt's own texts
// (the fields' context menu, the box's button) come in the language of the user's locale
// where Qt has a translation for it. It is the last catch point: a failure that escapes any
// event handling is shown in the error box and the event loop goes on.
class RadozApplication final : public QApplication {
  Q_OBJECT

 public:
  RadozApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The application title (UTF-8).
  [[nodiscard]] const std::string& Title() const noexcept { return m_title; }
  // The error box every catch point shows failures in.
  [[nodiscard]] ErrorBox& Errors() noexcept { return *m_errorBox; }
  // Replaces the message box (tests record failures instead); `box` must outlive its use,
  // which ends at UseOwnErrorBox() or at another SetErrorBox().
  void SetErrorBox(ErrorBox& box) noexcept { m_errorBox = &box; }
  // The application's own message box again.
  void UseOwnErrorBox() noexcept { m_errorBox = &m_messageBox; }

 private:
  std::string m_title;
  MessageErrorBox m_messageBox;
  ErrorBox* m_errorBox = &m_messageBox;
  QTranslator m_toolkitTexts;
};

// Loads Qt's own translations (qtbase) for `locale` from Qt's translations folder into
// `translator`; false when Qt has none for it.
[[nodiscard]] bool LoadToolkitTexts(QTranslator& translator, const QLocale& locale);

// The running program on `application`: makes the main window with `makeView` (FormCreate
// run), shows it and runs the event loop until the window is closed; returns the exit
// status. A window that cannot be made at all is reported in the error box, and the program
// ends with a failure status.
[[nodiscard]] int RunMainWindow(RadozApplication& application, const ViewMaker& makeView,
                                IniFactory settings = SettingsFileFactory());

// The program: makes the application object and runs the main window on it. Reads no
// command line, no environment and no setting of its own; returns the exit status.
[[nodiscard]] int RunProgram(int& argc, char** argv);

}  // namespace radoz
