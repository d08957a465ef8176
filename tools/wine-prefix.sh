#!/usr/bin/env bash
# Creates the 32-bit Wine prefix the Windows tests run in:
#   tools/wine-prefix.sh PREFIX [--dpi DPI] [--dark] [--shell DESKTOP...]
# With --dpi the prefix's desktop asks for that density (Windows' LogPixels:
# 144 is 150 %, 192 is 200 %). With --dark it has a dark colour scheme, light
# text on black as Windows' high-contrast black has it, and no visual styles. With --shell, Wine's own desktops of these
# names show a taskbar and a Start button, as Windows does (the end-to-end
# cases under Wine's desktop).
# Wine's own stand-ins for Times New Roman and Arial have other widths than
# the Liberation fonts the X11 programs use; with these replacements the
# exercise line measures the same on both ("12" 48 px, "+" 27, "_" 24 at 48 px).
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
shift
dpi=""
if [ "${1:-}" = "--dpi" ]; then
  dpi=$2
  shift 2
fi
dark=""
if [ "${1:-}" = "--dark" ]; then
  dark=1
  shift
fi
desktops=()
if [ "${1:-}" = "--shell" ]; then
  shift
  desktops=("$@")
fi
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -f "$prefix/fractions.stamp"
wineboot --init >/dev/null 2>&1
key='HKCU\Software\Wine\Fonts\Replacements'
wine reg add "$key" /v "Times New Roman" /t REG_SZ /d "Liberation Serif" /f >/dev/null 2>&1
wine reg add "$key" /v "Arial" /t REG_SZ /d "Liberation Sans" /f >/dev/null 2>&1
# MS Sans Serif as a Windows whose code page for non-Unicode programs is not
# Cyrillic has it: Wine's Western bitmap font, which has no Russian letters.
# The tests run with such a code page (an English locale), so every face the
# programs use is checked for Russian as it would be on a Western Windows.
font=""
for dir in /usr/share/wine/fonts /usr/lib/wine/fonts /opt/wine/share/wine/fonts; do
  [ -f "$dir/sserife.fon" ] && font="$dir/sserife.fon" && break
done
[ -n "$font" ] || { echo "Wine's sserife.fon not found" >&2; exit 1; }
cp "$font" "$prefix/drive_c/windows/Fonts/"
if [ -n "$dpi" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
if [ -n "$dark" ]; then
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive \
    /t REG_SZ /d 0 /f >/dev/null 2>&1
  while read -r name value; do
    wine reg add 'HKCU\Control Panel\Colors' /v "$name" /t REG_SZ /d "$value" /f >/dev/null 2>&1
  done <<'COLOURS'
Window 0 0 0
WindowText 255 255 255
WindowFrame 255 255 255
ButtonFace 0 0 0
ButtonText 255 255 255
ButtonHilight 255 255 255
ButtonLight 255 255 255
ButtonShadow 128 128 128
ButtonDkShadow 255 255 255
Hilight 26 235 255
HilightText 0 0 0
GrayText 63 242 63
Menu 0 0 0
MenuText 255 255 255
InfoWindow 0 0 0
InfoText 255 255 255
COLOURS
fi
for desktop in "${desktops[@]}"; do
  wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops\\$desktop" /v EnableShell /t REG_DWORD \
    /d 1 /f >/dev/null 2>&1
done
# The registry reaches the disk when the server ends.
wineserver --wait
grep -q '"Times New Roman"="Liberation Serif"' "$prefix/user.reg"
grep -q '"Arial"="Liberation Sans"' "$prefix/user.reg"
if [ -n "$dpi" ]; then
  grep -q "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg"
fi
if [ -n "$dark" ]; then
  grep -q '"ThemeActive"="0"' "$prefix/user.reg"
  grep -q '"WindowText"="255 255 255"' "$prefix/user.reg"
fi
for desktop in "${desktops[@]}"; do
  grep -q "Desktops\\\\\\\\$desktop\]" "$prefix/user.reg"
done
touch "$prefix/fractions.stamp"
