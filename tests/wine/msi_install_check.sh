#!/usr/bin/env bash
# Installs Quillfen's MSI into a new Wine prefix the way an administrator
# does, silently, and checks what a user then finds: Program Files\Quillfen
# holding exactly the files of the ZIP, byte for byte; a Start-menu shortcut
# to the installed quillfen.exe with the program's icon; the entry in the
# installed programs with name, version, publisher, size and folder, and the
# product's icon kept where that list finds it; the installed program's
# window with its picture (window_rows_check.sh, on the X display in
# DISPLAY). Then a newer version goes over it and replaces it, the older
# one is refused over the newer, and uninstalling the newer leaves the
# prefix's files and registry as they were before the first installation.
#
#   msi_install_check.sh <quillfen.msi> <newer.msi> <unpacked ZIP folder> <quillfen.ico>
#                        <wine64> <Wine prefix> <screenshot.png>
#
# WINESERVER is the path of wineserver64, as for window_rows_check.sh.
set -euo pipefail
msi=$1
newer_msi=$2
zip_folder=$3
icon=$4
wine64=$5
export WINEPREFIX=$(realpath -m "$6")
screenshot=$7
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
wineserver=${WINESERVER:?the path of wineserver64}
here=$(dirname "$0")

fail() {
    echo "msi_install_check: $*" >&2
    exit 1
}

wine() {
    "$wine64" "$@" </dev/null
}

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# However it ends, nothing of Wine's is left writing into the prefix.
trap '"$wineserver" -k 2>/dev/null || true' EXIT
wine wineboot --init >/dev/null 2>&1
"$wineserver" -w
drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Quillfen

