#!/usr/bin/env bash
# Creates the 32-bit Wine prefix the Windows tests run in:
#   tools/wine-prefix.sh PREFIX [DPI]
# With DPI the prefix's desktop asks for that density (Windows' LogPixels:
# 144 is 150 %, 192 is 200 %).
# Wine's own stand-ins for Times New Roman and Arial have other widths than
# the Liberation fonts the X11 programs use; with these replacements the
# exercise line measures the same on both ("12" 48 px, "+" 27, "_" 24 at 48 px).
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -f "$prefix/fractions.stamp"
wineboot --init >/dev/null 2>&1
key='HKCU\Software\Wine\Fonts\Replacements'
wine reg add "$key" /v "Times New Roman" /t REG_SZ /d "Liberation Serif" /f >/dev/null 2>&1
wine reg add "$key" /v "Arial" /t REG_SZ /d "Liberation Sans" /f >/dev/null 2>&1
dpi=${2:-}
if [ -n "$dpi" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
# The registry reaches the disk when the server ends.
wineserver --wait
grep -q '"Times New Roman"="Liberation Serif"' "$prefix/user.reg"
grep -q '"Arial"="Liberation Sans"' "$prefix/user.reg"
if [ -n "$dpi" ]; then
  grep -q "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg"
fi
touch "$prefix/fractions.stamp"
