# What the Windows window checks share (sourced): Wine on a virtual display,
# screenshots, and reading the main window's rows from the screen's pixels at
# the layout's places. The caller starts with begin_checks and sets `prefix`
# (the Wine prefix) before start_display.

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run="$lib_dir/../../tools/wine-run.sh"
# shellcheck source=tools/lib/wine-paths.sh
source "$lib_dir/../../tools/lib/wine-paths.sh"
# shellcheck source=tools/lib/display.sh
source "$lib_dir/../../tools/lib/display.sh"
xvfb_pid=
wine_pid=
watch_pid=

# begin_checks <output folder>: empties the folder the screenshots go to
# (`out`) and makes a scratch folder (`work`); when the script ends, the
# launcher, Wine and the display are stopped and the scratch folder goes.
begin_checks() {
  out=$1
  rm -rf "$out"
  mkdir -p "$out"
  work=$(mktemp -d)
  timeline=$out/timeline.txt
  : >"$timeline"
  trap 'stop_window_checks; rm -rf "$work"' EXIT
}

# note <text>: a line of the timeline, after the seconds since the check began.
note() {
  printf '%8.3f %s\n' "$(($(date +%s%N) / 1000000 - began_ms))e-3" "$*" >>"$timeline"
}
began_ms=$(($(date +%s%N) / 1000000))

# A failing check's screenshots and timeline are kept beside the output
# folder under a name of their own, which the next run leaves alone.
fail() {
  echo "FAIL: $*" >&2
  note "FAIL: $*"
  shot failure || true
  local kept
  kept="$out.failed-$(date +%Y%m%d-%H%M%S)-$$"
  cp -r "$out" "$kept" && echo "its screenshots and timeline: $kept" >&2
  exit 1
}

# watch_plays: notes on the timeline every start that a play makes (the
# command interpreter and DOSBox in this check's prefix), with its command
# line, until the check ends.
watch_plays() {
  (
    declare -A seen=()
    while sleep 0.1; do
      for pid in $(play_pids); do
        [ -z "${seen[$pid]:-}" ] || continue
        seen[$pid]=1
        note "started $pid: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
      done
    done
  ) &
  watch_pid=$!
}

stop_window_checks() {
  [ -z "$watch_pid" ] || kill "$watch_pid" 2>/dev/null || true
  [ -z "$wine_pid" ] || kill "$wine_pid" 2>/dev/null || true
  end_dosbox || true
  # The next check may start at once: the server is gone before this returns.
  WINEPREFIX=$prefix end_server
  stop_virtual_display
}

# wait_for <seconds> <command...>: until the command succeeds.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# The Windows path of a path of this machine (Wine's drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# check_code_pages <kx_code_pages.exe>: prints the code pages Wine runs this
# check's programs in, and fails unless they are those of its locale
# (KX_WINE_LOCALE, Russian by default; see tools/wine-run.sh).
check_code_pages() {
  local want=(1251 866)
  case ${KX_WINE_LOCALE:-ru_RU.UTF-8} in ru_RU.*) ;; *) want=(1252 437) ;; esac
  "$wine_run" "$prefix" "$1" "${want[@]}" || fail "Wine's code pages are not ${want[*]}"
  end_server # it ran without the display
}

# Makes the Wine prefix, points the shell's browser at a recorder that appends
# each address it is given to $work/urls.txt, and starts a virtual display of
# the check's own (tools/lib/display.sh): the check drives no server but its
# own.
start_display() {
  start_virtual_display 1024x768x24 2>"$work/display-error" || fail "$(cat "$work/display-error")"
  xvfb_pid=$virtual_display_pid
  own_display || fail "the server on $DISPLAY is not this check's Xvfb ($xvfb_pid)"
  note "display $DISPLAY: Xvfb $xvfb_pid"

  "$wine_run" "$prefix"
  export WINEPREFIX=$prefix # for the server; tools/wine-run.sh sets up the rest
  local url_recorder="$work/record-url.sh"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/urls.txt" >"$url_recorder"
  chmod +x "$url_recorder"
  wine_reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$url_recorder" /f
  end_server
  watch_plays
}

