#!/usr/bin/env bash
# The real Windows window, worked as a player works it: kx-launcher.exe of the
# mingw-w64 build, installed into a program folder whose name holds blanks,
# "&" and "%", runs under Wine on a virtual display (Xvfb) with Qt's windows
# platform, and is used with the mouse and the keyboard:
#   - six rows: the present game offers play, the others the not-found note
#     and the two links (pixels at the layout's places);
#   - play: the start script runs through Wine's own cmd.exe and starts the
#     recording dosbox.exe, which must see "-conf KX2.conf" in the DOSBox
#     folder and the game folder in the mount line, and SDL's windib video
#     driver in its environment; an empty dosbox.exe gets the message box
#     and no start script;
#   - find on the PC: the file dialog answered by typing a path, progress in
#     the caption, the row turning present;
#   - the download links: the address handed to the shell (Wine's browser
#     launcher, pointed at a recorder), after the message for a game without
#     a direct link;
#   - an error in the error box, after which the launcher goes on;
#   - the settings window.
# Screenshots are kept in the output folder.
#
#   drive-window.sh <build folder> <output folder> <recorder.exe> <games host> <kx_code_pages.exe>
set -euo pipefail

build=$1
recorder=$3
host=$4
code_pages=$5
source "$(dirname "$0")/window-lib.sh"
begin_checks "$2"
prefix="$build/wine"

# --- the program folder -------------------------------------------------------
folder="$work/Program Files & 50% Games/KX Launcher"
cmake --install "$build" --prefix "$folder" --component program >/dev/null
cmake --install "$build" --prefix "$folder" --component data >/dev/null
install -m 755 "$recorder" "$folder/data/_dosbox/dosbox.exe"
mkdir -p "$folder/data/KX2"
printf 'game' >"$folder/data/KX2/START.COM"

# A folder elsewhere holding game 3, with enough files for the progress to show.
games="$work/Old games/KX3"
mkdir -p "$games"
printf 'game' >"$games/SCIV.EXE"
head -c 200000 /dev/urandom >"$games/RESOURCE.000"
for i in $(seq 1 400); do head -c 20000 /dev/zero >"$games/PIC.$i"; done

start_display
check_code_pages "$code_pages"
start_launcher "$folder/kx-launcher.exe"
wait_for 10 rows_are main-window absent present absent absent absent absent ||
  fail "rows after the first poll: $(rows)"

# --- play game 2 -----------------------------------------------------------------
click $((232 + 37)) $((row_top[2] + 12))
record="$folder/data/_dosbox/launch-record.txt"
wait_for 30 test -s "$record" || fail "the start script did not start dosbox.exe"
mapfile -t lines < <(tr -d '\r' <"$record")
[ "${lines[0]}" = "-conf KX2.conf" ] || fail "dosbox.exe arguments: ${lines[0]}"
[ "${lines[1]}" = "$(winpath "$folder/data/_dosbox")" ] || fail "dosbox.exe folder: ${lines[1]}"
[ "${lines[2]}" = "$(winpath "$folder/data/KX2")" ] || fail "mounted folder: ${lines[2]}"
# The launcher's own choice of SDL's video driver, for the player without one.
[ "${lines[3]}" = windib ] || fail "dosbox.exe's SDL_VIDEODRIVER: ${lines[3]}"
echo "play: dosbox.exe ran in ${lines[1]} with ${lines[0]}, mounting ${lines[2]}, SDL_VIDEODRIVER=${lines[3]}"

# --- a DOSBox that is no program ------------------------------------------------------
# An empty dosbox.exe: play says so and names it, and starts nothing.
mv "$folder/data/_dosbox/dosbox.exe" "$work/dosbox-recorder.exe"
: >"$folder/data/_dosbox/dosbox.exe"
rm -f "$folder/data/_dosbox/rungam.bat"
click $((232 + 37)) $((row_top[2] + 12))
answer_box not-a-program "for an empty dosbox.exe"
[ ! -e "$folder/data/_dosbox/rungam.bat" ] || fail "a start script was written for an empty dosbox.exe"
mv -f "$work/dosbox-recorder.exe" "$folder/data/_dosbox/dosbox.exe"
echo "play: an empty dosbox.exe got its box"

