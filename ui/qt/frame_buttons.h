#pragma once

class QWidget;

namespace radoz {

// Makes sure the window manager draws neither a minimise nor a maximise button on `box`'s
// frame, where it does not take them from the window's flags alone. Call before the box is
// first shown. Where the program is built without XCB, or runs on another platform, the
// flags are all there is and this does nothing.
void WithoutFrameButtons(QWidget& box);

}  // namespace radoz