# wine_reg <reg arguments...>: Wine's reg.exe on the check's prefix, for the
# check's own set-up. Under load Wine's reg now and then ends with 1 without
# a word; such a failure is noted on the timeline and the call made again, at
# most three times in all.
wine_reg() {
  local try
  for try in 1 2 3; do
    "$wine_run" "$prefix" reg "$@" >/dev/null && return 0
    note "reg $* failed (try $try)"
  done
  fail "reg $* failed three times"
}

# own_display: this check's Xvfb runs and answers on $DISPLAY, and the
# display's listening socket is one of that process's own.
own_display() {
  kill -0 "$xvfb_pid" 2>/dev/null && xdpyinfo >/dev/null 2>&1 || return 1
  local socket=/tmp/.X11-unix/X${DISPLAY#:} inode fd
  # The abstract name is unique on the machine's network; clients try it first.
  inode=$(awk -v name="@$socket" '$NF == name { print $7 }' /proc/net/unix | head -n 1)
  [ -n "$inode" ] || return 1
  for fd in /proc/"$xvfb_pid"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "socket:[$inode]" ] && return 0
  done
  return 1
}

# Wine's desktop process belongs to its server and keeps the display it
# started with: after Wine ran without the display (the installer, reg), the
# launcher must start with a server of its own.
# A Wine program of the prefix that was still starting when its server was
# ended starts a server of its own, whose desktop has no display: the next
# program would then show its windows nowhere. So the server is ended until no
# Wine process of the prefix is left.
end_server() {
  local round left
  for round in 1 2 3 4 5 6 7 8 9 10; do
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    sleep 0.2
    left=$(wine_pids)
    [ -n "$left" ] || return 0
    note "Wine processes left after the server ended (round $round): $(echo $left)"
  done
  return 0
}

# run_launcher <kx-launcher.exe>: starts it with Qt's windows platform on the
# display, its process id in wine_pid. Its output (Wine's loader lines and
# errors among it) is added to launcher-output.txt; launcher_output prints
# what this start added.
run_launcher() {
  note "starting $1"
  output_from=$(stat -c %s "$out/launcher-output.txt" 2>/dev/null || echo 0)
  (
    unset QT_QPA_PLATFORM
    KX_WINE_OUTPUT=$out/launcher-output.txt KX_WINE_DISPLAY=$DISPLAY exec "$wine_run" "$prefix" "$1"
  ) >>"$out/launcher-output.txt" 2>&1 &
  wine_pid=$!
}
launcher_output() { tail -c +$((output_from + 1)) "$out/launcher-output.txt" 2>/dev/null | tr -d '\r'; }

# start_launcher <kx-launcher.exe>: starts it with Qt's windows platform and
# waits for its main window; sets main_window and the client origin cx, cy.
start_launcher() {
  launch_until 60 find_main "the main window" "$1"
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  cx=$X
  cy=$Y
}

# launch_until <seconds> <test> <what shows> <kx-launcher.exe>: starts it and
# waits until the test succeeds (the window the start should show is there).
# Wine starts its desktop (explorer.exe /desktop) when a program of a new
# server first asks for a window; under load it now and then fails to start
# that program, as it fails to start others (tools/wine-run.sh), and the
# launcher then runs with no window on the display. Wine says so in its
# errors; that start is noted, the launcher and the server ended and the
# launcher started once more. A second such failure fails the check.
launch_until() {
  local seconds=$1 shows=$2 what=$3 try
  for try in 1 2; do
    run_launcher "$4"
    wait_for "$seconds" shows_or_no_desktop "$shows" || true
    "$shows" && return 0
    if ((try == 1)) && no_desktop; then
      echo "Wine did not start its desktop for the launcher ($(wine_errors)); starting the launcher once more" >&2
      note "Wine did not start its desktop: $(wine_errors)"
      kill "$wine_pid" 2>/dev/null || true
      end_server
      continue
    fi
    keep_backtraces
    fail "$what did not show; the launcher $(kill -0 "$wine_pid" 2>/dev/null && echo runs || echo ended); windows: $(window_names); X windows: $(xwininfo -root -children 2>/dev/null | grep -c '^ *0x'); Wine processes: $(prefix_programs); the last modules it loaded: $(last_modules); Wine's last errors: $(wine_errors)"
  done
}
no_desktop() { launcher_output | LC_ALL=C grep -aq ':err:win:get_desktop_window failed to start explorer'; }
shows_or_no_desktop() { "$1" || no_desktop; }

