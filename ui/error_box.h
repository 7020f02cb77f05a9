#pragma once

#include <string>

namespace radoz {

// Where failures are shown to the user: a modal box with one OK button and the stop icon.
// Each front end has its own; tests record what would be shown.
class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // Shows `text` under `caption` (both UTF-8) and returns when the user has closed the box.
  // While it is open, the windowing system may still deliver size changes to the windows.
  virtual void Show(const std::string& caption, const std::string& text) = 0;
};

}  // namespace radoz
