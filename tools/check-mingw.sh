#!/usr/bin/env bash
# The whole launcher for Windows: builds Qt for Windows and DOSBox for Windows
# once per machine (tools/build-qt-mingw.sh, tools/build-dosbox-mingw.sh,
# cached outside the clone), cross-builds the core, the windows and
# kx-launcher.exe with mingw-w64 against that Qt, makes the ZIP and the
# installer (DOSBox inside) and the package of DOSBox's source, and runs every
# test of that build under Wine (the core's, the window tests on the offscreen
# platform, a game in the shipped DOSBox, the real window and the packages on
# a virtual display), in the players' Russian locale, and what depends on the
# code pages in the English one too. The Wine prefix lives in the build folder
# and is made on first use.
#
# Each step has a time limit; a step that runs out is named. Whatever the end,
# no Wine process of the build folder's prefix is left running (DOSBox among
# them).
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/lib/wine-paths.sh

start=$SECONDS
wine_prefix=$PWD/build/mingw/wine
# What the two toolchain builds print, this run's own: two runs at once do
# not share it.
toolchain_out=$(mktemp -d "${TMPDIR:-/tmp}/kx-mingw-toolchain.XXXXXX")
end_wine() {
  WINEPREFIX=$wine_prefix "$wineserver" -k 2>/dev/null || true
  rm -rf "$toolchain_out"
}
trap end_wine EXIT

# step <name> <seconds> <command...>
step() {
  local name=$1 limit=$2 status=0
  shift 2
  local from=$SECONDS
  timeout --kill-after=30 "$limit" "$@" || status=$?
  if ((status == 124 || status == 137)); then
    echo "check-mingw: step '$name' ran out of its $limit s" >&2
    exit 1
  elif ((status != 0)); then
    echo "check-mingw: step '$name' failed (exit $status)" >&2
    exit "$status"
  fi
  echo "check-mingw: $name: $((SECONDS - from)) s" >&2
}

step "Qt for Windows" 4800 tools/build-qt-mingw.sh >"$toolchain_out/qt.txt"
qt=$(tail -n 1 "$toolchain_out/qt.txt")
step "DOSBox for Windows" 1800 tools/build-dosbox-mingw.sh >"$toolchain_out/dosbox.txt"
dosbox=$(tail -n 1 "$toolchain_out/dosbox.txt")
echo "Qt for Windows: $qt; DOSBox for Windows: $dosbox"

step configure 300 cmake --preset mingw -DKX_QT_MINGW_PREFIX="$qt" -DKX_DOSBOX_MINGW_PREFIX="$dosbox"
step "Wine prefix" 300 tools/wine-run.sh "$wine_prefix" # before the build runs the tests to list them
step build 1800 cmake --build --preset mingw
# The code pages of the two locales the tests run Wine in, for the log.
for locale in ru_RU.UTF-8 C.UTF-8; do
  echo "$locale: $(KX_WINE_LOCALE=$locale tools/wine-run.sh "$wine_prefix" build/mingw/tests/platform/windows/kx_code_pages.exe)"
done
step packages 600 bash -c 'cd build/mingw && cpack -B packages && cmake --build . --target kx_dosbox_source_package'
for package in build/mingw/packages/kx-launcher-*.zip build/mingw/packages/kx-launcher-*.exe; do
  echo "package: $(basename "$package"): $(du -k "$package" | cut -f1) KiB"
done
# One Wine server for the whole run, started once the one of the steps before
# has ended (a few seconds after its last program): the tests share it
# instead of starting and ending servers of their own, fifteen at once at the
# first moment of the run. The window checks end it and start their own; the
# trap ends whichever is left.
WINEPREFIX=$wine_prefix "$wineserver" -w
WINEPREFIX=$wine_prefix "$wineserver" -p
step "tests under Wine" 2400 ctest --preset mingw --output-on-failure -j"$(nproc)"
echo "mingw-w64 build, its packages and its tests under Wine: $((SECONDS - start)) s."
