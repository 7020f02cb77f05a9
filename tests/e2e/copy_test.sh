#!/usr/bin/env bash
# copy_test.sh RADOZ RADOZ_POINTS SCREENSHOT_DIR
# Ctrl+C on the chart as a user presses it, on a virtual X display with a window manager: the
# key through XTEST (xdotool), the clipboard read by another program (xclip), as a paste
# reads it. At the default run, after a zoom, at a run too large for the text (and zoomed in
# on it until it is not) and at a scale factor of 2: the targets offered, the text against
# radoz-points' points of the same run, the PNG against the chart's pixels on the screen once
# the focus has left it. Without a clipboard manager the copy goes with the program. Leaves
# the pictures copied in SCREENSHOT_DIR.
set -euo pipefail
radoz=$1 points=$2 shots=$3
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../../scripts/screen.sh"

session_begin

need_tools Xvfb openbox xdotool xclip xwininfo /usr/bin/python3 PIL

screen_start 1600 1200
screen_home
wm_start
mkdir -p "$work/app" "$shots"
cp "$radoz" "$work/app/Radoz"
check() { /usr/bin/python3 "$here/copy_check.py" "$@"; }

# start_program PERIOD RESOLUTION MIN MAX [NAME=VALUE...]: the program with that run stored,
# its window active and the chart, the first tab stop, focused.
start_program() {
  printf '[Param]\r\nPeriod=%s\r\nResolution=%s\r\nMin=%s\r\nMax=%s\r\n' "$1" "$2" "$3" "$4" \
    > "$work/app/Setting.ini"
  "$points" "$1" "$2" "$3" "$4" > "$work/points.txt"
  shift 4
  (cd / && exec env "$@" "$work/app/Radoz") > "$work/radoz.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  radoz_window
  xdotool windowactivate --sync "$wid"
  # The pointer off the chart, where it highlights nothing.
  xdotool mousemove 1599 1199
}

stop_program() {
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
  timeout "$kTimeout" tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
  wait "$app_pid" || fail "exit status $?: $(cat "$work/radoz.log")"
}

# targets: what the clipboard's owner offers, one a line; nothing where there is no owner.
targets() { xclip -o -selection clipboard -t TARGETS 2> /dev/null || true; }

# copy KEYS NAME: presses KEYS on the focused chart, once another program held the clipboard,
# and saves the copy's text and PNG as $work/NAME.txt and $work/NAME.png.
copy() {
  printf 'other' | xclip -selection clipboard
  local deadline=$((SECONDS + kTimeout))
  until [ "$(xclip -o -selection clipboard)" = other ]; do
    [ $SECONDS -lt $deadline ] || fail "xclip did not take the clipboard"
    sleep 0.1
  done
  xdotool key --clearmodifiers "$1"
  until targets | grep -qx 'image/png'; do
    [ $SECONDS -lt $deadline ] || fail "$1 copied nothing: $(targets | tr '\n' ' ')"
    sleep 0.1
  done
  local offered
  offered=$(targets)
  for target in image/png UTF8_STRING 'text/plain;charset=utf-8' text/plain; do
    grep -qxF "$target" <<< "$offered" || fail "$target is not offered: $offered"
  done
  xclip -o -selection clipboard -t UTF8_STRING > "$work/$2.txt"
  cmp -s "$work/$2.txt" <(xclip -o -selection clipboard -t 'text/plain;charset=utf-8') ||
    fail "the two UTF-8 texts differ"
  xclip -o -selection clipboard -t image/png > "$work/$2.png"
  cp "$work/$2.png" "$shots/copy-$2.png"
}

# picture_on_screen NAME: the copied picture stands on the screen, pixel for pixel, once the
# focus has left the chart (Tab to the periods field): "X Y WIDTH HEIGHT".
picture_on_screen() {
  xdotool key --clearmodifiers Tab
  local deadline=$((SECONDS + kTimeout)) place
  until place=$(check picture "$work/$1.png" 2> "$work/check.log"); do
    [ $SECONDS -lt $deadline ] || fail "$1: $(cat "$work/check.log")"
    sleep 0.2
  done
  echo "$place"
}

# zoom X Y WIDTH HEIGHT: drags the left button across the middle of that chart, left to right
# and down, which zooms in; the chart has the focus after it.
zoom() {
  local x=$(($1 + $3 * 45 / 100)) y=$(($2 + $4 * 30 / 100))
  xdotool mousemove "$x" "$y" mousedown 1 sleep 0.1 mousemove $((x + $3 / 10)) $((y + $4 / 4)) \
    sleep 0.1 mousemove $((x + $3 / 5)) $((y + $4 / 2)) sleep 0.1 mouseup 1 sleep 0.1 \
    mousemove 1599 1199
}

# --- The default run: 201 points, the picture as the screen shows it.
start_program 2 100 1 2
copy ctrl+c default
[ "$(check points "$work/default.txt" "$work/points.txt" all)" = "0 200" ] ||
  fail "the default run's points"
read -r cx cy cw ch < <(picture_on_screen default)
echo "the chart at $cx,$cy, ${cw}x${ch}"

# --- Zoomed: only the points in view; Ctrl+Insert copies as Ctrl+C does.
zoom "$cx" "$cy" "$cw" "$ch"
copy ctrl+Insert zoomed
read -r first last < <(check points "$work/zoomed.txt" "$work/points.txt")
[ "$first" -gt 0 ] && [ "$last" -lt 200 ] && [ "$first" -lt "$last" ] ||
  fail "zoomed in, points $first to $last of 0 to 200"
picture_on_screen zoomed > /dev/null
cmp -s "$work/default.png" "$work/zoomed.png" && fail "the zoomed picture is the default one"
stop_program
# No clipboard manager keeps it: the copy went with the program.
[ -z "$(targets)" ] || fail "the clipboard still offers: $(targets)"

# --- Too many points for the text: one line says how many; the picture all the same.
start_program 12 100000 1 2
copy ctrl+c large
nbsp=$'\u00a0'
[ "$(cat "$work/large.txt")" = "Graf zobrazuje 1${nbsp}200${nbsp}001 bodů. Jako text se zkopírují, až jich po přiblížení bude nejvýše 1${nbsp}048${nbsp}575." ] ||
  fail "the text of 1200001 points: $(cat "$work/large.txt")"
[ "$(wc -l < "$work/large.txt")" -eq 1 ] || fail "more than one line"
picture_on_screen large > /dev/null
# Zoomed in to a fifth of them, they are listed.
zoom "$cx" "$cy" "$cw" "$ch"
copy ctrl+c large-zoomed
read -r first last < <(check points "$work/large-zoomed.txt" "$work/points.txt")
[ $((last - first + 1)) -le 1048575 ] && [ "$first" -gt 0 ] || fail "points $first to $last"
echo "zoomed in on 1200001 points: $((last - first + 1)) copied"
stop_program

# --- At a scale factor of 2 the picture has the screen's device pixels.
start_program 2 100 1 2 QT_SCALE_FACTOR=2
copy ctrl+c scaled
read -r _ _ sw sh < <(picture_on_screen scaled)
[ $((sw - 2 * cw)) -ge -4 ] && [ $((sw - 2 * cw)) -le 4 ] &&
  [ $((sh - 2 * ch)) -ge -4 ] && [ $((sh - 2 * ch)) -le 4 ] ||
  fail "at a scale factor of 2 the picture is ${sw}x${sh}, at 1 ${cw}x${ch}"
[ "$(check points "$work/scaled.txt" "$work/points.txt" all)" = "0 200" ] ||
  fail "the points at a scale factor of 2"
stop_program
echo "PASS"
