#!/usr/bin/env bash
# Starts the program on a virtual X display and reads the class X11 gives its
# window, by which the desktop finds the menu entry (its StartupWMClass).
#   window_class_test.sh <program> <desktop entry>
set -euo pipefail
program=$1
entry=$2

for tool in xvfb-run xauth xprop timeout; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/test installs it)"
        exit 77
    fi
done

entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [ -z "$entry_class" ]; then
    echo "FAIL: $entry has no StartupWMClass"
    exit 1
fi

# WM_CLASS(STRING) = "<instance>", "<class>": the class is what entries match.
window_class=$(xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    QT_QPA_PLATFORM=xcb timeout 90 "$1" >/dev/null 2>&1 </dev/null &
    for _ in $(seq 600); do
        if line=$(xprop -name Quillfen WM_CLASS 2>/dev/null); then
            echo "$line" | sed -n "s/^WM_CLASS(STRING) = \"[^\"]*\", \"\([^\"]*\)\"$/\1/p"
            break
        fi
        sleep 0.1
    done
    kill %1 2>/dev/null || true' bash "$program")

echo "window class: ${window_class:-(no window)}; StartupWMClass: $entry_class"
[ "$window_class" = "$entry_class" ]
