#!/usr/bin/env bash
# resize_box_test.sh ROOT PREFIX DPI RADOZ SCREENSHOTS
# Radoz.exe as a user meets it with a settings file it cannot write (a folder of that name,
# then a file with the read-only attribute), under Wine's X11 driver in the Wine prefix PREFIX
# (set up here for DPI dots per inch) on Xvfb with openbox, driven by real X input only: the
# boxes at start are closed with Return; the window is then resized through the window
# manager (a resize request, a drag at the frame's corner, a double click on the caption bar
# that maximises and another that restores). Each box that brings is painted with its stop
# icon and text and closes on Return; afterwards the window takes input again (a click on
# "Vykresli" brings the next box), the settings file is as it was, and the window closes with
# exit status 0. Pictures of the boxes go to SCREENSHOTS.
set -euo pipefail
root=$1 prefix=$2 dpi=$3 radoz=$4 shots=$5
source "$root/scripts/wine.sh"

wine_session "$prefix"
# How long a box may take to be painted, and to close after Return.
readonly kBoxWait=10

need_tools Xvfb openbox xdotool xprop xwininfo /usr/bin/python3 PIL

screen_start 1024 768
screen_home
wm_start
wine_prefix "$prefix" "$dpi" x11
wine_start "$prefix"
mkdir -p "$shots" "$work/app"
cp "$radoz" "$work/app/Radoz.exe"
ini=$work/app/Setting.ini

# Layout lengths at this resolution: 96-dpi pixels in device pixels.
device() { echo $((($1 * dpi + 48) / 96)); }

# The program's windows on the screen of the window type TYPE (NORMAL: the main window,
# DIALOG: a box); the box's caption is the program file's name, "Radoz" here too.
windows_of() {
  local id type
  for id in $(xdotool search --onlyvisible --name '^Radoz$' 2>/dev/null || true); do
    type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null || true)
    [[ $type == *"_NET_WM_WINDOW_TYPE_$1"* ]] && echo "$id"
  done
  return 0
}
# The first of them (no pipe: with pipefail, a head that stops reading fails the list).
first_of() {
  local ids
  ids=$(windows_of "$1")
  echo "${ids%%$'\n'*}"
}
has_box() { [ -n "$(windows_of DIALOG)" ]; }
has_window() { [ -n "$(windows_of NORMAL)" ]; }
is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# client_area ID: where the window's client area stands on the screen, "X Y WIDTH HEIGHT".
client_area() {
  local info
  info=$(xwininfo -id "$1")
  echo "$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")" \
    "$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")" \
    "$(sed -n 's/^ *Width: *//p' <<<"$info")" "$(sed -n 's/^ *Height: *//p' <<<"$info")"
}

# grab ID OUT.png: saves the window ID as it shows on the screen and prints "red N dark M", its
# red pixels (the stop icon's disc) and its dark ones (the text).
grab() {
  # shellcheck disable=SC2046
  /usr/bin/python3 - "$2" $(client_area "$1") <<'EOF'
import os, sys
from PIL import ImageGrab
out, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
image = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=os.environ["DISPLAY"]).convert("RGB")
image.save(out)
pixels = list(image.getdata())
red = sum(1 for r, g, b in pixels if r >= 150 and g <= 100 and b <= 100)
dark = sum(1 for r, g, b in pixels if max(r, g, b) < 110)
print(f"red {red} dark {dark}")
EOF
}
# The box is painted: its icon and its text, not a black or empty face.
painted() {
  local red dark
  read -r _ red _ dark < <(grab "$1" "$2")
  # The stop icon's disc, 32 pixels across at 96 dpi, and a line of text.
  [ "$red" -ge "$(device 200)" ] && [ "$dark" -ge "$(device 150)" ]
}

# A double click in the middle of the caption bar (openbox's frame above the client area),
# which maximises a window and restores a maximised one.
double_click_caption() {
  local x y w top
  read -r x y w _ < <(client_area "$wid")
  top=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' | awk '{ print $3 }')
  xdotool mousemove $((x + w / 2)) $((y - top / 2))
  sleep 0.3
  xdotool click --repeat 2 --delay 80 1
}

closed=0
# close_boxes NAME: closes every box that shows, each with Return once it is painted; the
# first must come within kBoxWait. Leaves `closed`, the number closed.
close_boxes() {
  local box
  closed=0
  wait_within "$kBoxWait" "a box ($1)" has_box
  # A box that another size change left may follow at once.
  while box=$(first_of DIALOG) && [ -n "$box" ] ||
    { sleep 0.5 && box=$(first_of DIALOG) && [ -n "$box" ]; }; do
    wait_within "$kBoxWait" "the box to be painted ($1)" painted "$box" "$shots/box-$1-$dpi.png"
    xdotool windowactivate --sync "$box" key --clearmodifiers Return
    wait_within "$kBoxWait" "the box to close on Return ($1)" is_gone "$box"
    closed=$((closed + 1))
  done
  echo "$1: $closed boxes closed"
}

# The main window takes input again: it is not disabled, since the click reaches the button.
main_window_takes_input() {
  xdotool windowactivate --sync "$wid"
  xdotool mousemove --window "$wid" "$(device 139)" "$(device 215)" click 1
  close_boxes "press-$1"
}

run_unwritable() {
  local name=$1 app
  (cd "$work/app" && exec env WINEPREFIX="$prefix" wine Radoz.exe) >"$work/radoz.log" 2>&1 &
  app=$!
  pids+=("$app")
  # One box for each dimension that the start changes.
  close_boxes "start-$name"
  wait_for "the window ($name)" has_window
  wid=$(first_of NORMAL)

  xdotool windowsize "$wid" "$(device 600)" "$(device 450)"
  close_boxes "request-$name"
  main_window_takes_input "request-$name"

  local x y w h
  read -r x y w h < <(client_area "$wid")
  # The grip at the lower right corner of openbox's frame, just below the client area; the
  # window manager takes the press only once the pointer has come to rest there.
  xdotool mousemove $((x + w - 2)) $((y + h + 2))
  sleep 0.3
  xdotool mousedown 1
  local step
  for step in 1 2 3; do
    sleep 0.2
    xdotool mousemove_relative 20 15
  done
  sleep 0.2
  xdotool mouseup 1
  close_boxes "drag-$name"
  main_window_takes_input "drag-$name"

  double_click_caption
  close_boxes "maximise-$name"
  main_window_takes_input "maximise-$name"
  double_click_caption
  close_boxes "restore-$name"

  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
  timeout "$kTimeout" tail --pid="$app" -f /dev/null || fail "the program did not end ($name)"
  local status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status ($name): $(cat "$work/radoz.log")"
}

mkdir "$ini"
run_unwritable folder
[ -d "$ini" ] && [ -z "$(ls -A "$ini")" ] || fail "the folder in the settings file's place changed"
rmdir "$ini"

stored=$'[Param]\r\nWidth=500\r\nHeight=400\r\n'
printf '%s' "$stored" >"$ini"
# Wine gives a file the read-only attribute when nobody may write it.
chmod a-w "$ini"
run_unwritable read-only
cmp -s "$ini" <(printf '%s' "$stored") || fail "the read-only settings file changed: $(cat "$ini")"
echo "resize box at $dpi dpi: boxes from a resize request, a frame drag, a maximise and a" \
  "restore painted and closed on Return, the window taking input again after each"
