#!/usr/bin/python3
"""Radoz through AT-SPI, as a screen reader asks it: the tree, names, roles and descriptions;
every request for a piece of a field's text, at every offset and boundary, each answered
within a second; the chart's description after a draw, a zoom, a scroll and its undoing, told
by an event; keys on the chart that change nothing; the error box.

Run by atspi_test.sh inside a D-Bus session with the accessibility bus, Radoz started with
accessibility on. Exits 1 with the failures listed."""

import subprocess
import sys
import time

from atspi_support import Atspi, GLib, check, children, finish, main_window, wait_for

kAnswer = 1000  # milliseconds any one request may take


def descendants(obj):
    for child in children(obj):
        yield child
        yield from descendants(child)


def role(obj):
    return obj.get_role_name()


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def drag(button, start, end):
    subprocess.run(["xdotool", "mousemove", *map(str, start), "mousedown", str(button),
                    "mousemove", *map(str, end), "mouseup", str(button)], check=True)


def description(chart):
    return chart.get_description()


# --- The tree.
app, frame = main_window()
check(role(frame) == "frame" and frame.get_name() == "Radoz",
      f"the main window is a frame named Radoz, not {role(frame)} {frame.get_name()!r}")
controls = children(frame)
expected = [("label", "Počet period:"), ("label", "Rozlišení:"), ("label", "Minimum:"),
            ("label", "Maximum:"), ("chart", "Zkušební graf"), ("text", "Počet period:"),
            ("text", "Rozlišení:"), ("push button", "Vykresli"), ("text", "Minimum:"),
            ("text", "Maximum:")]
found = [(role(c), c.get_name()) for c in controls]
check(found == expected, f"the window's controls: {found}")
if found != expected:
    sys.exit(1)
chart = controls[4]
fields = [c for c in controls if role(c) == "text"]
button = controls[7]

drawn = wait_for("the first draw's description", lambda: description(chart)) or ""
check(drawn.startswith("201 bodů. Vodorovně od 0 do 200. Nejnižší hodnota "),
      f"the chart's description after the default draw: {drawn!r}")
check("Přiblíženo" not in drawn, f"an unzoomed chart says it is zoomed: {drawn!r}")
news = children(chart)
check(len(news) == 1 and role(news[0]) == "notification" and
      news[0].get_name() == "Zkušební graf" and news[0].get_description() == drawn,
      f"the chart's notification: {[(role(n), n.get_name(), n.get_description()) for n in news]}")

# --- Every piece of every text, at every offset, within a second each. (Qt's bridge serves
# the older requests, by boundary; the newer one by granularity it refuses at once.)
Atspi.set_timeout(kAnswer, kAnswer)
boundaries = [Atspi.TextBoundaryType.CHAR, Atspi.TextBoundaryType.WORD_START,
              Atspi.TextBoundaryType.WORD_END, Atspi.TextBoundaryType.SENTENCE_START,
              Atspi.TextBoundaryType.SENTENCE_END, Atspi.TextBoundaryType.LINE_START,
              Atspi.TextBoundaryType.LINE_END]
texts = ["", "2", "100", "-0x1F", "Počet period: 1,5", "Poc\u030cet. Ano? ne"]


def answered(field, text, name, request):
    started = time.monotonic()
    try:
        piece = request()
    except GLib.Error as error:
        return check(False, f"{name} on {text!r} did not answer: {error.message}")
    took = time.monotonic() - started
    if not check(took < kAnswer / 1000, f"{name} on {text!r} took {took:.2f} s"):
        return False
    if piece.start_offset == -1:
        return check(piece.end_offset == -1 and piece.content == "",
                     f"{name} on {text!r}: {piece.content!r} at -1")
    return check(0 <= piece.start_offset <= piece.end_offset <= len(text) and
                 piece.content == text[piece.start_offset:piece.end_offset],
                 f"{name} on {text!r}: {piece.content!r} ({piece.start_offset}, "
                 f"{piece.end_offset})")


Text = Atspi.Text
for index, field in enumerate(fields):
    original = Text.get_text(field, 0, -1)
    for text in texts + [original]:
        if not check(Atspi.EditableText.set_text_contents(field, text),
                     f"field {index} takes {text!r}"):
            continue
        check(Text.get_text(field, 0, -1) == text, f"field {index} holds {text!r}")
        for offset in range(-2, len(text) + 3):
            for boundary in boundaries:
                for ask in (Text.get_text_at_offset, Text.get_text_before_offset,
                            Text.get_text_after_offset):
                    answered(field, text, f"{ask.__name__}({offset}, {boundary.value_nick})",
                             lambda: ask(field, offset, boundary))
# What a screen reader asks with the caret after a number: nothing at the end, the number
# before it, the line it stands on.
field = fields[1]
Atspi.EditableText.set_text_contents(field, "100")
at_end = Text.get_text_at_offset(field, 3, Atspi.TextBoundaryType.WORD_START)
check((at_end.content, at_end.start_offset, at_end.end_offset) == ("", 3, 3),
      f"the word at the end of '100': {at_end.content!r}")
