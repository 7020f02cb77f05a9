#!/usr/bin/env bash
# orca_speech.sh RADOZ [OUT]: what the Orca screen reader says as a keyboard user walks through
# the program: the start, Tab through every control, a digit typed into the first field and
# Ctrl+Right, Ctrl+Left and Ctrl+Right, "Vykresli" pressed, a zoom with the mouse, the error
# box of a field that holds no integer, and Esc. Prints each step and the speech it brought
# (also to OUT where given, with Orca's whole log in OUT.log). Needs Orca (Debian's orca; not
# in the test lists: run by hand).
#
# On a virtual display of its own, under openbox, in a D-Bus session of its own with the
# accessibility bus. Orca's speech goes to its debug log only: with speech-dispatcher under
# Xvfb, where no sound device answers, Orca waits on it and stops reading, and the program then
# waits 25 s for Orca's answer to every key.
set -euo pipefail
radoz=$1 out=${2:-/dev/null}
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

readonly kPause=2
need_tools Xvfb openbox xdotool dbus-run-session "$kBusLauncher"
command -v orca > /dev/null || fail "orca is missing (apt-get install orca)"

screen_start 1280 1024
screen_home
export XDG_DATA_HOME=$work/data
mkdir -p "$work/app" "$XDG_DATA_HOME/orca"
# Orca's log written line by line, so that nothing is lost when it is ended.
printf '%s\n' 'import orca.debug' 'try:' '    orca.debug.debugFile.reconfigure(line_buffering=True)' \
  'except Exception:' '    pass' > "$XDG_DATA_HOME/orca/orca-customizations.py"
cp "$radoz" "$work/app/Radoz"

export RADOZ_WORK=$work kPause kTimeout kBusLauncher
dbus-run-session -- bash -c '
  set -eu
  "$kBusLauncher" --launch-immediately > /dev/null 2>&1 &
  openbox > /dev/null 2>&1 &
  sleep 1
  orca --disable speech --disable braille --disable braille-monitor --disable main-window \
    --debug-file="$RADOZ_WORK/orca.log" > /dev/null 2>&1 &
  orca=$!
  until grep -q "SCRIPT MANAGER: Activated" "$RADOZ_WORK/orca.log" 2> /dev/null; do sleep 0.2; done
  mark() { echo "$(date +%s.%N) $1" >> "$RADOZ_WORK/marks"; }
  mark "start"
  (cd "$RADOZ_WORK/app" && exec ./Radoz) > /dev/null 2>&1 &
  radoz=$!
  wid=$(timeout "$kTimeout" xdotool search --sync --onlyvisible --name "^Radoz$" | head -n 1)
  xdotool windowactivate --sync "$wid"
  sleep "$kPause"
  step() { mark "$1"; shift; xdotool "$@"; sleep "$kPause"; }
  for control in "Počet period" "Rozlišení" "Vykresli" "Minimum" "Maximum" "the chart"; do
    step "Tab to $control" key Tab
  done
  step "Tab to Počet period" key Tab
  step "type 7" type 7
  step "Ctrl+Right" key ctrl+Right
  step "Ctrl+Left" key ctrl+Left
  step "Ctrl+Right" key ctrl+Right
  step "Tab to Rozlišení" key Tab
  step "Tab to Vykresli" key Tab
  step "Space on Vykresli" key space
  # A zoom: a drag down and to the right over the chart, whose place the window gives.
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  step "zoom with the mouse" mousemove $((X + 300)) $((Y + 120)) mousedown 1 \
    mousemove $((X + 380)) $((Y + 220)) mouseup 1
  # The click gave the chart the focus.
  step "Tab to Počet period" key Tab
  step "type x over the field" key ctrl+a type x
  step "Tab to Rozlišení" key Tab
  step "Tab to Vykresli" key Tab
  step "Space on Vykresli (the error box)" key space
  step "Escape (the box closes)" key Escape
  mark "end"
  kill "$radoz" "$orca" 2> /dev/null || true
'

[ "$out" = /dev/null ] || cp "$work/orca.log" "$out.log"
# Each step and what Orca said after it, until the next step.
/usr/bin/python3 - "$work/marks" "$work/orca.log" << 'EOF' | tee "$out"
import datetime, re, sys
marks = [line.rstrip("\n").split(" ", 1) for line in open(sys.argv[1])]
spoken = []
for line in open(sys.argv[2], errors="replace"):
    m = re.match(r"(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\s*\{", line)
    if m:
        h, mi, s, text = m.groups()
        now = datetime.datetime.now()
        at = now.replace(hour=int(h), minute=int(mi), second=0, microsecond=0).timestamp()
        spoken.append((at + float(s), text))
for i, (at, step) in enumerate(marks):
    until = float(marks[i + 1][0]) if i + 1 < len(marks) else float("inf")
    said = [text for t, text in spoken if float(at) <= t < until]
    print(f"{step}: " + (" | ".join(said) if said else "(nothing)"))
EOF
