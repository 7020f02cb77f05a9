#!/usr/bin/env bash
# e2e_test.sh RADOZ GRAB SCREENSHOT_DIR
# Starts a copy of the program in a folder of its own on a virtual X display, first without a
# window manager (the client size as the measure), then with one; types "3" into the periods
# field, presses "Vykresli", resizes the window and closes it; checks Setting.ini line by
# line; starts it again and checks that it opens with the stored size (the outer size, which
# openbox tells before the window is mapped) and fields; maximises it, and starts it again
# with that size and with one larger than the screen; starts it twice at each scale factor;
# then, with a settings file that cannot be written, checks what the error box does to the
# windows while it is open; last, a long message's box. The copy is named ABC.exe: the
# window's caption stays "Radoz", the box's is "Abc". Leaves screenshots of the running
# program and of the boxes in SCREENSHOT_DIR.
set -euo pipefail
radoz=$1 grab=$2 shots=$3
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

need_tools Xvfb openbox xdotool xprop xwininfo

readonly screen_width=1600 screen_height=1200
screen_start "$screen_width" "$screen_height"
screen_home

mkdir "$work/app"
cp "$radoz" "$work/app/ABC.exe"
app_pid=

# start_program [NAME=VALUE...]: starts the program with those in its environment (a scale
# factor) and waits for its window. Qt's own options on the command line change nothing: the
# program takes no arguments.
start_program() {
  (cd / && exec env "$@" "$work/app/ABC.exe" -qwindowgeometry 900x700+0+0 -qwindowtitle Other) \
    > "$work/radoz.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  radoz_window
  xdotool windowactivate --sync "$wid"
  # The caption is the window's own, with nothing of the executable's name added.
  [ "$(xprop -id "$wid" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "Radoz"' ] ||
    fail "caption: $(xprop -id "$wid" _NET_WM_NAME)"
}

# placement WINDOW: where WINDOW's client area stands on the screen and what frame openbox
# draws around it, device pixels: "X Y WIDTH HEIGHT LEFT RIGHT TOP BOTTOM". (xwininfo's
# absolute position: xdotool's counts the frame's offset twice.)
placement() {
  local info
  info=$(xwininfo -id "$1")
  echo "$(sed -n 's/^ *Absolute upper-left X: *//p' <<< "$info")" \
    "$(sed -n 's/^ *Absolute upper-left Y: *//p' <<< "$info")" \
    "$(sed -n 's/^ *Width: *//p' <<< "$info")" "$(sed -n 's/^ *Height: *//p' <<< "$info")" \
    "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
}
# The client area's size in device pixels, "WIDTHxHEIGHT".
client_size() {
  local w h
  read -r _ _ w h _ < <(placement "$wid")
  echo "${w}x${h}"
}
# The window's outer size, frame and caption bar included, as the program stores it (openbox
# tells the frame before the window is mapped): "WIDTHxHEIGHT".
window_size() {
  local w h left right top bottom
  read -r _ _ w h left right top bottom < <(placement "$wid")
  echo "$((w + left + right))x$((h + top + bottom))"
}
# resize_outer WIDTH HEIGHT: asks openbox for that outer size.
resize_outer() {
  local left right top bottom
  read -r _ _ _ _ left right top bottom < <(placement "$wid")
  xdotool windowsize "$wid" $(($1 - left - right)) $(($2 - top - bottom))
}
# The window and its frame lie within the screen.
on_screen() {
  local x y w h left right top bottom
  read -r x y w h left right top bottom < <(placement "$wid")
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
    [ $((x + w + right)) -le "$screen_width" ] && [ $((y + h + bottom)) -le "$screen_height" ]
}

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

# --- Without a window manager nothing tells the frame before the window is shown: the
# measure is the client size, and a first start opens a client area of 500 x 400.
(cd / && exec "$work/app/ABC.exe") > "$work/radoz.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
radoz_window "without a window manager"
wait_for "the first size to be stored" file_is '[Param]' 'Width=500' 'Height=400'
[ "$(client_size)" = "500x400" ] || fail "without a window manager the window is $(client_size)"
# No window manager to close it: the program is ended.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
rm "$ini"

# openbox's own settings, with one key more: Super+F10 maximises and restores the active
# window (its default settings do that only on a double click, which a loaded display may not
# see as one).
rc=/etc/xdg/openbox/rc.xml
[ -f "$rc" ] || fail "openbox's settings $rc are missing"
sed 's|<keyboard>|<keyboard><keybind key="W-F10"><action name="ToggleMaximize"/></keybind>|' \
  "$rc" > "$work/openbox-rc.xml"
grep -q W-F10 "$work/openbox-rc.xml" || fail "$rc has no <keyboard> section"
wm_start --config-file "$work/openbox-rc.xml"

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

# grab_frame WINDOW FILE: a screenshot of WINDOW with its frame into FILE; prints what the
# window's own area shows, without the frame: "WIDTHxHEIGHT red N dark M" (radoz-grab).
grab_frame() {
  local x y w h left right top bottom
  read -r x y w h left right top bottom < <(placement "$1")
  mkdir -p "$shots"
  "$grab" $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) "$2" \
    > /dev/null || fail "no screenshot $2"
  "$grab" "$x" "$y" "$w" "$h" "$work/inside.png" || fail "no screenshot of the inside of $2"
}

