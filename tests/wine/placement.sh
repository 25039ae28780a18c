#!/usr/bin/env bash
# The Windows program's main window on a player's desktop at a scaling:
# kx-launcher.exe under Wine with the system's text at <dpi> pixels per inch
# (the registry's LogPixels), on a virtual display of <width>x<height> with a
# window manager (openbox) keeping a 40-pixel task bar's strip out of the work
# area. The window's outer frame, measured on the X server, must stand at
# 193,136 in the screen's pixels, or as near as the work area allows: moved
# just enough to stand inside it, its top left corner inside it when it is
# larger. Then a message box (play with an empty dosbox.exe) and the error box
# (find on the PC without the data folder) must stand centred on the screen
# by their frames, within 2 pixels, and the settings window at 304,189 as the
# main window at 193,136, with the keyboard, as the main window's transient
# that a minimise does not take away from it alone, and closing on Alt+F4.
# Screenshots are kept in the output folder.
#
#   placement.sh <build folder> <output folder> <dpi> <width>x<height>
set -euo pipefail

build=$(cd "$1" && pwd)
dpi=$3
size=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window-lib.sh"
source "$here/../ui/desktop.sh"
begin_checks "$2"
trap 'stop_window_checks; stop_desktop; rm -rf "$work"' EXIT
prefix="$build/wine-placement"
export WINEPREFIX=$prefix

folder="$work/KX Launcher"
cmake --install "$build" --prefix "$folder" --component program >/dev/null
cmake --install "$build" --prefix "$folder" --component data >/dev/null
: >"$folder/data/_dosbox/dosbox.exe"
mkdir -p "$folder/data/KX2"
printf 'game' >"$folder/data/KX2/START.COM"
"$wine_run" "$prefix"
wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
# Wine draws the windows' frames itself, as Windows does: the frame on the X
# server is then the one the program knows (with the window manager's, Wine
# would keep the window's client area where Windows has it, and its outer
# corner would move by the difference of the two captions).
wine_reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
end_server

start_desktop "$size" 40
note "desktop $DISPLAY, $size, $dpi dpi"
start_launcher "$folder/kx-launcher.exe"

# frame_of <window>: "width height x y" of the window below the root that
# holds it (the window manager's frame).
frame_of() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}') && [ "$parent" != "$root" ]; do
    id=$parent
  done
  xwininfo -id "$id" | awk -F: '/Absolute upper-left X/ {x=$2+0} /Absolute upper-left Y/ {y=$2+0}
                                /Width/ {w=$2+0} /Height/ {h=$2+0} END {print w, h, x, y}'
}
# The window's client area, 418x435 pixels at 96 dpi, scaled.
client_w=$(( (418 * dpi + 48) / 96 ))
client_h=$(( (435 * dpi + 48) / 96 ))
read -r _ _ area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g')
wait_for 20 desktop_managed "$(printf '0x%x' "$main_window")" || fail "openbox did not take the main window"
sleep 1 # a move once the window manager has it
read -r fw fh fx fy < <(frame_of "$main_window")
inside() { # <wanted> <length> <room>
  local at=$1
  ((at + $2 <= $3)) || at=$(($3 - $2))
  ((at >= 0)) || at=0
  echo "$at"
}
want_x=$(inside 193 "$fw" "$area_w")
want_y=$(inside 136 "$fh" "$area_h")
# Windows 10 keeps a window's resize borders (left, right and bottom)
# invisible and Qt places a window by its visible frame; Wine draws them, so
# the frame seen here may stand a border's width left of the rule's corner,
# and, where the window was moved up, a border's width lower.
border=$(( (fw - client_w) / 2 ))
shot "main-window-${dpi}dpi-$size"
echo "$dpi dpi on $size (work area ${area_w}x$area_h): frame ${fw}x$fh at $fx,$fy, by the rule at $want_x,$want_y, side borders $border; screenshot $screen"
((fx - want_x <= border + 1 && want_x - fx <= border + 1 && fy - want_y <= 1 && want_y - fy <= 1)) ||
  fail "the main window's frame ${fw}x$fh stands at $fx,$fy, not at $want_x,$want_y"

