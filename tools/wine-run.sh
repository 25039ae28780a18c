#!/usr/bin/env bash
# Runs a Windows program of the mingw-w64 build under Wine, headless:
#
#   tools/wine-run.sh <wine prefix folder> [<program.exe> [arguments...]]
#
# CMake uses it as the emulator of the cross-built tests, so test discovery and
# ctest run them under Wine. The prefix is made on first use (wineboot -i),
# once, even when several tests start at the same time; without a program the
# script only makes it. Output lines lose the CR of their CR LF, so that CMake
# and ctest read them like native output.
#
# Under load, Wine now and then ends a program it never started: status 1,
# no output, in a few hundredths of a second. A started program always has
# its executable mapped by Wine's module loader, whose trace channel
# (WINEDEBUG=+loaddll) says so ("Loaded L"...\\program.exe" at ...") before
# the program's first instruction. A program that failed without that line is
# started once more, and the log says so with what was seen; a program that
# started and failed is never run again. The loader's lines are left out of
# the output shown (KX_WINE_OUTPUT's file keeps them).
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 <wine prefix folder> [<program.exe> [arguments...]]" >&2
  exit 2
fi
prefix=$1
shift

source "$(dirname "$0")/lib/wine-paths.sh"
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
  echo "$0: Wine is not installed (Debian package wine64)" >&2
  exit 2
fi

export WINEPREFIX=$prefix
export WINELOADER=$wine WINESERVER=$wineserver
export WINEDEBUG=-all,+loaddll
# A program watched through KX_WINE_OUTPUT's file (below) also keeps Wine's
# errors there: what Wine failed to do for a program that hangs.
if [ -n "${KX_WINE_OUTPUT:-}" ]; then WINEDEBUG=-all,err+all,+loaddll; fi
loader_line='^[0-9a-f]*:trace:loaddll:'
# No Mono and no Gecko: their installers would ask questions. No menu
# builder: Wine would start it with each desktop and for each shortcut a
# program makes, and it writes menu entries and file types into this
# machine's home (~/.local/share/applications, ~/.config/menus) for programs
# of a prefix that is gone after the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# No window ever opens unless KX_WINE_DISPLAY names an X display for it.
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${KX_WINE_DISPLAY:-}" ]; then export DISPLAY=$KX_WINE_DISPLAY; fi
# The locale fixes Wine's code pages: by default the players' Russian one
# (ANSI 1251, OEM 866); KX_WINE_LOCALE=C.UTF-8 gives the English ones (1252,
# 437). Wine names files through the C library's locale, which must exist
# (tools/install-deps.sh generates ru_RU.UTF-8).
locale=${KX_WINE_LOCALE:-ru_RU.UTF-8}
if [ "$(LC_ALL=$locale locale charmap 2>/dev/null)" != UTF-8 ]; then
  echo "$0: the locale $locale is not generated here (tools/install-deps.sh)" >&2
  exit 2
fi
export LANG=$locale LC_ALL=$locale
# Wine hands a Windows program no QT_* variable of the caller; it hands
# WINEQT_X to it as QT_X. The Qt platform is always given: with the windows
# platform and no display a Qt program never ends.
for name in $(compgen -e); do
  case $name in QT_*) export "WINE$name=${!name}" ;; esac
done
if [ -z "${KX_WINE_DISPLAY:-}" ] && [ -z "${WINEQT_QPA_PLATFORM:-}" ]; then
  export WINEQT_QPA_PLATFORM=offscreen
fi
# Qt programs print their messages to the console, not to the debug log.
export WINEQT_FORCE_STDERR_LOGGING=1

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.kx-ready" ]; then
    rm -rf "$prefix"
    "$wine" wineboot -i >/dev/null 2>&1
    touch "$prefix/.kx-ready"
  fi
) 9>"$prefix.lock"
(($# > 0)) || exit 0

# The program's output goes through a file: Wine's own processes, which the
# program starts and which outlive it for a few seconds, would otherwise hold
# the reader's pipe open. The server stays for a few seconds after its last
# program, so that a run of tests shares it. KX_WINE_OUTPUT names a file the
# output is added to as it is written, instead: what a program that hangs
# wrote is then there while it runs.
if [ -n "${KX_WINE_OUTPUT:-}" ]; then
  output=$KX_WINE_OUTPUT
else
  output=$(mktemp)
  trap 'rm -f "$output"' EXIT
fi
# What the last start added to the output, and that part without the
# loader's lines (each read whole: no end of a pipe closed early).
added_output() { tail -c +$((size_before + 1)) "$output"; }
loader_lines() { added_output | LC_ALL=C grep -a "$loader_line"; }
# The program's executable as the loader names it: its name without a folder,
# .exe where it has no extension (cmd, reg).
executable=${1##*[/\\]}
[[ $executable == *.* ]] || executable+=.exe
mapped_line() { loader_lines | LC_ALL=C grep -aiF "\\$executable\" at "; }
program_output() { added_output | LC_ALL=C sed "/$loader_line/d"; }
# run_once: starts the program, sets status and the seconds it took.
run_once() {
  size_before=$(stat -c %s "$output" 2>/dev/null || echo 0)
  local from=${EPOCHREALTIME/[.,]/} us
  status=0
  "$wineserver" -p5 </dev/null >/dev/null 2>&1 || true
  "$wine" "$@" </dev/null >>"$output" 2>&1 || status=$?
  us=$((${EPOCHREALTIME/[.,]/} - from))
  printf -v took '%d.%02d' $((us / 1000000)) $((us % 1000000 / 10000))
}
run_once "$@"
if ((status != 0)) && [ -z "$(mapped_line)" ]; then
  echo "$0: Wine never started $1: it ended with status $status after $took s, and its module loader (WINEDEBUG=+loaddll) wrote no line 'Loaded ...\\$executable', which every started program has ($(loader_lines | wc -l) other lines of the loader); starting it once more" >&2
  run_once "$@"
fi
[ -n "${KX_WINE_OUTPUT:-}" ] || LC_ALL=C sed "/$loader_line/d" "$output" | tr -d '\r'
# A program that fails without a word (killed, or never started by Wine)
# still says how it ended, also where KX_WINE_OUTPUT's file holds what an
# earlier program wrote.
if ((status != 0)) && [ "$(program_output | wc -c)" = 0 ]; then
  echo "$0: $1 wrote nothing and ended with status $status" >&2
fi
exit "$status"
