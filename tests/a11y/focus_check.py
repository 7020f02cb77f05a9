#!/usr/bin/python3
"""How clearly each control of Radoz shows the keyboard focus, measured from screenshots: the
window is photographed with the focus on each control in tab order; a control's focus mark is
what differs between its pictures with and without the focus, and its clarity the contrast
(WCAG 2's ratio) of the mark's commonest colour against the window's face. The chart's mark
must reach 3 : 1 and be no fainter than the fields'.

Run by atspi_test.sh (GRAB, radoz-grab, in RADOZ_GRAB); prints every control's figure."""

import collections
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

from atspi_support import Atspi, check, children, failures, finish, main_window, wait_for

kMargin = 4  # pixels around a control that its focus mark may cover
kLeast = 3.0  # WCAG 2.2's least contrast for a focus indicator


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


app, frame = main_window()
controls = {c.get_name() + "/" + c.get_role_name(): c for c in children(frame)}
# The chart by its name whatever its role, so that a chart of another role is measured too.
controls.update({c.get_name() + "/chart": c for c in children(frame)
                 if c.get_name() == "Zkušební graf"})
order = ["Zkušební graf/chart", "Počet period:/text", "Rozlišení:/text", "Vykresli/push button",
         "Minimum:/text", "Maximum:/text"]
for name in order:
    check(name in controls, f"no control {name}: {sorted(controls)}")
if failures:
    sys.exit(1)

window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Radoz$"],
                        check=True, capture_output=True, text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
box = Atspi.Component.get_extents(frame, Atspi.CoordType.SCREEN)
shots = tempfile.mkdtemp()


def photograph(index):
    path = os.path.join(shots, f"focus-{index}.png")
    subprocess.run([os.environ["RADOZ_GRAB"], str(box.x), str(box.y), str(box.width),
                    str(box.height), path], check=True, capture_output=True)
    return Image.open(path).convert("RGB")


def focused(name):
    return controls[name].get_state_set().contains(Atspi.StateType.FOCUSED)


def settled(index):
    """The window once its repaint is done: two pictures alike, a little apart, and unlike the
    one before the focus moved."""
    last = None
    def found():
        nonlocal last
        time.sleep(0.2)
        now = photograph(index)
        same = last is not None and now.tobytes() == last.tobytes()
        last = now
        moved = index == 0 or now.tobytes() != pictures[-1].tobytes()
        return same and moved and now
    return wait_for("the window to show the focus on " + order[index], found)


# The focus starts on the chart; Tab moves it along the tab order, as a keyboard user moves it.
pictures = []
for index, name in enumerate(order):
    if not wait_for(f"the focus on {name}", lambda: focused(name)):
        sys.exit(1)
    picture = settled(index)
    if not picture:
        sys.exit(1)
    pictures.append(picture)
    subprocess.run(["xdotool", "key", "Tab"], check=True)

face = pictures[0].getpixel((2, 2))
figures = {}
for index, name in enumerate(order):
    place = Atspi.Component.get_extents(controls[name], Atspi.CoordType.SCREEN)
    area = (place.x - box.x - kMargin, place.y - box.y - kMargin,
            place.x - box.x + place.width + kMargin, place.y - box.y + place.height + kMargin)
    with_focus = pictures[index].crop(area)
    without = pictures[(index + 1) % len(order)].crop(area)
    changed = [a for a, b in zip(with_focus.getdata(), without.getdata()) if a != b]
    if not check(changed, f"{name} shows no focus mark"):
        continue
    mark, count = collections.Counter(changed).most_common(1)[0]
    figures[name] = contrast(mark, face)
    print(f"{name}: mark {mark} on face {face}, {figures[name]:.2f} : 1 "
          f"({len(changed)} pixels differ, {count} of them in the mark's colour)")

chart = figures.get("Zkušební graf/chart", 0)
fields = [v for k, v in figures.items() if k.endswith("/text")]
check(chart >= kLeast, f"the chart's focus mark is {chart:.2f} : 1, under {kLeast} : 1")
check(fields and chart >= max(fields) - 0.01,
      f"the chart's focus mark ({chart:.2f} : 1) is fainter than a field's ({fields})")
finish("focus checks")
