#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tests/ui/logged_settings.h"
#include "tests/ui/recording_error_box.h"
#include "ui/form1.h"
#include "ui/qt/form1_window.h"

class QWidget;

namespace radoz::test {

// The application title, as the application object has it.
[[nodiscard]] std::string Title();

// The main window on Qt as TForm1's constructor makes it (no handler run), in the window
// font of the screen or in `windowFont`.
[[nodiscard]] std::unique_ptr<TForm1> MakeForm(RecordingErrorBox& box, LoggedSettings& settings,
                                               const std::optional<QFont>& windowFont = {});

// The main window as the program creates it (FormCreate run), still hidden. `box` records the
// number of points in the main window's series at each box.
[[nodiscard]] std::unique_ptr<TForm1> StartForm(RecordingErrorBox& box, LoggedSettings& settings);

// Shows the window and waits until it is the active window; throws std::runtime_error when it
// does not get there.
void ShowActive(QWidget& window);

}  // namespace radoz::test

// Readable failure output for window sizes.
namespace chart {
inline void PrintTo(const Size& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}
}  // namespace chart

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
