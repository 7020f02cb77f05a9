#!/usr/bin/env bash
# run_script_test.sh SCRIPTS_DIR
# scripts/run and scripts/test as a user meets them: their usage, and scripts/run refusing,
# before it installs or builds anything, to start where Qt would find no display. The scripts
# run from a copy of the project's scripts/ with stand-ins for the package tools and CMake on
# PATH, which log what they are asked; the stand-in build makes a Radoz that logs its start.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/root/scripts" "$work/bin"
cp "$scripts/run" "$scripts/test" "$scripts/common.sh" "$scripts/packages-run.txt" \
  "$scripts/packages-test.txt" "$work/root/scripts/"
log=$work/log
cat > "$work/bin/dpkg-query" << 'EOF'
#!/bin/sh
echo "dpkg-query $*" >> "$RUN_TEST_LOG"
printf 'install ok installed'
EOF
cat > "$work/bin/apt-get" << 'EOF'
#!/bin/sh
echo "apt-get $*" >> "$RUN_TEST_LOG"
EOF
cat > "$work/bin/cmake" << 'EOF'
#!/bin/sh
echo "cmake $*" >> "$RUN_TEST_LOG"
if [ "$1" = --build ]; then
  mkdir -p "$2/bin"
  printf '#!/bin/sh\necho "Radoz started" >> "$RUN_TEST_LOG"\n' > "$2/bin/Radoz"
  chmod +x "$2/bin/Radoz"
fi
EOF
cp "$work/bin/apt-get" "$work/bin/sudo"
chmod +x "$work/bin/"*

# run SCRIPT [ARGUMENTS...]: the script under a clean environment plus the assignments in
# `vars`; leaves `status`, `out`, `err` and the log's lines in `logged`.
run() {
  local script=$1
  shift
  : > "$log"
  rm -rf "$work/root/build"
  status=0
  # shellcheck disable=SC2086
  env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work" RUN_TEST_LOG="$log" $vars \
    bash "$work/root/scripts/$script" "$@" > "$work/out" 2> "$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err") logged=$(cat "$log")
}

# name | environment | what happens: refused (exit 1, nothing installed or built) or started
rows=(
  "nothing set||refused"
  "an X display|DISPLAY=:7|started"
  "an empty DISPLAY|DISPLAY=|refused"
  "a Wayland display|WAYLAND_DISPLAY=wayland-1|started"
  "offscreen, no display|QT_QPA_PLATFORM=offscreen|started"
  "offscreen with options|QT_QPA_PLATFORM=offscreen:fontengine=freetype|started"
  "minimal|QT_QPA_PLATFORM=minimal|started"
  "xcb without DISPLAY|QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-1|refused"
  "xcb with DISPLAY|QT_QPA_PLATFORM=xcb DISPLAY=:7|started"
  "wayland without WAYLAND_DISPLAY|QT_QPA_PLATFORM=wayland DISPLAY=:7|refused"
  "wayland with WAYLAND_DISPLAY|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-1|started"
  "a list falling back to offscreen|QT_QPA_PLATFORM=xcb;offscreen|started"
  "a list of platforms that all need a display|QT_QPA_PLATFORM=wayland;xcb|refused"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name vars want <<< "$row"
  run run
  case $want in
    refused)
      [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1"
      [ -z "$logged" ] || fail "$name: it went on before refusing: $logged"
      grep -q 'no display' <<< "$err" || fail "$name: it did not say why: $err"
      grep -q 'QT_QPA_PLATFORM=offscreen' <<< "$err" || fail "$name: it gave no way out: $err"
      ;;
    started)
      [ "$status" -eq 0 ] || fail "$name: exit status $status: $err"
      grep -q -- '--target Radoz' <<< "$logged" || fail "$name: Radoz was not built: $logged"
      [ "$(tail -n 1 <<< "$logged")" = "Radoz started" ] || fail "$name: not started: $logged"
      ;;
  esac
done

vars="DISPLAY=:7"
for script in run test; do
  for option in --help -h; do
    run "$script" "$option"
    [ "$status" -eq 0 ] || fail "scripts/$script $option: exit status $status"
    [[ $out == "usage: scripts/$script"* ]] || fail "scripts/$script $option printed: $out"
    [ -z "$logged" ] || fail "scripts/$script $option went on: $logged"
  done
done
run run --bogus
[ "$status" -eq 2 ] || fail "scripts/run --bogus: exit status $status, not 2"
[[ $err == "usage: scripts/run"* ]] || fail "scripts/run --bogus said: $err"
[ -z "$logged" ] || fail "scripts/run --bogus went on: $logged"

echo "scripts: run refuses where Qt finds no display; run and test print their usage"
