#!/usr/bin/env bash
# points_process.sh [RUNS] [PAUSE] [PERIOD RESOLUTION MIN MAX]
# The generator as a whole process against the plain sinl loop: radoz-points --summary and
# radoz-points --reference --summary, each run RUNS times (7 by default) after PAUSE seconds
# of rest (3 by default, so that each run finds memory as a first press does), wall time from
# the shell. Prints each run's seconds, the medians and their ratio.
#
# Environment: RADOZ_POINTS (default build/bin/radoz-points); POINTS_CPUS, a CPU list to run
# on (taskset -c).
set -euo pipefail
runs=${1:-7} pause=${2:-3}
texts=(1 10000000 0 1000)
[ $# -eq 6 ] && texts=("${@:3}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
points=${RADOZ_POINTS:-$root/build/bin/radoz-points}
launch=()
[ -n "${POINTS_CPUS:-}" ] && launch=(taskset -c "$POINTS_CPUS")

# seconds COMMAND...: the wall time of one run, in seconds.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo "scale=4; ($end - $start) / 1000000000" | bc
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

generator=() reference=()
for _ in $(seq 1 "$runs"); do
  sleep "$pause"
  generator+=("$(seconds "${launch[@]}" "$points" --summary "${texts[@]}")")
  sleep "$pause"
  reference+=("$(seconds "${launch[@]}" "$points" --reference --summary "${texts[@]}")")
done
g=$(printf '%s\n' "${generator[@]}" | median)
r=$(printf '%s\n' "${reference[@]}" | median)
echo "generator: ${generator[*]} (median $g s)"
echo "reference: ${reference[*]} (median $r s)"
echo "ratio: $(echo "scale=4; $g / $r" | bc)"
