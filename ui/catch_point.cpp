#include "ui/catch_point.h"

#include "ui/error_box.h"
#include "ui/message_rules.h"

namespace radoz {

void ReportCurrentFailure(ErrorBox& box, const std::string& title) noexcept {
  try {
    box.Show(title, ErrorBoxText(CurrentFailureMessage()));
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
