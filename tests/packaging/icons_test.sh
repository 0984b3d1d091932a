#!/usr/bin/env bash
# The icons the build made are the drawing's: every PNG of the hicolor tree is,
# to the byte, what rsvg-convert renders of quillfen.svg at its size, with an
# alpha channel; the symbolic drawing is one colour on the 16 px canvas; and
# the Windows icon, when there is one, holds the sizes Windows draws at, its
# largest the very PNG of that size. (That the corners are transparent is
# checked on the same PNGs, pixel by pixel, by the window's icon test.)
#   icons_test.sh <quillfen.svg> <quillfen-symbolic.svg> <hicolor folder> <id> <sizes> [<.ico>]
set -euo pipefail
svg=$1
symbolic=$2
theme=$3
app_id=$4
sizes=$5
ico=${6:-}

for tool in rsvg-convert od cmp; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/test installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A PNG's width, height, bit depth and colour type, from its IHDR chunk.
png_header() { od -An -tu1 -j16 -N10 "$1" | awk '{print $3*256+$4 "x" $7*256+$8, $9, $10}'; }

for size in $sizes; do
    png=$theme/${size}x$size/apps/$app_id.png
    if [ ! -f "$png" ]; then
        fail "no $size px icon"
        continue
    fi
    # 8 bits a channel, colour type 6: red, green, blue and alpha.
    [ "$(png_header "$png")" = "${size}x$size 8 6" ] ||
        fail "the $size px icon is not $size px RGBA: $(png_header "$png")"
    rsvg-convert --width "$size" --height "$size" --output "$work/$size.png" "$svg"
    cmp -s "$png" "$work/$size.png" || fail "the $size px icon is not the drawing rendered at $size px"
done

# Symbolic icons are recoloured by the desktop, which takes one colour as the
# foreground: anything else would stay as drawn.
colours=$(grep -o '\(fill\|stroke\)="[^"]*"' "$symbolic" | sort -u)
[ "$colours" = 'fill="#2e3436"' ] || fail "the symbolic icon is not in the one colour: $colours"
grep -q 'viewBox="0 0 16 16"' "$symbolic" || fail "the symbolic icon is not drawn on the 16 px canvas"
rsvg-convert --output "$work/symbolic.png" "$symbolic" || fail "the symbolic icon does not render"
[ "$(png_header "$work/symbolic.png")" = "16x16 8 6" ] ||
    fail "the symbolic icon renders as $(png_header "$work/symbolic.png")"

if [ -n "$ico" ]; then
    if ! command -v icotool >/dev/null; then
        echo "SKIPPED: icotool is not installed (scripts/test installs it)"
        exit 77
    fi
    listed=$(icotool --list "$ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32 .*/\1x\2/p' |
             tr '\n' ' ')
    [ "$listed" = "16x16 24x24 32x32 48x48 64x64 256x256 " ] ||
        fail "the Windows icon holds $listed, not 16 to 256 px with alpha"
    mkdir "$work/ico"
    icotool --extract --width=256 --output="$work/ico" "$ico"
    cmp -s "$work"/ico/*256x256*.png "$theme/256x256/apps/$app_id.png" ||
        fail "the Windows icon's 256 px image is not the 256 px PNG"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ok: the icons ($sizes${ico:+, and the .ico}) are the drawing's"
