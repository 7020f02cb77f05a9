#!/usr/bin/env bash
# atspi_test.sh RADOZ GRAB CHECK...: for each CHECK (a script for /usr/bin/python3), starts a
# copy of the program on a virtual X display of its own, in a D-Bus session of its own with the
# accessibility bus, with Qt's accessibility on as a screen reader turns it on, and runs CHECK
# against it through AT-SPI. GRAB (radoz-grab) takes the screenshots a check asks for.
set -euo pipefail
radoz=$1 grab=$2
shift 2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

need_tools Xvfb xdotool dbus-run-session "$kBusLauncher" PIL
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' ||
  fail "the AT-SPI bindings for /usr/bin/python3 are missing (gir1.2-atspi-2.0, python3-gi)"

screen_start 1280 1024
screen_home
mkdir "$work/app"
cp "$radoz" "$work/app/Radoz"

# The session's bus, the accessibility bus beside it, the program and the check, all ended
# with the session.
export RADOZ_APP=$work/app/Radoz RADOZ_WORK=$work RADOZ_GRAB=$grab LAUNCHER=$kBusLauncher
for CHECK in "$@"; do
  export CHECK
  echo "== $(basename "$CHECK")"
  rm -f "$work/app/Setting.ini"
  dbus-run-session -- bash -c '
  set -eu
  "$LAUNCHER" --launch-immediately > "$RADOZ_WORK/launcher.log" 2>&1 &
  launcher=$!
  (cd / && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$RADOZ_APP") > "$RADOZ_WORK/radoz.log" 2>&1 &
  radoz=$!
  status=0
  /usr/bin/python3 "$CHECK" || status=$?
  kill "$radoz" "$launcher" 2> /dev/null || true
  [ "$status" -eq 0 ] || { echo "the program said:"; cat "$RADOZ_WORK/radoz.log"; }
  exit "$status"
' || fail "$(basename "$CHECK") failed"
done
echo "PASS"
