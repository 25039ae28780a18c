#!/usr/bin/env bash
# Builds kx_core and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build/asan (the asan preset: no windows, KX_BUILD_UI=OFF) and runs them;
# any report of either sanitizer, a leak included, fails the test that caused
# it. Warnings are errors, as in the dev preset. Without clang, g++ builds it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

cxx=clang++
command -v "$cxx" >/dev/null || cxx=g++

# The preset's ASAN_OPTIONS and UBSAN_OPTIONS are in force while the build
# lists the tests of each test program, too.
cmake --preset asan -DCMAKE_CXX_COMPILER="$cxx"
cmake --build --preset asan -j2
ctest --preset asan -j2