# shows WHAT FACTS MIN_RED MIN_DARK: the facts grab_frame printed say the picture shows at
# least that many red and dark pixels.
shows() {
  local size red dark
  read -r size _ red _ dark <<< "$2"
  [ "$red" -ge "$3" ] && [ "$dark" -ge "$4" ] || fail "$1 shows too little: $2"
}

# The running program after the draw: the red curve of 301 points across the chart, and the
# labels', fields' and chart's texts.
facts=$(grab_frame "$wid" "$shots/running.png")
[ "${facts%% *}" = "$(client_size)" ] || fail "the picture of the window is ${facts%% *}"
shows "the window" "$facts" 500 1000

resize_outer 640 480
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

# --- Maximised and restored: the normal size comes back and is stored again.
# Maximised, closed and started again: the window opens in the normal state with the
# maximised size, the screen's, frame and caption bar included, and fits on the screen.
maximised=${screen_width}x${screen_height}
start_program
xdotool key --clearmodifiers super+F10
wait_for "the maximised size to be stored" file_is '[Param]' "Width=$screen_width" \
  "Height=$screen_height" 'Period=3' 'Resolution=100' 'Min=1' 'Max=5'
xdotool key --clearmodifiers super+F10
wait_for "the normal size to be stored after the restore" file_is '[Param]' 'Width=640' \
  'Height=480' 'Period=3' 'Resolution=100' 'Min=1' 'Max=5'
[ "$(window_size)" = "640x480" ] || fail "the restored window is $(window_size), not 640x480"
xdotool key --clearmodifiers super+F10
wait_for "the maximised size to be stored" file_is '[Param]' "Width=$screen_width" \
  "Height=$screen_height" 'Period=3' 'Resolution=100' 'Min=1' 'Max=5'
[ "$(window_size)" = "$maximised" ] || fail "the maximised window is $(window_size)"
stop_program
start_program
[ "$(window_size)" = "$maximised" ] || fail "after a maximise the window is $(window_size)"
xprop -id "$wid" _NET_WM_STATE | grep -q MAXIMIZED && fail "the window started maximised"
on_screen || fail "after a maximise the window leaves the screen: $(xwininfo -id "$wid")"
file_is '[Param]' "Width=$screen_width" "Height=$screen_height" 'Period=3' 'Resolution=100' \
  'Min=1' 'Max=5' || fail "the start after a maximise stored another size"
stop_program

# --- A stored size larger than the screen opens a window that fits, at once, and stores
# the size it has; a start again gives the same.
sed -i 's/^Width=.*\r$/Width=99999\r/; s/^Height=.*\r$/Height=99999\r/' "$ini"
for start in first second; do
  start_program
  [ "$(window_size)" = "$maximised" ] || fail "$start start with 99999: $(window_size)"
  on_screen || fail "the window leaves the screen: $(xwininfo -id "$wid")"
  file_is '[Param]' "Width=$screen_width" "Height=$screen_height" 'Period=3' \
    'Resolution=100' 'Min=1' 'Max=5' || fail "$start start with 99999 stored another size"
  stop_program
done

