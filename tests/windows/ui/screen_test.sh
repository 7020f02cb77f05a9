#!/usr/bin/env bash
# screen_test.sh ROOT PREFIX SCREENSHOTS PROGRAM [ARGUMENTS...]
# Runs a Windows test program on a real display of its own: Xvfb with openbox, and Wine's X11
# driver in the Wine prefix PREFIX (set up here, at 96 dpi). Screenshots go to SCREENSHOTS.
set -euo pipefail
root=$1 prefix=$2 shots=$3
shift 3
source "$root/scripts/wine.sh"

readonly kTimeout=60
work=$(mktemp -d)
pids=()
cleanup() {
  wine_stop "$prefix"
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages.txt lists it)"
done

# A display of its own: Xvfb picks a free number and tells it on a pipe.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t "$kTimeout" -u "$displayfd" number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"
# The window manager sees nothing of the user's own settings.
HOME=$work/home XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
deadline=$((SECONDS + kTimeout))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  [ $SECONDS -lt $deadline ] || fail "the window manager did not start"
  sleep 0.1
done

wine_prefix "$prefix" 96 x11
wine_start "$prefix"
mkdir -p "$shots"
RADOZ_SCREENSHOTS=$(WINEPREFIX="$prefix" winepath -w "$shots") WINEPREFIX="$prefix" \
  wine "$@" </dev/null
