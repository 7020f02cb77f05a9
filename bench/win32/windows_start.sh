#!/usr/bin/env bash
# windows_start.sh [RUNS]: the Windows build's start to a shown window under Wine
# (radoz-start-bench in build-windows/bin, RUNS runs), in the build tree's Wine prefix with
# its wineserver warm, as a user's second start finds it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine.sh"
build=${RADOZ_WINDOWS_BUILD:-$root/build-windows}
prefix=$build/wine
[ -x "$build/bin/radoz-start-bench.exe" ] || {
  echo "build the Windows build first (scripts/test-windows)" >&2
  exit 1
}
wine_headless "$prefix"
trap 'wine_stop "$prefix"' EXIT
WINEPREFIX="$prefix" wine "$build/bin/radoz-start-bench.exe" "${1:-9}" </dev/null
