#pragma once

#include <QString>
#include <functional>

class QFont;

namespace radoz {

// Where failures are shown to the user: a modal box with one OK button and the stop icon.
class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // Shows `text` under `caption` and returns when the user has closed the box.
  virtual void Show(const QString& caption, const QString& text) = 0;
};

// The real box, a dialog of the program's own. It is the transient of the window that was
// active (or else of a shown window of the program) and stays above it; it has neither a
// minimise nor a maximise button. While it is open no window of the program takes input,
// and the user can neither resize, maximise nor minimise a shown window (a maximised one
// keeps its state); size changes that the windowing system imposes still reach the windows.
// The text is shown whole, wrapped within the screen; only what cannot fit on the screen
// gives way in the middle (BoxLines). Ctrl+C copies the whole text. When the box closes, the
// window that was active and its focused control are active again.
class MessageErrorBox final : public ErrorBox {
 public:
  void Show(const QString& caption, const QString& text) override;
};

// The box's text for a failure's message: a "." is appended when the last UTF-16 code unit
// is above the full stop (a letter, a digit, ":", "?"), and nothing otherwise.
[[nodiscard]] QString ErrorBoxText(const QString& message);

// `text` as the box shows it: broken into lines no wider than `width` pixels in `font` (at
// spaces where it can, anywhere where it must; its own line breaks kept), joined by "\n".
// When that takes more than `maxLines` lines, the first and the last of them stay and one
// line "…" stands for the middle, so that the result has `maxLines` lines. The cost follows
// `maxLines` and `width`, not the length of `text`.
[[nodiscard]] QString BoxLines(const QString& text, const QFont& font, int width, int maxLines);

// The application title for the executable at `executablePath`: its file name cut before the
// first ".", every character after the first in lower case ("AbcDef.Gh.exe" gives "Abcdef").
[[nodiscard]] QString ApplicationTitle(const QString& executablePath);

// Shows the failure being handled (call only inside a catch block) in `box`, captioned with
// the application's name (which the program sets to its title; unlike the display name, it
// is not added to the caption of every window). Never throws.
void ReportCurrentFailure(ErrorBox& box) noexcept;

// Runs `handler`; a failure that escapes it is shown in `box` and goes no further. This is
// the catch point of every event the window handles.
void RunReported(ErrorBox& box, const std::function<void()>& handler) noexcept;

}  // namespace radoz
