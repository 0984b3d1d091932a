#!/usr/bin/env bash
# Starts quillfen on the X display in DISPLAY (a private Xvfb: scripts/
# windows-check runs this under xvfb-run), takes a screenshot of the screen and
# checks the window in it: a 500x550 client area on black, the badge's #282424
# corners, and seven rows (badge, heading, label, entry, progress bar, two
# buttons) one below the other. Prints the rows' first and last lines.
#
#   window_rows_check.sh <quillfen> <screenshot.png>
#   window_rows_check.sh <quillfen.exe> <screenshot.png> <wine64> <Wine prefix> [--arial]
#
# The first runs a Linux build on Qt's xcb platform; the second runs a Windows
# build under Wine, in a prefix that is made when it does not exist and that
# gets its own Wine server (WINESERVER), started on this display and stopped
# at the end. --arial maps Arial, which Wine lacks, to Liberation Sans in the
# prefix, so the text has the shape it has on Windows; without it the prefix
# is left as Wine makes it. With QUILLFEN_ROWS_LIKE set to the rows another
# build printed, each row must lie within two lines of its counterpart.
set -euo pipefail
program=$1
screenshot=$2
wine64=${3:-}
[ -n "${DISPLAY:-}" ] || { echo "window_rows_check: no DISPLAY" >&2; exit 2; }

fail() {
    echo "window_rows_check: $*" >&2
    exit 1
}

if [ -n "$wine64" ]; then
    export WINEPREFIX=$4
    export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
    # Debian's 64-bit server, as scripts/windows-check finds it.
    wineserver=${WINESERVER:?the path of wineserver64}
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p
    trap '"$wineserver" -k 2>/dev/null || true' EXIT
    "$wine64" wineboot --init </dev/null >/dev/null 2>&1
    if [ "${5:-}" = --arial ]; then
        "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
            /d 'Liberation Sans' /f </dev/null >/dev/null 2>&1
    fi
    launch=("$wine64" "./$(basename "$program")")
else
    export QT_QPA_PLATFORM=xcb
    launch=("./$(basename "$program")")
    trap 'kill "$started" 2>/dev/null || true' EXIT
fi

# Started from its own folder, as a desktop starts it.
(cd "$(dirname "$program")" && exec "${launch[@]}" </dev/null >/dev/null 2>&1) &
started=$!
window=
for _ in $(seq 1 120); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Quillfen"/ { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "no window titled Quillfen came up"
geometry() {
    xwininfo -id "$window" |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
             /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
pixel() {
    convert "$screenshot" -format "%[hex:p{$(($1 + x)),$(($2 + y))}]" info:
}
# Rows: runs of lines holding anything not black, top to bottom.
window_rows() {
    convert "$screenshot" -crop "${width}x${height}+$x+$y" +repage \
        -colorspace gray -threshold 1% -scale "1x$height!" -depth 8 txt:- |
        awk -F'[,:]' 'NR > 1 { lit = ($0 !~ /#000000/) }
                      NR > 1 && lit && !open { start = $2; open = 1 }
                      NR > 1 && !lit && open { print start, $2 - 1; open = 0 }
                      END { if (open) print start, $2 }'
}
# Screenshots until the window has its size and all seven rows, the last a
# button, however long the drawing takes; the minute only bounds a hang.
rows=()
for _ in $(seq 1 120); do
    read -r x y width height < <(geometry)
    if [ "$width" = 500 ] && [ "$height" = 550 ]; then
        import -window root "$screenshot"
        mapfile -t rows < <(window_rows)
        [ "${#rows[@]}" = 7 ] && break
    fi
    sleep 0.5
done
[ "$width" = 500 ] && [ "$height" = 550 ] || fail "client area ${width}x${height}, not 500x550"
for corner in "3 546" "496 3" "3 3" "496 546"; do
    # shellcheck disable=SC2086
    [ "$(pixel $corner)" = 000000 ] || fail "window not black at $corner: $(pixel $corner)"
done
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

if [ -n "${QUILLFEN_ROWS_LIKE:-}" ]; then
    read -r -a expected <<<"$QUILLFEN_ROWS_LIKE"
    read -r -a found <<<"${rows[*]}"
    for i in "${!expected[@]}"; do
        difference=$((found[i] - expected[i]))
        [ "${difference#-}" -le 2 ] ||
            fail "rows ${rows[*]} are laid out unlike $QUILLFEN_ROWS_LIKE"
    done
fi
echo "${rows[*]}"
