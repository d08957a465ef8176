#!/usr/bin/env bash
# Installs what is missing on Debian 12 and builds both programs.
# Sourced by run.sh and test.sh; quiet when everything is already in place.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every Debian package the project uses, in one place.
# Build: compiler, CMake, FLTK (fluid is needed for CMake's FLTK package),
# libjpeg, GoogleTest, Google Benchmark, and the fonts the layout is measured in.
BUILD_PACKAGES=(g++ make cmake libfltk1.3-dev fluid libjpeg-dev libgtest-dev
  libbenchmark-dev fonts-liberation fonts-dejavu-core fontconfig
  libxft-dev libfontconfig-dev libxext-dev libxcursor-dev libxinerama-dev)
# Tests: a virtual display, a real window manager, pointer events, screenshots,
# window properties, and python3 for the end-to-end driver; strace for the
# files the programs touch, and the DejaVu faces alone for the font fallback.
TEST_PACKAGES=(xvfb xauth openbox xdotool wmctrl imagemagick x11-utils python3
  strace fonts-dejavu-extra)
# Re-rendering the artwork (art/render.sh) only.
ART_PACKAGES=(librsvg2-bin libjpeg-turbo-progs netpbm)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# build DIR [extra cmake arguments...]
build() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  fi
  cmake --build "$dir" --parallel "$(nproc)" -- --no-print-directory >/dev/null
}
