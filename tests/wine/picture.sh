#!/usr/bin/env bash
# What a Windows player sees of a game that play starts in the shipped
# DOSBox: kx-launcher.exe and the dosbox.exe of its program folder under Wine
# (Wine's own drivers), on a desktop with a window manager (openbox) and a
# task bar's strip, on a virtual display that offers other modes as well; a
# real click on play of row 5, whose game is PICTURE.COM (under the game's
# program name), in the shipped configuration; SDL's video driver is the
# launcher's choice (windib, which drive-window.sh sees DOSBox get; with
# DirectX, OpenGL output hangs under Wine). Then check_play of tests/e2e/picture-lib.sh:
# the picture's size, shape and pixels at full screen and in the window, the
# mouse, the screen's mode. With "no-opengl" the display has no OpenGL (no
# GLX), so neither has Wine: DOSBox must show the game all the same.
# Screenshots and the timeline are kept in the output folder.
#
#   picture.sh <build folder> <output folder> <picture-probe> <PICTURE.COM> <width>x<height> [no-opengl]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/window-lib.sh"
source "$here/../ui/desktop.sh"
source "$here/../e2e/picture-lib.sh"
picture_arguments "$@"
begin_checks "$2"
grab_kept_until_click=1 # see picture-lib.sh
trap 'stop_window_checks; stop_desktop; rm -rf "$work"' EXIT
prefix="$build/wine-picture"
export WINEPREFIX=$prefix

picture_folder
"$wine_run" "$prefix"
end_server
picture_desktop

# The launcher chooses the driver; the player here has chosen none.
unset SDL_VIDEODRIVER
start_launcher "$folder/kx-launcher.exe"
play_row_5
check_play
[ -n "$(prefix_pids '(^|[/\\])dosbox(\.exe)? ')" ] || fail "DOSBox ended"
