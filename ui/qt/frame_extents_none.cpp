#include <QWidget>

#include "ui/qt/frame_extents.h"

namespace radoz {

// Without XCB there is no window manager to ask.
std::optional<QSize> FrameBeforeMapping(QWidget& /*window*/) {
  return std::nullopt;
}

}  // namespace radoz