before_end = Text.get_text_before_offset(field, 3, Atspi.TextBoundaryType.WORD_START)
check(before_end.content == "100", f"the word before the end of '100': {before_end.content!r}")
line = Text.get_text_at_offset(field, 3, Atspi.TextBoundaryType.LINE_START)
check(line.content == "100", f"the line at the end of '100': {line.content!r}")
# One run of attributes over the whole text, which a screen reader reads the line by.
for offset in range(3):
    run = Text.get_attribute_run(field, offset, False)
    check((run.start_offset, run.end_offset) == (0, 3),
          f"the attribute run at {offset} of '100': {run.start_offset}-{run.end_offset}")
for index, field in enumerate(fields):
    Atspi.EditableText.set_text_contents(field, ["2", "100", "1", "2"][index])
# The window still answers.
check(frame.get_name() == "Radoz", "the window answers after the text requests")

# --- Draws, zooms and scrolls are told.
Atspi.set_timeout(25000, 25000)
told = []


def heard(event):
    source = event.source
    if event.type.startswith("object:state-changed:showing") and event.detail1 == 1:
        told.append(("shown", source.get_role_name(), source.get_description()))
    elif event.type.startswith("object:property-change:accessible-description"):
        told.append(("described", source.get_role_name(), source.get_description()))


listener = Atspi.EventListener.new(heard)
listener.register("object:state-changed:showing")
listener.register("object:property-change:accessible-description")


def told_of(what, starts):
    """The chart's description change is told, and where the chart has no focus (where a
    screen reader speaks no description change) its notification too."""
    def found():
        described = any(kind == "described" and r == "chart" and d.startswith(starts)
                        for kind, r, d in told)
        shown = any(kind == "shown" and r == "notification" and d.startswith(starts)
                    for kind, r, d in told)
        focused = chart.get_state_set().contains(Atspi.StateType.FOCUSED)
        return described and (shown or focused)
    wait_for(what + " told by the chart or its notification", found)
    told.clear()


Atspi.EditableText.set_text_contents(fields[0], "3")
Atspi.Action.do_action(button, 0)
wait_for("the description after Vykresli", lambda: description(chart).startswith("301 bodů."))
told_of("the draw", "301 bodů. Vodorovně od 0 do 300.")

box = Atspi.Component.get_extents(chart, Atspi.CoordType.SCREEN)


def at(fx, fy):
    return int(box.x + box.width * fx), int(box.y + box.height * fy)


drag(1, at(0.3, 0.3), at(0.6, 0.6))
zoomed = wait_for("the zoom", lambda: "Přiblíženo" in description(chart) and description(chart))
if zoomed:
    check(not zoomed.startswith("301 bodů. Vodorovně od 0 do 300."),
          f"the zoomed horizontal range: {zoomed!r}")
    told_of("the zoom", zoomed[:20])
drag(3, at(0.5, 0.5), at(0.3, 0.5))
scrolled = wait_for("the scroll", lambda: description(chart) != zoomed and description(chart))
if scrolled:
    check("Přiblíženo" in scrolled, f"a scrolled chart says it is zoomed: {scrolled!r}")
    told_of("the scroll", scrolled[:20])
drag(1, at(0.6, 0.6), at(0.3, 0.3))
wait_for("the zoom undone",
         lambda: description(chart).startswith("301 bodů. Vodorovně od 0 do 300.") and
         "Přiblíženo" not in description(chart))

# --- Keys on the chart change nothing in it; Tab then leaves it, so the keys did arrive.
Atspi.Component.grab_focus(chart)
wait_for("the chart's focus", lambda: chart.get_state_set().contains(Atspi.StateType.FOCUSED))
before_keys = description(chart)
key("Right", "Left", "Up", "Down", "plus", "minus", "Home", "End", "Prior", "Next", "Return",
    "space", "Delete", "BackSpace", "ctrl+z", "Escape", "Tab")
wait_for("Tab to move on from the chart",
         lambda: fields[0].get_state_set().contains(Atspi.StateType.FOCUSED))
check(description(chart) == before_keys, f"keys changed the chart: {description(chart)!r}")

# --- The error box: its text and a named picture, and OK closes it.
Atspi.EditableText.set_text_contents(fields[0], "x")
Atspi.Action.do_action(button, 0)


def error_box():
    for window in children(app):
        if window is not None and role(window) in ("dialog", "alert"):
            return window
    return None


dialog = wait_for("the error box", error_box)
if dialog:
    parts = [(role(c), c.get_name()) for c in children(dialog)]
    check(("label", "'x' is not a valid integer value.") in parts, f"the box's text: {parts}")
    check(("image", "Chyba") in parts, f"the box's stop icon is named: {parts}")
    check(all(name for r, name in parts if r == "image"), f"an unnamed picture: {parts}")
    ok = [c for c in descendants(dialog) if role(c) == "push button"]
    check(len(ok) == 1 and ok[0].get_name() == "OK", f"the box's buttons: {parts}")
    if ok:
        Atspi.Action.do_action(ok[0], 0)
        wait_for("the box to close", lambda: error_box() is None)
check(frame.get_name() == "Radoz", "the window answers after the box")

listener.deregister("object:state-changed:showing")
listener.deregister("object:property-change:accessible-description")
finish("checks")
