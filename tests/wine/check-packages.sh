#!/usr/bin/env bash
# What a Windows player downloads, tried as a player uses it, under Wine on a
# virtual display: the ZIP, unpacked into a folder whose name holds blanks,
# "&" and "%", and the installer, run silently (/S) into such a folder and
# with its defaults. Each holds DOSBox for Windows in data\_dosbox\, the
# licences in licenses\, the launcher's own (LICENSE.txt, the GPL version 3)
# and the changelog (CHANGELOG.txt) at the top, kx-update-configs.exe with
# the default configurations in defaults\, and the player's read-me
# (README.txt; it and the changelog UTF-8 with a byte-order mark and CR LF),
# and no game. The ZIP's top folder is kx-launcher, the same for every
# version. Each launcher must start where it
# landed and reach its first poll (six rows, none present); with game 2 put
# in (START.COM, a tiny DOS program that leaves DONE.TXT behind), a click on
# its play button must start the shipped DOSBox on the display, which runs
# the game's program. The installed launcher has its Start-menu entry; the
# silent uninstaller removes what was installed, DOSBox with it, and leaves
# the games and what they wrote, and the DOSBox configurations beside them
# (check-updates.sh tries updates).
#
# In the players' locale (Russian, the default of KX_WINE_LOCALE) the Wine
# user is Иван, so the profile is C:\users\Иван, as on many players'
# machines: the installer's defaults then install into C:\Games\KX Launcher,
# a silent install into a folder below the profile installs nothing and
# exits 2, and the ZIP unpacked into the profile's Downloads folder starts
# only to say why it cannot run there.
#
#   check-packages.sh <build folder> <output folder> <START.COM> <kx_code_pages.exe>
# The packages are the ones cpack made in <build folder>/packages.
set -euo pipefail

build=$1
start_com=$3
code_pages=$4
source "$(dirname "$0")/window-lib.sh"
begin_checks "$2"
prefix="$work/wine" # a prefix of its own: the install goes into its user profile
russian=false
case ${KX_WINE_LOCALE:-ru_RU.UTF-8} in ru_RU.*) russian=true ;; esac
if $russian; then
  export USER=Иван LOGNAME=Иван # Wine names the profile after the user
fi

zip=$(ls "$build"/packages/kx-launcher-*-win64.zip)
installer=$(ls "$build"/packages/kx-launcher-*-win64.exe)
echo "ZIP: $(du -k "$zip" | cut -f1) KiB; installer: $(du -k "$installer" | cut -f1) KiB"

# has_program_and_dosbox_only <folder>: the program, the player's read-me,
# Qt, DOSBox, the configurations and their defaults, the licences and the
# changelog; no game.
has_program_and_dosbox_only() {
  local f extra
  for f in kx-launcher.exe README.txt LICENSE.txt CHANGELOG.txt kx-update-configs.exe \
    defaults/dosbox/KX1v.conf defaults/dosbox/KX6.conf defaults/previous/0.1/KX1v.conf Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll libstdc++-6.dll data/_dosbox/KX1v.conf data/_dosbox/KX6.conf \
    data/_dosbox/dosbox.exe data/_dosbox/SDL.dll licenses/README.txt licenses/DOSBox-COPYING.txt \
    licenses/DOSBox-NOTICE.txt licenses/SDL-COPYING.txt licenses/README-SDL.txt licenses/LGPL-3.txt \
    licenses/mingw-w64-runtime-copyright.txt; do
    [ -f "$1/$f" ] || fail "$1 has no $f"
  done
  extra=$(cd "$1" && find . -type f ! -name '*.dll' ! -name 'kx-launcher.exe' ! -path './README.txt' ! -name 'Uninstall.exe' \
    ! -path './data/_dosbox/*.conf' ! -path './data/_dosbox/dosbox.exe' ! -path './licenses/*' \
    ! -path './LICENSE.txt' ! -path './CHANGELOG.txt' ! -path './kx-update-configs.exe' ! -path './defaults/*' | sort)
  [ -z "$extra" ] || fail "unexpected files in $1: $extra"
  cmp -s "$1/LICENSE.txt" "$lib_dir/../../LICENSE" || fail "$1/LICENSE.txt is not the launcher's licence"
  grep -q 'GNU GENERAL PUBLIC LICENSE' "$1/LICENSE.txt" && grep -q 'Version 3, 29 June 2007' "$1/LICENSE.txt" ||
    fail "$1/LICENSE.txt is not the GPL version 3"
  readable_in_notepad "$1/README.txt"
  readable_in_notepad "$1/CHANGELOG.txt"
}

