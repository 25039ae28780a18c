#!/usr/bin/env bash
# Updates under Wine, as a player meets them: a table of cases, run one after
# the other in one Wine prefix set to Windows 10 whose user is Иван (so that
# the installers' default folder is C:\Games\KX Launcher), starting with
# release 0.1's installer (reference-0.1.sh builds it once from commit
# 1bb48bd) and a player's game, saved game and DOSBox setting. After each
# case:
#   - the installer's (or uninstaller's) exit code;
#   - the folder the uninstall entry names, and the folder the record of the
#     games names (HKCU\Software\KX Launcher, GamesFolder);
#   - where there is an install, its launcher, and a Start-menu entry that
#     leads to it; where there is none, no Start-menu entry;
#   - every file of the games, byte for byte, in the folder they were in;
#   - the DOSBox configurations of data\_dosbox: 0.1's as the player left
#     them; "kept": KX2.conf, where the player set cycles=12000, kept with
#     the new default beside it as KX2.conf.new, and each other one the new
#     default (KX1v.conf, whose launch lines a play of 0.1 had rewritten,
#     among them); "left": the same after an uninstall that left the games,
#     without the program and without .new files; "fresh": each one the new
#     default.
# Where a case says so, the installed launcher is started on a virtual
# display and must show the game present (row 5) and the others absent.
# Then 0.1's ZIP, unpacked, with the same player's things, is updated as the
# new ZIP's README.txt says, with the command it names: the games and the
# configurations as after the installer's update, and the launcher shows the
# game.
#
#   check-updates.sh <build folder> <output folder> <source folder> <Qt prefix> <DOSBox prefix>
# The new packages are the ones cpack made in <build folder>/packages; 0.1's
# are kept in <build folder>/reference-0.1.
set -euo pipefail

build=$1
source_dir=$3
source "$(dirname "$0")/window-lib.sh"
begin_checks "$2"
prefix="$work/wine"
export USER=Иван LOGNAME=Иван # Wine names the profile after the user

old_packages=$("$lib_dir/reference-0.1.sh" "$source_dir" "$build/reference-0.1" "$4" "$5" | tail -n 1)
old_installer=$old_packages/kx-launcher-0.1-win64.exe
new_installer=$(ls "$build"/packages/kx-launcher-*-win64.exe)
new_zip=$(ls "$build"/packages/kx-launcher-*-win64.zip)
note "0.1: $old_packages; new: $new_installer, $new_zip"

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KX Launcher'
record_key='HKCU\Software\KX Launcher'
declare -A windows_folder=([default]='C:\Games\KX Launcher' [other]='C:\Games\KXL2')
shortcut="$prefix/drive_c/users/$USER/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KX Launcher.lnk"
new_defaults=$source_dir/data/_dosbox
old_defaults=$source_dir/packaging/previous/0.1
configs=(KX1v KX2 KX3 KX4 KX5 KX6)

# unix_path <C:\...>: the folder in the prefix.
unix_path() {
  local rest=${1#C:\\}
  printf '%s/drive_c/%s' "$prefix" "${rest//\\//}"
}

# reg_value <key> <name>: the value, or nothing where the key or the value is
# missing. A reg that fails without a word (Wine's now and then, under load)
# is run again, at most three times.
reg_value() {
  local try out
  for try in 1 2 3; do
    if out=$("$wine_run" "$prefix" reg query "$1" 2>"$work/reg.err"); then
      printf '%s\n' "$out" | sed -n "s/^ *$2 *REG_SZ *//p"
      return 0
    fi
    grep -q 'wrote nothing' "$work/reg.err" || return 0 # reg said the key is missing
    note "reg query $1 failed without a word (try $try)"
  done
  fail "reg query $1 failed three times"
}

# The player's games: a game and a saved game, and what a play of 0.1 and
# the player did to the DOSBox configurations.
add_players_things() {
  local folder=$1 autoexec
  mkdir -p "$folder/data/KX5/SAVE"
  printf 'game' >"$folder/data/KX5/SIERRA.EXE"
  printf 'saved' >"$folder/data/KX5/SAVE/GAME.001"
  (cd "$folder/data" && find KX* -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/games.sha256"
  # A play rewrites the three lines after [autoexec] and its comment.
  autoexec=$(grep -n $'^\\[autoexec\\]\r$' "$folder/data/_dosbox/KX1v.conf" | cut -d: -f1)
  L1="mount C \"${windows_folder[default]}\\data\\KX1v\"" L2='C:' L3='SCIDHUV.EXE' \
    awk -v at="$autoexec" 'NR == at + 2 || NR == at + 3 || NR == at + 4 { print ENVIRON["L" (NR - at - 1)] "\r"; next }
                           { print }' "$folder/data/_dosbox/KX1v.conf" >"$work/KX1v.conf"
  cmp -s "$work/KX1v.conf" "$old_defaults/KX1v.conf" && fail "the play's launch lines did not change KX1v.conf"
  cp "$work/KX1v.conf" "$folder/data/_dosbox/KX1v.conf"
  sed -i 's/^cycles=.*\r$/cycles=12000\r/' "$folder/data/_dosbox/KX2.conf"
  grep -q $'^cycles=12000\r$' "$folder/data/_dosbox/KX2.conf" || fail "KX2.conf has no cycles line to change"
  cp "$folder/data/_dosbox/KX2.conf" "$work/KX2-players.conf"
}

# configs_are <folder> <kind>: the configurations as the table's column says.
configs_are() {
  local dosbox=$1/data/_dosbox kind=$2 name want
  for name in "${configs[@]}"; do
    case $kind:$name in
      0.1:KX1v) want=$work/KX1v.conf ;;
      0.1:KX2 | kept:KX2 | left:KX2) want=$work/KX2-players.conf ;;
      0.1:*) want=$old_defaults/$name.conf ;;
      *) want=$new_defaults/$name.conf ;;
    esac
    cmp -s "$dosbox/$name.conf" "$want" || fail "$dosbox/$name.conf is not $want ($kind)"
    if [ "$kind:$name" = kept:KX2 ]; then
      cmp -s "$dosbox/$name.conf.new" "$new_defaults/$name.conf" ||
        fail "$dosbox/$name.conf.new is not the new default"
    elif [ -e "$dosbox/$name.conf.new" ]; then
      fail "$dosbox/$name.conf.new is there ($kind)"
    fi
  done
}

