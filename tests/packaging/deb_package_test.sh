#!/usr/bin/env bash
# Builds the .deb with dpkg-buildpackage from the source folder as it is
# (scripts/build-deb), lets lintian judge it, unpacks it into a throw-away
# root, checks what is where, that the program carries the hardening of a
# Release build and that its symbols are in the -dbgsym package, and starts
# the installed program through its link on the PATH to see that it finds
# its picture.
#   deb_package_test.sh <source folder> <desktop id>
set -euo pipefail
source=$1
app_id=$2

for tool in dpkg-buildpackage dh dpkg-deb lintian readelf objdump hardening-check timeout; do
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

QUILLFEN_JOBS=${QUILLFEN_JOBS:-4} bash "$source/scripts/build-deb" "$source" "$work/out" >/dev/null
deb=$(ls "$work"/out/quillfen_*.deb)
echo "package: $(basename "$deb")"

echo "== lintian"
# Both packages, with every tag lintian has; errors and warnings fail, but
# for one that AppStream 1.0 (Debian 13) gives, checked below once the
# package is unpacked.
lintian --fail-on error --pedantic --display-info "$work"/out/quillfen_*.changes \
    >"$work/lintian" 2>&1 || fail "lintian reports errors"
grep -v '^running with root privileges' "$work/lintian" || true
if grep -E '^[EW]: ' "$work/lintian" | grep -qv ' appstream-metadata-validation-failed'; then
    fail "lintian gives warnings"
fi
if grep -q ' hardening-' "$work/lintian"; then
    fail "lintian finds the program not hardened"
fi

echo "== control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillfen ] || fail "package name: $(field Package)"
[ "$(field Section)" = utils ] || fail "section: $(field Section)"
[[ "$(field Maintainer)" == *@* ]] || fail "maintainer without an address: $(field Maintainer)"
# Found by dpkg-shlibdeps, not written by hand.
for library in libqt6widgets6 libssl3 libc6; do
    [[ "$(field Depends)" == *"$library"* ]] || fail "Depends lacks $library: $(field Depends)"
done

# The font the window's rows are drawn for (Arial's metrics), Qt's
# catalogues for its own texts in the user's language, Qt's Wayland platform.
for recommended in fonts-liberation2 qt6-translations-l10n qt6-wayland; do
    [[ "$(field Recommends)" == *"$recommended"* ]] ||
        fail "Recommends lacks $recommended: $(field Recommends)"
done

echo "== layout"
root=$work/root
dpkg-deb -x "$deb" "$root"
private=$root/usr/lib/quillfen
[ "$(readlink "$root/usr/bin/quillfen")" = ../lib/quillfen/quillfen ] ||
    fail "usr/bin/quillfen is not a relative link to the program"
[ -f "$private/quillfen" ] && [ -x "$private/quillfen" ] || fail "no program in usr/lib/quillfen"
[ -f "$private/example.png" ] || fail "no example.png beside the program"
if readelf -S "$private/quillfen" | grep -q '\.symtab'; then
    fail "the program is not stripped"
fi
# Its symbols and debugging information, under its build id.
build_id=$(readelf -n "$private/quillfen" 2>/dev/null | sed -n 's/^ *Build ID: *//p')
dbgsym=$(ls "$work"/out/quillfen-dbgsym_*.deb 2>/dev/null || true)
if [ -z "$dbgsym" ]; then
    fail "no quillfen-dbgsym package"
elif [ -z "$build_id" ]; then
    fail "the program has no build id"
else
    dpkg-deb -x "$dbgsym" "$work/dbgsym"
    debug=$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    [ -f "$debug" ] && readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' ||
        fail "quillfen-dbgsym has no debugging information for build id $build_id"
fi

# The package is a Release build (debian/rules), hardened by
# cmake/hardening.cmake as well as by dpkg-buildflags.
echo "== hardening"
# Control-flow protection is asked of hardening-check separately: the
# note that marks a program as protected is written only when every
# object linked has it, and Debian 12's C start files (Scrt1.o, crti.o)
# lack it. That the program's own code is compiled with it shows in its
# functions' entries: hundreds of endbr64, where a program without it has
# the two of the compiler's start files.
# Debian 13's hardening-check adds a branch-protection line that looks for
# the AArch64 note (BTI, PAC) on every processor: on arm64 it is required
# (cmake/hardening.cmake compiles with -mbranch-protection=standard there),
# elsewhere no program can carry it, and x86-64's counterpart is the
# control-flow protection above.
skipped=(--nocfprotection)
options=$(hardening-check --help 2>&1 || true)
if [ "$(uname -m)" != aarch64 ] && grep -q -- --nobranchprotection <<<"$options"; then
    skipped+=(--nobranchprotection)
