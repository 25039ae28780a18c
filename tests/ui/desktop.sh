#!/usr/bin/env bash
# A player's desktop for window tests: a virtual display (Xvfb, the number
# chosen by the server, -displayfd) with a window manager (openbox) that keeps
# a task bar's strip at the bottom of the screen out of the work area and, as
# a desktop's window manager does, closes the active window on Alt+F4.
#
#   desktop.sh <width>x<height> <task bar height> <command> [arguments...]
#
# runs the command on it (DISPLAY set) once the window manager manages
# windows, ends the window manager and the display, and exits with the
# command's status. Sourced, it gives start_desktop and stop_desktop.
set -euo pipefail

# shellcheck source=tools/lib/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/display.sh"
desktop_dir=
desktop_wm=

stop_desktop() {
  [ -z "$desktop_wm" ] || kill "$desktop_wm" 2>/dev/null || true
  [ -z "$desktop_wm" ] || wait "$desktop_wm" 2>/dev/null || true
  desktop_wm=
  stop_virtual_display
  [ -z "$desktop_dir" ] || rm -rf "$desktop_dir"
  desktop_dir=
}

# managed <window>: the window manager has put a frame around the window.
desktop_managed() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "$1"; }

# start_desktop <width>x<height> <task bar height> [Xvfb options...]: exports
# DISPLAY. The options are the server's (-extension GLX: a display without
# OpenGL).
start_desktop() {
  desktop_dir=$(mktemp -d)
  start_virtual_display "$1x24" "${@:3}" || return 1
  local i
  cat >"$desktop_dir/rc.xml" <<RC
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>$2</bottom><left>0</left><right>0</right></margins>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
RC
  openbox --config-file "$desktop_dir/rc.xml" >"$desktop_dir/openbox.log" 2>&1 &
  desktop_wm=$!
  # Openbox announces itself on the root window before it takes the first
  # windows: a window mapped in between stays unmapped. Ready means a window
  # shown now gets its frame.
  for i in $(seq 20); do
    xmessage -name kx-desktop-ready ready >/dev/null 2>&1 &
    local probe=$! id= ready=
    for _ in $(seq 20); do
      sleep 0.1
      id=$(xwininfo -root -tree 2>/dev/null | awk '/"kx-desktop-ready"/ {print $1; exit}') || true
      if [ -n "$id" ] && desktop_managed "$id"; then ready=1; break; fi
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    [ -n "$ready" ] && return 0
  done
  echo "openbox did not manage windows: $(cat "$desktop_dir/openbox.log")" >&2
  return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  trap stop_desktop EXIT
  start_desktop "$1" "$2"
  shift 2
  status=0
  "$@" || status=$?
  exit "$status"
fi
