#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs them on a private Xvfb.
#   bench/run.sh [startup|presses|micro|all] [options]
# Options:
#   --rounds N        start-up rounds per program (21)
#   --presses N       timed presses per answer length (50)
#   --lengths LIST    answer lengths for the press benchmark (1,1000,10000,100000)
#   --programs "A B"  the programs to measure (build-bench/app/fractadd and fractsub)
#   --openbox         run openbox on the display as well (no window manager by default)
#   --wm NAME         run that window manager instead: openbox, xfwm4, metacity, mutter,
#                     icewm, fluxbox, or quiet (the tests' own, which never sets the frame
#                     extents)
#   --display N       use display :N instead of the first free one
#   --scale S         a desktop at S x 100 % (S = 2: Xft.dpi 192 on a 2560 x 2048
#                     screen; the reference clients draw at S times the size)
#   --wine            the Windows programs under Wine (build-bench-win32/), against
#                     a minimal GDI window and a GDI click counter
set -euo pipefail
BENCH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$BENCH/../tools/setup.sh"

what=all
case "${1:-}" in
  startup | presses | micro | all) what=$1; shift ;;
esac
rounds=21
presses=50
lengths=1,1000,10000,100000
programs=""
wm=""
display=""
scale=1
wine=0
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --presses) presses=$2; shift 2 ;;
    --lengths) lengths=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --openbox) wm=openbox; shift ;;
    --wm) wm=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --wine) wine=1; shift ;;
    *) echo "usage: $0 [startup|presses|micro|all] [--rounds N] [--presses N] [--lengths LIST]" \
         "[--programs \"A B\"] [--openbox | --wm NAME] [--display N] [--scale S] [--wine]" >&2
       exit 2 ;;
  esac
done

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
dir="$ROOT/build-bench"
build "$dir" -DFRACTIONS_BENCH=ON -DBUILD_TESTING=OFF
reference="$dir/bench/xft_reference"
references=("$dir/bench/xft_reference" "$dir/bench/fltk_floor" "$dir/bench/xlib_reference")
counter="$dir/bench/click_counter"
if [ "$wine" = 1 ]; then
  # The Windows build with its two GDI clients, one Wine prefix with the
  # fonts the tests use, and a Wine server kept for the whole run, so that
  # no round pays for starting it. Each program runs through a one-line
  # script that execs Wine, so the process measured is the program itself.
  install_packages "${WIN32_TEST_PACKAGES[@]}"
  win="$ROOT/build-bench-win32"
  bash "$ROOT/tools/build-win32.sh" "$win" -DFRACTIONS_BENCH=ON -DBUILD_TESTING=OFF
  export WINEPREFIX="$win/wine" WINEARCH=win32 WINEDEBUG=-all
  [ -f "$WINEPREFIX/fractions.stamp" ] || bash "$ROOT/tools/wine-prefix.sh" "$WINEPREFIX"
  mkdir -p "$win/run"
  wrap() {
    local exe
    exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    printf '#!/bin/sh\nexec wine "%s"\n' "$exe" >"$win/run/$(basename "$1")"
    chmod +x "$win/run/$(basename "$1")"
    echo "$win/run/$(basename "$1")"
  }
  reference=$(wrap "$win/bench/gdi_reference.exe")
  references=("$reference")
  counter=$(wrap "$win/bench/gdi_counter.exe")
  [ -n "$programs" ] || programs="$win/app/fractadd.exe $win/app/fractsub.exe"
  wrapped=""
  for p in $programs; do wrapped+="$(wrap "$p") "; done
  programs=$wrapped
fi
[ -n "$programs" ] || programs="$dir/app/fractadd $dir/app/fractsub"
read -r -a program_list <<<"$programs"

# A private X server, and everything started on it, ends with this script.
pids=()
# Last started, first ended; fluxbox now and then hangs in its exit on a
# SIGTERM, so what has not ended within 5 s is killed.
running() { [ -e "/proc/$1" ] && ! grep -q ') Z ' "/proc/$1/stat" 2>/dev/null; }
cleanup() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

logs="$dir/logs"
mkdir -p "$logs"
if [ -n "$display" ]; then
  Xvfb ":$display" -screen 0 "$((1280 * scale))x$((1024 * scale))x24" -nolisten tcp -noreset \
    >"$logs/xvfb.log" 2>&1 &
  pids+=($!)
else
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "$((1280 * scale))x$((1024 * scale))x24" -nolisten tcp \
    -noreset >"$logs/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 10 -u "$fd" display || { echo "Xvfb did not start" >&2; exit 1; }
  exec {fd}<&-
