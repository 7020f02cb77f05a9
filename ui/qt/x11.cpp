/*
 * Asks the X server about atoms, root windows and the running window manager, over the connection
 * that Qt already holds. Each query sends its request and waits for the reply, which Own frees on
 * leaving the scope. A failed request gives a null reply, which becomes an empty value, NONE or
 * false. Both window manager queries go through CheckWindow first, so properties left on the root
 * by one that has gone are not believed.
 */
#include "ui/qt/x11.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

namespace radoz::x11 {

namespace {

// The window manager's check window: named on the root window and naming itself, so that a
// value left behind by a window manager that has gone counts for nothing.
xcb_window_t CheckWindow(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  const auto named = [&](xcb_window_t on) -> xcb_window_t {
    const auto reply = Own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, on, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length is in bytes, so an absent property (0) fails here before the value is read.
    if (reply == nullptr || xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t)) {
      return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  };
  const xcb_window_t window = named(root);
  // The second lookup reads the property on the named window itself; a destroyed window gives no
  // reply, and a reused id does not name itself.
  return window != XCB_WINDOW_NONE && named(window) == window ? window
                                                              : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

// The connection stays Qt's: callers must not close it.
xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  // The 0 (only_if_exists) has the server create an unknown name, so NONE means that the request
  // failed.
  const auto reply = Own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  const auto tree =
      Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  return tree != nullptr ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
}

QByteArray WindowManagerName(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_window_t window = CheckWindow(connection, root);
  if (window == XCB_WINDOW_NONE) {
    return {};
  }
  // Property lengths are asked for in 4-byte units: 64 allows 256 bytes of name.
  constexpr uint32_t kNameWords = 64;
  const auto name = Own(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, window, Atom(connection, "_NET_WM_NAME"),
                       Atom(connection, "UTF8_STRING"), 0, kNameWords),
      nullptr));
  if (name == nullptr) {
    return {};
  }
  // QByteArray copies the bytes before the reply is freed.
  return {static_cast<const char*>(xcb_get_property_value(name.get())),
          xcb_get_property_value_length(name.get())};
}

bool WindowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
  if (CheckWindow(connection, root) == XCB_WINDOW_NONE) {
    return false;
  }
  // Window managers list a few hundred atoms at most.
  constexpr uint32_t kMostWords = 4096;
  const auto supported = Own(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0,
                       kMostWords),
      nullptr));
  if (supported == nullptr || supported->format != 32) {
    return false;
  }
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  // Bytes to atoms: 1200 bytes hold 300.
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == feature) {
      return true;
    }
  }
  return false;
}

}  // namespace radoz::x11
