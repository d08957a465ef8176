#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   ./test.sh             the ordinary build
#   ./test.sh --sanitize  the same suite built with ASan and UBSan
set -euo pipefail
case "$*" in
  "" | --sanitize) ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"

dir="$ROOT/build"
args=()
if [ "${1:-}" = "--sanitize" ]; then
  dir="$ROOT/build-sanitize"
  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRACTIONS_SANITIZE=ON)
  export ASAN_OPTIONS=abort_on_error=1
  export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
build "$dir" "${args[@]}"

cd "$dir"
# Window tests need a display; give them a private virtual one.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure --parallel "$(nproc)"

# The Debian package as tools/package.sh makes it: lintian fails on errors
# and lists the rest, AppStream checks its files together; then, as root, an
# install, run and purge on this machine.
if [ "${1:-}" != "--sanitize" ]; then
  deb=$("$ROOT/tools/package.sh" | tail -n 1)
  lintian --allow-root --fail-on error "$deb"
  echo "PASS lintian $(basename "$deb") (no errors; any warnings are listed above)"
  tree="$ROOT/build-deb/contents"
  rm -rf "$tree" && dpkg-deb -x "$deb" "$tree"
  "$ROOT/packaging/validate.sh" tree "$tree"
  if [ "$(id -u)" -eq 0 ]; then
    python3 -B "$ROOT/tests/e2e/install.py" "$deb" "$ROOT/build-deb/install-test"
  else
    echo "SKIP install test of $(basename "$deb"): it installs and purges the package, so it runs as root only"
  fi
fi

# The Windows programs, cross-built and run under Wine; once is enough, since
# the sanitizers do not reach them.
if [ "${1:-}" != "--sanitize" ]; then
  bash "$ROOT/tools/test-win32.sh" "$ROOT/build-win32"
fi