# check_case <case> <exit> <status> <entry> <record> <configs> <games> <launcher>
check_case() {
  local name=$1 want_status=$2 status=$3 entry=$4 record=$5 kind=$6 games=$7 launcher=$8 got folder
  ((status == want_status)) || fail "$name: exit code $status, not $want_status"
  got=$(reg_value "$uninstall_key" InstallLocation)
  [ "$got" = "${windows_folder[$entry]:-}" ] || fail "$name: the uninstall entry names '$got', not '${windows_folder[$entry]:-}'"
  got=$(reg_value "$record_key" GamesFolder)
  [ "$got" = "${windows_folder[$record]:-}" ] || fail "$name: the record names '$got', not '${windows_folder[$record]:-}'"
  if [ "$entry" = - ]; then
    [ ! -e "$shortcut" ] || fail "$name: a Start-menu entry without an install"
    folder=$(unix_path "${windows_folder[$record]:-${windows_folder[default]}}")
    [ ! -e "$folder/kx-launcher.exe" ] && [ ! -e "$folder/Uninstall.exe" ] && [ ! -e "$folder/defaults" ] ||
      fail "$name: the program is still in $folder"
  else
    folder=$(unix_path "${windows_folder[$entry]}")
    [ -f "$folder/kx-launcher.exe" ] && [ -f "$folder/Uninstall.exe" ] || fail "$name: no program in $folder"
    [ -f "$shortcut" ] || fail "$name: no Start-menu entry"
    # The link's target, as its local base path (ANSI).
    strings -a "$shortcut" | grep -qixF "${windows_folder[$entry]}\\kx-launcher.exe" ||
      fail "$name: the Start-menu entry leads to $(strings -a "$shortcut" | grep -i 'kx-launcher.exe' | head -n 1)"
  fi
  for other in "${!windows_folder[@]}"; do
    [ "$other" = "$entry" ] || [ "$other" = "$record" ] || [ ! -e "$(unix_path "${windows_folder[$other]}")" ] ||
      fail "$name: $(unix_path "${windows_folder[$other]}") is there"
  done
  if [ "$games" = yes ]; then
    (cd "$folder/data" && sha256sum --quiet -c "$work/games.sha256") || fail "$name: the games in $folder changed"
  fi
  if [ "$kind" = none ]; then
    [ ! -e "$folder" ] || fail "$name: $folder is left: $(cd "$folder" && find . -type f | head -n 5)"
  else
    configs_are "$folder" "$kind"
  fi
  if [ "$launcher" = yes ]; then
    end_server
    start_launcher "$folder/kx-launcher.exe"
    if [ "$games" = yes ]; then
      wait_for 10 rows_are "${name// /-}" absent absent absent absent present absent ||
        fail "$name: the launcher's rows: $(rows)"
    else
      wait_for 10 rows_are "${name// /-}" absent absent absent absent absent absent ||
        fail "$name: the launcher's rows: $(rows)"
    fi
    keys_to "$main_window" key alt+F4
    launcher_ended 30 || fail "$name: the launcher did not end"
  fi
}

