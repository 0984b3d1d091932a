#!/usr/bin/env bash
# Builds the .deb and its -dbgsym package twice with dpkg-buildpackage from
# the commit checked out in the source folder, each time from a clone of its
# own in another folder (of another depth), one after the other, with
# another umask and time zone, and compares the packages byte for byte.
# Uncommitted changes are not part of the test.
#   deb_reproducible_test.sh <source folder>
set -euo pipefail
source=$1

for tool in git dpkg-buildpackage dh cmake ninja dpkg-deb sha256sum; do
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
# The time comes from debian/changelog, as dpkg-buildpackage sets it for
# anyone who builds the package.
unset SOURCE_DATE_EPOCH

# Builds the packages from a fresh clone in folder $1, with umask $2 and
# time zone $3; dpkg-buildpackage writes them into $1, beside the clone.
build_packages() {
    local folder=$1 mask=$2 zone=$3
    mkdir -p "$folder"
    git clone --quiet --no-hardlinks --no-checkout "$source" "$folder/src"
    git -C "$folder/src" checkout --quiet --detach "$commit"
    if ! (cd "$folder/src" && umask "$mask" && export TZ=$zone &&
          DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc -b) >"$folder/log" 2>&1; then
        tail -n 40 "$folder/log" >&2
        exit 1
    fi
}

first=$work/a
second=$work/second/built/elsewhere
build_packages "$first" 022 UTC
sleep 1
build_packages "$second" 002 Pacific/Chatham
differ=0
for package in quillfen quillfen-dbgsym; do
    one=$(echo "$first/${package}_"*.deb)
    other=$(echo "$second/${package}_"*.deb)
    sha256sum "$one" "$other"
    if ! cmp -s "$one" "$other"; then
        echo "FAIL: two builds of $commit give two $package packages"
        for deb in "$one" "$other"; do
            dpkg-deb -c "$deb" >"$deb.list"
            mkdir "$deb.tree" && dpkg-deb -x "$deb" "$deb.tree"
        done
        diff "$one.list" "$other.list" || true
        diff -r "$one.tree" "$other.tree" || true
        differ=1
    fi
done
if [ "$differ" -ne 0 ]; then
    echo "(diffoscope shows the differences inside the files)"
    exit 1
fi
echo "ok: both builds give the same packages"
