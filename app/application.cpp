#include "app/application.h"

#include "app/icon.h"
#include "ui/form1.h"

namespace radoz {

RadozApplication::RadozApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationDisplayName(ApplicationTitle(applicationFilePath()));
}

bool RadozApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentFailure(*m_errorBox);
    return false;
  }
}

int RunProgram(int& argc, char** argv) {
  RadozApplication application(argc, argv);
  // The window owns its taskbar button and shows the main icon there and in its caption.
  RadozApplication::setWindowIcon(MainIcon());
  const std::unique_ptr<TForm1> form = CreateForm(application.Errors());
  form->show();
  return RadozApplication::exec();
}

}  // namespace radoz
