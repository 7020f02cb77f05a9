#pragma once

#include <string>

#include "ui/error_box.h"

namespace radoz {

// The error box on Qt, a dialog of the program's own. It is the transient of the window that
// was active (or else of a shown window of the program) and stays above it; it has neither a
// minimise nor a maximise button. While it is open no window of the program takes input,
// and the user can neither resize, maximise nor minimise a shown window (FrozenFrames); size
// changes that the windowing system imposes still reach the windows. The text is shown
// whole, wrapped within the screen; only what cannot fit on the screen gives way in the
// middle (BoxLines). Ctrl+C copies the whole text. When the box closes, the window that was
// active and its focused control are active again.
class MessageErrorBox final : public ErrorBox {
 public:
  void Show(const std::string& caption, const std::string& text) override;
};

}  // namespace radoz
