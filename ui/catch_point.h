#pragma once

#include <functional>
#include <string>

namespace radoz {

class ErrorBox;

// The catch points. A failure that escapes a handler goes no further than here: it is shown
// in the error box, captioned with the application title (fixed once, when the application
// object is made), and the program goes on.

// The box's text for the failure being handled (call only inside a catch block). Throws
// std::bad_alloc only.
[[nodiscard]] std::string CurrentFailureText();

// Shows the failure being handled (call only inside a catch block). Never throws: a box that
// itself fails (out of memory, as a rule) leaves nothing to show the failure in.
void ReportCurrentFailure(ErrorBox& box, const std::string& title) noexcept;

// Runs `handler`; a failure that escapes it is shown as ReportCurrentFailure shows it.
void RunReported(ErrorBox& box, const std::string& title,
                 const std::function<void()>& handler) noexcept;

}  // namespace radoz
