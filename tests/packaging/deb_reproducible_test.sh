#!/usr/bin/env bash
# Builds the .deb twice from the commit checked out in the source folder, each
# time from a clone of its own in another folder (of another depth), one
# after the other, with another umask and time zone, and compares the two
# packages byte for byte. Uncommitted changes are not part of the test.
#   deb_reproducible_test.sh <source folder>
set -euo pipefail
source=$1

for tool in git cmake ninja dpkg-deb sha256sum; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/test installs it)"
        exit 77
    fi
done
if ! git -C "$source" rev-parse --verify --quiet HEAD >/dev/null; then
    echo "SKIPPED: $source is not a git work tree with a commit"
    exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
echo "commit: $(git -C "$source" log -1 --format='%h %s')"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The time comes from the commit, as it does for anyone who builds it.
unset SOURCE_DATE_EPOCH

# Prints the path of the package built from a fresh clone in folder $1,
# with umask $2 and time zone $3.
build_package() {
    local folder=$1 mask=$2 zone=$3
    mkdir -p "$folder"
    git clone --quiet --no-hardlinks --no-checkout "$source" "$folder/src"
    git -C "$folder/src" checkout --quiet --detach "$commit"
    if ! (umask "$mask" && export TZ=$zone &&
          cmake -S "$folder/src" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DQUILLFEN_WITH_TESTS=OFF -DQUILLFEN_WITH_BENCH=OFF &&
          cmake --build "$folder/build" --parallel 4 --target package) >"$folder/log" 2>&1; then
        tail -n 40 "$folder/log" >&2
        exit 1
    fi
    echo "$folder"/build/quillfen_*.deb
}

first=$(build_package "$work/a" 022 UTC)
sleep 1
second=$(build_package "$work/second/built/elsewhere" 002 Pacific/Chatham)
sha256sum "$first" "$second"
if ! cmp -s "$first" "$second"; then
    echo "FAIL: two builds of $commit differ"
    for deb in "$first" "$second"; do
        dpkg-deb -c "$deb" >"$deb.list"
        mkdir "$deb.tree" && dpkg-deb -x "$deb" "$deb.tree"
    done
    diff "$first.list" "$second.list" || true
    diff -r "$first.tree" "$second.tree" || true
    echo "(diffoscope shows the differences inside the files)"
    exit 1
fi
echo "ok: both builds give the same package"
