#!/usr/bin/env bash
# Makes the MSI once more from the files of the ZIP, as someone repeating the
# build would, and checks that it is the MSI the build made, to the byte:
# only make_msi.cmake runs again, in a folder of another name and depth, from
# files with other modification times and modes, with the icon at another
# path, in another time zone. Then, in the package itself, that the summary
# information's creation and last-saved times and every cabinet file's time
# are SOURCE_DATE_EPOCH, not the time either MSI was made.
#
#   msi_rebuild_check.sh <quillfen.msi> <its ZIP> <quillfen.ico> <work folder> <SOURCE_DATE_EPOCH>
set -euo pipefail
msi=$(realpath "$1")
zip=$(realpath "$2")
icon=$(realpath "$3")
work=$(realpath -m "$4")
epoch=$5
here=$(cd "$(dirname "$0")" && pwd)
make_msi=$here/../../packaging/windows/make_msi.cmake

fail() {
    echo "msi_rebuild_check: $*" >&2
    exit 1
}

rm -rf "$work"
staging_root=$work/staged/at/another/depth
mkdir -p "$staging_root" "$work/icon elsewhere"
(umask 077 && unzip -q "$zip" -d "$staging_root")
staging=$(echo "$staging_root"/*/)
find "$staging" -type f -exec touch -d @$((epoch + 86400 * 400 + 7)) {} +
cp "$icon" "$work/icon elsewhere/quillfen.ico"
version=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductVersion" { print $2 }')
rebuilt=$work/out/$(basename "$msi")
mkdir -p "$(dirname "$rebuilt")"
(umask 002 && export TZ=America/St_Johns &&
    cmake -DSTAGING="${staging%/}" -DVERSION="$version" -DICON="$work/icon elsewhere/quillfen.ico" \
        -DOUTPUT="$rebuilt" -DWIXL="$(command -v wixl)" -DMSIBUILD="$(command -v msibuild)" \
        -DSOURCE_DATE_EPOCH="$epoch" -P "$make_msi" >/dev/null)
sha256sum "$msi" "$rebuilt"
cmp -s "$msi" "$rebuilt" ||
    fail "the MSI made again from the same files differs (msidiff $msi $rebuilt shows how)"
echo "ok: the MSI made again from the ZIP's files is the same to the byte"

# msiinfo prints the summary's times as local times.
expected_time=$(TZ=UTC date -d @"$epoch" '+%a %b %e %H:%M:%S %Y')
summary=$(TZ=UTC msiinfo suminfo "$msi")
for field in "Created" "Last saved"; do
    grep -qxF "$field: $expected_time" <<<"$summary" ||
        fail "the summary's \"$field\" is not $expected_time: $(grep "^$field:" <<<"$summary")"
done

# A cabinet's file times are DOS dates and times (two seconds apart), taken
# as UTC here as the package was made.
cabinet=$work/quillfen.cab
msiinfo extract "$msi" quillfen.cab >"$cabinet"
read -r year month day hour minute second < <(TZ=UTC date -d @"$epoch" '+%Y %-m %-d %-H %-M %-S')
expected_date=$((((year - 1980) << 9) | (month << 5) | day))
expected_clock=$(((hour << 11) | (minute << 5) | (second / 2)))
number() {
    od -A n -t "u$2" -j "$1" -N "$2" "$cabinet" | tr -d ' '
}
entry=$(number 16 4)
files=$(number 28 2)
[ "$files" -gt 0 ] || fail "the cabinet holds no file"
for ((i = 0; i < files; i++)); do
    # Each entry: size, offset, folder, date, time, attributes, then the
    # NUL-terminated name.
    date=$(number $((entry + 10)) 2)
    clock=$(number $((entry + 12)) 2)
    IFS= read -r -d '' name < <(tail -c +$((entry + 17)) "$cabinet") || true
    [ "$date" = "$expected_date" ] && [ "$clock" = "$expected_clock" ] ||
        fail "the cabinet's $name has the date $date and time $clock, not $expected_date $expected_clock"
    entry=$((entry + 16 + ${#name} + 1))
done
echo "ok: the summary's times and the $files cabinet files' times are SOURCE_DATE_EPOCH ($expected_time UTC)"
rm -rf "$work"
