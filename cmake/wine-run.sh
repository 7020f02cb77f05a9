#!/bin/sh
# wine-run.sh WINE PREFIX PROGRAM [ARGUMENTS...]: runs a program of the Windows build under
# WINE, quiet and without a display, in the Wine prefix PREFIX, or in RADOZ_WINE_PREFIX where
# a test names another (the window's tests at another resolution). ctest runs every test
# program of the Windows build through it.
wine=$1
prefix=$2
shift 2
export WINEPREFIX="${RADOZ_WINE_PREFIX:-$prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

# The output goes to a file, not a pipe, so that none of Wine's own processes can hold it open.
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$wine" "$@" >"$out" 2>&1
status=$?
# Every program run here is a GoogleTest program, which prints before anything can fail. One
# that fails having printed nothing never reached its main: Wine's loader ended it (a few
# runs in a hundred, under load). It is started once more, and said so.
if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
  echo "wine-run: $1 ended with status $status before it printed anything; started once more" >&2
  "$wine" "$@" >"$out" 2>&1
  status=$?
fi
cat "$out"
# A program that Wine could not start says nothing of its own: its status tells.
[ "$status" -eq 0 ] || echo "wine-run: $1 ended with status $status" >&2
exit "$status"
