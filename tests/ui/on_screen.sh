#!/usr/bin/env bash
# on_screen.sh PROGRAM [ARGUMENTS...]
# Runs a Qt test program on a virtual screen of its own, 1024 x 768, under openbox, on Qt's
# X11 platform: the window then has a frame that the window manager tells, and sizes and
# states go through a real windowing system.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"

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
  exit 1
}

for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages-test.txt lists it)"
done

screen_start 1024 768
screen_home
wm_start
"$@"