fi
server=${pids[0]}
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY did not answer" >&2; exit 1; }
if [ "$scale" != 1 ]; then
  # The desktop's scaling, as GNOME, KDE and Xfce set it; the server keeps
  # it (-noreset) once xrdb has gone.
  echo "Xft.dpi: $((96 * scale))" | xrdb -nocpp -merge
  export FRACTIONS_BENCH_SCALE=$scale
fi
wineserver_pid=""
if [ "$wine" = 1 ]; then
  wineserver --kill 2>/dev/null || true
  wineserver --persistent
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  # The server of this prefix: its working folder is named after the
  # prefix's device and inode.
  server_dir="server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
  wineserver_pid=""
  for pid in $(pgrep -f wineserver); do
    case "$(readlink "/proc/$pid/cwd")" in */"$server_dir") wineserver_pid=$pid ;; esac
  done
  [ -n "$wineserver_pid" ] || { echo "no Wine server for $WINEPREFIX" >&2; exit 1; }
  trap 'wineserver --kill 2>/dev/null || true; cleanup' EXIT
fi
if [ -n "$wm" ]; then
  # The manager's settings stay with the run, not in the user's home; xfwm4
  # reads its own through xfconfd on a session bus, a private one here.
  home="$logs/home-$wm"
  mkdir -p "$home"
  bus=disabled:
  case "$wm" in
    openbox) wm_cmd=(openbox) ;;
    xfwm4)
      wm_cmd=(xfwm4 --compositor=off --sm-client-disable)
      exec {busfd}<> <(:)
      dbus-daemon --session --nofork --print-address="$busfd" >"$logs/dbus.log" 2>&1 &
      pids+=($!)
      read -r -t 10 -u "$busfd" bus || { echo "the session bus did not start" >&2; exit 1; }
      exec {busfd}<&-
      ;;
    metacity) wm_cmd=(metacity --sm-disable --no-composite) ;;
    mutter) wm_cmd=(mutter --x11 --sm-disable) ;;
    icewm) wm_cmd=(icewm) ;;
    fluxbox)
      # Its default style calls fbsetbg, which opens a message window here.
      mkdir -p "$home/.fluxbox"
      echo "background: none" >"$home/.fluxbox/overlay"
      wm_cmd=(fluxbox)
      ;;
    quiet)
      c++ -O2 -o "$dir/quiet_wm" "$ROOT/tests/e2e/quiet_wm.cpp" -lX11
      wm_cmd=("$dir/quiet_wm")
      ;;
    *) echo "unknown window manager $wm" >&2; exit 2 ;;
  esac
  HOME=$home DBUS_SESSION_BUS_ADDRESS=$bus NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
    "${wm_cmd[@]}" >"$logs/$wm.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "$wm did not come up on $DISPLAY" >&2; exit 1; }
fi

commit=$(git -C "$ROOT" describe --always --dirty 2>/dev/null || echo "no git")
echo "# Benchmarks of $commit, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), display $DISPLAY" \
  "$([ -n "$wm" ] && echo "with $wm" || echo 'without a window manager')" \
  "$([ "$scale" != 1 ] && echo ", desktop at ${scale}00 %")" \
  "$([ "$wine" = 1 ] && echo ", under $(wine --version)")"
echo

if [ "$what" = startup ] || [ "$what" = all ]; then
  "$dir/bench/xbench" startup --rounds "$rounds" --reference "$reference" \
    --raw "$logs/startup.tsv" "${references[@]}" "${program_list[@]}"
  echo
fi
if [ "$what" = presses ] || [ "$what" = all ]; then
  # The typing goes in fast batches: check on a counting client that every
  # click arrives (3,000 typed, 5 timed).
  name=$(basename "$counter" .exe)
  counted=$("$dir/bench/xbench" presses --server-pid "$server" --lengths 3001 --presses 5 \
    --quiet-ms 50 "$counter" | grep "^$name:" || true)
  if [ "$counted" != "$name: 3005 presses, 3005 releases" ]; then
    echo "The press benchmark lost clicks (${counted:-no count}): its figures would be wrong." >&2
    exit 1
  fi
  echo "Clicks check: 3,005 sent, 3,005 received."
  echo
  # The trivial counter is the yardstick, in the same run.
  extra=("$counter")
  if [ "$wine" = 1 ]; then
    extra=(--wineserver-pid "$wineserver_pid" "$counter")
  fi
  # The counter prints its count as it closes: not a row of the table.
  "$dir/bench/xbench" presses --server-pid "$server" --presses "$presses" --lengths "$lengths" \
    "${extra[@]}" "${program_list[@]}" | grep -v "^$name: "
  echo
fi
if { [ "$what" = micro ] || [ "$what" = all ]; } && [ "$wine" = 0 ] && [ -x "$dir/bench/layout_bench" ]; then
  "$dir/bench/layout_bench" --benchmark_format=console
fi
