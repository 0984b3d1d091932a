#!/usr/bin/env bash
# Rebuilds the committed seed corpus with the openssl tool. Decryption seeds
# are one byte of password length, the password, then an encrypted file whose
# key is the one-iteration PBKDF2 that decrypt_file_fuzzer uses.
set -euo pipefail
cd "$(dirname "$0")"
seeds=corpus/decrypt_file_fuzzer
mkdir -p "$seeds" corpus/padding_fuzzer

encrypted_seed() {  # name password content-file
    local name=$1 password=$2 content=$3
    local salt iv key
    salt=$(head -c16 /dev/urandom | xxd -p)
    iv=$(head -c16 /dev/urandom | xxd -p)
    key=$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:"$password" \
            -kdfopt hexsalt:"$salt" -kdfopt iter:1 PBKDF2 | tr -d :)
    {
        printf "\\x$(printf %02x ${#password})"
        printf %s "$password"
        printf %s "$salt$iv" | xxd -r -p
        openssl enc -aes-256-cbc -K "$key" -iv "$iv" -in "$content"
    } > "$seeds/$name"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: > "$scratch/empty"
printf 'fifteen bytes!!' > "$scratch/15"
printf 'sixteen bytes!!!' > "$scratch/16"
head -c 1000 /dev/urandom > "$scratch/1000"

encrypted_seed empty-content pw "$scratch/empty"
encrypted_seed fifteen-bytes "pass word" "$scratch/15"
encrypted_seed sixteen-bytes "$(printf 'p\xc3\xa4ss')" "$scratch/16"
encrypted_seed thousand-bytes secret "$scratch/1000"
# Wrong shapes: 31, 32 and 40 bytes after a two-byte password.
{ printf '\x02pw'; head -c31 /dev/urandom; } > "$seeds/31-bytes"
{ printf '\x02pw'; head -c32 /dev/urandom; } > "$seeds/32-bytes"
{ printf '\x02pw'; head -c40 /dev/urandom; } > "$seeds/40-bytes"

printf '\x01' > corpus/padding_fuzzer/one-byte-of-one
printf 'abc\x03\x03\x03' > corpus/padding_fuzzer/three
printf '\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10\x10' > corpus/padding_fuzzer/whole-block
printf 'abcdefghijklmno\x11' > corpus/padding_fuzzer/value-17
printf 'abcdefghijklmn\x02\x00' > corpus/padding_fuzzer/value-0
printf 'abcdefghijkl\x04\x03\x04\x04' > corpus/padding_fuzzer/one-wrong
