#!/usr/bin/env bash
# A Wine prefix of the tests' kind that reports another Windows version, with
# a server of its own for the tests run in it (a CTest fixture):
#   tools/wine-version.sh start PREFIX VERSION    (winxp, win7, win10)
#   tools/wine-version.sh stop PREFIX
# start makes the prefix once (tools/wine-prefix.sh, then `winecfg -v`),
# checks that `ver` reports the version, and starts the server and Wine's
# background processes under the caller's display, as tools/test-win32.sh
# does for the suite's prefix: a test's own display may go at any time.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=$1
export WINEPREFIX=$2 WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
wine=${FRACTIONS_WINE:-wine}

if [ "$action" = stop ]; then
  wineserver --kill 2>/dev/null || true
  exit 0
fi

version=$3
declare -A reported=([winxp]="5.1." [win7]="6.1." [win10]="10.0.")
[ -n "${reported[$version]:-}" ] || { echo "wine-version.sh: unknown version $version" >&2; exit 2; }

if [ "$(cat "$WINEPREFIX/version.stamp" 2>/dev/null)" != "$version" ]; then
  rm -f "$WINEPREFIX/version.stamp"
  "$here/wine-prefix.sh" "$WINEPREFIX" </dev/null >/dev/null
  "$wine" winecfg -v "$version" </dev/null >/dev/null 2>&1
  wineserver --wait
  echo "$version" >"$WINEPREFIX/version.stamp"
fi

# The server and Wine's background processes outlive this script: none of
# them may hold the output CTest reads open, or the fixture never ends.
wineserver --kill 2>/dev/null || true
wineserver --persistent </dev/null >/dev/null 2>&1
"$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
ver=$("$wine" cmd.exe /c ver </dev/null 2>/dev/null | tr -d '\r' | grep -m 1 Windows || true)
case $ver in
  *"Windows ${reported[$version]}"*) echo "PASS Wine in $WINEPREFIX reports $ver" ;;
  *) echo "FAIL Wine in $WINEPREFIX reports '$ver', not Windows ${reported[$version]}x" >&2
     wineserver --kill || true
     exit 1 ;;
esac
