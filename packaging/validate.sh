#!/bin/sh
# Runs one of the desktop ecosystem's validators on a file and fails on any
# complaint, warnings included (the validators themselves pass warnings).
#   validate.sh desktop|metainfo|man FILE
#   validate.sh tree FOLDER    (an installed tree: metainfo, entries and icons together)
set -u
kind=$1
file=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT

case "$kind" in
  desktop)
    desktop-file-validate "$file" >"$out" 2>&1
    status=$?
    ;;
  metainfo)
    # Notes ("I:") and pedantic hints are advice; errors and warnings fail.
    appstreamcli validate --no-net --no-color "$file" >"$out" 2>&1
    status=$?
    if grep -Eq '^[EW]: ' "$out"; then status=1; fi
    ;;
  tree)
    appstreamcli validate-tree --no-net --no-color "$file" >"$out" 2>&1
    status=$?
    if grep -Eq '^[EW]: ' "$out"; then status=1; fi
    ;;
  man)
    # As lintian reads a page: every groff warning is reported, and the
    # NAME section must give a whatis entry.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>"$out" >/dev/null
    status=$?
    if [ -s "$out" ]; then status=1; fi
    if ! lexgrog "$file" >>"$out" 2>&1; then status=1; fi
    ;;
  *)
    echo "usage: $0 desktop|metainfo|man FILE | tree FOLDER" >&2
    exit 2
    ;;
esac

cat "$out"
if [ "$kind" = desktop ] && [ -s "$out" ]; then status=1; fi
if [ "$status" -ne 0 ]; then
  echo "FAIL $kind $file" >&2
  exit 1
fi
echo "PASS $kind $file"
