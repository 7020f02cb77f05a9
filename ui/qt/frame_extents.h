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

// Where Qt draws a top-level window's decorations itself (Wayland): what they add to the
// client size, and the client size of a maximised window, which is the room the compositor
// gives a window (the output less its panels), both in logical pixels. Asked of a stand-in
// window that is shown maximised and hidden again before it draws anything, so that the
// compositor never maps it; waits for the compositor's answer, two seconds at most. Nothing
// where a window manager draws the frame, or where the compositor does not answer.
struct DrawnFrame {
  QSize frame;
  QSize maximisedClient;
};
[[nodiscard]] std::optional<DrawnFrame> DrawnFrameBeforeShowing();

}  // namespace radoz
