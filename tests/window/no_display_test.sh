#!/usr/bin/env bash
# Started with no display at all, the program says so in one line on standard
# error and exits with status 1, where Qt alone would abort (status 134) with
# lines meant for a developer. Each way of naming a display or a platform
# counts as one: DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, -platform.
#   no_display_test.sh <program>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
    "$program" >"$work/out" 2>"$work/err" </dev/null
status=$?
set -e
echo "status $status; standard error:"
cat "$work/err"
expected="quillfen: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"
if [ "$status" -ne 1 ]; then
    echo "FAIL: exit status $status, not 1"
    failures=$((failures + 1))
fi
if [ "$(cat "$work/err")" != "$expected" ] || [ "$(wc -l <"$work/err")" -ne 1 ]; then
    echo "FAIL: standard error is not the one line: $expected"
    failures=$((failures + 1))
fi
if [ -s "$work/out" ]; then
    echo "FAIL: standard output is not empty"
    failures=$((failures + 1))
fi

# A platform named on the command line is Qt's to open: the window comes up
# offscreen, which `-platform offscreen` then shows by the program still
# running when it is told to stop (timeout's 124); a refusal would have
# ended it with status 1 at once.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
    timeout 5 "$program" -platform offscreen >/dev/null 2>"$work/err2" </dev/null
status=$?
set -e
if [ "$status" -ne 124 ]; then
    echo "FAIL: with -platform offscreen the program ended with status $status:"
    cat "$work/err2"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
