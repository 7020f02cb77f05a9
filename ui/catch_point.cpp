#include "ui/catch_point.h"

#include "ui/error_box.h"
#include "ui/message_rules.h"

namespace radoz {

std::string CurrentFailureText() {
  return ErrorBoxText(CurrentFailureMessage());
}

void ReportCurrentFailure(ErrorBox& box, const std::string& title) noexcept {
  try {
    box.Show(title, CurrentFailureText());
  } catch (...) {
    // There is nothing left to show it in.
  }
}

void RunReported(ErrorBox& box, const std::string& title,
                 const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportCurrentFailure(box, title);
  }
}

}  // namespace radoz
