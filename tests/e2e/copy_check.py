"""copy_check.py: reads what a copy of Radoz's chart left on the clipboard (saved to files by
xclip) and checks it against the run's own points and the chart's pixels on the screen.

  copy_check.py points COPY POINTS [all]
      COPY (the copied text) lists points of POINTS (radoz-points' output) one after another,
      all of them where asked, each value as radoz-points writes it and read back as the same
      double; prints the first's and the last's index.
  copy_check.py picture PNG
      The PNG stands on the screen ($DISPLAY) pixel for pixel; prints "X Y WIDTH HEIGHT".
"""
import os
import sys

from PIL import Image, ImageGrab

HEADING = "Index\tHodnota"


def fail(message):
    sys.exit("copy_check: " + message)


def points(copy_file, points_file, whole):
    run = []
    with open(points_file, encoding="ascii") as lines:
        for line in lines:
            _, value, label = line.split(" ")
            run.append((label.strip(), value))
    with open(copy_file, "rb") as raw:
        text = raw.read().decode("utf-8")
    if not text.endswith("\n"):
        fail("the text's last line has no end")
    lines = text[:-1].split("\n")
    if lines[0] != HEADING:
        fail("heading %r" % lines[0])
    copied = [line.split("\t") for line in lines[1:]]
    if any(len(row) != 2 for row in copied):
        fail("a line that is no index and value")
    if not copied:
        fail("no points")
    seen_first, seen_last = int(copied[0][0]), int(copied[-1][0])
    if whole and (seen_first, seen_last) != (0, len(run) - 1):
        fail("points %d to %d of %d" % (seen_first, seen_last, len(run)))
    if seen_last >= len(run):
        fail("point %d, of a run of %d" % (seen_last, len(run)))
    for offset, (index, value) in enumerate(copied):
        label, expected = run[seen_first + offset]
        if index != label or index != str(seen_first + offset):
            fail("index %s where %d stands" % (index, seen_first + offset))
        # The same text as radoz-points', and the same double read back.
        if value != expected or float(value) != float(expected):
            fail("point %s: %s, radoz-points %s" % (index, value, expected))
    print(seen_first, seen_last)


def picture(png_file):
    picture = Image.open(png_file)
    if picture.mode != "RGB" and picture.mode != "RGBA":
        fail("mode " + picture.mode)
    picture = picture.convert("RGB")
    screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
    width, height = picture.size
    middle = height // 2
    row = picture.crop((0, middle, width, middle + 1)).tobytes()
    for y in range(middle, screen.height - (height - middle) + 1):
        line = screen.crop((0, y, screen.width, y + 1)).tobytes()
        at = line.find(row)
        while at >= 0:
            if at % 3 == 0:
                x, top = at // 3, y - middle
                if screen.crop((x, top, x + width, top + height)).tobytes() == picture.tobytes():
                    print(x, top, width, height)
                    return
            at = line.find(row, at + 1)
    fail("the picture (%dx%d) stands nowhere on the screen" % (width, height))


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "points":
        points(sys.argv[2], sys.argv[3], sys.argv[4:] == ["all"])
    elif len(sys.argv) == 3 and sys.argv[1] == "picture":
        picture(sys.argv[2])
    else:
        fail("usage: see the file's head")


main()
