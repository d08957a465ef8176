#!/usr/bin/env bash
# Makes a release of the current commit in dist/:
#   tools/release.sh
# From a clean tree only (no uncommitted change, no untracked file): runs the
# whole test suite (./test.sh), then builds the commit twice in
# build-release/ (tools/reproducible.sh), refuses the release unless both
# builds agree to the byte, and puts into dist/ the .deb, the .msi,
# fractadd.exe and fractsub.exe, the source tarball from `git archive`, and
# SHA256SUMS of them all.
#
# With the publisher's certificate the exes and the .msi in dist/ are signed
# (tools/sign.sh: the .msi is made again from the signed exes, then signed);
# its options, or its FRACTIONS_SIGN_* environment, are taken here too:
#   tools/release.sh [--pkcs12 FILE | --cert FILE --key FILE] [--pass-file FILE]
#                    (--timestamp URL | --no-timestamp) [--ca-file FILE]
# The certificate is checked before the long builds: an expired one, or one
# not for code signing, is refused at once. A passphrase in the environment
# (FRACTIONS_SIGN_PASS) goes into a file only this user reads and leaves the
# environment, so that no test or build run here has it.
# Without a certificate the release is unsigned, and says so.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ROOT"

sign_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --pkcs12 | --cert | --key | --pass-file | --timestamp | --ca-file)
      [ $# -ge 2 ] || { echo "release.sh: $1 needs a value" >&2; exit 2; }
      # Relative paths are the caller's, not the tree's.
      value=$2
      [ "$1" = --timestamp ] || value=$(realpath -- "$2")
      sign_options+=("$1" "$value")
      shift 2 ;;
    --no-timestamp) sign_options+=("$1"); shift ;;
    *) echo "release.sh: unknown argument $1 (see the comment at the top)" >&2; exit 2 ;;
  esac
done
if [ -n "${FRACTIONS_SIGN_PASS+set}" ]; then
  if [ -z "${FRACTIONS_SIGN_PASS_FILE:-}" ] && [[ " ${sign_options[*]} " != *" --pass-file "* ]]; then
    pass_dir=$(mktemp -d)
    trap 'rm -rf "$pass_dir"' EXIT
    (umask 077 && printf '%s\n' "$FRACTIONS_SIGN_PASS" >"$pass_dir/pass")
    sign_options+=(--pass-file "$pass_dir/pass")
  fi
  unset FRACTIONS_SIGN_PASS
fi
signed=0
if [ ${#sign_options[@]} -gt 0 ] || [ -n "${FRACTIONS_SIGN_PKCS12:-}${FRACTIONS_SIGN_CERT:-}" ]; then
  signed=1
  bash tools/sign.sh --check "${sign_options[@]}"
fi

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
[ "$signed" -eq 1 ] || echo "No certificate given: the exes and the .msi will not be signed"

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
if [ "$signed" -eq 1 ]; then
  bash tools/sign.sh "${sign_options[@]}" "$built/build-win32" dist
else
  cp "$built/build-win32/packaging/msi/fractions-drill-$version.msi" dist/
  cp "$built/build-win32/app/fractadd.exe" "$built/build-win32/app/fractsub.exe" dist/
fi
# The sources as committed; gzip -n keeps its own name and time out.
git archive --format=tar --prefix="fractions-drill-$version/" "$commit" |
  gzip -9 -n >"dist/fractions-drill-$version.tar.gz"
(cd dist && sha256sum -- * >SHA256SUMS)
echo "Release $version in dist/:"
(cd dist && ls -l && cat SHA256SUMS)
if [ "$signed" -eq 0 ]; then
  echo "The exes and the .msi are not signed: no certificate was given (--pkcs12, or --cert" \
    "and --key; see tools/sign.sh)."
fi
