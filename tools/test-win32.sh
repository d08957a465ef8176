#!/usr/bin/env bash
# Cross-builds the Windows programs and runs their tests under Wine and a
# private Xvfb:  tools/test-win32.sh [DIR]   (DIR defaults to build-win32/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

dir=${1:-$ROOT/build-win32}
install_packages "${TEST_PACKAGES[@]}" "${WIN32_TEST_PACKAGES[@]}"
bash "$ROOT/tools/build-win32.sh" "$dir"
# The tests' Wine prefixes, made once per build folder: the one for the cases
# under an X11 window manager, those whose desktops ask for denser screens
# (150 % up to the largest density), and one for the cases under Wine's own
# desktop.
cmake --build "$dir" --target wine_prefix wine_shell_prefix >/dev/null

# One Wine server for the whole suite: each program then starts in a moment,
# not in the seconds a fresh server takes. Wine's own background processes
# start with the first program and outlive it; started here, under the
# suite's display, they hold no test's output pipe open. The server goes
# when the suite ends. A window manager runs on the suite's display: without
# one, Wine waits some two seconds for each message box to take the focus.
export WINEPREFIX="$(cd "$dir" && pwd)/wine" WINEARCH=win32 WINEDEBUG=-all
export SHELL_WINEPREFIX="$(cd "$dir" && pwd)/wine-shell"
cd "$dir"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
  for p in "$WINEPREFIX" "$SHELL_WINEPREFIX"; do
    WINEPREFIX=$p wineserver --kill 2>/dev/null || true
    WINEPREFIX=$p wineserver --persistent
  done
  openbox >/dev/null 2>&1 &
  trap "for p in \"\$WINEPREFIX\" \"\$SHELL_WINEPREFIX\"; do WINEPREFIX=\$p wineserver --kill || true; done; kill $! 2>/dev/null || true" EXIT
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  WINEPREFIX=$SHELL_WINEPREFIX wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  ctest --output-on-failure --parallel "$(nproc)"'
