#include "app/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <cstdlib>

#include "app/icon.h"
#include "ui/catch_point.h"
#include "ui/message_rules.h"
#include "ui/qt/form1_window.h"
#include "ui/qt/qt_text.h"

namespace radoz {

RadozApplication::RadozApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_title(ApplicationTitle(applicationFilePath().toStdString(), &LowerCaseQt)) {
  // The name, not the display name: on X11 Qt adds the display name to every window's
  // caption, and the main window's caption is "Radoz" whatever the executable is called.
  setApplicationName(ToQString(m_title));
  if (LoadToolkitTexts(m_toolkitTexts, QLocale())) {
    installTranslator(&m_toolkitTexts);
  }
}

bool RadozApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentFailure(*m_errorBox, m_title);
    return false;
  }
}

bool LoadToolkitTexts(QTranslator& translator, const QLocale& locale) {
  return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

int RunMainWindow(RadozApplication& application, const ViewMaker& makeView, IniFactory settings) {
  const std::unique_ptr<TForm1> form =
      CreateFormOrReport(makeView, application.Errors(), application.Title(), std::move(settings));
  if (!form) {
    return EXIT_FAILURE;
  }
  Window(*form).show();
  return RadozApplication::exec();
}

int RunProgram(int& argc, char** argv) {
  // The program takes no arguments: Qt is shown the program's name alone, so that options
  // meant for Qt (-qwindowgeometry, -style, ...) cannot change the window or the stored size.
  static char fallbackName[] = "Radoz";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  RadozApplication application(qtArgc, qtArgv);
  // The window owns its taskbar button and shows the main icon there and in its caption.
  RadozApplication::setWindowIcon(MainIcon());
  return RunMainWindow(application, QtWindowMaker());
}

}  // namespace radoz
