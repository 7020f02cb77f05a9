# Sourced by the scripts that time the real window on a screen (press_to_screen.sh,
# hover_to_screen.sh): the layout's positions, a virtual screen (Xvfb) with openbox for the
# rest of the script, the program copied into a folder of its own, and typing into its fields.
# Expects `root`, the project's folder, and `radoz` and `press`, the programs it checks for;
# leaves `work`, the folder that goes with the session, and `fail`.

readonly kTimeout=60
# The layout's client positions: the periods and resolution fields, the button, and a point
# in the middle of the chart, whose size is the window's less 251 x 97.
readonly kPeriods="140 42" kResolution="140 82" kButton="139 215" kChartPoint="708 332"
readonly kWidth=1251 kHeight=697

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
  exit 1
}

for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" > /dev/null || fail "$tool is missing"
done
[ -x "$radoz" ] && [ -x "$press" ] || fail "build Radoz and radoz-press first"

source "$root/scripts/screen.sh"
screen_start 1600 1000
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
wm_start

mkdir "$work/app"
cp "$radoz" "$work/app/Radoz"

# fill X Y TEXT: types TEXT into the field at X Y of the window `wid` in place of what it holds.
fill() {
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$3"
}
