#!/usr/bin/env bash
# hover_to_screen.sh [MOVES]
# A hover as a user sees it in the real window: the program under Xvfb with openbox, its chart
# 1000 x 600 showing 10^8 points (P 100, R 1000000), the pointer moved through the X server
# (radoz-press --hover) a pixel at a time along the chart's middle row, each move timed to the
# window's change on the screen where it highlights another segment (about one move in five
# there). Prints the median and the range of the moves that showed, in milliseconds (120 moves
# by default).
#
# Environment: RADOZ (default build/bin/Radoz), RADOZ_PRESS (default build/bin/radoz-press).
set -euo pipefail
moves=${1:-120}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
radoz=${RADOZ:-$root/build/bin/Radoz}
press=${RADOZ_PRESS:-$root/build/bin/radoz-press}
source "$root/bench/screen_session.sh"
[ -x "$press" ] || fail "build radoz-press first"
# The left part of the chart's middle row.
readonly kHoverFrom="450 332"

start_radoz

fill $kPeriods 100
fill $kResolution 1000000
# shellcheck disable=SC2086
"$press" "$wid" $kButton $kChartPoint > /dev/null || fail "the press did not show"
# shellcheck disable=SC2086
times=$("$press" --hover "$moves" "$wid" $kHoverFrom | sed -n 's/^move [0-9]*: \([0-9.]*\) ms$/\1/p')
[ -n "$times" ] || fail "no move showed"
sort -n <<< "$times" | awk '{ t[NR] = $1 } END {
  printf "hover: median %.2f ms, %.2f-%.2f ms, %d of '"$moves"' moves shown\n",
    (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[1], t[NR], NR }'