msi_property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}
# The form of a GUID that Windows Installer's registry keys are named by:
# each of its first three groups reversed, then each byte's two digits
# swapped.
packed_guid() {
    local hex=${1//[\{\}-]/} packed= i
    for i in 7 6 5 4 3 2 1 0 11 10 9 8 15 14 13 12; do
        packed+=${hex:i:1}
    done
    for ((i = 16; i < 32; i += 2)); do
        packed+=${hex:i+1:1}${hex:i:1}
    done
    echo "$packed"
}
product_code=$(msi_property "$msi" ProductCode)
newer_product_code=$(msi_property "$newer_msi" ProductCode)
upgrade_code=$(msi_property "$msi" UpgradeCode)
version=$(msi_property "$msi" ProductVersion)
[ -n "$product_code" ] && [ -n "$upgrade_code" ] || fail "$msi has no product or upgrade code"
[ "$product_code" != "$newer_product_code" ] || fail "both versions have the product code $product_code"
[ "$upgrade_code" = "$(msi_property "$newer_msi" UpgradeCode)" ] || fail "the versions' upgrade codes differ"
traces="quillfen"
for code in "$product_code" "$newer_product_code" "$upgrade_code"; do
    traces+="|${code//[\{\}]/}|$(packed_guid "$code")"
done

# Everything in the prefix's drive and registry that names the program, its
# product codes or its upgrade code.
drive_listing() {
    (cd "$drive" && find . | LC_ALL=C sort)
}
registry_traces() {
    local hive
    for hive in HKLM HKU; do
        wine reg query "$hive" /s 2>/dev/null | grep -i -E "$traces" || true
    done
}
# Wine's reg writes its errors to standard output.
uninstall_entry() {
    local entry
    if entry=$(wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" 2>/dev/null); then
        tr -d '\r' <<<"$entry"
    fi
}

before_files=$(drive_listing)
before_registry=$(registry_traces)
[ -z "$before_registry" ] || fail "the new prefix already names Quillfen: $before_registry"

wine msiexec /i "Z:$(realpath "$msi")" /qn || fail "msiexec /i failed with $?"
diff -r "$zip_folder" "$installed" >/dev/null || fail "Program Files\\Quillfen differs from the ZIP: $(diff -r -q "$zip_folder" "$installed")"

# Per machine the shortcut belongs in the common Start menu; Wine 8 puts it
# into the user's, so either counts, but only one.
mapfile -t shortcuts < <(find "$drive/ProgramData/Microsoft/Windows/Start Menu" \
    "$drive"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu -name '*.lnk' 2>/dev/null)
[ "${#shortcuts[@]}" = 1 ] && [ "$(basename "${shortcuts[0]}")" = Quillfen.lnk ] ||
    fail "Start-menu shortcuts: ${shortcuts[*]:-none}, not one Quillfen.lnk"
# A shell link holds its target's path in 8-bit characters, its working
# folder and icon in UTF-16.
strings -a "${shortcuts[0]}" | grep -qxF 'C:\Program Files\Quillfen\quillfen.exe' ||
    fail "Quillfen.lnk does not point at C:\\Program Files\\Quillfen\\quillfen.exe"
shortcut_icon=$(strings -a -el "${shortcuts[0]}" | grep -o -i 'C:\\.*\.ico$' || true)
[ -n "$shortcut_icon" ] || fail "Quillfen.lnk has no icon"
icon_file=$(wine winepath -u "$shortcut_icon" 2>/dev/null)
cmp -s "$icon" "$icon_file" || fail "the shortcut's icon $shortcut_icon is not quillfen.ico"

entry=$(uninstall_entry "$product_code")
for value in "DisplayName    REG_SZ    Quillfen" "DisplayVersion    REG_SZ    $version" \
    "Publisher    REG_SZ    Quillfen maintainers"; do
    grep -qF "$value" <<<"$entry" || fail "the installed programs' entry lacks \"$value\": $entry"
done
# The size shown is that of the installed files, in KiB.
size=$(find "$installed" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int((bytes + 1023) / 1024) }')
for value in "InstallLocation    REG_SZ    C:\\Program Files\\Quillfen\\" "Size    REG_SZ    $size"; do
    grep -qxF "    $value" <<<"$entry" || fail "the installed programs' entry lacks \"$value\": $entry"
done
# Windows Installer keeps the product's icon (ARPPRODUCTICON) as a file of
# its own, named under the product's key, for the installed programs list.
product_icon=$(wine reg query "HKLM\\Software\\Classes\\Installer\\Products\\$(packed_guid "$product_code")" \
    /v ProductIcon 2>/dev/null | tr -d '\r' | sed -n 's/^ *ProductIcon *REG_SZ *//p')
[ -n "$product_icon" ] || fail "the installed product has no ProductIcon"
cmp -s "$icon" "$(wine winepath -u "$product_icon" 2>/dev/null)" ||
    fail "the installed product's icon $product_icon is not quillfen.ico"
echo "ok: installed Quillfen $version into C:\\Program Files\\Quillfen, shortcut ${shortcuts[0]#"$drive"/}," \
     "$size KiB, icon $product_icon"

# window_rows_check.sh starts the prefix's server on this display itself.
"$wineserver" -w
bash "$here/window_rows_check.sh" "$installed/quillfen.exe" "$screenshot" "$wine64" "$WINEPREFIX" >/dev/null
echo "ok: the installed quillfen.exe shows its window"

wine msiexec /i "Z:$(realpath "$newer_msi")" /qn || fail "msiexec /i of the newer version failed with $?"
[ -z "$(uninstall_entry "$product_code")" ] || fail "the newer version left $product_code installed"
grep -qF "DisplayName    REG_SZ    Quillfen" <<<"$(uninstall_entry "$newer_product_code")" ||
    fail "the newer version is not in the installed programs"
diff -r "$zip_folder" "$installed" >/dev/null || fail "after the upgrade Program Files\\Quillfen differs from the ZIP"
echo "ok: the newer version replaced it"

if wine msiexec /i "Z:$(realpath "$msi")" /qn; then
    fail "the older version went over the newer one"
fi
[ -z "$(uninstall_entry "$product_code")" ] && [ -n "$(uninstall_entry "$newer_product_code")" ] ||
    fail "refusing the older version changed what is installed"
diff -r "$zip_folder" "$installed" >/dev/null || fail "refusing the older version changed Program Files\\Quillfen"
echo "ok: the older version is refused over the newer one"

wine msiexec /x "Z:$(realpath "$newer_msi")" /qn || fail "msiexec /x failed with $?"
"$wineserver" -w
# Windows keeps C:\Windows\Installer whatever is installed; Wine makes it
# with the first installation.
left_files=$(diff <(echo "$before_files") <(drive_listing) | grep -v -x -F '> ./windows/Installer' |
    grep '^[<>]' || true)
[ -z "$left_files" ] || fail "uninstalling changed the prefix's files: $left_files"
left_registry=$(registry_traces)
[ -z "$left_registry" ] || fail "uninstalling left in the registry: $left_registry"
echo "ok: uninstalled: no file, shortcut or registry entry left"
"$wineserver" -w
