#!/usr/bin/env bash
# copy_paste.sh [ROUNDS]
# A paste of the chart's copy as the window serves it on X11, where the program itself hands
# each paste its data: the program under Xvfb with openbox, its chart showing 10^6 points
# (P 10, R 100000), Ctrl+C pressed, then another program (xclip) reads the text, 26 MB, while
# a third asks the window again and again for the targets it offers, which only its event loop
# answers. Each round copies anew, so that each first paste writes the text. Prints the median
# of the pastes' times and the longest the window took to answer during them, against its
# answer with no paste (an xclip's own start included), in ms (5 rounds by default).
#
# Environment: RADOZ (default build/bin/Radoz).
set -euo pipefail
rounds=${1:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
radoz=${RADOZ:-$root/build/bin/Radoz}
source "$root/bench/screen_session.sh"
need_tools xclip

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }

start_radoz
fill $kPeriods 10
fill $kResolution 100000
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $kButton click 1
sleep 2
pastes=() answers=() idles=()
for ((round = 0; round < rounds; ++round)); do
  # The chart focused by a click, the pointer left where it highlights a segment.
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $kChartPoint click 1 key --clearmodifiers ctrl+c
  until xclip -o -selection clipboard -t TARGETS 2> /dev/null | grep -qx image/png; do
    sleep 0.05
  done
  # A paste comes a moment after the copy, as a person switches to another program.
  sleep 0.5
  asked=$(now)
  xclip -o -selection clipboard -t TARGETS > /dev/null
  idles+=("$(ms "$asked" "$(now)")")
  start=$(now)
  xclip -o -selection clipboard -t UTF8_STRING > "$work/paste.txt" &
  paster=$!
  longest=0
  while kill -0 "$paster" 2> /dev/null; do
    asked=$(now)
    xclip -o -selection clipboard -t TARGETS > /dev/null
    took=$(ms "$asked" "$(now)")
    [ "$took" -gt "$longest" ] && longest=$took
  done
  wait "$paster"
  pastes+=("$(ms "$start" "$(now)")")
  answers+=("$longest")
  [ "$(wc -l < "$work/paste.txt")" -eq 1000002 ] || fail "the paste has $(wc -l < "$work/paste.txt") lines"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "paste of 10^6 points ($(stat -c %s "$work/paste.txt") bytes): median $(median "${pastes[@]}") ms" \
  "over $rounds rounds; the window answered within $(median "${answers[@]}") ms (median of the" \
  "longest waits), $(printf '%s\n' "${answers[@]}" | sort -n | tail -n 1) ms at most, against" \
  "$(median "${idles[@]}") ms with no paste"
