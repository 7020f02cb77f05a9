# Sourced by the scripts that ask the program through AT-SPI (atspi_test.sh, orca_speech.sh):
# kTimeout, the longest any wait may take; the virtual screen's session (`work`, a folder that
# goes with the script, and `pids`, what its end stops); `fail`.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"

readonly kTimeout=60
# The accessibility bus's launcher, which starts the bus and its registry in a D-Bus session.
readonly kBusLauncher=/usr/libexec/at-spi-bus-launcher
session_begin
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