# dosbox_output <program folder>: the last lines of what DOSBox wrote (its
# SDL keeps them beside it), for a failure's message.
dosbox_output() {
  local f
  for f in "$1/data/_dosbox/stdout.txt" "$1/data/_dosbox/stderr.txt"; do
    [ -f "$f" ] && printf '[%s: %s] ' "$(basename "$f")" "$(tail -n 4 "$f" | tr -d '\r' | tr '\n' '|')"
  done
  return 0
}

# readable_in_notepad <file>: UTF-8 with a byte-order mark and CR LF line
# ends, every line ended, as Notepad on Windows 10 reads a Russian text.
readable_in_notepad() {
  local lines
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || fail "$1 has no UTF-8 byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1 || fail "$1 is not UTF-8"
  lines=$(wc -l <"$1")
  ((lines > 0)) && [ "$(LC_ALL=C grep -c $'\r$' "$1")" = "$lines" ] &&
    [ "$(tr -cd '\r' <"$1" | wc -c)" = "$lines" ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] ||
    fail "$1 has line ends other than CR LF"
}

# raise_dosbox: DOSBox's window above the start script's console. DOSBox
# sets its mode anew when the game ends, and for a moment its window may be
# found by no search, so a caller looks it up again until a raise takes.
raise_dosbox() {
  local window
  window=$(shown_window '^DOSBox')
  [ -n "$window" ] && xdotool windowraise "$window" 2>/dev/null
}

# plays_game_2 <program folder> <shot name>: with START.COM as game 2, a click
# on the row's play button starts the shipped DOSBox, which runs it; DOSBox is
# ended afterwards.
plays_game_2() {
  local done="$1/data/KX2/DONE.TXT"
  install -D -m 644 "$start_com" "$1/data/KX2/START.COM"
  wait_for 10 rows_are "$2-game-2" absent present absent absent absent absent ||
    fail "game 2 is not shown present: $(rows)"
  click $((232 + 37)) $((row_top[2] + 12))
  printf 'KX2 OK\r\n' >"$work/proof.txt"
  wait_for 60 cmp -s "$done" "$work/proof.txt" ||
    fail "DOSBox did not run game 2's program: $(cat "$done" 2>/dev/null || echo no DONE.TXT); windows: $(window_names); the launcher's box: $(box_shown && echo shown || echo none); running: $(play_programs); DOSBox wrote: $(dosbox_output "$1")"
  wait_for 20 is_shown '^DOSBox' || fail "no DOSBox window; windows: $(window_names)"
  # SDL keeps DOSBox's output beside it, where the launcher quotes it from.
  grep -q 'DOSBox' "$1/data/_dosbox/stdout.txt" 2>/dev/null ||
    fail "DOSBox's output is not in data/_dosbox/stdout.txt: $(ls "$1/data/_dosbox")"
  wait_for 20 raise_dosbox || fail "DOSBox's window could not be raised; windows: $(window_names)"
  sleep 1
  shot "$2-dosbox"
  end_dosbox || fail "DOSBox did not end"
  # The keyboard comes back to the launcher with a click on its empty part,
  # as a player would give it.
  click 30 420
}

all_absent=(absent absent absent absent absent absent)

start_display
# The players' Windows is 10 or 11; Debian's Wine 8 makes a prefix that says
# it is Windows 7, which the installer refuses (check-installer-version.sh).
"$wine_run" "$prefix" winecfg -v win10
end_server
check_code_pages "$code_pages"

# --- the ZIP ------------------------------------------------------------------------
unpacked="$work/Program Files & 50% Games/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
zip_folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
[ "$zip_folder" = "$unpacked/kx-launcher" ] || fail "the ZIP's top folder is $zip_folder, not kx-launcher"
has_program_and_dosbox_only "$zip_folder"
start_launcher "$zip_folder/kx-launcher.exe"
wait_for 10 rows_are zip-first-poll "${all_absent[@]}" || fail "the unpacked launcher's rows: $(rows)"
plays_game_2 "$zip_folder" zip
keys_to "$main_window" key alt+F4
launcher_ended 30 || fail "the unpacked launcher did not end"
echo "ZIP: unpacked, started, first poll seen, game 2 ran in the shipped DOSBox"

profile=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
user_name=$(basename "$profile")
! $russian || [ "$user_name" = Иван ] || fail "the profile is $profile, not Иван's"
if $russian; then
  # Unpacked where the browser put it, below a Cyrillic profile: the launcher
  # says why it cannot run there, and ends. Wine links the profile's Downloads
  # to the user's home, or makes it a folder: here it is a folder of the
  # prefix's own, whatever it was (rm takes the link, not what it points to).
  rm -rf "$profile/Downloads"
  mkdir -p "$profile/Downloads"
  (cd "$profile/Downloads" && unzip -q "$zip")
  downloaded=$profile/Downloads/kx-launcher
  launch_until 20 box_shown "its message box" "$downloaded/kx-launcher.exe"
  answer_box zip-in-downloads "on the Russian letters of $(winpath "$downloaded")"
  launcher_ended 30 || fail "the launcher in Downloads did not end after its message"
  ! is_shown '^KX Launcher 0\.1b$' || fail "the launcher in Downloads showed its window"
  echo "ZIP in $(winpath "$downloaded"): the launcher showed its message on the Russian letters and ended"
