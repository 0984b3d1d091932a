#!/bin/sh
# Makes, from the Unix side of Wine's drive Z:, names that a Linux file
# system stores and Windows cannot: a ':' and a '\' in a name. The Windows
# tests (WindowsForeignNames in windows_literal_names_test.cpp) add the
# rest. Each tree is made at a short path and at one beyond 260 characters.
#
#   foreign_names.sh <folder>
set -eu
top=$1
rm -rf "$top"
repeat() {
    printf "%${2}s" "" | tr ' ' "$1"
}
deep=$top/$(repeat a 100)/$(repeat b 100)/$(repeat c 60)
for base in "$top/short" "$deep"; do
    mkdir -p "$base/in/odd:folder" "$base/sealed" "$base/sealed-around/out"
    printf 'colon' >"$base/in/z:x.txt"
    printf 'backslash' >"$base/in/back\\slash.txt"
    printf 'inside' >"$base/in/odd:folder/inner.txt"
    printf 'colon' >"$base/sealed/z:x.txt.enc"
    printf 'backslash' >"$base/sealed/back\\slash.txt.enc"
    printf 'backslash' >"$base/sealed-around/out/back\\slash.txt.enc"
done
mkdir -p "$top/current"
