# Sourced by the end-to-end scripts: scripts/screen.sh and its session (`work`, `pids`),
# `ini`, the settings file of the program's copy in $work/app, a `fail` that shows that file,
# and `wait_for`, every wait with a deadline.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/screen.sh"
# Every wait has a deadline; a loaded machine only makes them slower, never wrong.
session_begin
ini=$work/app/Setting.ini

fail() {
  echo "FAIL: $*" >&2
  [ -f "$ini" ] && { echo "Setting.ini:" >&2; cat -A "$ini" >&2; }
  exit 1
}

# wait_for DESCRIPTION COMMAND...: runs COMMAND until it succeeds, up to the deadline.
wait_for() {
  local what=$1 deadline=$((SECONDS + kTimeout))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}
