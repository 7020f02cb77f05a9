#include "ui/qt/frame_buttons.h"

namespace radoz {

// Without XCB the box's window flags are all the window manager is told.
void WithoutFrameButtons(QWidget& /*box*/) {}

}  // namespace radoz
