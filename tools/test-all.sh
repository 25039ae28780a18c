#!/usr/bin/env bash
# Installs what is missing, builds the launcher with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

cmake --preset dev
cmake --build --preset dev
QT_QPA_PLATFORM=offscreen ctest --preset dev -j"$(nproc)"
tools/sanitize.sh
tools/fuzz.sh
tools/check-mingw.sh
