#include "tests/ui/fixtures.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "chart/data/line_series.h"

namespace radoz::test {

std::string Title() {
  return QCoreApplication::applicationName().toStdString();
}

std::unique_ptr<TForm1> MakeForm(RecordingErrorBox& box, LoggedSettings& settings,
                                 const std::optional<QFont>& windowFont) {
  return std::make_unique<TForm1>(windowFont ? QtWindowMaker(*windowFont) : QtWindowMaker(), box,
                                  Title(), settings.Factory());
}

std::unique_ptr<TForm1> StartForm(RecordingErrorBox& box, LoggedSettings& settings) {
  box.seriesCount = [] {
    return Form1 != nullptr ? static_cast<long long>(Window(*Form1).Series1->Count()) : -1;
  };
  return CreateForm(QtWindowMaker(), box, Title(), settings.Factory());
}

void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) {
    throw std::runtime_error("the window did not become active");
  }
}

}  // namespace radoz::test
