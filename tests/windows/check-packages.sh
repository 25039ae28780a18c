#!/usr/bin/env bash
# What a Windows player downloads, tried as a player uses it, under Wine on a
# virtual display: the ZIP, unpacked into a folder of the user's, and the
# installer, run silently (/S). Each launcher must start where it landed and
# reach its first poll (six rows, none present: the packages hold no game and
# no DOSBox). The installed launcher has its Start-menu entry; the silent
# uninstaller removes what was installed and leaves the games that were
# copied in since.
#
#   check-packages.sh <build folder> <output folder>
# The packages are the ones cpack made in <build folder>/packages.
set -euo pipefail

build=$1
source "$(dirname "$0")/window-lib.sh"
begin_checks "$2"
prefix="$work/wine" # a prefix of its own: the install goes into its user profile

zip=$(ls "$build"/packages/kx-launcher-*-win64.zip)
installer=$(ls "$build"/packages/kx-launcher-*-win64.exe)
echo "ZIP: $(du -k "$zip" | cut -f1) KiB; installer: $(du -k "$installer" | cut -f1) KiB"

# has_no_dosbox_or_games <folder>: only the program, Qt and the configurations.
has_no_dosbox_or_games() {
  local extra
  extra=$(cd "$1" && find . -type f ! -name '*.dll' ! -name 'kx-launcher.exe' ! -name 'Uninstall.exe' \
    ! -path './data/_dosbox/*.conf' | sort)
  [ -z "$extra" ] || fail "unexpected files in $1: $extra"
}

all_absent=(absent absent absent absent absent absent)

start_display

# --- the ZIP ------------------------------------------------------------------------
unpacked="$work/My programs/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
zip_folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
for f in kx-launcher.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll libstdc++-6.dll data/_dosbox/KX1v.conf data/_dosbox/KX6.conf; do
  [ -f "$zip_folder/$f" ] || fail "the ZIP has no $f"
done
has_no_dosbox_or_games "$zip_folder"
start_launcher "$zip_folder/kx-launcher.exe"
wait_for 10 rows_are zip-first-poll "${all_absent[@]}" || fail "the unpacked launcher's rows: $(rows)"
keys_to "$main_window" key alt+F4
launcher_ended 30 || fail "the unpacked launcher did not end"
echo "ZIP: unpacked, started, first poll seen"

# --- the installer ------------------------------------------------------------------
profile=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed="$profile/AppData/Local/Programs/KX Launcher"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KX Launcher.lnk"
"$wine_run" "$prefix" "$installer" /S
wait_for 60 test -f "$installed/Uninstall.exe" || fail "nothing installed in $installed"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
has_no_dosbox_or_games "$installed"
start_launcher "$installed/kx-launcher.exe"
wait_for 10 rows_are installed-first-poll "${all_absent[@]}" || fail "the installed launcher's rows: $(rows)"
keys_to "$main_window" key alt+F4
launcher_ended 30 || fail "the installed launcher did not end"
echo "installer: installed into the user's programs, Start-menu entry, started, first poll seen"

# A game copied in, and the start script a play wrote, belong to the player.
mkdir -p "$installed/data/KX5/SAVE"
printf 'game' >"$installed/data/KX5/SIERRA.EXE"
printf 'saved' >"$installed/data/KX5/SAVE/GAME.001"
printf 'cd /d "C:\\"\r\ndosbox -conf KX5.conf\r\n' >"$installed/data/_dosbox/rungam.bat"

# The uninstaller copies itself away and runs from there: wait for its work.
"$wine_run" "$prefix" "$installed/Uninstall.exe" /S
wait_for 60 bash -c "[ ! -e \"$installed/kx-launcher.exe\" ] && [ ! -e \"$installed/Uninstall.exe\" ]" ||
  fail "the uninstaller left the program"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
left=$(cd "$installed" && find . -type f | sort | tr '\n' ' ')
[ "$left" = "./data/KX5/SAVE/GAME.001 ./data/KX5/SIERRA.EXE ./data/_dosbox/rungam.bat " ] ||
  fail "after the uninstall: $left"
echo "uninstaller: left $left"
