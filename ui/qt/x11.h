#pragma once

// What the window's X11 parts share (built only where XCB is found): replies owned as xcb
// asks, atoms, and the running window manager as the freedesktop window-manager conventions
// describe it.

#include <xcb/xcb.h>

#include <QByteArray>
#include <cstdlib>
#include <memory>

namespace radoz::x11 {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
[[nodiscard]] Owned<Reply> Own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

// The program's X connection; null where it does not run on X11.
[[nodiscard]] xcb_connection_t* Connection();

[[nodiscard]] xcb_atom_t Atom(xcb_connection_t* connection, const char* name);

// The root window of the screen `window` is on; XCB_WINDOW_NONE where the server does not say.
[[nodiscard]] xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window);

// The running window manager's name, as it writes it on its check window; empty when none
// runs or none says.
[[nodiscard]] QByteArray WindowManagerName(xcb_connection_t* connection, xcb_window_t root);

// Whether a window manager runs and lists `feature` among what it supports.
[[nodiscard]] bool WindowManagerSupports(xcb_connection_t* connection, xcb_window_t root,
                                         xcb_atom_t feature);

}  // namespace radoz::x11
