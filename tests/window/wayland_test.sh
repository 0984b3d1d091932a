#!/usr/bin/env bash
# The program on Wayland, natively: under weston's headless backend with Qt's
# wayland platform, the window asks the compositor for the desktop entry's app
# id and a 500 x 550 window; then one encrypt and one decrypt go through Qt's
# real choosers and boxes on the same compositor. Skips only without weston.
#   wayland_test.sh <program> <window tests> <app id>
set -euo pipefail
program=$1
window_tests=$2
app_id=$3

if ! command -v weston >/dev/null; then
    echo "SKIPPED: weston is not installed (scripts/test installs it)"
    exit 77
fi

work=$(mktemp -d)
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A session of its own: runtime folder (mode 0700, as Wayland requires), home.
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$HOME"
unset DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export WAYLAND_DISPLAY=quillfen-test QT_QPA_PLATFORM=wayland
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
    --width=1024 --height=768 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || { cat "$work/weston.log"; fail "weston did not start"; exit 1; }

echo "== the window, as the compositor is asked for it"
# WAYLAND_DEBUG logs each request the program sends. Qt draws the window's
# frame itself on weston, which has none of its own; without that frame the
# window's geometry is its content's.
WAYLAND_DEBUG=1 QT_WAYLAND_DISABLE_WINDOWDECORATION=1 "$program" >/dev/null 2>"$work/program.log" &
program_pid=$!
for _ in $(seq 200); do
    grep -q 'set_window_geometry' "$work/program.log" && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill "$program_pid" 2>/dev/null || fail "the program did not keep running: $(grep -v '^\[' "$work/program.log" | head -5)"
wait "$program_pid" 2>/dev/null || true
# Debian 12's libwayland prints an object as xdg_toplevel@15, Debian 13's as xdg_toplevel#15.
app_ids=$(sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/program.log" | sort -u)
geometry=$(sed -n 's/.*xdg_surface[@#][0-9]*\.set_window_geometry(\(.*\))$/\1/p' "$work/program.log" | tail -1)
echo "app id: ${app_ids:-(none)}; window geometry: ${geometry:-(none)}"
[ "$app_ids" = "$app_id" ] || fail "app id is not $app_id"
[ "$geometry" = "0, 0, 500, 550" ] || fail "window is not 500 x 550"

echo "== an encrypt and a decrypt through Qt's choosers and boxes"
# weston's headless backend has no input seat, and Qt 6.4's Wayland
# text-input code follows a null seat when it draws a text cursor, so input
# methods are off here. A desktop's compositor always has a seat: the same
# tests pass on weston's X11 backend, which has one, with input methods on.
# A bounded wait, well inside ctest's timeout: should the tests hang (Qt 6.4's
# Wayland client has deadlocked in its teardown before, which is why the tests
# end at once after their last one), this fails with both processes' stacks.
QT_IM_MODULE=none "$window_tests" \
    --gtest_filter='RealChoosers.*:RealDialogs.*' >"$work/tests.log" 2>&1 &
tests_pid=$!
for _ in $(seq 1200); do
    kill -0 "$tests_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$tests_pid" 2>/dev/null; then
    fail "the window tests did not exit within 120 s on Wayland; their last lines:"
    tail -5 "$work/tests.log"
    if command -v gdb >/dev/null; then
        echo "-- the tests' threads:"
        gdb -p "$tests_pid" -batch -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)' || true
        echo "-- weston's threads:"
        gdb -p "$weston_pid" -batch -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)' || true
    fi
    kill -9 "$tests_pid" 2>/dev/null || true
    wait "$tests_pid" 2>/dev/null || true
elif ! wait "$tests_pid"; then
    fail "the window tests failed on Wayland: $(grep -E 'Failure|FAILED' "$work/tests.log" | head -5)"
fi
grep -E '^\[  (PASSED|FAILED) ' "$work/tests.log" || true
[ "$failures" -eq 0 ]
