#!/bin/sh
# The program as a user starts it takes away its own core file at start-up:
# its core limit, soft and hard, is 0 while its window is open.
#
#   program_undumpable_test.sh <quillfen>
set -u
QT_QPA_PLATFORM=offscreen "$1" </dev/null >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
limits=""
# Up to a minute, however slow the start: a bound on a hang only.
for _ in $(seq 600); do
    limits=$(awk '/^Max core file size/ { print $5, $6 }' "/proc/$pid/limits" 2>/dev/null)
    [ "$limits" = "0 0" ] && echo "ok: no core file for the running program" && exit 0
    sleep 0.1
done
echo "the running program's core limit (soft, hard): ${limits:-none}" >&2
exit 1
