#!/usr/bin/env bash
# screen_test.sh ROOT PREFIX SCREENSHOTS PROGRAM [ARGUMENTS...]
# Runs a Windows test program on a real display of its own: Xvfb with openbox, and Wine's X11
# driver in the Wine prefix PREFIX (set up here, at 96 dpi). Screenshots go to SCREENSHOTS.
set -euo pipefail
root=$1 prefix=$2 shots=$3
shift 3
source "$root/scripts/wine.sh"

wine_session "$prefix"

need_tools Xvfb openbox xprop

screen_start 1024 768
wm_start

wine_prefix "$prefix" 96 x11
wine_start "$prefix"
mkdir -p "$shots"
RADOZ_SCREENSHOTS=$(WINEPREFIX="$prefix" winepath -w "$shots") WINEPREFIX="$prefix" \
  wine "$@" </dev/null
