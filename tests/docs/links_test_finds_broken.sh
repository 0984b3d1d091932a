#!/usr/bin/env bash
# The link check itself: on a fixture with every kind of link it reads, it
# names exactly the broken ones and fails.
#   links_test_finds_broken.sh <links_test.sh> <fixture folder>
set -euo pipefail
check=$1
found=$(mktemp)
trap 'rm -f "$found"' EXIT
cd "$2"
status=0
bash "$check" a.md >"$found" || status=$?
if [ "$status" -ne 1 ]; then
    echo "FAIL: the check exited with $status, not 1"
    cat "$found"
    exit 1
fi
diff -u expected.txt "$found"
