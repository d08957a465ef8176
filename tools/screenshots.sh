#!/usr/bin/env bash
# Renders the pictures at the top of the README, docs/fractadd-right.png and
# docs/fractsub-wrong.png, from the programs built in build/ under a private
# Xvfb. Re-running it gives the same files.
#   ./tools/screenshots.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DOCS_PACKAGES[@]}"
build "$ROOT/build"
libfaketime=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n 1)
python3 -B "$ROOT/tools/screenshots.py" "$ROOT/build/app" "$ROOT/docs" "$libfaketime"
