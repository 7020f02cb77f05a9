#include <xcb/xcb.h>

#include <QWidget>
#include <iterator>

#include "ui/qt/frame_buttons.h"
#include "ui/qt/x11.h"

namespace radoz {

// openbox takes a window's minimise and maximise buttons from its type alone: of the Motif
// hints that Qt writes for the box's flags it heeds only "no resize" and "no move", and of
// the types it knows only a toolbar (or a torn-off menu) has neither button. Under openbox
// the box's native window is therefore typed a toolbar, then a dialog, before it is first
// shown, which is when openbox reads the type; other window managers heed the flags.
void WithoutFrameButtons(QWidget& box) {
  xcb_connection_t* connection = x11::Connection();
  if (connection == nullptr) {
    return;
  }
  const auto window = static_cast<xcb_window_t>(box.winId());
  if (x11::WindowManagerName(connection, x11::RootOf(connection, window)) != "Openbox") {
    return;
  }
  const xcb_atom_t types[] = {x11::Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                              x11::Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      x11::Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                      std::size(types), types);
  xcb_flush(connection);
}

}  // namespace radoz