# For a launcher that hangs: where every thread of the prefix's programs
# waits (Wine's debugger), in backtraces.txt of the output folder, and on
# standard error the launcher's threads, one line each, innermost call first
# (a failure's folder may be gone with the machine it ran on).
keep_backtraces() {
  timeout 60 "$wine" winedbg --command "bt all" >"$out/backtraces.txt" 2>&1 ||
    echo "(winedbg ended with $?)" >>"$out/backtraces.txt"
  echo "the launcher's threads:" >&2
  LC_ALL=C awk '
    /^Backtracing for thread/ { if (line != "") print line; line = ""; mine = /kx-launcher\.exe\)/
                                if (mine) line = "  " $4 ":" }
    mine && /^(=>)? *[0-9]+ 0x/ { name = ($3 == "in") ? $4 : $3; sub(/\(.*/, "", name); line = line " " name }
    END { if (line != "") print line }' "$out/backtraces.txt" >&2
}
# The last modules Wine's loader mapped in the launcher's run (the Wine
# programs it started are among them), the newest last, and the last errors
# Wine wrote there (but the menu builder's, which tools/wine-run.sh turns off).
last_modules() {
  launcher_output | LC_ALL=C grep -a ':trace:loaddll:' | tail -n 4 |
    LC_ALL=C sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p' | tr '\n' ' '
}
wine_errors() { launcher_output | LC_ALL=C grep -a ':err:' | LC_ALL=C grep -av winemenubuilder | tail -n 5 | tr '\n' ' '; }

window_names() {
  local w
  for w in $(xdotool search --name '.*' 2>/dev/null); do printf '[%s] ' "$(xdotool getwindowname "$w" 2>/dev/null)"; done
}

find_main() {
  main_window=$(shown_window '^KX Launcher 0\.1b$')
  [ -n "$main_window" ]
}

# Waits until the launcher has ended by itself.
launcher_ended() {
  wait_for "$1" bash -c "! kill -0 $wine_pid 2>/dev/null" || return 1
  wine_pid=
}

