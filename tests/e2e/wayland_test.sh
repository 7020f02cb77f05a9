#!/usr/bin/env bash
# wayland_test.sh RADOZ SCREENSHOT_DIR
# The program under Wayland: weston's headless compositor (a 1600 x 1200 output, its desktop
# shell with a panel along the top) and Qt's own decorations. A first start stores 500 x 400;
# a stored size larger than the output opens a window within the room the compositor gives
# (the output less the panel) and stores the size it has, the same at a start again; at each
# scale factor starts store 500 x 400 again and again. Leaves screenshots of the held window
# and of the error box in SCREENSHOT_DIR.
set -euo pipefail
radoz=$1 shots=$2

source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

need_tools weston weston-screenshooter

readonly screen_width=1600 screen_height=1200
session_home
unset DISPLAY
export WAYLAND_DISPLAY=radoz-wayland QT_QPA_PLATFORM=wayland
# The pixman renderer, so that the output has pixels to take a screenshot of; weston lets a
# client take one only with --debug.
weston --backend=headless-backend.so --width=$screen_width --height=$screen_height \
  --use-pixman --idle-time=0 --debug --socket="$WAYLAND_DISPLAY" > "$work/weston.log" 2>&1 &
pids+=($!)
socket_ready() { [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }
wait_for "weston's socket" socket_ready

mkdir "$work/app"
cp "$radoz" "$work/app/ABC.exe"
app_pid=

# start_program [NAME=VALUE...]: the program with those in its environment.
start_program() {
  (cd / && exec env "$@" "$work/app/ABC.exe") > "$work/radoz.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}
# No window manager to close it on this compositor's behalf: the program is ended.
stop_program() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
}
# stored: the size Setting.ini holds, "WIDTHxHEIGHT".
stored() { sed -n 's/^Width=\(.*\)\r$/\1/p; s/^Height=\(.*\)\r$/x\1/p' "$ini" 2>/dev/null | tr -d '\n'; }
has_size() { [[ "$(stored)" =~ ^[0-9]+x[0-9]+$ ]]; }
# screenshot NAME: the output as it is now into SCREENSHOT_DIR/NAME.
screenshot() {
  mkdir -p "$shots" "$work/shot"
  rm -f "$work/shot"/*.png
  (cd "$work/shot" && timeout "$kTimeout" weston-screenshooter) > /dev/null 2>&1 ||
    fail "no screenshot: $(cat "$work/weston.log")"
  mv "$work/shot"/*.png "$shots/$1"
}

# --- A first start stores 500 x 400, the outer size with Qt's decorations.
start_program
wait_for "the first size to be stored" has_size
[ "$(stored)" = 500x400 ] || fail "a first start stored $(stored)"
stop_program

# --- A stored size larger than the output: a window within the compositor's room, its size
# stored, the same at a start again. The panel takes part of the output's height.
for factor in 1 2; do
  printf '[Param]\r\nWidth=99999\r\nHeight=99999\r\n' > "$ini"
  start_program QT_SCALE_FACTOR=$factor
  wait_for "the held size to be stored" has_size
  sleep 1
  held=$(stored)
  IFS=x read -r w h <<< "$held"
  # In logical pixels of the output; at ratio 2 Qt counts its 3-pixel border as 2 logical.
  [ "$w" -le $((screen_width / factor + factor - 1)) ] && [ "$h" -lt $((screen_height / factor)) ] ||
    fail "at scale $factor a stored 99999 x 99999 opened $held on $screen_width x $screen_height"
  [ "$factor" = 1 ] && screenshot wayland-held.png
  stop_program
  start_program QT_SCALE_FACTOR=$factor
  sleep 1
  [ "$(stored)" = "$held" ] || fail "at scale $factor the start again stored $(stored), not $held"
  stop_program
done

# --- At each scale factor a start again stores what the one before stored.
for factor in 1 1.25 1.5 1.75 2; do
  rm -f "$ini"
  for start in 1 2 3; do
    start_program QT_SCALE_FACTOR=$factor
    wait_for "the size to be stored" has_size
    # Long enough for the size that the compositor gives the shown window to arrive.
    sleep 1
    [ "$(stored)" = 500x400 ] || fail "scale $factor, start $start stored $(stored)"
    stop_program
  done
done

# --- The error box before the window: a stored width that is no integer.
printf '[Param]\r\nWidth=x\r\n' > "$ini"
start_program
sleep 2
screenshot wayland-error-box.png
stop_program
echo "wayland: a first start, a size larger than the output held at scales 1 and 2, no drift" \
  "at the scale factors, the error box"
