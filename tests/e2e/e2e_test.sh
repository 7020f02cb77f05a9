#!/usr/bin/env bash
# e2e_test.sh RADOZ GRAB SCREENSHOT_DIR
# Starts a copy of the program in a folder of its own on a virtual X display with a window
# manager, types "3" into the periods field, presses "Vykresli", resizes the window and closes
# it; checks Setting.ini line by line; starts it again and checks that it opens with the
# stored size and fields. Leaves a screenshot of the running program in SCREENSHOT_DIR.
set -euo pipefail
radoz=$1 grab=$2 shots=$3

# Every wait has a deadline; a loaded machine only makes them slower, never wrong.
readonly kTimeout=60
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app/Setting.ini" ] && { echo "Setting.ini:" >&2; cat -A "$work/app/Setting.ini" >&2; }
  exit 1
}

# wait_for DESCRIPTION COMMAND...: runs COMMAND until it succeeds, up to the deadline.
wait_for() {
  local what=$1 deadline=$((SECONDS + kTimeout))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

for tool in Xvfb openbox xdotool xprop xwininfo; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/packages.txt lists it)"
done

# A display of its own: Xvfb picks a free number and tells it on a pipe.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t "$kTimeout" -u "$displayfd" number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"
# The window manager and the program see nothing of the user's own settings.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "the window manager" wm_running

mkdir "$work/app"
cp "$radoz" "$work/app/Radoz"
ini=$work/app/Setting.ini
app_pid=

# Qt's own options on the command line change nothing: the program takes no arguments.
start_program() {
  (cd / && exec "$work/app/Radoz" -qwindowgeometry 900x700+0+0 -qwindowtitle Other) \
    > "$work/radoz.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  wid=$(timeout "$kTimeout" xdotool search --sync --onlyvisible --name '^Radoz$' | head -n 1) ||
    fail "the window did not show: $(cat "$work/radoz.log")"
  xdotool windowactivate --sync "$wid"
}

# The client area's size, as the program stores it.
window_size() { xdotool getwindowgeometry "$wid" | sed -n 's/^ *Geometry: //p'; }

# file_is LINE...: Setting.ini holds exactly these lines, each ended by CR LF.
file_is() { [ -f "$ini" ] && cmp -s "$ini" <(printf '%s\r\n' "$@"); }

# click X Y: a left click at client coordinates of the layout.
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

stop_program() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
  local status=0
  timeout "$kTimeout" tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/radoz.log")"
}

# --- First start, without a settings file.
start_program
wait_for "the first size to be stored" file_is '[Param]' 'Width=500' 'Height=400'
[ "$(window_size)" = "500x400" ] || fail "first window is $(window_size), not 500x400"

# "3" into the periods field, then the button.
click 140 42
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 3
click 139 215
wait_for "the parameters to be stored" file_is '[Param]' 'Width=500' 'Height=400' \
  'Period=3' 'Resolution=100' 'Min=1' 'Max=2'

# The running program after the draw, frame included.
# (xwininfo's absolute position: xdotool's counts the frame's offset twice.)
x=$(xwininfo -id "$wid" | sed -n 's/^ *Absolute upper-left X: *//p')
y=$(xwininfo -id "$wid" | sed -n 's/^ *Absolute upper-left Y: *//p')
read -r left right top bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
mkdir -p "$shots"
"$grab" $((x - left)) $((y - top)) $((500 + left + right)) $((400 + top + bottom)) \
  "$shots/running.png" || fail "no screenshot"

xdotool windowsize "$wid" 640 480
wait_for "the new size to be stored" file_is '[Param]' 'Width=640' 'Height=480' \
  'Period=3' 'Resolution=100' 'Min=1' 'Max=2'
[ "$(window_size)" = "640x480" ] || fail "resized window is $(window_size)"

stop_program
file_is '[Param]' 'Width=640' 'Height=480' 'Period=3' 'Resolution=100' 'Min=1' 'Max=2' ||
  fail "Setting.ini changed at close"

# --- Second start: the stored size and fields. A hand change to Max is read at the start too.
sed -i 's/^Max=2\r$/Max=5\r/' "$ini"
start_program
[ "$(window_size)" = "640x480" ] || fail "second window is $(window_size), not 640x480"
# The start stored the size it applied: the same numbers.
file_is '[Param]' 'Width=640' 'Height=480' 'Period=3' 'Resolution=100' 'Min=1' 'Max=5' ||
  fail "the second start changed Setting.ini"
# Pressing the button stores what the fields hold: what the start put there.
stamp=$(stat -c %y "$ini")
stamp_changed() { [ "$(stat -c %y "$ini")" != "$stamp" ]; }
click 139 215
wait_for "the press to be stored" stamp_changed
file_is '[Param]' 'Width=640' 'Height=480' 'Period=3' 'Resolution=100' 'Min=1' 'Max=5' ||
  fail "the fields did not hold the stored parameters"
stop_program
echo "end to end: first start, draw, resize, close, second start as stored"
