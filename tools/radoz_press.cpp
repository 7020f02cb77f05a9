// radoz-press [--presses N] [--pause SECONDS] WINDOW BUTTON_X BUTTON_Y CHART_X CHART_Y
// Presses a button of a running window through the X server, as a user's mouse does, and
// prints how long the window took to show the result: from the button's release (a click
// fires there) to the first change of the window's pixels that covers the chart point, as
// the server's DAMAGE extension reports it. Positions are in the window's client area;
// WINDOW is the X window id (decimal or 0x hex, as xdotool prints it). Before each press the
// pointer rests on the button until the window has been still for a while, so that nothing
// painted for the pointer's move is taken for the press's repaint; --pause waits that long
// before it as well (the machine idle, as before a user's first press). One line a press:
// "press K: MS ms".
//
// radoz-press --hover MOVES WINDOW CHART_X CHART_Y
// Rests the pointer on the chart point, then moves it a pixel to the right MOVES times, each
// time timing the move to the window's first change on the screen, if one comes within 0.2 s:
// "move K: MS ms", or "move K: none".
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The window is still when it has changed nothing for this long.
constexpr std::chrono::milliseconds kStill{300};
// No press takes longer to show, on any machine the tool is meant for.
constexpr std::chrono::seconds kDeadline{120};

// How long a move may take to show, and how long the window must then change nothing before
// the next move, so that the rest of one move's repaint is not taken for the next one's.
constexpr std::chrono::milliseconds kMoveDeadline{200};
constexpr std::chrono::milliseconds kMoveSettled{50};

int Usage() {
  std::fputs(
      "usage: radoz-press [--presses N] [--pause SECONDS] WINDOW BUTTON_X BUTTON_Y CHART_X "
      "CHART_Y\n"
      "       radoz-press --hover MOVES WINDOW CHART_X CHART_Y\n",
      stderr);
  return 2;
}

int Fail(const char* what) {
  std::fprintf(stderr, "radoz-press: %s\n", what);
  return 1;
}

bool ParseLong(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 0);
  return end != text && *end == '\0';
}

bool ParseDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= 0;
}

struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

class Connection {
 public:
  Connection() : m_c(xcb_connect(nullptr, nullptr)) {}
  ~Connection() { xcb_disconnect(m_c); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] xcb_connection_t* get() const noexcept { return m_c; }
  [[nodiscard]] bool Ok() const noexcept { return xcb_connection_has_error(m_c) == 0; }

 private:
  xcb_connection_t* m_c;
};

// Waits for the next event until `until`; null when none came in time.
Reply<xcb_generic_event_t> NextEvent(xcb_connection_t* c, Clock::time_point until) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      return Reply<xcb_generic_event_t>(event);
    }
    if (xcb_connection_has_error(c) != 0) {
      return nullptr;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) {
      return nullptr;
    }
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

class Presser {
 public:
  Presser(xcb_connection_t* c, std::uint8_t damageEvent)
      : m_c(c), m_damageNotify(damageEvent + XCB_DAMAGE_NOTIFY) {}

  // Drops events until the window has changed nothing for `quiet`.
  bool WaitStill(Clock::duration quiet = kStill) {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    Clock::time_point quietFrom = Clock::now();
    while (Clock::now() - quietFrom < quiet) {
      if (Clock::now() > deadline) {
        return false;
      }
      if (auto event = NextEvent(m_c, quietFrom + quiet)) {
        if (IsDamage(*event)) {
          quietFrom = Clock::now();
        }
      }
    }
    return true;
  }

  // A press and a release at the root position; the time from the release to the first
  // damage over the chart point, or a negative time when none came.
  double Click(std::int16_t chartX, std::int16_t chartY) {
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
    const Clock::time_point released = Clock::now();
    const Clock::time_point deadline = released + kDeadline;
    while (auto event = NextEvent(m_c, deadline)) {
      if (!IsDamage(*event)) {
        continue;
      }
      const auto& damage = *reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
      const xcb_rectangle_t& area = damage.area;
      if (chartX >= area.x && chartX < area.x + area.width && chartY >= area.y &&
          chartY < area.y + area.height) {
        return std::chrono::duration<double, std::milli>(Clock::now() - released).count();
      }
    }
    return -1;
  }

