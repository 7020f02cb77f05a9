#include <xcb/xcb.h>

#include <QWidget>
#include <QtMath>
#include <chrono>
#include <cstdint>
#include <thread>

#include "ui/qt/frame_extents.h"
#include "ui/qt/x11.h"

namespace radoz {

namespace {

// A window manager answers at once; a loaded machine may keep it for a while.
constexpr std::chrono::seconds kAnswerDeadline{2};
constexpr std::chrono::milliseconds kPollStep{2};

}  // namespace

// The freedesktop window-manager conventions let a client ask for a frame before it maps a
// window: the window manager writes the frame it would draw into _NET_FRAME_EXTENTS (left,
// right, top, bottom in device pixels) on the unmapped window. It is asked for a stand-in of
// the same kind, a plain top-level window: made early, the window itself would have the window
// manager report its first size after the size that the program applies.
std::optional<QSize> FrameBeforeMapping(QWidget& window) {
  xcb_connection_t* connection = x11::Connection();
  const xcb_screen_t* screen =
      connection != nullptr ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
  if (screen == nullptr) {
    return std::nullopt;
  }
  const xcb_atom_t request = x11::Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  if (!x11::WindowManagerSupports(connection, screen->root, request)) {
    return std::nullopt;
  }
  const xcb_window_t standIn = xcb_generate_id(connection);
  constexpr uint16_t kStandInSide = 100;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, standIn, screen->root, 0, 0, kStandInSide,
                    kStandInSide, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                    nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = standIn;
  message.type = request;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  const xcb_atom_t extents = x11::Atom(connection, "_NET_FRAME_EXTENTS");
  std::optional<QSize> frame;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
  do {
    const auto reply = x11::Own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, standIn, extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (reply != nullptr && reply->format == 32 &&
        xcb_get_property_value_length(reply.get()) == 4 * sizeof(uint32_t)) {
      const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
      // Device pixels to the window's logical ones, each axis whole.
      const double ratio = window.devicePixelRatioF();
      frame = QSize(qRound((sides[0] + sides[1]) / ratio), qRound((sides[2] + sides[3]) / ratio));
      break;
    }
    std::this_thread::sleep_for(kPollStep);
  } while (std::chrono::steady_clock::now() < deadline);
  xcb_destroy_window(connection, standIn);
  xcb_flush(connection);
  return frame;
}

}  // namespace radoz
