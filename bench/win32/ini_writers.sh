#!/usr/bin/env bash
# ini_writers.sh [WRITERS] [ROUNDS] [EXE]: WRITERS copies of radoz-ini.exe under Wine writing
# one settings file at once, each storing four keys of its own one after another, ROUNDS
# times over a fresh file. Counted: the writes that failed, the keys missing afterwards and
# the slowest write (one radoz-ini.exe run, its start under Wine included).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine.sh"
build=${RADOZ_WINDOWS_BUILD:-$root/build-windows}
writers=${1:-8}
rounds=${2:-5}
exe=${3:-$build/bin/radoz-ini.exe}
prefix=$build/wine
[ -f "$exe" ] || {
  echo "build the Windows build first (scripts/test-windows)" >&2
  exit 1
}
wine_headless "$prefix"
work=$(mktemp -d)
trap 'wine_stop "$prefix"; rm -rf "$work"' EXIT
export WINEPREFIX=$prefix
file=$(winepath -w "$work/Setting.ini")
failed=0
lost=0
slowest=0
for ((round = 0; round < rounds; round++)); do
  printf '[Param]\r\nWidth=640\r\n' >"$work/Setting.ini"
  for ((w = 0; w < writers; w++)); do
    (
      for key in 0 1 2 3; do
        start=$(date +%s%N)
        if wine "$exe" write "$file" Param "W${w}_$key" 1 </dev/null >/dev/null 2>&1; then
          echo "ok $(($(date +%s%N) - start))"
        else
          echo "failed $(($(date +%s%N) - start))"
        fi
      done >"$work/writer$w"
    ) &
  done
  wait
  for ((w = 0; w < writers; w++)); do
    while read -r state ns; do
      [ "$state" = ok ] || failed=$((failed + 1))
      ((ns > slowest)) && slowest=$ns
    done <"$work/writer$w"
    for key in 0 1 2 3; do
      grep -q "^W${w}_$key=1" "$work/Setting.ini" || lost=$((lost + 1))
    done
  done
done
echo "writers=$writers rounds=$rounds writes=$((writers * rounds * 4)) failed=$failed" \
  "lost_keys=$lost slowest_write_ms=$((slowest / 1000000))"
