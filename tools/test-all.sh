#!/usr/bin/env bash
# Installs what is missing, builds the launcher with its tests and runs every
# test: the Linux build (the layout of the C++ files among its tests,
# tools/check-format.sh), the sanitizers, the fuzz targets, and the Windows
# build under Wine (tools/check-mingw.sh).
#
# The Windows toolchain (Qt and DOSBox for Windows, built once per machine and
# cached) and the Wine prefix are made in the background from the start, at
# the lowest priority: they take what the Linux steps leave of the processors
# (their linking, their tests' waiting, the fuzz targets' single thread), and
# the Linux steps run as fast as alone. The Windows steps wait for them. Their
# output is in build/mingw-toolchain.log, shown when they fail.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
timings=()
# timed <name> <command...>: runs the command and notes how long it took.
timed() {
  local name=$1 from=$SECONDS
  shift
  "$@"
  timings+=("$name: $((SECONDS - from)) s")
}

timed "install" tools/install-deps.sh

mkdir -p build
toolchain_log=build/mingw-toolchain.log
# A process group of its own, so that an early failure ends it whole.
# Both builds take Debian's sources: apt learns of them first, once.
setsid nice -n 19 bash -c '
  . tools/lib/deb-src.sh && ensure_deb_src qt6-base || exit 1
  tools/build-qt-mingw.sh >/dev/null &
  qt=$!
  tools/build-dosbox-mingw.sh >/dev/null &
  dosbox=$!
  tools/wine-run.sh "$PWD/build/mingw/wine" || exit 1
  wait $qt && wait $dosbox' >"$toolchain_log" 2>&1 </dev/null &
toolchain=$!
trap 'kill -- -$toolchain 2>/dev/null || true' EXIT

timed "Linux build" bash -c 'cmake --preset dev && cmake --build --preset dev'
timed "Linux tests" env QT_QPA_PLATFORM=offscreen ctest --preset dev --output-on-failure -j"$(nproc)"
timed "sanitizers" tools/sanitize.sh
timed "fuzzing" tools/fuzz.sh

from=$SECONDS
if ! wait "$toolchain"; then
  tail -n 60 "$toolchain_log" >&2
  echo "test-all: the Windows toolchain failed to build (whole log: $toolchain_log)" >&2
  exit 1
fi
timings+=("waiting for the Windows toolchain: $((SECONDS - from)) s")
timed "Windows build and tests" tools/check-mingw.sh

echo "test-all: every test passed in $((SECONDS - start)) s"
printf '  %s\n' "${timings[@]}"
