#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR
# Installs the build into a temporary prefix and checks what lands there.
set -euo pipefail
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/Radoz" ] || fail "no bin/Radoz"
desktop=$prefix/share/applications/radoz.desktop
[ -f "$desktop" ] || fail "no desktop entry"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Radoz' 'Exec=Radoz' 'Icon=radoz'; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
grep -q '^Comment=Kreslí' "$desktop" || fail "desktop entry has no Czech comment"
grep -q '^Categories=.*;' "$desktop" || fail "desktop entry has no category"
for size in 256 48 32 24 16; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/radoz.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # PNG signature, then the IHDR width and height.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done
echo "install: program, desktop entry and icons in place"
