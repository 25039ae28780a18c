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

build=$(cd "$1" && pwd)
probe=$3
picture_com=$4
size=$5
no_opengl=
[ "${6:-}" != no-opengl ] || no_opengl=1
taskbar=40
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../windows/window-lib.sh"
source "$here/../ui/desktop.sh"
source "$here/picture-lib.sh"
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
dosbox_window() { xdotool search --onlyvisible --name '^DOSBox ' 2>/dev/null | head -n 1; }
end_play() {
  local pids
  pids=$(dosbox_pids)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  [ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
  [ -z "$launcher_pid" ] || wait "$launcher_pid" 2>/dev/null || true
  [ -z "$pids" ] || wait_for 10 bash -c "! kill -0 ${pids//$'\n'/ } 2>/dev/null" || true
}
trap 'end_play; stop_desktop; rm -rf "$work"' EXIT

folder="$work/KX Launcher"
cmake --install "$build" --prefix "$folder" --component program >/dev/null
game="$folder/data/KX5"
install -D -m 644 "$picture_com" "$game/SIERRA.EXE"

if [ -n "$no_opengl" ]; then
  start_desktop "$size" "$taskbar" -extension GLX
else
  start_desktop "$size" "$taskbar"
fi
note "desktop $DISPLAY, $size${no_opengl:+, no GLX}"
add_modes

(cd "$folder" && QT_QPA_PLATFORM=xcb exec ./kx-launcher) >>"$out/launcher-output.txt" 2>&1 &
launcher_pid=$!
wait_for 30 find_main || fail "the main window did not show"
# The client area's corner as the server has it (xdotool's geometry adds the
# frame's offset once more under openbox).
read -r cx cy < <(xwininfo -id "$main_window" | awk -F: '/Absolute upper-left X/ {x=$2+0} /Absolute upper-left Y/ {y=$2+0} END {print x, y}')
sleep 2 # the first poll has enabled row 5's play button
shot main-window
click $((232 + 37)) $((row_top[5] + 12))
check_play
[ -n "$(dosbox_pids)" ] || fail "DOSBox ended"
