#!/usr/bin/env bash
# press_to_screen.sh [ROUNDS] [PAUSE]
# What a user waits for in the real window: the program under Xvfb with openbox, its chart
# 1000 x 600, "Vykresli" pressed through the X server (radoz-press) and timed to the chart's
# repaint on the screen. Each round starts the program afresh and, after PAUSE seconds of
# rest (5 by default; memory freed long before, as at a user's first press), presses for
# 10^8 points (P 100, R 1000000) twice, then once for the default run (P 2, R 100) right
# after: the first press, the second, and the small press after a large one. Prints one line
# a round, in milliseconds.
#
# Environment: RADOZ (default build/bin/Radoz), RADOZ_PRESS (default build/bin/radoz-press),
# PRESS_CPUS, a CPU list the program runs on (taskset -c), e.g. 0,1 for two cores.
set -euo pipefail
rounds=${1:-3} pause=${2:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
radoz=${RADOZ:-$root/build/bin/Radoz}
press=${RADOZ_PRESS:-$root/build/bin/radoz-press}
source "$root/bench/screen_session.sh"
[ -x "$press" ] || fail "build radoz-press first"

launch=()
[ -n "${PRESS_CPUS:-}" ] && launch=(taskset -c "$PRESS_CPUS")

echo "round first second small-after (ms; pause ${pause} s${PRESS_CPUS:+, cpus $PRESS_CPUS})"
for round in $(seq 1 "$rounds"); do
  start_radoz "${launch[@]}"
  fill $kPeriods 100
  fill $kResolution 1000000
  # shellcheck disable=SC2086
  large=$("$press" --presses 2 --pause "$pause" "$wid" $kButton $kChartPoint) ||
    fail "press: $large"
  fill $kPeriods 2
  fill $kResolution 100
  # shellcheck disable=SC2086
  small=$("$press" "$wid" $kButton $kChartPoint) || fail "press: $small"
  echo "$round $(sed -n 's/^press 1: \(.*\) ms$/\1/p' <<< "$large")" \
    "$(sed -n 's/^press 2: \(.*\) ms$/\1/p' <<< "$large")" \
    "$(sed -n 's/^press 1: \(.*\) ms$/\1/p' <<< "$small")"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
done
