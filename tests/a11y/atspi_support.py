"""What the checks through AT-SPI share: failures gathered, waits with a deadline, and the
program found on the accessibility bus."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

kWait = 60  # seconds any wait may take on a loaded machine
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def pump():
    """Delivers the events that have come in."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, found, seconds=kWait):
    """found()'s first true value, asked until the deadline; None (and a failure) after it."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            value = found()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            check(False, "timed out waiting for " + what)
            return None
        time.sleep(0.05)


def children(obj):
    return [obj.get_child_at_index(i) for i in range(obj.get_child_count())]


def find_app():
    for app in children(Atspi.get_desktop(0)):
        if app is not None and app.get_name() == "Radoz":
            return app
    return None


def main_window():
    """The program's main window, once the program is on the bus; exits if it never is."""
    app = wait_for("the program on the accessibility bus", find_app)
    frame = app and wait_for("the main window", lambda: app.get_child_at_index(0))
    if not frame:
        sys.exit(1)
    return app, frame


def finish(what):
    if failures:
        print(f"{len(failures)} failures", file=sys.stderr)
        sys.exit(1)
    print("all", what, "passed")
