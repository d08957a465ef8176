#!/usr/bin/env bash
# Installs what is missing, builds, and starts fractadd (or: ./run.sh fractsub).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/setup.sh"

program=${1:-fractadd}
case "$program" in
  fractadd | fractsub) ;;
  *) echo "usage: $0 [fractadd|fractsub]" >&2; exit 2 ;;
esac

install_packages "${BUILD_PACKAGES[@]}"
build "$ROOT/build"
if [ ! -x "$ROOT/build/app/$program" ]; then
  echo "$0: the build did not make $ROOT/build/app/$program" >&2
  exit 1
fi
exec "$ROOT/build/app/$program"
