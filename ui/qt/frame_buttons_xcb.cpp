#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "ui/qt/frame_buttons.h"

namespace radoz {

namespace {

// An X reply, freed as xcb asks.
template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XReply<Reply> Owned(Reply* reply) {
  return XReply<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto reply = Owned(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The running window manager's name, as it writes it on its check window; empty when none
// says.
QByteArray WindowManagerName(xcb_connection_t* connection, xcb_window_t root) {
  const auto check = Owned(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                       XCB_ATOM_WINDOW, 0, 1),
      nullptr));
  if (check == nullptr || xcb_get_property_value_length(check.get()) != sizeof(xcb_window_t)) {
    return {};
  }
  const xcb_window_t window = *static_cast<xcb_window_t*>(xcb_get_property_value(check.get()));
  constexpr uint32_t kNameWords = 64;
  const auto name = Owned(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, window, Atom(connection, "_NET_WM_NAME"),
                       Atom(connection, "UTF8_STRING"), 0, kNameWords),
      nullptr));
  if (name == nullptr) {
    return {};
  }
  return {static_cast<const char*>(xcb_get_property_value(name.get())),
          xcb_get_property_value_length(name.get())};
}

}  // namespace

// openbox takes a window's minimise and maximise buttons from its type alone: of the Motif
// hints that Qt writes for the box's flags it heeds only "no resize" and "no move", and of
// the types it knows only a toolbar (or a torn-off menu) has neither button. Under openbox
// the box's native window is therefore typed a toolbar, then a dialog, before it is first
// shown, which is when openbox reads the type; other window managers heed the flags.
void WithoutFrameButtons(QWidget& box) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(box.winId());
  const auto tree =
      Owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  if (tree == nullptr || WindowManagerName(connection, tree->root) != "Openbox") {
    return;
  }
  const xcb_atom_t types[] = {Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                              Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, std::size(types),
                      types);
  xcb_flush(connection);
}

}  // namespace radoz
