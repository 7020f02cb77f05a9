# Sourced by the scripts that run a program on a virtual screen of their own: the end-to-end
# test, the Windows screen test and the benchmarks that time the real window. session_begin
# sets what they share: `work` (a folder that goes with them), `pids` (what their end stops),
# `fail` and kTimeout, the longest any wait may take.

# need_tools TOOL...: fails where one of them is missing; "PIL" is Debian's Python's module
# (python3-pil), which the screenshots' checks take.
need_tools() {
  local tool
  for tool in "$@"; do
    if [ "$tool" = PIL ]; then
      /usr/bin/python3 -c 'import PIL.ImageGrab' 2> /dev/null ||
        fail "PIL is missing (python3-pil, scripts/packages-test.txt lists it)"
    else
      command -v "$tool" > /dev/null || fail "$tool is missing (scripts/packages-test.txt lists it)"
    fi
  done
}

# screen_start WIDTH HEIGHT: Xvfb on a display number of its choosing, which it tells on a
# pipe; exports DISPLAY. It does not reset when its last client goes (-noreset): a client that
# connects just then, such as a window manager started after the program ended, would find
# no display.
screen_start() {
  local displayfd number
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "${1}x${2}x24" -nolisten tcp -noreset \
    > "$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t "$kTimeout" -u "$displayfd" number ||
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  exec {displayfd}<&-
  export DISPLAY=":$number"
}

# session_home: a home, a configuration and a runtime folder under $work for the rest of the
# script, so that the window manager or compositor and the program see nothing of the user's
# own settings.
session_home() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# screen_home: session_home, and Qt on the display screen_start made.
screen_home() {
  session_home
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
}

# wm_start [OPENBOX OPTIONS...]: openbox on that display, which sees nothing of the user's own
# settings; returns once it manages windows.
wm_start() {
  HOME=$work/home XDG_CONFIG_HOME=$work/config openbox "$@" > "$work/openbox.log" 2>&1 &
  pids+=($!)
  local deadline=$((SECONDS + kTimeout))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ $SECONDS -lt $deadline ] ||
      fail "the window manager did not start: $(cat "$work/openbox.log")"
    sleep 0.1
  done
}

# wait_within SECONDS DESCRIPTION COMMAND...: runs COMMAND until it succeeds, for SECONDS at
# the most. wait_for DESCRIPTION COMMAND...: the same up to kTimeout; a loaded machine only
# makes the waits slower, never wrong.
wait_within() {
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}
wait_for() {
  wait_within "$kTimeout" "$@"
}

# radoz_window [WHEN]: `wid`, the program's window (captioned "Radoz") once it shows; fails
# where it does not, with the program's output ($work/radoz.log).
radoz_window() {
  wid=$(timeout "$kTimeout" xdotool search --sync --onlyvisible --name '^Radoz$' | head -n 1) ||
    fail "the window did not show${1:+ $1}: $(cat "$work/radoz.log" 2> /dev/null)"
}

# session_begin: `work`, a new folder that goes with the script, and `pids`, where the script
# adds the programs it starts; its exit ends them and removes the folder. Also kTimeout, and a
# `fail` that a script may define again to say more.
session_begin() {
  readonly kTimeout=60
  work=$(mktemp -d)
  pids=()
  trap session_end EXIT
  fail() {
    echo "FAIL: $*" >&2
    exit 1
  }
}
session_end() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