fi

# --- the installer ------------------------------------------------------------------
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KX Launcher.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KX Launcher'

# installs_and_plays <folder> <shot name> [<installer argument>]: the silent
# installer puts the launcher into the folder, which starts and plays game 2;
# the silent uninstaller then removes what was installed and leaves the games
# and what they wrote.
installs_and_plays() {
  local installed=$1
  "$wine_run" "$prefix" "$installer" /S "${@:3}"
  wait_for 60 test -f "$installed/Uninstall.exe" || fail "nothing installed in $installed"
  [ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
  has_program_and_dosbox_only "$installed"
  end_server
  start_launcher "$installed/kx-launcher.exe"
  wait_for 10 rows_are "$2-first-poll" "${all_absent[@]}" || fail "the installed launcher's rows: $(rows)"
  plays_game_2 "$installed" "$2"
  keys_to "$main_window" key alt+F4
  launcher_ended 30 || fail "the installed launcher did not end"
  echo "installer ($2): installed into $(winpath "$installed"), Start-menu entry, started, first poll seen, game 2 ran in the shipped DOSBox"

  # A game copied in, the start script a play wrote and what a game wrote
  # belong to the player.
  mkdir -p "$installed/data/KX5/SAVE"
  printf 'game' >"$installed/data/KX5/SIERRA.EXE"
  printf 'saved' >"$installed/data/KX5/SAVE/GAME.001"
  printf 'cd /d "C:\\"\r\ndosbox -conf KX5.conf\r\n' >"$installed/data/_dosbox/rungam.bat"

  # The copy the uninstaller runs from removes the Start-menu entry and the
  # registry's after the program's files: all are gone once it has ended.
  note "uninstalling $installed"
  run_uninstaller "$installed" || fail "the uninstaller ended with $?"
  note "the uninstaller and Wine's server ended"
  [ ! -e "$installed/kx-launcher.exe" ] && [ ! -e "$installed/Uninstall.exe" ] ||
    fail "the uninstaller left the program"
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
  local left
  left=$(cd "$installed" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
  [ "$left" = "./data/KX2/DONE.TXT ./data/KX2/START.COM ./data/KX5/SAVE/GAME.001 ./data/KX5/SIERRA.EXE $(printf './data/_dosbox/%s.conf ' KX1v KX2 KX3 KX4 KX5 KX6)./data/_dosbox/rungam.bat " ] ||
    fail "after the uninstall: $left"
  echo "uninstaller ($2): left $left"
  # The player removes what is left; the next install may go elsewhere.
  rm -rf "$installed"
}

# The folder of an earlier install, which the installer offers again: Wine
# quotes an argument with blanks, and NSIS takes no quoted /D=.
wine_reg add "$uninstall_key" /v InstallLocation \
  /d "$(winpath "$work/Program Files & 50% Games/KX Launcher")" /f
installs_and_plays "$work/Program Files & 50% Games/KX Launcher" installed

# The defaults (the uninstaller removed the earlier install's entry, the
# player the folder with the games, so the record of their folder leads
# nowhere): the per-user folder, unless the launcher would refuse it.
if $russian; then
  installs_and_plays "$prefix/drive_c/Games/KX Launcher" default
  # A folder below the profile, given with /D= or as an earlier install's:
  # nothing installed, exit code 2.
  for how in /D= registry; do
    refused="$profile/KX"
    status=0
    if [ "$how" = /D= ]; then
      "$wine_run" "$prefix" "$installer" /S "/D=C:\\users\\$user_name\\KX" || status=$?
    else
      wine_reg add "$uninstall_key" /v InstallLocation /d "C:\\users\\$user_name\\KX" /f
      "$wine_run" "$prefix" "$installer" /S || status=$?
      wine_reg delete "$uninstall_key" /f
    fi
    ((status == 2)) || fail "a silent install into $refused ($how) ended with $status, not 2"
    [ ! -e "$refused" ] || fail "a silent install into $refused ($how) left $(find "$refused" | head -n 5)"
    echo "installer: a silent install into C:\\users\\$user_name\\KX ($how) installed nothing and exited 2"
  done
else
  installs_and_plays "$profile/AppData/Local/Programs/KX Launcher" default
fi
