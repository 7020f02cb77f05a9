# Sourced by the scripts that run a program on a virtual screen of their own: the end-to-end
# test, the Windows screen test and the benchmarks that time the real window. They set `work`
# (a folder that goes with them), `pids` (what their cleanup ends), or have session_begin set
# both, and `fail` and kTimeout, the longest any wait may take.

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

# screen_home: a home, a configuration and a runtime folder under $work for the rest of the
# script, so that the window manager and the program see nothing of the user's own settings;
# Qt on that display.
screen_home() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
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

# session_begin: `work`, a new folder that goes with the script, and `pids`, where the script
# adds the programs it starts; its exit ends them and removes the folder.
session_begin() {
  work=$(mktemp -d)
  pids=()
  trap session_end EXIT
}
session_end() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
