# Sourced by the end-to-end scripts: `work`, a folder that goes with the script, `pids`, the
# processes its cleanup ends, `ini`, the settings file of the program's copy in $work/app,
# `fail`, which shows that file, and `wait_for`, every wait with a deadline.

# Every wait has a deadline; a loaded machine only makes them slower, never wrong.
readonly kTimeout=60
work=$(mktemp -d)
pids=()
ini=$work/app/Setting.ini
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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
