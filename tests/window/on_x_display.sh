#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, inside a D-Bus session of
# its own as a desktop session has one (GTK keeps its settings through it, in
# dconf), with openbox managing the windows when asked. A missing tool skips.
#   on_x_display.sh [--openbox] <command>...
set -euo pipefail
window_manager=
if [ "${1:-}" = --openbox ]; then
    window_manager=openbox
    shift
fi
for tool in xvfb-run xauth dbus-run-session $window_manager; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/test installs it)"
        exit 77
    fi
done
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    dbus-run-session -- bash -c '
        if [ -n "$1" ]; then
            # Openbox claims the display (and answers wmctrl -m) before it
            # has finished starting: a window mapped in between is never
            # managed. It runs its --startup command once it is done, and
            # that command writes to openbox'"'"'s own output, read here; the
            # pipe ends at once if openbox exits first. The read end stays
            # open so that anything openbox writes later cannot stop it.
            exec 3< <(exec "$1" --startup "echo ready" 2>/dev/null)
            line=
            while [ "$line" != ready ]; do
                if ! read -r line <&3; then
                    echo "$1 exited before it was ready" >&2
                    exit 1
                fi
            done
        fi
        shift
        "$@"' bash "$window_manager" "$@"
