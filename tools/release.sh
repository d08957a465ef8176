#!/usr/bin/env bash
# Makes a release of the current commit in dist/:
#   tools/release.sh
# From a clean tree only (no uncommitted change, no untracked file): runs the
# whole test suite (./test.sh), then builds the commit twice in
# build-release/ (tools/reproducible.sh), refuses the release unless both
# builds agree to the byte, and puts into dist/ the .deb, the .msi,
# fractadd.exe and fractsub.exe, the source tarball from `git archive`, and
# SHA256SUMS of them all.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ROOT"

clean_tree() {
  local dirty
  dirty=$(git status --porcelain --untracked-files=normal)
  if [ -n "$dirty" ]; then
    echo "release.sh: the tree is not clean; commit or remove these first:" >&2
    echo "$dirty" >&2
    exit 1
  fi
}
clean_tree
commit=$(git rev-parse HEAD)
version=$(sed -n 's/^project(.* VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no VERSION in project() of CMakeLists.txt" >&2; exit 1; }
echo "Releasing fractions-drill $version ($commit)"

bash ./test.sh
clean_tree  # the suite writes into the ignored build folders only

bash tools/reproducible.sh "$ROOT/build-release"
built=$ROOT/build-release/first/src
[ "$(git -C "$built" rev-parse HEAD)" = "$commit" ] || {
  echo "release.sh: build-release/ holds another commit" >&2
  exit 1
}

rm -rf dist
mkdir dist
cp "$built/build-deb/fractions-drill_${version}_"*.deb dist/
cp "$built/build-win32/packaging/msi/fractions-drill-$version.msi" dist/
cp "$built/build-win32/app/fractadd.exe" "$built/build-win32/app/fractsub.exe" dist/
# The sources as committed; gzip -n keeps its own name and time out.
git archive --format=tar --prefix="fractions-drill-$version/" "$commit" |
  gzip -9 -n >"dist/fractions-drill-$version.tar.gz"
(cd dist && sha256sum -- * >SHA256SUMS)
echo "Release $version in dist/:"
(cd dist && ls -l && cat SHA256SUMS)