# run_step <what>: old, new, "new other" (/D= the other folder), uninstall
# (the registered install's uninstaller), "uninstall a copy" (the
# uninstaller of a copy of the install), "remove games" (the player deletes
# the folder an uninstall left). Sets status.
run_step() {
  local folder
  status=0
  case $1 in
    old) "$wine_run" "$prefix" "$old_installer" /S || status=$? ;;
    new) "$wine_run" "$prefix" "$new_installer" /S || status=$? ;;
    "new other") "$wine_run" "$prefix" "$new_installer" /S "/D=${windows_folder[other]}" || status=$? ;;
    uninstall)
      folder=$(unix_path "$(reg_value "$uninstall_key" InstallLocation)")
      note "uninstalling $folder"
      run_uninstaller "$folder" || status=$?
      ;;
    "uninstall a copy")
      # A copy of the install, its uninstaller run: it removes the copy's
      # program, and leaves the entries, which lead to the install.
      folder=$(unix_path 'C:\Games\KX copy')
      cp -r "$(unix_path "$(reg_value "$uninstall_key" InstallLocation)")" "$folder"
      run_uninstaller "$folder" || status=$?
      [ ! -e "$folder/kx-launcher.exe" ] && [ -f "$folder/data/KX5/SIERRA.EXE" ] ||
        fail "the copy's uninstaller left the program or took the games"
      rm -rf "$folder"
      ;;
    "remove games") rm -rf "$(unix_path "$(reg_value "$record_key" GamesFolder)")" ;;
    *) fail "no step $1" ;;
  esac
}

start_display
"$wine_run" "$prefix" winecfg -v win10
end_server

# case                                 | step         | exit | entry   | record  | configs | games | launcher
cases=(
  "0.1 with the player's things        | old          | 0    | default | -       | 0.1     | yes   | no"
  "update over 0.1                     | new          | 0    | default | default | kept    | yes   | yes"
  "reinstall                           | new          | 0    | default | default | kept    | yes   | no"
  "another folder                      | new other    | 4    | default | default | kept    | yes   | no"
  "uninstall of a copy                 | uninstall a copy | 0  | default | default | kept    | yes   | no"
  "uninstall leaving the games         | uninstall    | 0    | -       | default | left    | yes   | no"
  "another folder after the uninstall  | new other    | 4    | -       | default | left    | yes   | no"
  "install after the uninstall         | new          | 0    | default | default | kept    | yes   | yes"
  "uninstall and the games removed     | uninstall    | 0    | -       | default | left    | yes   | no"
  "                                    | remove games | 0    | -       | default | none    | no    | no"
  "fresh install into another folder   | new other    | 0    | other   | other   | fresh   | no    | yes"
  "uninstall without games             | uninstall    | 0    | -       | -       | none    | no    | no"
  "fresh install                       | new          | 0    | default | default | fresh   | no    | no"
)
name=
for row in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$row"
  for i in "${!fields[@]}"; do read -r "fields[$i]" <<<"${fields[$i]}"; done # no blanks around
  set -- "${fields[@]}"
  [ -z "$1" ] || name=$1
  note "case: $name: $2"
  run_step "$2"
  [ "$2" != old ] || add_players_things "$(unix_path "${windows_folder[default]}")"
  check_case "$name" "$3" "$status" "$4" "$5" "$6" "$7" "$8"
  echo "$name ($2): exit $status; entry ${windows_folder[$4]:-none}, record ${windows_folder[$5]:-none}; configurations $6; games $7"
done

# --- the ZIP, updated as its README.txt says ------------------------------------
unpacked=$prefix/drive_c/Spiele
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$old_packages/kx-launcher-0.1-win64.zip")
old_folder=$unpacked/kx-launcher-0.1-win64
add_players_things "$old_folder"
(cd "$unpacked" && unzip -q "$new_zip")
new_folder=$unpacked/kx-launcher
[ -f "$new_folder/kx-launcher.exe" ] || fail "the new ZIP has no kx-launcher folder with the launcher"
mv "$old_folder"/data/KX* "$new_folder/data/"
cp "$old_folder"/data/_dosbox/KX*.conf "$new_folder/data/_dosbox/"
# The command, as the read-me gives it: the first line after its words.
command=$(tr -d '\r' <"$new_folder/README.txt" | awk '/выполните команду/ { found = 1; next } found && NF { print; exit }')
[ -n "$command" ] || fail "the ZIP's README.txt names no command for the configurations"
read -r -a words <<<"$command"
note "the read-me's command: ${words[*]}"
status=0
output=$(cd "$new_folder" && "$wine_run" "$prefix" "${words[@]}") || status=$?
((status == 0)) || fail "$command ended with $status: $output"
[[ $output == *KX2.conf* ]] && [ "$(printf '%s\n' "$output" | grep -c .)" = 1 ] ||
  fail "$command named other than KX2.conf as kept: $output"
(cd "$new_folder/data" && sha256sum --quiet -c "$work/games.sha256") || fail "the ZIP's update lost games"
configs_are "$new_folder" kept
end_server
start_launcher "$new_folder/kx-launcher.exe"
wait_for 10 rows_are zip-update absent absent absent absent present absent || fail "the updated ZIP's launcher: $(rows)"
keys_to "$main_window" key alt+F4
launcher_ended 30 || fail "the updated ZIP's launcher did not end"
echo "ZIP: 0.1's folder updated as README.txt says (${words[*]}): games moved, KX2.conf kept, the others the new defaults"