# end_dosbox: ends what a play started in this check's Wine prefix (DOSBox,
# and the command interpreter running the start script with its console) by
# their process ids and waits until they are gone. Wine names a process by
# its Windows command line: "C:\...\cmd.exe /c ..." or "dosbox -conf ...", the
# program with or without its folder and its extension.
play_pids() { prefix_pids '(^|[/\\])(dosbox|cmd|conhost)(\.exe)?( |$)'; }
# prefix_pids <pattern>: the processes of this check's Wine prefix whose
# command line matches.
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1"); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$prefix" && echo "$pid"
  done
}
# Wine's server and programs in this check's prefix: processes of Wine's own
# executables (its loader and its server).
wine_pids() {
  local pid
  for pid in $(prefix_pids .); do
    case $(readlink "/proc/$pid/exe" 2>/dev/null) in "${wine%/*}"/*) echo "$pid" ;; esac
  done
}
# What runs in this check's Wine prefix, for a failure's message.
prefix_programs() {
  local pid
  for pid in $(wine_pids); do
    printf '[%s on %s] ' "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | sed 's/ *$//')" \
      "$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')"
  done
}
# run_uninstaller <folder>: the folder's Uninstall.exe run silently, as the
# entry in Windows' list of programs runs it, until it and the server have
# ended; returns its exit code. The uninstaller copies itself to the
# temporary folder and runs from there; the copy ends when its work is done,
# and the server a few seconds after the last program of the prefix. NSIS's
# own part of it ends with 2 when that copy did not start, before anything
# was removed (the launcher's uninstaller never ends with 2 itself). Under
# load Wine now and then starts no copy: that is noted and the uninstaller
# run once more; a second 2 is returned.
run_uninstaller() {
  local try code
  for try in 1 2; do
    code=0
    "$wine_run" "$prefix" "$1/Uninstall.exe" /S || code=$?
    timeout 90 "$wineserver" -w || fail "the uninstaller of $1 did not end: $(prefix_programs)"
    ((code == 2)) && [ -f "$1/Uninstall.exe" ] && [ -f "$1/kx-launcher.exe" ] || return "$code"
    note "the uninstaller of $1 ended with 2 and removed nothing (try $try)"
  done
  return "$code"
}
# What a play started that still runs, by program name, for a failure's message.
play_programs() {
  local pid
  for pid in $(play_pids); do printf '%s ' "$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1)"; done
}
end_dosbox() {
  local pids
  pids=$(play_pids)
  [ -n "$pids" ] || return 0
  note "ending $(echo $pids)"
  kill $pids 2>/dev/null || true
  wait_for 20 bash -c "! kill -0 ${pids//$'\n'/ } 2>/dev/null"
}

# The shown window whose title matches the pattern, or nothing.
shown_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
is_shown() { [ -n "$(shown_window "$1")" ]; }
is_gone() { ! is_shown "$1"; }

# The title of the launcher's message and error boxes: the program's.
box_title='^KX Launcher$'
box_shown() { is_shown "$box_title"; }

# answer_box <shot name> <what it is for>: waits for the launcher's message or
# error box, keeps a screenshot of it and closes it with Enter.
answer_box() {
  wait_for 20 box_shown || fail "no box $2"
  shot "$1"
  keys_to "$(shown_window "$box_title")" key Return
  wait_for 20 is_gone "$box_title" || fail "the box $2 did not close on Enter"
}

shot_count=0
shot() { # <name>: saves the screen as NN-name.png and keeps it as $screen
  shot_count=$((shot_count + 1))
  screen=$(printf '%s/%02d-%s.png' "$out" "$shot_count" "$1")
  import -window root "$screen"
}

# count <colour> <x> <y> <w> <h>: pixels of that colour in a rectangle of the
# client area on the last screenshot.
count() {
  local mark='rgb(1,2,3)' # a colour the window does not use
  convert "$screen" -crop "$4x$5+$((cx + $2))+$((cy + $3))" +repage -fill "$mark" -opaque "$1" \
    -fill black +opaque "$mark" -fill white -opaque "$mark" -format '%[fx:round(mean*w*h)]' info:
}

# keys_to <window> <key...>: types keys into a window. Without a window
# manager the keyboard goes to the window under the pointer: the pointer goes
# to the window's middle first.
keys_to() {
  local window=$1
  shift
  note "keys to $window ($(xdotool getwindowname "$window" 2>/dev/null)): $*"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))"
  xdotool "$@"
}

click() { # <x> <y> in the client area
  note "click at $1,$2 of the client area"
  xdotool mousemove --sync "$((cx + $1))" "$((cy + $2))" click 1
}

# The layout's rows: title and play button, note, find link (the download
# link 19 pixels below it).
row_top=(0 80 128 184 240 304 360)
note_top=(0 104 152 208 264 328 384)
link_top=(0 72 128 184 240 304 360)
navy='rgb(0,0,128)'
black='rgb(0,0,0)'

# row_state <n>: "present" when the play button's caption is drawn in black
# (enabled) and neither the note nor a link shows; "absent" when the note
# (black), the find link (navy) and the download link (black) show and the
# play button's caption is greyed.
row_state() {
  local n=$1 note find down text
  note=$(count "$black" 232 "${note_top[n]}" 88 14)
  find=$(count "$navy" 320 "${link_top[n]}" 89 16)
  down=$(count "$black" 329 "$((link_top[n] + 19))" 72 16)
  text=$(count "$black" 240 "$((row_top[n] + 6))" 60 14)
  if ((note == 0 && find == 0 && down == 0 && text > 20)); then
    echo present
  elif ((note > 20 && find > 20 && down > 20 && text == 0)); then
    echo absent
  else
    echo "unclear (note $note, find $find, download $down, play caption $text)"
  fi
}

rows() { for n in 1 2 3 4 5 6; do printf '%s; ' "$(row_state "$n")"; done; }

# rows_are <shot name> <state of row 1> ... <state of row 6>
rows_are() {
  shot "$1"
  local n=1 want
  for want in "${@:2}"; do
    [ "$(row_state $n)" = "$want" ] || return 1
    n=$((n + 1))
  done
}
