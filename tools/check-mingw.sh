#!/usr/bin/env bash
# Cross-builds the parts below the windows for Windows with mingw-w64 and runs
# their tests under Wine: the core's portable tests and the Windows side of the
# platform layer with the real shell and command interpreter. The Wine prefix
# lives in the build folder and is made on first use.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
cmake --preset mingw
tools/wine-run.sh "$PWD/build/mingw/wine" # before the build runs the tests to list them
cmake --build --preset mingw
ctest --preset mingw -j"$(nproc)"
echo "mingw-w64 build and its tests under Wine: $((SECONDS - start)) s."
