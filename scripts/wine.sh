# Wine prefixes for the Windows build's programs: made once, set up for what the tests need,
# and a wineserver of their own while they are used. Sourced, not run.
#
# Each build tree keeps its prefixes inside itself, so that several trees (and several people
# on one machine) run Wine side by side without meeting.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# What was learnt of Wine 8 here:
# - with Graphics=null windows are made and drawn with no display at all; with only DISPLAY
#   unset, making a window fails;
# - the two LogPixels values set the screen's resolution, read when a process starts;
# - Debian's Wine ships Tahoma (fonts-wine) but does not load it: it must stand in the
#   prefix's own Fonts folder.
readonly RADOZ_WINE_FONTS=(tahoma.ttf tahomabd.ttf)
readonly RADOZ_WINE_FONT_DIR=/usr/share/wine/fonts

# wine_prefix PREFIX DPI DRIVER: makes PREFIX if it is not there yet and sets it up for DPI
# dots per inch with the graphics driver DRIVER ("null": no display; "x11": the display in
# DISPLAY). Settings are written only when they differ from the last ones: a fresh prefix
# takes 7-10 s, a set-up one nothing.
wine_prefix() {
  local prefix=$1 dpi=$2 driver=$3
  local stamp="$prefix/radoz-setup" wanted="dpi=$dpi driver=$driver"
  mkdir -p "$prefix"
  if [ ! -f "$prefix/system.reg" ]; then
    WINEPREFIX="$prefix" DISPLAY= wineboot --init </dev/null >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver --wait
  fi
  local font
  for font in "${RADOZ_WINE_FONTS[@]}"; do
    cmp -s "$RADOZ_WINE_FONT_DIR/$font" "$prefix/drive_c/windows/Fonts/$font" ||
      cp "$RADOZ_WINE_FONT_DIR/$font" "$prefix/drive_c/windows/Fonts/$font"
  done
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && return 0
  local graphics='-'
  [ "$driver" = null ] && graphics='"null"'
  local reg="$prefix/radoz-setup.reg"
  printf '%s\r\n' 'REGEDIT4' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Drivers]' "\"Graphics\"=$graphics" '' \
    '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" '' \
    '[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts]' \
    "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" '' >"$reg"
  WINEPREFIX="$prefix" DISPLAY= wine regedit /S "$(WINEPREFIX="$prefix" winepath -w "$reg")" \
    </dev/null >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver --wait
  echo "$wanted" >"$stamp"
}

# wine_start PREFIX: one wineserver for everything run in PREFIX until wine_stop, rather than
# one started by each program. One left by an interrupted run would refuse to make way, so it
# is ended first. Wine's own background processes start with the first program and keep its
# output open: an empty program starts them here, so that no test's output waits on them. The
# desktop's process starts with the first program that asks for the desktop window; several
# windowed programs that start at once before it is there wait for each other for seconds.
wine_start() {
  local prefix=$1
  WINEPREFIX="$prefix" wineserver --kill >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" wineserver --persistent=60 </dev/null >/dev/null 2>&1
  WINEPREFIX="$prefix" wine cmd /c exit </dev/null >/dev/null 2>&1
  WINEPREFIX="$prefix" wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
}

# wine_headless PREFIX: PREFIX set up at 96 dpi with Wine's null display driver and its
# wineserver warm, for a script that runs Windows programs without a screen.
wine_headless() {
  export DISPLAY=
  wine_prefix "$1" 96 null
  wine_start "$1"
}

wine_stop() {
  local prefix
  for prefix in "$@"; do
    WINEPREFIX="$prefix" wineserver --kill >/dev/null 2>&1 || true
  done
}

# wine_session PREFIX: scripts/screen.sh's session_begin for a script that runs Windows
# programs on a virtual screen of its own; its end stops PREFIX's wineserver too.
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"
wine_session() {
  wine_session_prefix=$1
  session_begin
  trap wine_session_end EXIT
}

wine_session_end() {
  wine_stop "$wine_session_prefix"
  session_end
}
