# Sourced by the end-to-end scripts: scripts/screen.sh and its session (`work`, `pids`,
# `wait_for`), `ini`, the settings file of the program's copy in $work/app, and a `fail` that
# shows that file.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"
session_begin
ini=$work/app/Setting.ini

fail() {
  echo "FAIL: $*" >&2
  [ -f "$ini" ] && { echo "Setting.ini:" >&2; cat -A "$ini" >&2; }
  exit 1
}
