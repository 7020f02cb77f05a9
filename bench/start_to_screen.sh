#!/usr/bin/env bash
# start_to_screen.sh [STARTS]
# How long a user waits for the window: the program under Xvfb with openbox, started STARTS
# times (9 by default) in a folder of its own, each timed from just before its start to the
# window manager mapping its window's frame on the screen (the root window's MapNotify, as
# xev reports it), then closed. Prints the median and the range in milliseconds.
#
# Environment: RADOZ (default build/bin/Radoz).
set -euo pipefail
starts=${1:-9}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
radoz=${RADOZ:-$root/build/bin/Radoz}
source "$root/bench/screen_session.sh"
need_tools xev xwininfo stdbuf

# Every map on the screen, each line stamped with the time it was read.
stdbuf -oL xev -root -event substructure 2>&1 |
  while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done > "$work/maps.log" &
pids+=($!)
sleep 0.5

# frame_mapped: the time of the first map of the window's frame `frame` after line `seen` of
# the log, in `mapped`.
frame_mapped() {
  mapped=$(awk -v from="$seen" -v w="window $frame, override" \
    'NR > from && index($0, w) { print $1; exit }' "$work/maps.log")
  [ -n "$mapped" ]
}

times=()
for ((k = 1; k <= starts; k++)); do
  seen=$(wc -l < "$work/maps.log")
  start=$EPOCHREALTIME
  start_radoz
  frame=$(xwininfo -tree -id "$wid" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  wait_within 5 "the map of the window's frame $frame" frame_mapped
  times+=("$(awk -v a="$start" -v b="$mapped" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
  kill "$app"
  wait "$app" 2>/dev/null || true
  sleep 1
done

printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "start to a mapped window: median %.1f ms, %.1f-%.1f ms, %d starts\n",
    (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[1], t[NR], NR }'
