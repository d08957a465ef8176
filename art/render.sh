#!/bin/bash
# Re-renders the committed artwork from its SVG sources:
#   illustration.svg -> illustration.jpg     (741 x 250 baseline JFIF, about 14 KB)
#                       illustration-2x.jpg  (1482 x 500, the same for dense screens, about 44 KB)
#   mainicon.svg     -> mainicon.xpm      (32 x 32, <= 16 colours + None)
# Run from anywhere: ./art/render.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../tools/setup.sh
source "$here/../tools/setup.sh"
install_packages "${ART_PACKAGES[@]}"

need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "render.sh: '$1' not found; install it with: apt-get install -y $2" >&2
        exit 1
    fi
}
need rsvg-convert librsvg2-bin
need cjpeg        libjpeg-turbo-progs
for tool in pngtopnm pnmquant ppmtoxpm; do need "$tool" netpbm; done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- illustration ---------------------------------------------------------
# render_jpeg WIDTH HEIGHT MAX_BYTES MIN_BYTES OUTPUT: the illustration at
# WIDTH x HEIGHT, at the highest JPEG quality that fits in MAX_BYTES. The
# search is a plain countdown, so the same inputs always give the same file;
# it fails if the file would fall under MIN_BYTES.
render_jpeg() {
    local width=$1 height=$2 max_size=$3 min_size=$4 output=$5
    local name size="" quality="" q
    name=$(basename "$output")
    rsvg-convert -w "$width" -h "$height" -o "$work/ill.png" "$here/illustration.svg"
    # Flatten on white: the picture sits on a white window, and JPEG has no alpha.
    pngtopnm -mix -background=white "$work/ill.png" >"$work/ill.ppm"
    for q in $(seq 95 -1 40); do
        # cjpeg writes SOI, APP0 JFIF 1.01, tables, SOF0 and EOI only: no
        # comment, no EXIF. -dct int keeps the output identical on every machine.
        cjpeg -quality "$q" -sample 2x2 -baseline -optimize -dct int \
            -outfile "$work/ill.jpg" "$work/ill.ppm"
        size=$(stat -c %s "$work/ill.jpg")
        if [ "$size" -le "$max_size" ]; then
            quality=$q
            break
        fi
    done
    if [ -z "$quality" ] || [ "$size" -lt "$min_size" ]; then
        echo "render.sh: $name: no quality gives $min_size..$max_size bytes (last: ${size} bytes)" >&2
        exit 1
    fi
    cp "$work/ill.jpg" "$output"
    echo "$name: $width x $height, quality $quality, $size bytes"
}

# The programs embed both files, so keep them small. The 2x file is for dense
# screens only, where a blurred picture would show: it gets the larger share.
render_jpeg 741 250 15000 13000 "$here/illustration.jpg"
render_jpeg 1482 500 45000 38000 "$here/illustration-2x.jpg"

# ---- icon -----------------------------------------------------------------
rsvg-convert -w 32 -h 32 -o "$work/icon.png" "$here/mainicon.svg"
pngtopnm -alpha "$work/icon.png" >"$work/icon-alpha.pgm"
# Edge pixels become either fully opaque or fully transparent in XPM, so mix
# the soft edges towards the outline colour rather than towards white, which
# would leave a light fringe on dark panels.
pngtopnm -mix -background='#1B355F' "$work/icon.png" >"$work/icon.ppm"
pnmquant -quiet 16 "$work/icon.ppm" >"$work/icon16.ppm"
ppmtoxpm -hexonly -name=mainicon_xpm -alphamask="$work/icon-alpha.pgm" \
    "$work/icon16.ppm" >"$work/icon.xpm" 2>/dev/null
# The program includes the XPM from C++, where it must be const.
sed -e 's/^static char \*mainicon_xpm\[\] = {$/static const char *const mainicon_xpm[] = {/' \
    "$work/icon.xpm" >"$work/icon-const.xpm"
if ! grep -q '^static const char \*const mainicon_xpm\[\] = {$' "$work/icon-const.xpm"; then
    echo "render.sh: unexpected ppmtoxpm output, declaration not found" >&2
    exit 1
fi
cp "$work/icon-const.xpm" "$here/mainicon.xpm"
echo "mainicon.xpm: $(sed -n '4p' "$here/mainicon.xpm")"
