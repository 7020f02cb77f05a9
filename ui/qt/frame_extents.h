#pragma once

#include <QSize>
#include <optional>

class QWidget;

namespace radoz {

// What the window manager's frame and caption bar will add to the top-level `window`'s
// client size, asked before the window is first shown, in its logical pixels; nothing where
// the window manager cannot tell before the window is mapped (or the program does not run on
// X11). Waits for the window manager's answer, two seconds at most.
[[nodiscard]] std::optional<QSize> FrameBeforeMapping(QWidget& window);

}  // namespace radoz
