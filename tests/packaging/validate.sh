#!/usr/bin/env bash
# Runs a validator on a file; the test is skipped, visibly, without the tool.
#   validate.sh <tool> <arguments>...
set -euo pipefail
if ! command -v "$1" >/dev/null; then
    echo "SKIPPED: $1 is not installed (scripts/test installs it)"
    exit 77
fi
# Hints and pedantic notes are shown but do not fail; warnings and errors do.
"$@"
