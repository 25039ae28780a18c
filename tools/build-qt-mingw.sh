#!/usr/bin/env bash
# Builds Qt 6 for Windows (qtbase: Core, Gui, Widgets, Test, the windows and
# offscreen platform plugins, the windowsvista style) from Debian's own
# qt6-base source with Debian's mingw-w64 posix toolchain, once per machine:
#
#   tools/build-qt-mingw.sh          builds or reuses it; prints its folder
#
# The result is kept outside the clone, in
# ${KX_QT_MINGW_CACHE:-${XDG_CACHE_HOME:-~/.cache}/kx-launcher}/qt-6.4.2-mingw-<hash>,
# where the hash covers the build options and the toolchain, so that a change
# of either builds anew beside the old one. A folder counts as built only when
# its stamp file is there: the stamp is written last, and a folder without it
# (a failed or interrupted build) is removed before the next try. Two runs at
# once wait for each other. The host tools (moc, rcc, uic) are Debian's own.
#
# Everything but the last line of output goes to stderr; the last line, on
# stdout, is the Qt folder.
set -euo pipefail

qt_version=6.4.2
triplet=x86_64-w64-mingw32
cache_root=${KX_QT_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kx-launcher}
jobs=${KX_QT_MINGW_JOBS:-$(nproc)}

say() { echo "build-qt-mingw: $*" >&2; }

# The toolchain Qt is built with, the launcher's own. A copy stays in the Qt
# folder: Qt's own qt.toolchain.cmake loads it again when the launcher is
# built. What it sets (its lines but the comments and blank ones) is part of
# the folder's hash.
toolchain_file=$(dirname "$0")/../cmake/mingw-w64-posix.cmake
toolchain=$(sed '/^#/d; /^[[:space:]]*$/d' "$toolchain_file")

# Only what the launcher and its tests use. The tablet feature is off because
# Debian's source drops the wintab headers that the windows plugin would need;
# OpenGL is off as an input (FEATURE_opengl=OFF would leave dynamic GL on);
# direct2d stays on, since it carries the DirectWrite font database.
# The second group drops what the launcher never loads: the image format
# plugins (its icons are PNG, built into Gui; the program's own icon is a
# resource of the .exe), PDF, ODF and Markdown text and animated images: 67
# of about 940 compiled files, libjpeg among them. The widgets stay whole:
# Qt 6.4 does not build with some of them off (its compatibility file of
# Widgets includes QToolBar's header unconditionally). Accessibility stays,
# for screen readers.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_widgets=ON
  -DFEATURE_style_windowsvista=ON
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
  -DFEATURE_imageformat_ppm=OFF -DFEATURE_imageformat_xbm=OFF -DFEATURE_movie=OFF
  -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  # The same bytes from every build: no link time in a PE header.
  -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp
  -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp
)
# ... and no path of the build folder (a new one each time) in a DLL: the
# compiler writes source paths as below the build folder's root.
reproducible_flags() { echo "-ffile-prefix-map=$1/=/"; }

# One change to the source: Qt's bundled HarfBuzz is built without its font
# subsetter, which no part of Qt calls (3 % of the build's compile time; the
# DLLs link only what is called, so they are the same without it).
drop_unused_sources() {
  sed -i '/^        src\/hb-subset[-a-z0-9]*\.cc/d' "$1/src/3rdparty/harfbuzz-ng/CMakeLists.txt"
}

hash=$( (printf '%s\n' "$qt_version" "$toolchain" "${options[@]}"; declare -f drop_unused_sources reproducible_flags) |
  sha256sum | cut -c1-12)
prefix=$cache_root/qt-$qt_version-mingw-$hash

# shellcheck source=tools/lib/build-cache.sh
. "$(dirname "$0")/lib/build-cache.sh"
cache_enter "$prefix"
start=$SECONDS

# What the build needs on this machine.
"$(dirname "$0")/install-deps.sh" >&2

# Debian's source package, through deb-src entries made from the system's own
# apt sources (fetch_debian_source adds them where apt has none), in either
# form (see lib/deb-src.sh): Qt's build files are made by CMake when it
# configures, so no Debian patch leaves a generated file stale.
# shellcheck source=tools/lib/deb-src.sh
. "$(dirname "$0")/lib/deb-src.sh"
say "fetching Debian's qt6-base source"
fetch_debian_source qt6-base "$qt_version" "$work/qt" "$work/fetch-qt.log" || {
  say "fetching qt6-base failed"
  exit 1
}
src=$work/qt/src
if ! grep -q "$qt_version" "$src/.cmake.conf"; then
  say "the source package is not Qt $qt_version"
  exit 1
fi

drop_unused_sources "$src"
if grep -q 'hb-subset[-a-z0-9]*\.cc' "$src/src/3rdparty/harfbuzz-ng/CMakeLists.txt"; then
  say "HarfBuzz's subsetter is still in its source list"
  exit 1
fi

mkdir -p "$prefix"
install -m 644 "$toolchain_file" "$prefix/mingw-w64-posix.cmake"

say "configuring (about 990 build steps follow)"
cmake -G Ninja -S "$src" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-posix.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_C_FLAGS="$(reproducible_flags "$work")" -DCMAKE_CXX_FLAGS="$(reproducible_flags "$work")" \
  "${options[@]}" >"$work/configure.log" 2>&1 || {
  tail -n 40 "$work/configure.log" >&2
  exit 1
}
say "building with $jobs jobs"
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log" >&2
  exit 1
}
# What each build step took (ninja's log: start and end in ms, then the
# output), kept for measuring which parts of Qt cost the most.
cp "$work/build/.ninja_log" "$prefix/ninja-steps.log"
# strip gives a PE file the time SOURCE_DATE_EPOCH names, else the current
# one: 0, as the linker left it.
SOURCE_DATE_EPOCH=0 cmake --install "$work/build" --strip >"$work/install.log" 2>&1 || {
  tail -n 20 "$work/install.log" >&2
  exit 1
}

# The Qt DLLs need the mingw runtime DLLs beside them.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=$("$triplet-g++-posix" -print-file-name="$dll")
  [ -f "$found" ] || found=$(find /usr/lib/gcc/$triplet /usr/$triplet -name "$dll" -path '*posix*' 2>/dev/null | head -n 1)
  [ -f "$found" ] || found=$(find /usr/lib/gcc/$triplet /usr/$triplet -name "$dll" 2>/dev/null | head -n 1)
  [ -f "$found" ] || { say "cannot find $dll"; exit 1; }
  install -m 644 "$found" "$prefix/bin/$dll"
  SOURCE_DATE_EPOCH=0 "$triplet-strip" --strip-unneeded "$prefix/bin/$dll"
done

touch "$prefix/.kx-complete"
say "built in $((SECONDS - start)) s: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
