#!/usr/bin/env bash
# Checks the ZIP's NOTICES.txt against what is shipped and what was linked:
# - every file of the package is named in it (by its path, its name, or a
#   pattern such as translations\qtbase_*.qm), and every file of the package
#   it names (licences\…, sources\…, the DLLs) is there; no field is unfilled;
# - every input the linker took into quillfen.exe (its link map) is accounted
#   for: an import library's DLL is shipped or is Windows' own, a file of a
#   Debian package has that package named, any other library (libcrypto,
#   Qt's entry point) is named by its file name;
# - the source archive it names lies beside the ZIP with that SHA-256, is of
#   the commit it names, holds exactly the files git lists in the source tree
#   with their contents, and its scripts/windows-qt.sh is the one shipped.
#
#   notices_check.sh <ZIP> <quillfen.map> <dlltool> <source tree>
set -euo pipefail
zip=$(realpath "$1")
link_map=$(realpath "$2")
dlltool=$3
source_tree=$(realpath "$4")

fail() {
    echo "notices_check: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work/zip"
package=$(basename "$zip" .zip)
top=$work/zip/$package
notices=$(tr -d '\r' <"$top/NOTICES.txt")
! grep -q '@' <<<"$notices" || fail "unfilled fields: $(grep '@' <<<"$notices")"

# The names NOTICES.txt gives of package files, with / for \.
mapfile -t named < <(grep -o -E '[A-Za-z0-9_.+*\\-]+\.(dll|exe|txt|png|qm|sh)\b' <<<"$notices" |
    tr '\\' '/' | sort -u)
mapfile -t shipped < <(cd "$top" && find . -type f -printf '%P\n' | LC_ALL=C sort)
for file in "${shipped[@]}"; do
    [ "$file" != NOTICES.txt ] || continue
    found=
    for name in "${named[@]}"; do
        # shellcheck disable=SC2053 # a name may be a pattern
        if [[ $file == $name ]] || [[ $(basename "$file") == "$name" ]]; then
            found=yes
            break
        fi
    done
    [ -n "$found" ] || fail "NOTICES.txt does not name the shipped $file"
done
for name in "${named[@]}"; do
    compgen -G "$top/$name" >/dev/null || [ -n "$(find "$top" -name "$name" -print -quit)" ] ||
        fail "NOTICES.txt names $name, which the package does not hold"
done
echo "ok: NOTICES.txt names all ${#shipped[@]} files of the package, and the package holds every file it names"

# What the linker took into quillfen.exe.
dlls_shipped=$(cd "$top" && find . -iname '*.dll' -printf '%f\n' | tr '[:upper:]' '[:lower:]')
checked=0
while read -r input; do
    case $input in
    /*) ;;
    *) continue ;; # the project's own objects and libraries, in the build folder
    esac
    input=$(realpath "$input")
    if owner=$(dpkg-query --search "$input" 2>/dev/null); then
        package_name=${owner%%:*}
        grep -qF "$package_name " <<<"$notices" ||
            fail "quillfen.exe links $input from $package_name, which NOTICES.txt does not name"
    elif dll=$("$dlltool" --identify "$input" 2>/dev/null); then
        grep -qx -F "$(tr '[:upper:]' '[:lower:]' <<<"$dll")" <<<"$dlls_shipped" ||
            fail "quillfen.exe imports $dll through $input, which the package does not ship"
    else
        grep -qF "$(basename "$input")" <<<"$notices" ||
            fail "quillfen.exe links $input, which NOTICES.txt does not name"
    fi
    checked=$((checked + 1))
done < <(sed -n 's/^LOAD //p' "$link_map" | sort -u)
[ "$checked" -gt 0 ] || fail "$link_map lists no input from outside the build"
echo "ok: NOTICES.txt accounts for the $checked libraries and objects from outside the build linked into quillfen.exe"

# The source archive, beside the ZIP.
archive_name=$(grep -A 1 -x 'Source: the file' <<<"$notices" | tail -n 1 | tr -d ' ')
archive_hash=$(grep -A 2 -x 'Source: the file' <<<"$notices" | sed -n 's/^ *SHA-256 //p')
archive=$(dirname "$zip")/$archive_name
[ -f "$archive" ] || fail "the source archive $archive_name is not beside $zip"
[ "$(sha256sum "$archive" | cut -d ' ' -f 1)" = "$archive_hash" ] ||
    fail "$archive does not have the SHA-256 NOTICES.txt gives, $archive_hash"
commit=$(git -C "$source_tree" rev-parse HEAD)
grep -q -E "^ *commit $commit( with changes not yet committed)?,$" <<<"$notices" ||
    fail "NOTICES.txt does not give the source tree's commit $commit"
mkdir "$work/source"
tar -xzf "$archive" -C "$work/source"
[ "$(ls "$work/source")" = "${archive_name%-source.tar.gz}" ] ||
    fail "$archive_name does not hold one folder ${archive_name%-source.tar.gz}: $(ls "$work/source")"
unpacked=$work/source/${archive_name%-source.tar.gz}
in_archive=$(cd "$unpacked" && find . -type f -printf '%P\n' | LC_ALL=C sort)
in_tree=$(git -C "$source_tree" -c core.quotePath=false ls-files --cached --others --exclude-standard |
    while read -r file; do [ -e "$source_tree/$file" ] && echo "$file"; done | LC_ALL=C sort -u)
[ "$in_archive" = "$in_tree" ] ||
    fail "$archive_name and the source tree hold different files: $(diff <(echo "$in_archive") <(echo "$in_tree") | head)"
while read -r file; do
    cmp -s "$unpacked/$file" "$source_tree/$file" || fail "$archive_name holds another $file than the source tree"
done <<<"$in_tree"
cmp -s "$unpacked/scripts/windows-qt.sh" "$top/sources/windows-qt.sh" ||
    fail "sources\\windows-qt.sh is not the source's scripts/windows-qt.sh"
echo "ok: $archive_name ($(du -k "$archive" | cut -f 1) KiB) is the source tree of commit $commit, as NOTICES.txt says"