# stored_is WIDTHxHEIGHT: Setting.ini holds that size and the parameters of the runs above.
stored_is() {
  file_is '[Param]' "Width=${1%x*}" "Height=${1#*x}" 'Period=3' 'Resolution=100' 'Min=1' 'Max=5'
}
# fits WIDTHxHEIGHT: no larger than the screen.
fits() { [ "${1%x*}" -le "$screen_width" ] && [ "${1#*x}" -le "$screen_height" ]; }

# --- openbox's Alt + right-button drag from a window at the screen's top left corner past
# its bottom right: the window ends within the screen, frame and caption bar included, and
# that is the size stored.
sed -i 's/^Width=.*\r$/Width=500\r/; s/^Height=.*\r$/Height=400\r/' "$ini"
start_program
xdotool windowmove --sync "$wid" 0 0
read -r x y w h _ < <(placement "$wid")
xdotool mousemove $((x + w - 20)) $((y + h - 20)) keydown alt mousedown 3 \
  mousemove_relative --sync 300 300 sleep 0.3 mousemove $((screen_width - 1)) \
  $((screen_height - 1)) sleep 0.3 mousemove_relative 50 50 sleep 0.3 mouseup 3 keyup alt
dragged_stored() { [ "$(window_size)" != 500x400 ] && stored_is "$(window_size)"; }
wait_for "the dragged size to be stored" dragged_stored
fits "$(window_size)" || fail "a drag past the screen gives a window of $(window_size)"
stop_program

# --- At a fractional scale a maximised window's size, stored, opens a window within the
# screen in device pixels, a start again the same.
sed -i 's/^Width=.*\r$/Width=500\r/; s/^Height=.*\r$/Height=400\r/' "$ini"
start_program QT_SCALE_FACTOR=1.5
before=$(tr -d '\r' < "$ini")
xdotool key --clearmodifiers super+F10
maximised_stored() { [ "$(tr -d '\r' < "$ini")" != "$before" ]; }
wait_for "the maximised size to be stored at 1.5" maximised_stored
sleep 0.5
stop_program
for start in first second; do
  start_program QT_SCALE_FACTOR=1.5
  fits "$(window_size)" && on_screen ||
    fail "at 1.5, $start start after a maximise: $(window_size), $(xwininfo -id "$wid")"
  stop_program
done

