#!/usr/bin/env bash
# windows_resources_test.sh WINDRES RC_FILE VERSION
# Compiles the Windows resource script with the mingw-w64 resource compiler, reads the result
# back as text and checks the icon, the manifest and the version block.
set -euo pipefail
windres=$1 rc=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The script needs no SDK header, so the host's preprocessor serves.
"$windres" --preprocessor=cpp -I "$(dirname "$rc")" -i "$rc" -O res -o "$work/radoz.res"
"$windres" -i "$work/radoz.res" -O rc -o "$work/back.rc"
text=$(tr -d '\r' < "$work/back.rc")

commas=${version//./, }
grep -q "^\"MAINICON\" 14 /\* RT_GROUP_ICON \*/" <<<"$text" || fail "no MAINICON icon group"
grep -q "Has 5 elements" <<<"$text" || fail "the icon group has not five images"
[ "$(grep -c '^[0-9]* 3 /\* RT_ICON \*/' <<<"$text")" -eq 5 ] || fail "not five icon images"
grep -q "^ FILEVERSION $commas\$" <<<"$text" || fail "fixed file version is not $version"
grep -q "^ PRODUCTVERSION $commas\$" <<<"$text" || fail "fixed product version is not $version"
grep -q "^ FILEOS 0x4\$" <<<"$text" || fail "not for 32-bit Windows"
grep -q "^ FILETYPE 0x1\$" <<<"$text" || fail "file type is not application"
if grep -q "^ FILEFLAGS " <<<"$text"; then
  grep -q "^ FILEFLAGS 0x0\$" <<<"$text" || fail "flags are set"
fi

# Exactly one string block, 0409 with 1252, holding exactly the two versions.
strings_block=$(sed -n '/BLOCK "StringFileInfo"/,/BLOCK "VarFileInfo"/p' <<<"$text")
[ "$(grep -c 'BLOCK "0' <<<"$strings_block")" -eq 1 ] || fail "not one string block"
grep -q 'BLOCK "040904E4"' <<<"$strings_block" || fail "string block is not 0409/1252"
values=$(grep 'VALUE' <<<"$strings_block" | sed 's/^ *//')
expected=$(printf 'VALUE "FileVersion", "%s"\nVALUE "ProductVersion", "%s"' "$version" "$version")
[ "$values" = "$expected" ] || fail "string values are: $values"
[ "$(grep -c 'VALUE "Translation"' <<<"$text")" -eq 1 ] || fail "not one translation"
grep -q 'VALUE "Translation", 0x409, 1252$' <<<"$text" || fail "translation is not 0409 with 1252"

# The manifest: resource type 24, id 1, as compiled, with what it asks for: common controls
# 6, the invoker's rights, per-monitor awareness of the screen's resolution (the second
# version, then the first, then the older element's form) and no list of systems.
grep -q '^1 24 ' <<<"$text" || fail "no manifest resource 1 of type 24"
manifest=$(strings "$work/radoz.res" | tr -d '\r')
grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
  fail "manifest asks for no common controls 6"
grep -q 'level="asInvoker" uiAccess="false"' <<<"$manifest" || fail "execution level"
grep -q '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
  <<<"$manifest" || fail "manifest declares no per-monitor awareness"
grep -q '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
  <<<"$manifest" || fail "manifest has no per-monitor awareness for older systems"
! grep -qi supportedOS <<<"$manifest" || fail "manifest lists systems"
echo "Windows resources: icon, manifest and version $version as intended"
