#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   ./test.sh             the ordinary build
#   ./test.sh --sanitize  the same suite built with ASan and UBSan
set -euo pipefail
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

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build "$dir" "${args[@]}"

(
  cd "$dir"
  # Window tests need a display; give them a private virtual one.
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --output-on-failure --parallel "$(nproc)"
)

# The Windows programs, cross-built and run under Wine; once is enough, since
# the sanitizers do not reach them.
if [ "${1:-}" != "--sanitize" ]; then
  bash "$ROOT/tools/test-win32.sh" "$ROOT/build-win32"
fi
