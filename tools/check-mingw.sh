#!/usr/bin/env bash
# Cross-builds kx_core for Windows with mingw-w64 and links a small program
# against it, so the Windows side of the core keeps compiling.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/mingw -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_UI=OFF -DKX_BUILD_TESTS=OFF
cmake --build build/mingw
echo "mingw-w64 build of kx_core linked."
