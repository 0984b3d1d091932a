#!/usr/bin/env bash
# .enc files cross between the Windows build (under Wine) and the Linux build,
# both ways, and between the Windows build and the openssl tool, both ways:
# each folder run goes through the window's own encrypt and decrypt paths
# (quillfen_folder_run, its choosers answered from the command line). A run
# writes every file of the tree straight into the output folder, so the
# tree's names are all different.
#
#   enc_files_cross.sh <wine64> <quillfen_folder_run.exe> <Linux quillfen_folder_run> <scratch folder>
#
# WINEPREFIX and the rest of Wine's environment come from the caller.
set -euo pipefail
wine64=$1
windows_run=$2
linux_run=$3
scratch=$4
password='Grüße aus Wien 🔒'

fail() {
    echo "enc_files_cross: $*" >&2
    exit 1
}

# The Windows name of a Unix path: Wine's drive Z: is the Unix root.
windows_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

windows() {
    local direction=$1 input=$2 output=$3
    mkdir -p "$output"
    "$wine64" "$windows_run" "$direction" "$(windows_path "$input")" "$(windows_path "$output")" \
        "$password" </dev/null >"$scratch/boxes" 2>&1 ||
        fail "the Windows build did not $direction $input: $(cat "$scratch/boxes")"
}

linux() {
    local direction=$1 input=$2 output=$3
    mkdir -p "$output"
    QT_QPA_PLATFORM=offscreen "$linux_run" "$direction" "$input" "$output" "$password" \
        </dev/null >"$scratch/boxes" 2>&1 ||
        fail "the Linux build did not $direction $input: $(cat "$scratch/boxes")"
}

hex() {
    od -An -v -tx1 | tr -d ' \n'
}

openssl_key() {
    local salt_hex=$1
    openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt hexpass:"$(printf %s "$password" | hex)" \
        -kdfopt hexsalt:"$salt_hex" -kdfopt iter:100000 PBKDF2 | tr -d ':\n' | tr 'A-F' 'a-f'
}

# Every .enc file in $1 opened by the openssl tool into $2.
openssl_decrypt_folder() {
    local file salt iv name
    mkdir -p "$2"
    for file in "$1"/*.enc; do
        name=$(basename "$file" .enc)
        salt=$(head -c 16 "$file" | hex)
        iv=$(head -c 32 "$file" | tail -c 16 | hex)
        tail -c +33 "$file" | openssl enc -d -aes-256-cbc -K "$(openssl_key "$salt")" -iv "$iv" \
            >"$2/$name" || fail "openssl cannot decrypt $file"
    done
}

# Every file below $1 sealed by the openssl tool, salt and IV in front, into $2.
openssl_encrypt_tree() {
    local file salt iv
    mkdir -p "$2"
    find "$1" -type f | while IFS= read -r file; do
        salt=$(openssl rand -hex 16)
        iv=$(openssl rand -hex 16)
        {
            printf %s "$salt$iv" | xxd -r -p
            openssl enc -aes-256-cbc -K "$(openssl_key "$salt")" -iv "$iv" <"$file"
        } >"$2/$(basename "$file").enc"
    done
}

# The folder $2 holds every file of the tree $1, byte for byte, and no other.
holds_the_tree() {
    local file
    [ "$(find "$2" -type f | wc -l)" = "$(find "$1" -type f | wc -l)" ] ||
        fail "$2 does not hold as many files as $1"
    find "$1" -type f | while IFS= read -r file; do
        cmp -s "$file" "$2/$(basename "$file")" || fail "$2 differs from $file"
    done
}

rm -rf "$scratch"
mkdir -p "$scratch/plain/Urlaub 2024/leer" "$scratch/plain/Dokumente"
head -c 1048579 /dev/urandom >"$scratch/plain/Urlaub 2024/IMG_0001.jpg"
printf 'sixteen bytes!!\n' >"$scratch/plain/Dokumente/exactly a block.txt"
printf 'Brief an Ana, ü und 文件\r\n' >"$scratch/plain/Dokumente/Brief.txt"
: >"$scratch/plain/empty"

windows encrypt "$scratch/plain" "$scratch/by-windows"
[ "$(find "$scratch/by-windows" -type f -name '*.enc' | wc -l)" = 4 ] ||
    fail "the Windows build did not write four .enc files"
linux decrypt "$scratch/by-windows" "$scratch/windows-to-linux"
holds_the_tree "$scratch/plain" "$scratch/windows-to-linux"
openssl_decrypt_folder "$scratch/by-windows" "$scratch/windows-to-openssl"
holds_the_tree "$scratch/plain" "$scratch/windows-to-openssl"

linux encrypt "$scratch/plain" "$scratch/by-linux"
windows decrypt "$scratch/by-linux" "$scratch/linux-to-windows"
holds_the_tree "$scratch/plain" "$scratch/linux-to-windows"
openssl_encrypt_tree "$scratch/plain" "$scratch/by-openssl"
windows decrypt "$scratch/by-openssl" "$scratch/openssl-to-windows"
holds_the_tree "$scratch/plain" "$scratch/openssl-to-windows"

rm -rf "$scratch"
echo "ok: .enc files cross between the Windows build, the Linux build and openssl, both ways"
