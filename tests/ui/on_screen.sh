#!/usr/bin/env bash
# on_screen.sh PROGRAM [ARGUMENTS...]
# Runs a Qt test program on a virtual screen of its own, 1024 x 768, under openbox, on Qt's
# X11 platform: the window then has a frame that the window manager tells, and sizes and
# states go through a real windowing system.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"
session_begin

need_tools Xvfb openbox xprop

screen_start 1024 768
screen_home
wm_start
"$@"
