# Shared by scripts/run, scripts/test and the stages it runs: install what is missing, then
# configure and build. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# RADOZ_JOBS caps the build and test parallelism where several builds share one machine.
JOBS=${RADOZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# install_packages [run|test|cross]: installs what is missing from scripts/packages-run.txt,
# and for test (the default) from scripts/packages-test.txt as well; cross adds to the run
# list only the cross compiler's packages of the test list (those named for mingw-w64), which
# building Radoz.exe needs, and no Wine.
install_packages() {
  local lists=("$ROOT/scripts/packages-run.txt") wanted cross="" missing=()
  case ${1:-test} in
    run) ;;
    test) lists+=("$ROOT/scripts/packages-test.txt") ;;
    cross) cross=$(grep -hx '[^#[:space:]]*mingw-w64[^[:space:]]*' "$ROOT/scripts/packages-test.txt") ;;
    *)
      echo "install_packages: no package list '$1'" >&2
      return 2
      ;;
  esac
  wanted="$(grep -hv '^[[:space:]]*\(#\|$\)' "${lists[@]}") $cross"
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_tree DIR [extra cmake arguments...]
configure_tree() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
}

# build_tree DIR [extra cmake arguments...]: configures DIR and builds everything in it.
build_tree() {
  configure_tree "$@"
  cmake --build "$1" --parallel "$JOBS"
}
