#!/usr/bin/env bash
# The menu entry passes desktop-file-validate and says that the program has
# one main window (SingleMainWindow, a key of version 1.5 of the desktop
# entry format: a desktop then offers no "New Window" for it).
#   desktop_entry_test.sh <desktop entry>
set -euo pipefail
entry=$1
if ! command -v desktop-file-validate >/dev/null; then
    echo "SKIPPED: desktop-file-validate is not installed (scripts/test installs it)"
    exit 77
fi
grep -qx 'SingleMainWindow=true' "$entry" || { echo "FAIL: no SingleMainWindow=true"; exit 1; }

set +e
report=$(desktop-file-validate "$entry" 2>&1)
set -e
echo "$report"
# desktop-file-utils before 0.27 (Debian 12 has 0.26) knows the entry format
# up to version 1.4 and takes the one key of 1.5 the entry uses for a
# misspelt extension; that error alone is forgiven there. Hints do not fail.
version=$(dpkg-query -W -f='${Version}' desktop-file-utils 2>/dev/null || echo 0)
errors=$(echo "$report" | grep -E ': (error|warning): ' || true)
if dpkg --compare-versions "$version" lt 0.27; then
    errors=$(echo "$errors" | grep -v 'contains key "SingleMainWindow"' || true)
fi
if [ -n "$errors" ]; then
    echo "FAIL: desktop-file-validate $version reports:"
    echo "$errors"
    exit 1
fi