# --- At every scale factor a first start stores 500 x 400, and a start again opens the same
# window (in device pixels) and stores the same numbers.
for factor in QT_SCALE_FACTOR=1 QT_SCALE_FACTOR=1.25 QT_SCALE_FACTOR=1.5 QT_SCALE_FACTOR=1.75 \
  QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=1.75; do
  rm -f "$ini"
  first=
  for start in first second; do
    start_program "$factor"
    # Long enough for the size that the window manager gives the mapped window to arrive.
    sleep 0.5
    file_is '[Param]' 'Width=500' 'Height=400' ||
      fail "$factor, $start start: Setting.ini holds $(tr -d '\r' < "$ini" | tr '\n' ' ')"
    # The outer size in device pixels is the stored one scaled, within the rounding of the
    # frame and the client area to whole pixels.
    IFS=x read -r w h <<< "$(window_size)"
    scale=${factor#*=}
    for got_wanted in "$w $(awk "BEGIN { print int(500 * $scale) }")" \
      "$h $(awk "BEGIN { print int(400 * $scale) }")"; do
      read -r got wanted <<< "$got_wanted"
      [ $((got - wanted)) -ge -2 ] && [ $((got - wanted)) -le 2 ] ||
        fail "$factor: the window is ${w}x${h} device pixels"
    done
    if [ -z "$first" ]; then
      first=$(client_size)
    else
      [ "$(client_size)" = "$first" ] || fail "$factor: $first, then $(client_size)"
    fi
    stop_program
  done
done
printf '[Param]\r\nWidth=640\r\nHeight=480\r\n' > "$ini"

# --- A box open over the window. The settings file turns unwritable while the program runs
# (a folder in its place, which stops root too), so "Vykresli" draws and then fails.
start_program
rm "$ini"
mkdir "$ini"
click 139 215
boxes() { xdotool search --onlyvisible --name '^Abc$' 2>/dev/null || true; }
box_count() { boxes | wc -l; }
box_shown() { [ "$(box_count)" -ge 1 ]; }
wait_for "the error box" box_shown
box=$(boxes | head -n 1)
sleep 0.5
# The box: its stop icon's red disc and its text.
shows "the box" "$(grab_frame "$box" "$shots/error-box.png")" 300 500
# actions WINDOW: what the window manager lets the user do with the window.
actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
# The box belongs to the main window and stays above it; it has no minimise or maximise.
xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$wid")" ||
  fail "the box is not the window's transient: $(xprop -id "$box" WM_TRANSIENT_FOR)"
# (openbox draws a minimise button for every window it lets minimise and a maximise button,
# greyed, even for a fixed-size one; the box's frame has neither when minimise is not
# among its actions.)
actions "$box" | grep -Eq '_NET_WM_ACTION_(RESIZE|MAXIMIZE|MINIMIZE)' &&
  fail "the box can be resized, maximised or minimised: $(actions "$box")"
# The main window can be neither resized nor maximised meanwhile, and a minimise is undone.
actions "$wid" | grep -Eq '_NET_WM_ACTION_(RESIZE|MAXIMIZE)' &&
  fail "the window's frame still takes input: $(actions "$wid")"
# A click into the window raises nothing above the box.
click 300 200
sleep 0.3
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
above_window=$(tr ' ' '\n' <<< "$stacking" | sed -n "/^$(printf '0x%x' "$wid")\$/,\$p")
grep -qx "$(printf '0x%x' "$box")" <<< "$above_window" ||
  fail "the box is not above the window: $stacking"
before=$(window_size)
# A request to resize, a drag at the frame's lower right corner, the keys for maximise:
# the window keeps its size and no second box comes.
xdotool windowsize "$wid" 700 520
read -r x y w h _ < <(placement "$wid")
xdotool mousemove $((x + w + 2)) $((y + h + 2)) mousedown 1 mousemove_relative --sync 60 40 \
  mousemove_relative --sync 60 40 mouseup 1
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
for minimised in "$wid" "$box"; do
  xdotool windowminimize "$minimised"
  sleep 0.5
  wait_for "the window to come back" viewable "$wid"
  wait_for "the box to come back" viewable "$box"
done
sleep 0.5
[ "$(window_size)" = "$before" ] || fail "the window was resized to $(window_size) under the box"
[ "$(box_count)" -eq 1 ] || fail "$(box_count) boxes open"
# OK closes the box; the window's frame is its own again.
xdotool windowactivate --sync "$box" key --clearmodifiers Return
box_gone() { [ "$(box_count)" -eq 0 ]; }
wait_for "the box to close" box_gone
frame_free() { actions "$wid" | grep -q _NET_WM_ACTION_RESIZE; }
wait_for "the frame to be free again" frame_free
rmdir "$ini"
stop_program

# --- A long message, before the window shows: Czech text where the stored width belongs. The
# box takes more than half the screen's width and no more than 5/8 of it, and shows its icon
# and its lines.
message="Nastavení okna se nepodařilo přečíst, protože soubor /home/uživatel/Dokumenty/Měření/\
Laboratoř-2/Setting.ini obsahuje místo šířky okna dlouhý popis měřicí stanice v laboratoři \
číslo dvě, kterou správce přejmenoval při poslední aktualizaci konfigurace přístrojů; \
zkontrolujte prosím obsah souboru, opravte hodnotu ručně nebo soubor smažte, aby program mohl \
při příštím spuštění použít výchozí velikost okna a uložit ji znovu do stejné složky vedle \
spustitelného souboru, kde máte oprávnění k zápisu (čtení-zápis), a poté zkuste vykreslit \
průběh znovu"
printf '[Param]\r\nWidth=%s\r\n' "$message" > "$ini"
(cd / && exec "$work/app/ABC.exe") > "$work/radoz.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_for "the error box" box_shown
box=$(boxes | head -n 1)
sleep 0.5
facts=$(grab_frame "$box" "$shots/error-box-czech.png")
shows "the long box" "$facts" 300 5000
read -r _ _ w _ < <(placement "$box")
[ "$w" -gt $((screen_width / 2)) ] && [ "$w" -le $((screen_width * 5 / 8)) ] ||
  fail "the long box is $w pixels wide on a screen of $screen_width"
xdotool windowactivate --sync "$box" key --clearmodifiers Return
radoz_window "after the box"
stop_program
echo "end to end: first start, draw, resize, close, second start as stored, a maximise, a size" \
  "larger than the screen, the scale factors, the error box, a long message"
