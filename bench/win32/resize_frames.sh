#!/usr/bin/env bash
# resize_frames.sh [DPI] [RESIZES]
# The chart as a user sees it while the window is resized: Radoz.exe under Wine's X11 driver
# on Xvfb with openbox (a Wine prefix of the build tree's, set up for DPI dots per inch, 96 by
# default), resized RESIZES times (60 by default) through the window manager at 20 ms steps
# while the screen is photographed as fast as it can be. Each picture shows the chart at the
# window's size or at a stale one: the chart's plot frame stands a fixed distance from the
# window's frame on the right and at the bottom when the window rests; a picture where it
# stands elsewhere, by more than the device pixel that rounding may move it (a chart clipped,
# or short of the window), is stale. Prints the count of the pictures taken while the resizes
# ran, and keeps the stale ones in build-windows/screenshots/resize-frames/.
#
# Environment: RADOZ_WINDOWS_BUILD (default build-windows), RADOZ_EXE (default Radoz.exe there).
set -euo pipefail
dpi=${1:-96}
resizes=${2:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${RADOZ_WINDOWS_BUILD:-$root/build-windows}
radoz=${RADOZ_EXE:-$build/bin/Radoz.exe}
prefix=$build/wine-x11-frames-$dpi
shots=$build/screenshots/resize-frames
source "$root/scripts/wine.sh"
source "$root/scripts/screen.sh"

wine_session "$prefix"
[ -f "$radoz" ] || fail "build Radoz.exe first (scripts/build-windows)"

screen_start 1024 768
screen_home
wm_start
wine_prefix "$prefix" "$dpi" x11
wine_start "$prefix"
mkdir -p "$work/app" "$shots"
rm -f "$shots"/stale-"$dpi"-*.png
cp "$radoz" "$work/app/Radoz.exe"
device() { echo $((($1 * dpi + 48) / 96)); }
# The stored size is in 96-dpi pixels.
printf '[Param]\r\nWidth=600\r\nHeight=450\r\n' >"$work/app/Setting.ini"
(cd "$work/app" && exec env WINEPREFIX="$prefix" wine Radoz.exe) >"$work/radoz.log" 2>&1 &
pids+=($!)
radoz_window
sleep 2

# The pictures: a grabber that photographs the whole screen until told to stop, then the
# resizes, 20 ms apart, between two sizes that differ in both directions.
/usr/bin/python3 - "$work/shots" <<'EOF' &
import os, sys, time
from PIL import ImageGrab
out = sys.argv[1]
os.makedirs(out)
n = 0
while not os.path.exists(out + "/stop"):
    # Named for when they were taken: while the resizes ran (r) or with the window at rest.
    phase = "r" if os.path.exists(out + "/resizing") else "s"
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"])
    image.save(f"{out}/{n:04d}{phase}.png", compress_level=0)
    n += 1
EOF
grabber=$!
pids+=("$grabber")
sleep 1
small_w=$(device 560) small_h=$(device 420)
touch "$work/shots/resizing"
for ((i = 0; i < resizes; i++)); do
  step=$((i % 10))
  xdotool windowsize "$wid" $((small_w + step * $(device 12))) $((small_h + step * $(device 9)))
  sleep 0.02
done
rm "$work/shots/resizing"
sleep 1
touch "$work/shots/stop"
wait "$grabber"

# Where the chart's plot frame stands from the window's frame, in each picture: the frame is
# the first lit pixel from the black screen's edge on a row (and a column) through the
# window; the plot frame's right edge is the first dark pixel left of it, its bottom the end of
# that dark column.
/usr/bin/python3 - "$work/shots" "$shots" "$dpi" <<'EOF'
import glob, os, sys
from collections import Counter
from PIL import Image
folder, keep, dpi = sys.argv[1], sys.argv[2], sys.argv[3]

def lit(p): return max(p) > 40
def dark(p): return max(p) < 150

# A solid vertical line through `row` at `x` (the plot frame's edge; the focus rectangle
# around the chart is dotted): the last row of its run down, or None.
def solid(px, x, row, h, run):
    if not all(dark(px[x, y]) for y in range(row - run, row + run)):
        return None
    end = row
    while end + 1 < h and dark(px[x, end + 1]):
        end += 1
    return end

def measure(path):
    image = Image.open(path).convert("RGB")
    w, h = image.size
    px = image.load()
    row, run = h // 5, h // 40
    name = os.path.basename(path)
    right = next((x for x in range(w - 1, 0, -1) if lit(px[x, row])), None)
    if right is None:
        return (None, None, name)
    for line in range(right - 3, max(right - w // 2, 0), -1):
        end = solid(px, line, row, h, run)
        if end is not None:
            bottom = next((y for y in range(h - 1, end, -1) if lit(px[line, y])), None)
            return (right - line, None if bottom is None else bottom - end, name)
    return (None, None, name)

shots = sorted(glob.glob(folder + "/[0-9]*.png"))
measures = [measure(p) for p in shots]
# The window at rest: the pictures after the resizes.
last = max(i for i, p in enumerate(shots) if p.endswith("r.png"))
rest = Counter((m[0], m[1]) for m in measures[last + 1:]).most_common(1)[0][0]
during = [m for p, m in zip(shots, measures) if p.endswith("r.png")]
# Rounding to device pixels may move the plot frame by one at some sizes.
def fits(m):
    return m[0] is not None and m[1] is not None and abs(m[0] - rest[0]) <= 1 and \
        abs(m[1] - rest[1]) <= 1
stale = [m for m in during if not fits(m)]
for m in stale:
    os.replace(f"{folder}/{m[2]}", f"{keep}/stale-{dpi}-{m[2]}")
print(f"resize frames at {dpi} dpi: {len(stale)} of {len(during)} pictures with the chart at a "
      f"stale size (at rest: plot frame {rest[0]} px from the window's right edge, "
      f"{rest[1]} px from its bottom)")
EOF