fi
hardening-check "${skipped[@]}" "$private/quillfen" ||
    fail "hardening-check finds a protection missing"
if [ "$(uname -m)" = x86_64 ]; then
    landing_pads=$(objdump -d "$private/quillfen" | grep -c endbr64 || true)
    echo "endbr64 instructions: $landing_pads"
    [ "$landing_pads" -ge 100 ] || fail "the program is not compiled with -fcf-protection"
    # hardening-check says "unknown" for stack-clash protection unless it
    # finds a probing loop, which GCC writes only for frames of variable
    # or very large size; for a frame of a few pages it writes a probe per
    # page, an `or $0x0` into the new top of the stack, which nothing else
    # writes. Functions with a buffer of a page or more (current_umask's
    # read of /proc) have them.
    probes=$(objdump -d "$private/quillfen" | grep -c 'orq *\$0x0,(%rsp)' || true)
    echo "stack-clash probes: $probes"
    [ "$probes" -ge 1 ] || fail "the program is not compiled with -fstack-clash-protection"
fi

share=$root/usr/share
# lintian's AppStream warning is appstreamcli's on the installed tree. The
# one warning allowed is the homepage that AppStream 1.0 asks for and
# Quillfen has not yet (metainfo_validate.sh).
if grep -q ' appstream-metadata-validation-failed' "$work/lintian"; then
    appstreamcli validate-tree --no-net "$root" >"$work/appstream" 2>&1 || true
    cat "$work/appstream"
    if grep -E '^[EW]: ' "$work/appstream" | grep -qv 'url-homepage-missing'; then
        fail "appstreamcli finds the installed metadata wanting"
    fi
fi
for file in "applications/$app_id.desktop" "metainfo/$app_id.metainfo.xml" \
            doc/quillfen/copyright doc/quillfen/changelog.gz man/man1/quillfen.1.gz; do
    [ -f "$share/$file" ] || fail "missing usr/share/$file"
done
zcat "$share/doc/quillfen/changelog.gz" | cmp -s - "$source/debian/changelog" ||
    fail "the installed changelog is not debian/changelog"
grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" || fail "the entry names another icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$share/metainfo/$app_id.metainfo.xml" || fail "the metadata names another entry"
# Software centres show the packaged version from the metadata's releases.
grep -q "<release version=\"$(field Version)\" date=\"[0-9-]*\"" "$share/metainfo/$app_id.metainfo.xml" ||
    fail "the metadata has no release $(field Version)"
grep -q '^License: GPL-3+$' "$share/doc/quillfen/copyright" || fail "copyright names another licence"
# The drawing, its symbolic variant, and each PNG size rendered from that
# very drawing.
echo "== icons"
bash "$(dirname "$0")/icons_test.sh" "$share/icons/hicolor/scalable/apps/$app_id.svg" \
    "$share/icons/hicolor/symbolic/apps/$app_id-symbolic.svg" "$share/icons/hicolor" "$app_id" \
    "16 22 24 32 48 64 128 256 512" || fail "the installed icons are not the drawing's"

# Start-up reads the picture synchronously, before the window waits, and says
# so on standard output when it cannot. A copy of the program without its
# picture shows that the line comes: it is waited for as long as it takes (a
# minute bounds a hang). The installed program, alive a few seconds with no
# such line, found its picture; a slower start-up could only let that pass.
echo "== running the installed program"
first_output() {
    local program=$1 tenths=$(($2 * 10)) pid
    rm -f "$work/stdout"
    QT_QPA_PLATFORM=offscreen "$program" >"$work/stdout" 2>"$work/stderr" </dev/null &
    pid=$!
    while [ ! -s "$work/stdout" ] && [ "$tenths" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
    kill -0 "$pid" 2>/dev/null || fail "$program ended by itself: $(cat "$work/stderr")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    cat "$work/stdout"
}
mkdir "$work/alone"
cp "$private/quillfen" "$work/alone/"
[[ "$(first_output "$work/alone/quillfen" 60)" == "Error loading image: "* ]] ||
    fail "a program without its picture did not say so"
output=$(first_output "$root/usr/bin/quillfen" 3)
[ -z "$output" ] || fail "the installed program, started through usr/bin, says: $output"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ok: the package installs, and the program runs from it and finds its picture"