# --- the boxes, centred by their frames ------------------------------------------
# The client area's corner on the screen: inside the borders, below the
# caption (about 23 pixels at 96 dpi where the window manager has cut a window
# higher than the work area).
cx=$((fx + border))
caption=$((fh - border - client_h))
((caption > 0)) || caption=$((23 * dpi / 96))
cy=$((fy + caption))
scaled() { echo $(($1 * dpi / 96)); }
read -r screen_w screen_h < <(xwininfo -root | awk -F: '/Width/ {w=$2+0} /Height/ {h=$2+0} END {print w, h}')
box_centred() { # <shot name> <what it is for>
  local box bw bh bx by
  wait_for 20 box_shown || fail "no box $2"
  box=$(shown_window "$box_title")
  wait_for 20 desktop_managed "$(printf '0x%x' "$box")" || fail "openbox did not take the box $2"
  sleep 0.5
  read -r bw bh bx by < <(frame_of "$box")
  shot "$1"
  # Twice the offset; vertically half the bottom border more, as Wine draws it.
  local off_x=$((2 * bx + bw - screen_w)) off_y=$((2 * by + bh - screen_h))
  echo "the box $2: frame ${bw}x$bh at $bx,$by, its centre off the screen's by $((off_x / 2)),$((off_y / 2))"
  ((${off_x#-} <= 4 && ${off_y#-} <= 4 + border)) || fail "the box $2 (${bw}x$bh at $bx,$by) is not centred on ${screen_w}x$screen_h"
  keys_to "$box" key Return
  wait_for 20 is_gone "$box_title" || fail "the box $2 did not close on Enter"
}
sleep 1 # the first poll has enabled row 2's play button
click "$(scaled $((232 + 37)))" "$(scaled $((row_top[2] + 12)))"
box_centred message-box "for an empty dosbox.exe"
mv "$folder/data" "$folder/data.away"
click "$(scaled $((320 + 30)))" "$(scaled $((link_top[4] + 8)))"
box_centred error-box "for a game folder that cannot be made"
mv "$folder/data.away" "$folder/data"

# --- the settings window at 304,189 ------------------------------------------------
click "$(scaled $((16 + 37)))" "$(scaled $((24 + 12)))"
wait_for 20 is_shown '^Настройки$' || fail "the settings window did not show"
settings=$(shown_window '^Настройки$')
wait_for 20 desktop_managed "$(printf '0x%x' "$settings")" || fail "openbox did not take the settings window"
sleep 0.5
read -r sw sh sx sy < <(frame_of "$settings")
want_x=$(inside 304 "$sw" "$area_w")
want_y=$(inside 189 "$sh" "$area_h")
shot "settings-${dpi}dpi-$size"
echo "the settings window: frame ${sw}x$sh at $sx,$sy, by the rule at $want_x,$want_y"
((sx - want_x <= border + 1 && want_x - sx <= border + 1 && sy - want_y <= border + 1 && want_y - sy <= 1)) ||
  fail "the settings window's frame ${sw}x$sh stands at $sx,$sy, not at $want_x,$want_y"

# --- the settings window belongs to the main window ---------------------------------
# Opened, it has the keyboard, as the window manager says; it is the main
# window's transient; a minimise, as the window manager's button asks for it,
# does not leave the disabled main window without it; and Alt+F4, with no
# click into it and the pointer left where it is, closes it.
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
hex() { printf '0x%x' "$1"; }
wait_for 5 active_is "$settings" ||
  fail "the settings window ($(hex "$settings")) did not take the keyboard: the active window is $(hex "$(xdotool getactivewindow 2>/dev/null || echo 0)"), the main window $(hex "$main_window")"
owner=$(xprop -id "$settings" WM_TRANSIENT_FOR | sed -n 's/.*# //p')
[ "$owner" = "$(hex "$main_window")" ] ||
  fail "the settings window is a transient of '${owner:-no window}', not of the main window $(hex "$main_window")"
echo "the settings window: active, a transient of the main window $owner"
# The minimise is asked again while nothing is minimised: a window manager
# undoes one that comes before its own activation of the window.
minimised() { ! viewable "$settings" || ! viewable "$main_window"; }
for _ in 1 2 3 4 5 6 7 8; do
  minimised && break
  note "minimise request to $(hex "$settings")"
  xdotool windowminimize "$settings"
  sleep 0.25
done
shot "settings-minimised-${dpi}dpi-$size"
if viewable "$settings"; then
  echo "minimised: the settings window stays"
elif viewable "$main_window"; then
  fail "minimised, the settings window is gone and the disabled main window stays"
else
  echo "minimised: the settings window went with the main window"
  xdotool windowactivate "$main_window" 2>/dev/null || true # its task bar button
  both_back() { viewable "$main_window" && viewable "$settings" && active_is "$settings"; }
  wait_for 10 both_back || fail "the main window came back without the settings window taking the keyboard (settings $(viewable "$settings" && echo shown || echo hidden), active $(hex "$(xdotool getactivewindow 2>/dev/null || echo 0)"))"
  shot "settings-restored-${dpi}dpi-$size"
fi
note "Alt+F4, typed with no window named"
xdotool key alt+F4
wait_for 20 is_gone '^Настройки$' || fail "the settings window did not close on Alt+F4"

keys_to "$main_window" key alt+F4
launcher_ended 30 || fail "the launcher did not end on Alt+F4"
