# Sourced by the scripts that ask the program through AT-SPI (atspi_test.sh, orca_speech.sh):
# the virtual screen's session (scripts/screen.sh: `work`, `pids`, kTimeout, `fail`) and the
# accessibility bus's launcher, which starts the bus and its registry in a D-Bus session.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"

readonly kBusLauncher=/usr/libexec/at-spi-bus-launcher
session_begin
