# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# RADOZ_JOBS caps the build and test parallelism where several builds share one machine.
JOBS=${RADOZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

install_packages() {
  local wanted missing=()
  wanted=$(grep -v '^[[:space:]]*\(#\|$\)' "$ROOT/scripts/packages.txt")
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

# build_tree DIR [extra cmake arguments...]
build_tree() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir" --parallel "$JOBS"
}
