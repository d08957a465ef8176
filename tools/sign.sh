#!/usr/bin/env bash
# Signs a Windows build with the publisher's Authenticode certificate:
#   tools/sign.sh [OPTIONS] BUILD OUT
# BUILD is a Windows build folder (tools/build-win32.sh); OUT receives the
# signed fractadd.exe and fractsub.exe, and the .msi made again from those
# signed programs (with the build's own command and inputs) and then signed.
# The build folder itself is left as it is.
#
# The certificate and key, as options or in the environment (never in the
# tree):
#   --pkcs12 FILE          FRACTIONS_SIGN_PKCS12   certificate and key in one file
#   --cert FILE            FRACTIONS_SIGN_CERT     certificate chain, PEM or DER
#   --key FILE             FRACTIONS_SIGN_KEY      private key, PEM or DER
#   --pass-file FILE       FRACTIONS_SIGN_PASS_FILE  passphrase, the file's first line
#                          FRACTIONS_SIGN_PASS     passphrase itself
#   --timestamp URL        FRACTIONS_SIGN_TIMESTAMP  RFC 3161 time-stamp server
# tools/sign.sh --check [OPTIONS] only checks that the options name readable
# files (tools/release.sh does so before its long builds).
# The passphrase reaches osslsigncode through a file only this user reads,
# never a command line, so it shows in no process list; it is never printed.
#
# Each signature is checked to come off again: a signed program with its
# signature removed is the unsigned program byte for byte, and the signed
# package with its signature removed holds the same tables, streams and
# summary as the package before signing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

usage() {
  sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

pkcs12=${FRACTIONS_SIGN_PKCS12:-}
cert=${FRACTIONS_SIGN_CERT:-}
key=${FRACTIONS_SIGN_KEY:-}
pass_file=${FRACTIONS_SIGN_PASS_FILE:-}
timestamp=${FRACTIONS_SIGN_TIMESTAMP:-}
check=0
while [ $# -gt 0 ]; do
  case $1 in
    --pkcs12) pkcs12=${2:?}; shift 2 ;;
    --cert) cert=${2:?}; shift 2 ;;
    --key) key=${2:?}; shift 2 ;;
    --pass-file) pass_file=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --check) check=1; shift ;;
    --help | -h) usage ;;
    --*) echo "sign.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
if [ -n "$pkcs12" ]; then
  [ -z "$cert$key" ] || { echo "sign.sh: give either a PKCS#12 file or a certificate and key" >&2; exit 2; }
  credentials=(-pkcs12 "$pkcs12")
elif [ -n "$cert" ] && [ -n "$key" ]; then
  credentials=(-certs "$cert" -key "$key")
else
  echo "sign.sh: no certificate: give --pkcs12 FILE, or --cert FILE and --key FILE" >&2
  exit 2
fi
for file in "$pkcs12" "$cert" "$key" "$pass_file"; do
  [ -z "$file" ] || [ -r "$file" ] || { echo "sign.sh: cannot read $file" >&2; exit 2; }
done
[ "$check" -eq 0 ] || exit 0
[ $# -eq 2 ] || usage
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
install_packages osslsigncode msitools

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=fractions-drill-$version
args_file=$build/packaging/msi/$name/build-msi.args
for file in "$build/app/fractadd.exe" "$build/app/fractsub.exe" "$args_file"; do
  [ -f "$file" ] || { echo "sign.sh: $file is missing: build $build first" >&2; exit 1; }
done

work=$(mktemp -d)  # only this user may enter it
trap 'rm -rf "$work"' EXIT

# The passphrase from the environment goes to a file only this user reads,
# in a folder removed on exit: osslsigncode reads it there, so it is on no
# command line.
if [ -z "$pass_file" ] && [ -n "${FRACTIONS_SIGN_PASS+set}" ]; then
  (umask 077 && printf '%s' "$FRACTIONS_SIGN_PASS" >"$work/pass")
  pass_file=$work/pass
fi
readpass=()
[ -z "$pass_file" ] || readpass=(-readpass "$pass_file")
stamp=()
[ -z "$timestamp" ] || stamp=(-ts "$timestamp")

# sign IN OUT: an Authenticode signature with SHA-256, the product's name as
# its description (what Windows' consent prompt shows).
sign() {
  if ! osslsigncode sign "${credentials[@]}" "${readpass[@]}" -h sha256 -n "Обыкновенные дроби" \
    "${stamp[@]}" -in "$1" -out "$2" </dev/null >"$work/log" 2>&1; then
    echo "sign.sh: signing $(basename "$1") failed:" >&2
    cat "$work/log" >&2
    exit 1
  fi
}

# The programs, each checked to give back its unsigned bytes.
for exe in fractadd.exe fractsub.exe; do
  sign "$build/app/$exe" "$work/$exe"
  osslsigncode remove-signature -in "$work/$exe" -out "$work/unsigned-$exe" >/dev/null
  if ! cmp -s "$work/unsigned-$exe" "$build/app/$exe"; then
    echo "sign.sh: $exe with its signature removed is not the unsigned program" >&2
    exit 1
  fi
done

# The package of the signed programs, by the build's own command.
mapfile -t args <"$args_file"
n=${#args[@]}
cmake "${args[@]:0:n-2}" -DSTAGE="$work/stage" -DOUTPUT="$work/$name.msi" \
  -DFRACTADD="$work/fractadd.exe" -DFRACTSUB="$work/fractsub.exe" "${args[@]:n-2}"
sign "$work/$name.msi" "$work/signed-$name.msi"

# osslsigncode writes the compound file anew, its directory and small
# streams in orders of its own: the package is compared by what Windows
# Installer reads.
osslsigncode remove-signature -in "$work/signed-$name.msi" -out "$work/unsigned-$name.msi" >/dev/null
# msiinfo writes a table's binary cells as files under the current folder.
contents() {
  local table stream
  cd "$(mktemp -d -p "$work")"
  msiinfo suminfo "$1"
  for table in $(msiinfo tables "$1" | sort); do
    echo "== table $table"
    msiinfo export "$1" "$table"
  done
  for stream in $(msiinfo streams "$1" | sort); do
    echo "== stream $stream $(msiinfo extract "$1" "$stream" | sha256sum)"
  done
}
if ! cmp -s <(contents "$work/$name.msi") <(contents "$work/unsigned-$name.msi"); then
  echo "sign.sh: $name.msi with its signature removed is not the package that was signed" >&2
  exit 1
fi

cp "$work/fractadd.exe" "$work/fractsub.exe" "$out/"
cp "$work/signed-$name.msi" "$out/$name.msi"
echo "Signed fractadd.exe, fractsub.exe and $name.msi (made from the signed programs) in $out"
echo "With their signatures removed, the programs are the unsigned ones byte for byte." \
  "The package is not the unsigned one: it holds the signed programs (its cabinet and the" \
  "sizes in its File table). With its signature removed it holds the same tables, streams" \
  "and summary as before signing, in other bytes: osslsigncode writes the compound file" \
  "anew, the large streams in the same sectors but its directory entries, and the small" \
  "streams (the tables and the summary) in the mini stream, in orders of its own."