# --- the download links ------------------------------------------------------------
click $((329 + 20)) $((link_top[3] + 19 + 8))
wait_for 20 grep -q . "$work/urls.txt" 2>/dev/null || fail "no address reached the shell"
[ "$(head -n 1 "$work/urls.txt")" = "http://$host/files/Vornik_KX3_eng.rar" ] ||
  fail "game 3's address: $(head -n 1 "$work/urls.txt")"

# Game 1 has no direct link: a message first, then the games page.
click $((329 + 20)) $((link_top[1] + 19 + 8))
answer_box message-box "for game 1's download"
two_addresses() { [ "$(wc -l <"$work/urls.txt")" -ge 2 ]; }
wait_for 20 two_addresses || fail "the games page did not reach the shell"
[ "$(sed -n 2p "$work/urls.txt")" = "http://$host/games.html" ] ||
  fail "game 1's address: $(sed -n 2p "$work/urls.txt")"
echo "download: $(tr '\n' ' ' <"$work/urls.txt")"

# --- find game 3 on the PC ----------------------------------------------------------
before=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | sort)
click $((320 + 30)) $((link_top[3] + 8))
dialog=
find_dialog() { # the window that was not there before the click
  dialog=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name '.*' 2>/dev/null | sort) | head -n 1)
  [ -n "$dialog" ]
}
wait_for 20 find_dialog || fail "the file dialog did not open"
sleep 1
shot file-dialog
# The caption at each change the X server reports, read by one client that
# waits for the changes (xprop -spy), started before the copy: a client
# started anew for each reading could miss a copy that lasts a fraction of a
# second on a loaded machine. A line as xprop gives it:
#   WM_NAME(UTF8_STRING) = "-- Идёт копирование игры... -- (40%)"
xprop -spy -id "$main_window" WM_NAME >"$work/captions.txt" 2>/dev/null &
captions_pid=$!
# Typed into the dialog's file name box, then Enter; typed again while the
# dialog takes no keys yet (it fills its folder view first).
dialog_open() { xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$dialog"; }
dialog_closed() { ! dialog_open; }
for _ in 1 2 3; do
  keys_to "$dialog" key ctrl+a
  xdotool type --delay 20 "$(winpath "$games/SCIV.EXE")"
  xdotool key Return
  wait_for 10 dialog_closed && break
done
dialog_open && fail "the file dialog took no answer"
wait_for 120 test -f "$folder/data/KX3/PIC.400" || fail "game 3 was not copied in"
wait_for 20 rows_are after-copy absent present present absent absent absent || fail "row 3 did not turn present"
kill "$captions_pid" 2>/dev/null || true
grep -q '%)"$' "$work/captions.txt" || fail "no progress in the caption: $(sort -u "$work/captions.txt" | head -n 5)"
[ "$(xdotool getwindowname "$main_window")" = "KX Launcher 0.1b" ] || fail "the caption did not come back"
echo "find: progress captions seen: $(grep -c '%)"$' "$work/captions.txt") readings, $(grep '%)"$' "$work/captions.txt" | sort -u | wc -l) distinct"
cmp -s "$games/RESOURCE.000" "$folder/data/KX3/RESOURCE.000" || fail "RESOURCE.000 differs after the copy"

# --- an error, in the error box -----------------------------------------------------
# With the data folder gone, find on the PC cannot make the game's folder.
mv "$folder/data" "$folder/data.away"
click $((320 + 30)) $((link_top[4] + 8))
answer_box error-box "for a game folder that cannot be made"
kill -0 "$wine_pid" || fail "the launcher ended after the error"
[ "$(xdotool getwindowname "$main_window")" = "KX Launcher 0.1b" ] || fail "the caption did not come back after the error"
mv "$folder/data.away" "$folder/data"

# --- the settings window ---------------------------------------------------------------
click $((16 + 37)) $((24 + 12))
wait_for 20 is_shown '^Настройки$' || fail "the settings window did not show"
shot settings

# --- closing with the keyboard ------------------------------------------------------------
keys_to "$(shown_window '^Настройки$')" key alt+F4
wait_for 20 is_gone '^Настройки$' || fail "the settings window did not close on Alt+F4"
kill -0 "$wine_pid" || fail "closing the settings window ended the launcher"
keys_to "$main_window" key alt+F4
launcher_ended 30 || fail "the launcher did not end on Alt+F4"
echo "The real window passed; screenshots in $out"
