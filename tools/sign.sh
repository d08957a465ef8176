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
#   --no-timestamp         no time stamp: the signatures die with the certificate
#   --ca-file FILE         FRACTIONS_SIGN_CA_FILE  CA certificates (PEM) the
#                          signatures and time stamps are verified against,
#                          in place of the system's
# tools/sign.sh --check [OPTIONS] only checks the options and the certificate
# (tools/release.sh does so before its long builds).
# The passphrase reaches osslsigncode through a file only this user reads,
# never a command line nor the environment of the tools run here, so it
# shows in no process list; it is never printed.
#
# A certificate that is expired, not yet valid or not for code signing is
# refused before anything is signed: Windows would take its signatures for
# none. A time stamp is required unless --no-timestamp is given: without one
# every signature becomes invalid when the certificate expires. The
# signatures carry page hashes and the package's MsiDigitalSignatureEx, and
# each signed file must pass `osslsigncode verify` before any is written to
# OUT. Each signature is checked to come off again: a signed program with its
# signature removed is the unsigned program byte for byte, and the signed
# package with its signature removed holds the same tables, streams and
# summary as the package before signing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

usage() {
  sed -n '2,26p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

pkcs12=${FRACTIONS_SIGN_PKCS12:-}
cert=${FRACTIONS_SIGN_CERT:-}
key=${FRACTIONS_SIGN_KEY:-}
pass_file=${FRACTIONS_SIGN_PASS_FILE:-}
timestamp=${FRACTIONS_SIGN_TIMESTAMP:-}
ca_file=${FRACTIONS_SIGN_CA_FILE:-}
# The passphrase leaves the environment at once: no tool run from here
# inherits it.
pass_given=${FRACTIONS_SIGN_PASS+set}
pass=${FRACTIONS_SIGN_PASS:-}
unset FRACTIONS_SIGN_PASS
no_timestamp=0
check=0
while [ $# -gt 0 ]; do
  case $1 in
    --pkcs12) pkcs12=${2:?}; shift 2 ;;
    --cert) cert=${2:?}; shift 2 ;;
    --key) key=${2:?}; shift 2 ;;
    --pass-file) pass_file=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --no-timestamp) no_timestamp=1; shift ;;
    --ca-file) ca_file=${2:?}; shift 2 ;;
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
for file in "$pkcs12" "$cert" "$key" "$pass_file" "$ca_file"; do
  [ -z "$file" ] || [ -r "$file" ] || { echo "sign.sh: cannot read $file" >&2; exit 2; }
done
if [ -z "$timestamp" ] && [ "$no_timestamp" -eq 0 ]; then
  echo "sign.sh: no time-stamp server: give --timestamp URL (without a time stamp every" \
    "signature becomes invalid when the certificate expires), or --no-timestamp" >&2
  exit 2
fi
[ -z "$timestamp" ] || [ "$no_timestamp" -eq 0 ] ||
  { echo "sign.sh: give either --timestamp or --no-timestamp" >&2; exit 2; }

work=$(mktemp -d)  # only this user may enter it
trap 'rm -rf "$work"' EXIT

# The passphrase from the environment goes to a file only this user reads,
# in a folder removed on exit: osslsigncode reads it there, so it is on no
# command line.
if [ -z "$pass_file" ] && [ -n "$pass_given" ]; then
  (umask 077 && printf '%s' "$pass" >"$work/pass")
  pass_file=$work/pass
fi
pass=""
readpass=()
[ -z "$pass_file" ] || readpass=(-readpass "$pass_file")
# openssl reads the passphrase's first line from the same file.
passin=(-passin "file:${pass_file:-/dev/null}")

# The signer's certificate: the PKCS#12 file's own, or the one in the chain
# whose public key is the key's.
signer=$work/signer.pem
if [ -n "$pkcs12" ]; then
  openssl pkcs12 -in "$pkcs12" -clcerts -nokeys "${passin[@]}" -out "$signer" \
    >/dev/null 2>&1 || { echo "sign.sh: cannot open $pkcs12: wrong passphrase?" >&2; exit 1; }
else
  openssl pkey -in "$key" -pubout "${passin[@]}" -out "$work/key.pub" >/dev/null 2>&1 ||
    { echo "sign.sh: cannot read the key $key: wrong passphrase?" >&2; exit 1; }
  openssl storeutl -certs "$cert" 2>/dev/null |
    awk -v dir="$work" '/-----BEGIN CERTIFICATE-----/ { n++ } n { print > (dir "/chain-" n ".pem") }'
  for one in "$work"/chain-*.pem; do
    [ -f "$one" ] || continue
    if cmp -s <(openssl x509 -in "$one" -noout -pubkey 2>/dev/null) "$work/key.pub"; then
      cp "$one" "$signer"
      break
    fi
  done
  [ -f "$signer" ] || { echo "sign.sh: no certificate in $cert is the key's" >&2; exit 1; }
