#!/usr/bin/env bash
# The whole launcher for Windows: builds Qt for Windows once per machine
# (tools/build-qt-mingw.sh, cached outside the clone), cross-builds the core,
# the windows and kx-launcher.exe with mingw-w64 against it, runs every test
# of that build under Wine (the core's, the window tests on the offscreen
# platform, the real window on a virtual display), and makes and tries the ZIP
# and the installer. The Wine prefix lives in the build folder and is made on
# first use.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
qt=$(tools/build-qt-mingw.sh | tail -n 1)
echo "Qt for Windows: $qt ($((SECONDS - start)) s)"

cmake --preset mingw -DKX_QT_MINGW_PREFIX="$qt"
tools/wine-run.sh "$PWD/build/mingw/wine" # before the build runs the tests to list them
cmake --build --preset mingw
(cd build/mingw && cpack -B packages)
ctest --preset mingw -j"$(nproc)"
echo "mingw-w64 build, its packages and its tests under Wine: $((SECONDS - start)) s."
