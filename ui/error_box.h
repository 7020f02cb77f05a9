#pragma once

#include <QString>
#include <functional>

namespace radoz {

// Where failures are shown to the user: a modal box with one OK button and the stop icon.
class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // Shows `text` under `caption` and returns when the user has closed the box.
  virtual void Show(const QString& caption, const QString& text) = 0;
};

// The real box: a QMessageBox. When it closes, the window that was active and its focused
// control are active again.
class MessageErrorBox final : public ErrorBox {
 public:
  void Show(const QString& caption, const QString& text) override;
};

// The box's text for a failure's message: a "." is appended when the last UTF-16 code unit
// is above the full stop (a letter, a digit, ":", "?"), and nothing otherwise.
[[nodiscard]] QString ErrorBoxText(const QString& message);

// The application title for the executable at `executablePath`: its file name cut before the
// first ".", every character after the first in lower case ("AbcDef.Gh.exe" gives "Abcdef").
[[nodiscard]] QString ApplicationTitle(const QString& executablePath);

// Shows the failure being handled (call only inside a catch block) in `box`, captioned with
// the application's display name. Never throws.
void ReportCurrentFailure(ErrorBox& box) noexcept;

// Runs `handler`; a failure that escapes it is shown in `box` and goes no further. This is
// the catch point of every event the window handles.
void RunReported(ErrorBox& box, const std::function<void()>& handler) noexcept;

}  // namespace radoz
