#!/usr/bin/env bash
# The manual page's recipe for decrypting without Quillfen, taken from the
# page as built and run as written on a file that the openssl tool made
# (tests/data/golden.txt.enc), gives the plaintext back; the password goes
# in where the recipe asks for it, never on a command line.
#   man_recipe_test.sh <manual page> <test data folder>
set -euo pipefail
page=$1
data=$2
for tool in openssl python3 setsid; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example block of DECRYPTING WITHOUT QUILLFEN, with roff's escapes for
# the dash and the backslash undone.
sed -n '/^\.SH DECRYPTING WITHOUT QUILLFEN/,/^\.SH /p' "$page" |
    sed -n '/^\.RS$/,/^\.RE$/p' | sed '1d;$d' |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g' >"$work/recipe.sh"
echo "== the recipe"
cat "$work/recipe.sh"
if grep -q 'PASSWORD\|pass:' "$work/recipe.sh"; then
    echo "FAIL: the recipe puts the password on a command line"
    exit 1
fi
cp "$data/golden.txt.enc" "$work/photo.jpg.enc"
# No terminal (setsid), so the password prompt reads standard input.
(cd "$work" && printf '%s\n' 'grüne Brücke' | setsid bash -e recipe.sh 2>"$work/err") ||
    { cat "$work/err"; echo "FAIL: the recipe failed"; exit 1; }
cmp "$work/photo.jpg" "$data/golden.txt" && echo "ok: the plaintext is back"
