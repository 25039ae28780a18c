#!/usr/bin/env bash
# What a player sees of a game that play starts in Debian's DOSBox: the
# launcher (Qt's xcb platform) on a desktop with a window manager (openbox)
# and a task bar's strip, on a virtual display that offers other modes as
# well; a real click on play of row 5, whose game is PICTURE.COM (under the
# game's program name), in the shipped configuration. Then check_play of
# picture-lib.sh: the picture's size, shape and pixels at full screen and in
# the window, the mouse, the screen's mode. With "no-opengl" the display has
# no OpenGL (no GLX): DOSBox must show the game all the same. Screenshots and
# the timeline are kept in the output folder.
#
#   picture.sh <build folder> <output folder> <picture-probe> <PICTURE.COM> <width>x<height> [no-opengl]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine/window-lib.sh"
source "$here/../ui/desktop.sh"
source "$here/picture-lib.sh"
picture_arguments "$@"
begin_checks "$2"
launcher_pid=

# DOSBox started by this check's play: in the check's DOSBox folder.
dosbox_pids() {
  local pid
  for pid in $(pgrep -x dosbox); do
    [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$folder/data/_dosbox" ] && echo "$pid"
  done
  return 0
}
end_play() {
  local pids
  pids=$(dosbox_pids)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  [ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
  [ -z "$launcher_pid" ] || wait "$launcher_pid" 2>/dev/null || true
  [ -z "$pids" ] || wait_for 10 bash -c "! kill -0 ${pids//$'\n'/ } 2>/dev/null" || true
}
trap 'end_play; stop_desktop; rm -rf "$work"' EXIT

picture_folder
picture_desktop
(cd "$folder" && QT_QPA_PLATFORM=xcb exec ./kx-launcher) >>"$out/launcher-output.txt" 2>&1 &
launcher_pid=$!
play_row_5
check_play
[ -n "$(dosbox_pids)" ] || fail "DOSBox ended"
