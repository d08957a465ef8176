#!/usr/bin/env bash
# Installs what is missing on Debian 12 and builds both programs.
# Sourced by run.sh and test.sh; quiet when everything is already in place.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every Debian package the project uses, in one place.
# Build: compiler, CMake, FLTK (fluid is needed for CMake's FLTK package),
# libjpeg, GoogleTest, Google Benchmark, the fonts the layout is measured in,
# and the DAMAGE client library, through which the window tests watch repaints.
BUILD_PACKAGES=(g++ make cmake libfltk1.3-dev fluid libjpeg-dev libgtest-dev
  libbenchmark-dev fonts-liberation fonts-dejavu-core fontconfig
  libxft-dev libfontconfig-dev libxext-dev libxcursor-dev libxinerama-dev
  libxdamage-dev)
# Tests: a virtual display, a real window manager, pointer events, screenshots,
# window properties, and python3 for the end-to-end driver; strace for the
# files the programs touch, and the DejaVu faces alone for the font fallback.
TEST_PACKAGES=(xvfb xauth openbox xdotool wmctrl imagemagick x11-utils python3
  strace fonts-dejavu-extra)
# The desktop's scaling on the test screens: the Xft.dpi resource, set with xrdb.
TEST_PACKAGES+=(x11-xserver-utils)
# Accessibility: ATK and the atk-bridge, which the programs' ATK module links.
BUILD_PACKAGES+=(libatk1.0-dev libatk-bridge2.0-dev)
# The accessibility tests: the accessibility bus and registry, pyatspi to read
# and press through the tree, a private session bus, dbus-send to switch it on.
TEST_PACKAGES+=(at-spi2-core python3-pyatspi dbus dbus-x11)
# Orca says the verdicts in a test, into speech-dispatcher's dummy output.
TEST_PACKAGES+=(orca speech-dispatcher)
# The window managers of the desktops schools run, for the end-to-end tests
# under each (xfwm4 reads its settings over a private session bus), and
# weston with XWayland for a Wayland desktop.
TEST_PACKAGES+=(xfwm4 metacity icewm fluxbox mutter dbus-daemon weston xwayland)
# Desktop integration: the menu icons are rendered at build time; the package
# is made by CPack with dpkg-shlibdeps and dpkg-buildflags (tools/package.sh);
# the tests validate its parts, lint it and install it. The window icons are
# rendered at build time too, and read into the programs through netpbm.
BUILD_PACKAGES+=(librsvg2-bin netpbm)
PACKAGE_PACKAGES=(dpkg-dev)
TEST_PACKAGES+=(desktop-file-utils appstream lintian man-db groff-base
  hicolor-icon-theme gtk-update-icon-cache)
# The README's screenshots (tools/screenshots.sh): a frozen clock, so that
# the programs draw the same tasks every time.
DOCS_PACKAGES=(libfaketime)
# Benchmarks (bench/run.sh) only: the DAMAGE and XTEST client libraries, Xft.
BENCH_PACKAGES=(libx11-dev libxdamage-dev libxtst-dev libxft-dev)
# Re-rendering the artwork (art/render.sh) only.
ART_PACKAGES=(librsvg2-bin libjpeg-turbo-progs netpbm)
# The 32-bit Windows programs (tools/build-win32.sh): the win32-threads
# mingw-w64 compiler (not the metapackage, which pulls the posix variant too),
# nasm and dpkg-dev for libjpeg-turbo from its Debian source, icoutils,
# ImageMagick and librsvg2-bin for the icon. Their tests run under Wine, which
# needs the i386 architecture.
WIN32_PACKAGES=(g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 nasm dpkg-dev icoutils
  imagemagick librsvg2-bin)
WIN32_TEST_PACKAGES=(wine wine32:i386 fonts-wine)
# The Windows Installer package: wixl and msibuild, and a stopped clock for
# wixl's time stamps (packaging/msi/).
WIN32_PACKAGES+=(wixl msitools libfaketime)
# Authenticode signatures of a release (tools/sign.sh) and the test's own certificate.
WIN32_PACKAGES+=(osslsigncode openssl)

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
  # Packages of another architecture (wine32:i386) need it enabled first.
  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# build DIR [extra cmake arguments...]: configures DIR with the options given
# (a folder configured before keeps the ones not given again) and builds it,
# with whatever generator CMake picks or CMAKE_GENERATOR names.
build() {
  local dir=$1
  shift
  local type=()
  [ -f "$dir/CMakeCache.txt" ] || type=(-DCMAKE_BUILD_TYPE=Release)
  if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S "$ROOT" -B "$dir" "${type[@]}" "$@" >/dev/null
  fi
  cmake --build "$dir" --parallel "$(nproc)" >/dev/null
}
