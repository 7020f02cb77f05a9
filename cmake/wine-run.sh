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
"$wine" "$@"
status=$?
# A program that Wine could not start says nothing of its own: its status tells.
[ "$status" -eq 0 ] || echo "wine-run: $1 ended with status $status" >&2
exit "$status"
