#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs and their tests on Debian 12:
#   tools/build-win32.sh [DIR [CMAKE OPTION...]]   (DIR defaults to build-win32/)
# The programs land in DIR/app/fractadd.exe and DIR/app/fractsub.exe.
# libjpeg (from Debian's own libjpeg-turbo source package) and GoogleTest are
# built for Windows once and kept in DIR/deps/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

dir=$(mkdir -p "${1:-$ROOT/build-win32}" && cd "${1:-$ROOT/build-win32}" && pwd)
[ $# -gt 0 ] && shift
deps="$dir/deps"
prefix="$deps/prefix"
toolchain="$ROOT/cmake/mingw-w64-i686.cmake"
jobs=$(nproc)

install_packages "${BUILD_PACKAGES[@]}" "${WIN32_PACKAGES[@]}"

# The source package comes through a private apt state: the machine's own
# apt configuration and package lists stay as they are.
fetch_jpeg_source() {
  local apt="$deps/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >"$apt/sources.list.d/debian-src.sources"
  else
    sed -n -e 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list.d/debian-src.list"
  fi
  local opts=(-o "Dir::Etc::SourceParts=$apt/sources.list.d" -o Dir::Etc::SourceList=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" -qq update
  rm -rf "$deps/source" && mkdir -p "$deps/source"
  (cd "$deps/source" && apt-get "${opts[@]}" -qq source --download-only libjpeg-turbo >/dev/null &&
    dpkg-source --no-check -x libjpeg-turbo_*.dsc libjpeg-turbo >/dev/null)
}

# cmake_install NAME SOURCE [cmake arguments...]: a static Windows build into $prefix.
cmake_install() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$deps/build-$name" --parallel "$jobs" >/dev/null
  cmake --install "$deps/build-$name" >/dev/null
}

# Built again when the toolchain's flags change: the stamp holds its hash.
toolchain_hash=$(sha256sum "$toolchain" | cut -d' ' -f1)
if [ "$(cat "$deps/jpeg.done" 2>/dev/null)" != "$toolchain_hash" ]; then
  echo "Building libjpeg-turbo for Windows (once per build folder)"
  rm -rf "$deps/build-jpeg"
  fetch_jpeg_source
  # Debian's nasm gives it the SIMD code; the TurboJPEG API is not used.
  cmake_install jpeg "$deps/source/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
  echo "$toolchain_hash" >"$deps/jpeg.done"
fi

if [ ! -f "$deps/gtest.done" ]; then
  echo "Building GoogleTest for Windows (once per build folder)"
  # mingw-w64's win32 thread model has no std::mutex, which GoogleTest's
  # Notification uses; GoogleTest's own customisation header supplies one that
  # only GoogleTest's thread helpers would ever wait on.
  rm -rf "$deps/googletest" && cp -a /usr/src/googletest "$deps/googletest"
  cp "$ROOT/tools/gtest-port-win32.h" \
    "$deps/googletest/googletest/include/gtest/internal/custom/gtest-port.h"
  rm -rf "$deps/build-gtest"
  cmake_install gtest "$deps/googletest" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
  touch "$deps/gtest.done"
fi

if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S "$ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DFRACTIONS_WIN32_PREFIX="$prefix" "$@" >/dev/null
fi
cmake --build "$dir" --parallel "$jobs" >/dev/null