  // The pointer to the root position; the time from the move to the window's first damage, or
  // a negative time when none came within kMoveDeadline.
  double Move(xcb_window_t root, std::int16_t x, std::int16_t y) {
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
    xcb_flush(m_c);
    const Clock::time_point moved = Clock::now();
    double ms = -1;
    while (auto event = NextEvent(m_c, moved + kMoveDeadline)) {
      if (IsDamage(*event)) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - moved).count();
        break;
      }
    }
    (void)WaitStill(kMoveSettled);
    return ms;
  }

 private:
  [[nodiscard]] bool IsDamage(const xcb_generic_event_t& event) const noexcept {
    return (event.response_type & 0x7F) == m_damageNotify;
  }

  xcb_connection_t* m_c;
  std::uint8_t m_damageNotify;
};

}  // namespace

int main(int argc, char** argv) {
  long presses = 1;
  long moves = 0;
  double pause = 0;
  int next = 1;
  for (; next + 1 < argc; next += 2) {
    const std::string option = argv[next];
    if (option == "--hover") {
      if (!ParseLong(argv[next + 1], moves) || moves < 1) {
        return Usage();
      }
    } else if (option == "--presses") {
      if (!ParseLong(argv[next + 1], presses) || presses < 1) {
        return Usage();
      }
    } else if (option == "--pause") {
      if (!ParseDouble(argv[next + 1], pause)) {
        return Usage();
      }
    } else {
      break;
    }
  }
  constexpr int kPositional = 5;
  constexpr int kHoverPositional = 3;
  const int positional = moves > 0 ? kHoverPositional : kPositional;
  if (argc - next != positional) {
    return Usage();
  }
  long numbers[kPositional] = {};
  // A hover's chart point stands where a press's button does.
  for (int k = 0; k < positional; ++k) {
    if (!ParseLong(argv[next + k], numbers[k])) {
      return Usage();
    }
  }
  const auto window = static_cast<xcb_window_t>(numbers[0]);
  const auto buttonX = static_cast<std::int16_t>(numbers[1]);
  const auto buttonY = static_cast<std::int16_t>(numbers[2]);
  const auto chartX = static_cast<std::int16_t>(numbers[3]);
  const auto chartY = static_cast<std::int16_t>(numbers[4]);

  const Connection connection;
  xcb_connection_t* c = connection.get();
  if (!connection.Ok()) {
    return Fail("cannot connect to the X display");
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  const xcb_query_extension_reply_t* test = xcb_get_extension_data(c, &xcb_test_id);
  if (damage == nullptr || !damage->present || test == nullptr || !test->present) {
    return Fail("the X server has no DAMAGE or no XTEST extension");
  }
  // The server speaks DAMAGE to a client only after it has asked for the version.
  Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
      c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!version || !geometry) {
    return Fail("no such window, or DAMAGE refused");
  }
  Reply<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window, geometry->root, buttonX, buttonY), nullptr));
  if (!onRoot) {
    return Fail("cannot place the button on the screen");
  }

  const xcb_damage_damage_t watch = xcb_generate_id(c);
  xcb_damage_create(c, watch, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  Presser presser(c, damage->first_event);
  if (moves > 0) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, geometry->root, onRoot->dst_x,
                        onRoot->dst_y, 0);
    xcb_flush(c);
    if (!presser.WaitStill()) {
      return Fail("the window never came to rest");
    }
    for (long move = 1; move <= moves; ++move) {
      const double ms = presser.Move(
          geometry->root, static_cast<std::int16_t>(onRoot->dst_x + move), onRoot->dst_y);
      if (ms < 0) {
        std::printf("move %ld: none\n", move);
      } else {
        std::printf("move %ld: %.2f ms\n", move, ms);
      }
      std::fflush(stdout);
    }
    xcb_damage_destroy(c, watch);
    xcb_flush(c);
    return 0;
  }
  for (long press = 1; press <= presses; ++press) {
    std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, geometry->root, onRoot->dst_x,
                        onRoot->dst_y, 0);
    xcb_flush(c);
    if (!presser.WaitStill()) {
      return Fail("the window never came to rest");
    }
    const double ms = presser.Click(chartX, chartY);
    if (ms < 0) {
      return Fail("the chart did not change after the press");
    }
    std::printf("press %ld: %.1f ms\n", press, ms);
    std::fflush(stdout);
  }
  xcb_damage_destroy(c, watch);
  xcb_flush(c);
  return 0;
}
