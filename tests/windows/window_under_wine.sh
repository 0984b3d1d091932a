#!/usr/bin/env bash
# Starts quillfen.exe under Wine on the X display in DISPLAY (a private Xvfb:
# scripts/windows-check runs this under xvfb-run), takes a screenshot of the
# screen and checks the window in it: a 500x550 client area on black, the
# badge's #282424 corners, and seven rows (badge, heading, label, entry,
# progress bar, two buttons) one below the other.
#
#   window_under_wine.sh <wine64> <Wine prefix> <quillfen.exe> <screenshot.png> [--arial]
#
# The prefix is made when it does not exist and gets its own Wine server
# (WINESERVER),
# started on this display and stopped at the end. --arial maps Arial, which
# Wine lacks, to Liberation Sans in the prefix, so the text has the shape it
# has on Windows; without it the prefix is left as Wine makes it.
set -euo pipefail
wine64=$1
export WINEPREFIX=$2
program=$3
screenshot=$4
arial=${5:-}
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
# Debian's 64-bit server, as scripts/windows-check finds it.
wineserver=${WINESERVER:?the path of wineserver64}
[ -n "${DISPLAY:-}" ] || { echo "window_under_wine: no DISPLAY" >&2; exit 2; }

fail() {
    echo "window_under_wine: $*" >&2
    exit 1
}

mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine64" wineboot --init </dev/null >/dev/null 2>&1
if [ "$arial" = --arial ]; then
    "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
        /d 'Liberation Sans' /f </dev/null >/dev/null 2>&1
fi

# Started from its own folder, as Explorer starts it.
(cd "$(dirname "$program")" && exec "$wine64" "./$(basename "$program")" </dev/null >/dev/null 2>&1) &
window=
for _ in $(seq 1 120); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Quillfen"/ { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "no window titled Quillfen came up"
# Until the window has been drawn: its last row is a button.
sleep 3
import -window root "$screenshot"

read -r x y width height < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
[ "$width" = 500 ] && [ "$height" = 550 ] || fail "client area ${width}x${height}, not 500x550"

pixel() {
    convert "$screenshot" -format "%[hex:p{$(($1 + x)),$(($2 + y))}]" info:
}
for corner in "3 546" "496 3" "3 3" "496 546"; do
    # shellcheck disable=SC2086
    [ "$(pixel $corner)" = 000000 ] || fail "window not black at $corner: $(pixel $corner)"
done

# Rows: runs of lines holding anything not black, top to bottom.
mapfile -t rows < <(convert "$screenshot" -crop "${width}x${height}+$x+$y" +repage \
    -colorspace gray -threshold 1% -scale "1x$height!" -depth 8 txt:- |
    awk -F'[,:]' 'NR > 1 { lit = ($0 !~ /#000000/) }
                  NR > 1 && lit && !open { start = $2; open = 1 }
                  NR > 1 && !lit && open { print start, $2 - 1; open = 0 }
                  END { if (open) print start, $2 }')
[ "${#rows[@]}" = 7 ] || fail "${#rows[@]} rows, not 7: ${rows[*]}"
read -r badge_top badge_bottom <<<"${rows[0]}"
[ "$((badge_bottom - badge_top + 1))" = 120 ] || fail "badge row ${rows[0]} is not 120 high"
# The badge is centred; its corners, outside the circle, show #282424.
badge_left=$(((width - 120) / 2))
for corner in "$((badge_left + 1)) $((badge_top + 1))" "$((badge_left + 118)) $((badge_top + 1))" \
    "$((badge_left + 1)) $((badge_bottom - 1))" "$((badge_left + 118)) $((badge_bottom - 1))"; do
    # shellcheck disable=SC2086
    [ "$(pixel $corner)" = 282424 ] || fail "badge corner at $corner is $(pixel $corner)"
done
echo "ok: quillfen.exe shows its 500x550 window with the badge and seven rows (${rows[*]})"
