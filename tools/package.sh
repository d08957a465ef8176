#!/usr/bin/env bash
# Builds the Debian package of both programs in build-deb/ and prints the
# path of the .deb on its last line. Needs no root: the files in the package
# belong to root all the same.
#   ./tools/package.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# The compiler and linker flags Debian builds its own packages with, all
# hardening included (fortified calls, stack protector, full RELRO, PIE).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
dir="$ROOT/build-deb"
build "$dir" -DBUILD_TESTING=OFF \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"

rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
debs=("$dir"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: cpack made ${#debs[@]} packages: ${debs[*]}" >&2
  exit 1
fi
echo "${debs[0]}"
