#!/usr/bin/env bash
# Builds the current commit twice, in two folders of different names and at
# two different times, and compares the release artefacts byte for byte:
# the .deb, fractadd.exe, fractsub.exe and the .msi.
#   tools/reproducible.sh [DIR]    (DIR defaults to build-reproducible/)
# Each build is a clone of the commit with its own tools/package.sh and
# tools/build-win32.sh, as someone checking a release would run them.
# Uncommitted changes are not part of the check. The artefacts compared are
# the unsigned ones: tools/release.sh signs after this check (tools/sign.sh),
# and checks that the exes' signatures come off to give these bytes back.
#
# One input is shared, not rebuilt: the Windows builds of libjpeg-turbo and
# GoogleTest (DIR's deps, or build-win32/'s when test.sh has made them). They
# are libraries built from Debian's sources, linked into the exes; building
# them twice would only check their build, at minutes per run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

dir=$(mkdir -p "${1:-$ROOT/build-reproducible}" && cd "${1:-$ROOT/build-reproducible}" && pwd)
install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${WIN32_PACKAGES[@]}" git
commit=$(git -C "$ROOT" rev-parse HEAD)
if [ -n "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible.sh: uncommitted changes are not checked; building $commit as committed"
fi

# The Windows libraries, built once and given to both builds.
deps=$ROOT/build-win32/deps
if [ ! -f "$deps/jpeg.done" ] || [ ! -f "$deps/gtest.done" ]; then
  deps=$dir/deps-build/deps
  if [ ! -f "$deps/jpeg.done" ] || [ ! -f "$deps/gtest.done" ]; then
    bash "$ROOT/tools/build-win32.sh" "$dir/deps-build"
  fi
fi

# build FOLDER: a clone of the commit in FOLDER/src, its .deb, exes and .msi.
build() {
  local src=$1/src
  rm -rf "$1"
  mkdir -p "$1"
  git clone --quiet --no-checkout "$ROOT" "$src"
  git -C "$src" -c advice.detachedHead=false checkout --quiet "$commit"
  mkdir -p "$src/build-win32/deps"
  cp -a "$deps/prefix" "$deps/jpeg.done" "$deps/gtest.done" "$src/build-win32/deps/"
  local start=$SECONDS
  (unset SOURCE_DATE_EPOCH; "$src/tools/package.sh" >/dev/null &&
    bash "$src/tools/build-win32.sh" "$src/build-win32")
  echo "built $commit in $1 at $(date -u +%H:%M:%S) UTC ($((SECONDS - start)) s)"
}

# The artefacts of one build, by the name they are compared under.
artefacts() {
  local src=$1/src
  printf '%s\n' "$src"/build-deb/*.deb "$src"/build-win32/app/fractadd.exe \
    "$src"/build-win32/app/fractsub.exe "$src"/build-win32/packaging/msi/*.msi
}

first=$dir/first
second=$dir/second-build-in-a-longer-folder-name
build "$first"
build "$second"

mapfile -t one < <(artefacts "$first")
mapfile -t two < <(artefacts "$second")
differ=0
for i in "${!one[@]}"; do
  a=${one[$i]} b=${two[$i]} name=$(basename "${one[$i]}")
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    echo "FAIL $name: missing from a build: $a $b"
    differ=1
  elif cmp -s "$a" "$b"; then
    echo "PASS $name identical ($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c1-16)...)"
  else
    differ=1
    echo "FAIL $name differs: $(cmp "$a" "$b" 2>&1 | head -n 1)"
    case $name in
      *.deb)
        diff <(dpkg-deb --fsys-tarfile "$a" | tar -tv --full-time) \
          <(dpkg-deb --fsys-tarfile "$b" | tar -tv --full-time) | head -n 20 || true
        diff <(cd "$(dirname "$a")" && ar tv "$name") <(cd "$(dirname "$b")" && ar tv "$name") |
          head -n 10 || true ;;
      *.msi)
        diff <(msiinfo suminfo "$a") <(msiinfo suminfo "$b") | head -n 20 || true ;;
      *.exe)
        diff <(i686-w64-mingw32-objdump -x "$a") <(i686-w64-mingw32-objdump -x "$b") |
          head -n 20 || true ;;
    esac
  fi
done
[ "$differ" -eq 0 ] && echo "PASS reproducible: ${#one[@]} artefacts of $commit identical in two builds"
exit "$differ"