fi
subject=$(openssl x509 -in "$signer" -noout -subject -nameopt oneline | sed 's/^subject= *//')
starts=$(openssl x509 -in "$signer" -noout -startdate | sed 's/^notBefore=//')
ends=$(openssl x509 -in "$signer" -noout -enddate | sed 's/^notAfter=//')
if ! openssl x509 -in "$signer" -noout -checkend 0 >/dev/null; then
  echo "sign.sh: the certificate \"$subject\" expired on $ends: Windows takes its signatures" \
    "for none; sign with a renewed certificate" >&2
  exit 1
fi
if [ "$(date -u -d "$starts" +%s)" -gt "$(date -u +%s)" ]; then
  echo "sign.sh: the certificate \"$subject\" is not valid before $starts (is this" \
    "machine's clock right?)" >&2
  exit 1
fi
usage_line=$(openssl x509 -in "$signer" -noout -ext extendedKeyUsage 2>/dev/null | sed -n '2p' |
  sed 's/^ *//')
case ", $usage_line," in
  *", Code Signing,"*) ;;
  *)
    echo "sign.sh: the certificate \"$subject\" is not for code signing (extended key usage:" \
      "${usage_line:-none}): Windows takes its signatures for none" >&2
    exit 1 ;;
esac
[ "$check" -eq 0 ] || exit 0

[ $# -eq 2 ] || usage
build=$(cd "$1" && pwd)
install_packages osslsigncode msitools

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=fractions-drill-$version
args_file=$build/packaging/msi/$name/build-msi.args
for file in "$build/app/fractadd.exe" "$build/app/fractsub.exe" "$args_file"; do
  [ -f "$file" ] || { echo "sign.sh: $file is missing: build $build first" >&2; exit 1; }
done

stamp=()
[ -z "$timestamp" ] || stamp=(-ts "$timestamp")
verify_with=()
[ -z "$ca_file" ] || verify_with=(-CAfile "$ca_file" -TSA-CAfile "$ca_file")

# sign IN OUT [OPTION...]: an Authenticode signature with SHA-256, the
# product's name as its description (what Windows' consent prompt shows).
sign() {
  local in=$1 signed=$2
  shift 2
  if ! osslsigncode sign "${credentials[@]}" "${readpass[@]}" -h sha256 -n "Обыкновенные дроби" \
    "${stamp[@]}" "$@" -in "$in" -out "$signed" </dev/null >"$work/log" 2>&1; then
    echo "sign.sh: signing $(basename "$in") failed:" >&2
    cat "$work/log" >&2
    exit 1
  fi
}

# verify FILE: the signature, and its time stamp where there is one, as a
# verifier that trusts the CA file (or the system's CAs) finds them. CRLs are
# not fetched: the signing machine need not be online, and Windows checks
# revocation itself.
verify() {
  if ! osslsigncode verify "${verify_with[@]}" -ignore-cdp -in "$1" </dev/null >"$work/log" 2>&1 ||
    ! grep -q "^Signature verification: ok" "$work/log"; then
    echo "sign.sh: the signed $(basename "$1") does not verify; nothing written to $out:" >&2
    grep -i "error\|fail\|verif\|unsupported\|expired" "$work/log" >&2 || cat "$work/log" >&2
    exit 1
  fi
}

# The programs, each checked to give back its unsigned bytes.
# Each program's pages hashed too: Windows can check a page as it loads it.
for exe in fractadd.exe fractsub.exe; do
  sign "$build/app/$exe" "$work/$exe" -ph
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
# MsiDigitalSignatureEx signs the package's metadata too, not only its
# streams' contents.
sign "$work/$name.msi" "$work/signed-$name.msi" -add-msi-dse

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

# Nothing reaches OUT unless every signature verifies.
out=$2
for file in "$work/fractadd.exe" "$work/fractsub.exe" "$work/signed-$name.msi"; do
  verify "$file"
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp "$work/fractadd.exe" "$work/fractsub.exe" "$out/"
cp "$work/signed-$name.msi" "$out/$name.msi"
echo "Signed fractadd.exe, fractsub.exe and $name.msi (made from the signed programs) in $out," \
  "each verified$([ -n "$timestamp" ] && echo ", time-stamped" || echo "; NOT time-stamped" \
  "(--no-timestamp): the signatures become invalid when the certificate expires")"
echo "With their signatures removed, the programs are the unsigned ones byte for byte." \
  "The package is not the unsigned one: it holds the signed programs (its cabinet and the" \
  "sizes in its File table). With its signature removed it holds the same tables, streams" \
  "and summary as before signing, in other bytes: osslsigncode writes the compound file" \
  "anew, the large streams in the same sectors but its directory entries, and the small" \
  "streams (the tables and the summary) in the mini stream, in orders of its own."
