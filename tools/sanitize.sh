#!/usr/bin/env bash
# Builds kx_core and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build/asan (no windows: KX_BUILD_UI=OFF) and runs them; any report of
# either sanitizer, a leak included, fails the test that caused it. Warnings
# are errors, as in the dev preset.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

cxx=clang++
command -v "$cxx" >/dev/null || cxx=g++
flags="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"

# Also in force while the build lists the tests of each test program.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake -S . -B build/asan -G Ninja \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DKX_BUILD_UI=OFF -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF -DKX_BUILD_FUZZ=OFF
cmake --build build/asan -j2
ctest --test-dir build/asan --output-on-failure --no-tests=error --timeout 300 -j2
