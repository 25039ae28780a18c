#!/usr/bin/env bash
# Installs what is missing, builds the launcher (release), lays out the
# program folder (the executable with the data tree beside it) and starts it.
#
# Without a display (DISPLAY unset, or no X server answers) the launcher is
# started on a virtual display (Xvfb); a screenshot of it is saved and its
# path printed.
#
# Environment:
#   KX_BUILD_DIR        build folder (default: build/release, the "release" preset's)
#   KX_SCREENSHOT       where the screenshot goes (default: <build folder>/kx-launcher-screenshot.png)
#   KX_SCREENSHOT_ONLY  1: end the launcher once the screenshot is saved
#   KX_RUN_SECONDS      on the virtual display, end the launcher after this many
#                       seconds (default: it runs until it is closed or Ctrl-C)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

build_dir=${KX_BUILD_DIR:-build/release}
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target kx-launcher kx_data
program=$build_dir/kx-launcher
echo "Program folder: $build_dir (kx-launcher with data/ beside it)"

display_answers() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if display_answers; then
    exec "$program"
fi

if [ -n "${DISPLAY:-}" ]; then
    echo "No display available (no X server answers on DISPLAY=$DISPLAY)."
else
    echo "No display available (DISPLAY is unset)."
fi
echo "Starting the launcher on a virtual display (Xvfb) instead."

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
launcher_pid=
stop() {
    [ -z "$launcher_pid" ] || { kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null || true; }
    stop_virtual_display
}
trap stop EXIT
trap 'exit 130' INT TERM

start_virtual_display 1024x768x24
display_answers || { echo "Xvfb does not answer on $DISPLAY" >&2; exit 1; }

"$program" &
launcher_pid=$!

# Wait for the main window, then give the first poll time to show.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"KX Launcher 0.1b"' && break
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$launcher_pid" 2>/dev/null; then
    wait "$launcher_pid" && status=0 || status=$?
    launcher_pid=
    echo "The launcher ended before its window showed (exit code $status)."
    exit "$status"
fi
sleep 1.5

shot=${KX_SCREENSHOT:-$build_dir/kx-launcher-screenshot.png}
import -window root "$shot"
echo "Screenshot of the launcher on $DISPLAY: $(realpath "$shot")"

if [ "${KX_SCREENSHOT_ONLY:-0}" = 1 ]; then
    exit 0
fi

if [ -n "${KX_RUN_SECONDS:-}" ]; then
    echo "The launcher runs for $KX_RUN_SECONDS seconds."
    for _ in $(seq "$KX_RUN_SECONDS"); do
        kill -0 "$launcher_pid" 2>/dev/null || break
        sleep 1
    done
else
    echo "The launcher runs on $DISPLAY until it is closed; Ctrl-C ends it."
    wait "$launcher_pid" || true
    launcher_pid=
fi
