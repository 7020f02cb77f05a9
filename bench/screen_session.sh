# Sourced by the scripts that time the real window on a screen (start_to_screen.sh,
# press_to_screen.sh, hover_to_screen.sh, copy_paste.sh): the layout's positions, a virtual
# screen (Xvfb) with openbox for the rest of the script, the program copied into a folder of
# its own, started there (start_radoz), and typing into its fields.
# Expects `root`, the project's folder, and `radoz`, the program it checks for (a script checks
# for what it takes besides); leaves `work`, the folder that goes with the session, and `fail`.

source "$root/scripts/screen.sh"
session_begin
# The layout's client positions: the periods and resolution fields, the button, and a point
# in the middle of the chart, whose size is the window's less 251 x 97.
readonly kPeriods="140 42" kResolution="140 82" kButton="139 215" kChartPoint="708 332"
readonly kWidth=1251 kHeight=697

need_tools Xvfb openbox xdotool xprop
[ -x "$radoz" ] || fail "build Radoz first"

screen_start 1600 1000
screen_home
wm_start

mkdir "$work/app"
cp "$radoz" "$work/app/Radoz"

# fill X Y TEXT: types TEXT into the field at X Y of the window `wid` in place of what it holds.
fill() {
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$3"
}

# start_radoz [LAUNCHER...]: the program, under LAUNCHER (such as taskset) where one is given,
# with the benchmarks' window size stored; leaves `app`, its process, and `wid`, its window,
# active.
start_radoz() {
  printf '[Param]\r\nWidth=%d\r\nHeight=%d\r\n' "$kWidth" "$kHeight" > "$work/app/Setting.ini"
  (cd / && exec "$@" "$work/app/Radoz") > "$work/radoz.log" 2>&1 &
  app=$!
  pids+=("$app")
  radoz_window
  xdotool windowactivate --sync "$wid"
}
