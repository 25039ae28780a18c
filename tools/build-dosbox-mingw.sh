#!/usr/bin/env bash
# Builds DOSBox 0.74-3 for 64-bit Windows, with SDL 1.2.15, from Debian's own
# `dosbox` and `libsdl1.2` source packages with Debian's mingw-w64 posix
# toolchain, once per machine:
#
#   tools/build-dosbox-mingw.sh      builds or reuses it; prints its folder
#
# The folder holds what the Windows packages ship in data\_dosbox\
# (dosbox.exe, SDL.dll), the licence texts and notices of both (licenses/),
# and the complete corresponding source (source/: both Debian source packages
# as used, the changes made to them, this script). dosbox.exe needs nothing
# but Windows system DLLs and SDL.dll: the mingw-w64 runtime is linked in
# (-static), since the launcher's runtime DLLs beside kx-launcher.exe are not
# found from data\_dosbox\. SDL stays a DLL, as it comes from its makers, so
# that a player may put another build of SDL 1.2 in its place (LGPL-2.1).
#
# The result is kept outside the clone, in
# ${KX_DOSBOX_MINGW_CACHE:-${XDG_CACHE_HOME:-~/.cache}/kx-launcher}/dosbox-0.74-3-mingw-<hash>,
# where the hash covers this script, its changes to the sources and the
# toolchain. A folder counts as built only when its stamp file is there; the
# build happens in a folder of its own that is moved into place complete, so
# a failed or interrupted build leaves no cache that looks complete. Two runs
# at once wait for each other. A failure names the step that failed.
#
# Everything but the last line of output goes to stderr; the last line, on
# stdout, is the folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dosbox_version=0.74-3
sdl_version=1.2.15
triplet=x86_64-w64-mingw32
cache_root=${KX_DOSBOX_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kx-launcher}
jobs=${KX_DOSBOX_MINGW_JOBS:-$(nproc)}
changes=$here/dosbox-mingw

say() { echo "build-dosbox-mingw: $*" >&2; }
# step NAME COMMAND...: runs one step with its output in a log of its own;
# on failure shows the log's end and names the step.
step() {
  local name=$1
  shift
  say "$name"
  if ! "$@" >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    say "step '$name' failed (whole log: $work/$name.log, removed on exit)"
    exit 1
  fi
}

# SDL: its stdio redirect as SDL for Windows has it, so that DOSBox's output
# (its error line among it) is kept in stdout.txt and stderr.txt beside
# dosbox.exe, where the launcher reads it; libtool is told that the DirectX
# import libraries are fine to link a DLL against. DOSBox: linked
# statically but for SDL, whose import library is named by its path (-lSDL
# would look for a static SDL under -static). Neither carries its link time
# in its PE header, so that the same source builds the same files.
sdl_options=(--host="$triplet" --build=x86_64-linux-gnu
  CC="$triplet-gcc-posix" --disable-static
  lt_cv_deplibs_check_method=pass_all LDFLAGS=-Wl,--no-insert-timestamp)
dosbox_options=(--host="$triplet" --build=x86_64-linux-gnu
  CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" "LDFLAGS=-static -Wl,--no-insert-timestamp")

hash=$( (cat "$0" "$here/lib/deb-src.sh" "$changes"/*; "$triplet-g++-posix" --version | head -n 1) | sha256sum | cut -c1-12)
prefix=$cache_root/dosbox-$dosbox_version-mingw-$hash

# shellcheck source=tools/lib/build-cache.sh
. "$here/lib/build-cache.sh"
cache_enter "$prefix"
start=$SECONDS

"$here/install-deps.sh" >&2
# shellcheck source=tools/lib/deb-src.sh
. "$here/lib/deb-src.sh"

say "fetching Debian's libsdl1.2 and dosbox sources"
fetch_debian_source libsdl1.2 "$sdl_version" "$work/sdl" "$work/fetch-sdl.log" ||
  { say "step 'fetch libsdl1.2' failed"; exit 1; }
fetch_debian_source dosbox "$dosbox_version" "$work/dosbox" "$work/fetch-dosbox.log" ||
  { say "step 'fetch dosbox' failed"; exit 1; }

# The changes, each kept as a patch in the source package.
out=$work/out
mkdir -p "$out/source/changes" "$out/licenses"
if [ "$(cat "$work/sdl/form")" = debian ]; then
  # Debian's patch that cuts `sdl-config --libs` to -lSDL drops what a
  # Windows SDL program needs for WinMain (-lmingw32 -lSDLmain -mwindows).
  lpthread=$work/sdl/src/debian/patches/dont_propagate_lpthread.diff
  step "revert SDL's dont_propagate_lpthread.diff" patch -R -p1 -d "$work/sdl/src" -i "$lpthread"
  { echo "Reverted (patch -R) after Debian's own patches were applied:"; cat "$lpthread"; } \
    >"$out/source/changes/libsdl1.2-revert-dont_propagate_lpthread.diff"
fi
for p in "$changes"/dosbox-*.patch; do
  step "apply $(basename "$p")" patch -p1 -d "$work/dosbox/src" -i "$p"
  cp "$p" "$out/source/changes/"
done
# The debian form regenerates the autotools' output, as Debian's builds do.
# SDL's configure is made from its patched configure.in with SDL's own m4
# macros (acinclude/) and this system's (pkg.m4, which a Debian patch calls
# for), as SDL's autogen.sh does; Debian's rules also put this system's
# libtool in, for Linux architectures newer than SDL, whose DLL would be
# libSDL-1-2-0.dll instead of the SDL.dll that SDL's makers ship.
if [ "$(cat "$work/sdl/form")" = debian ]; then
  step "regenerate SDL's build files" sh -c 'cd "$1" && aclocal --force -I acinclude && autoconf' _ "$work/sdl/src"
fi
if [ "$(cat "$work/dosbox/form")" = debian ]; then
  step "regenerate DOSBox's build files" debian_autoreconf "$work/dosbox/src"
fi

sdl=$work/sdl-install
step "configure SDL" sh -c 'cd "$1" && shift && ./configure "$@"' _ "$work/sdl/src" --prefix="$sdl" "${sdl_options[@]}"
step "build SDL" make -C "$work/sdl/src" -j"$jobs"
step "install SDL" make -C "$work/sdl/src" install

# sdl-config, with the import library named by its path.
cat >"$work/sdl-config" <<EOF
#!/bin/sh
"$sdl/bin/sdl-config" "\$@" | sed 's# -lSDL # $sdl/lib/libSDL.dll.a #'
EOF
chmod +x "$work/sdl-config"

step "configure DOSBox" sh -c 'cd "$1" && shift && ./configure "$@"' _ "$work/dosbox/src" "${dosbox_options[@]}" SDL_CONFIG="$work/sdl-config"
step "build DOSBox" make -C "$work/dosbox/src" -j"$jobs"

install -m 755 "$work/dosbox/src/src/dosbox.exe" "$out/dosbox.exe"
install -m 755 "$sdl/bin/SDL.dll" "$out/SDL.dll"
# strip writes the time of its run into the PE header, unless
# SOURCE_DATE_EPOCH names one: 0, as the linker left it.
step "strip" env SOURCE_DATE_EPOCH=0 "$triplet-strip" --strip-unneeded "$out/dosbox.exe" "$out/SDL.dll"

# Nothing but Windows system DLLs and SDL.
imports=$("$triplet-objdump" -p "$out/dosbox.exe" | awk '/DLL Name:/ { print $3 }' | sort -u)
for dll in $imports; do
  case "${dll,,}" in
    sdl.dll | advapi32.dll | kernel32.dll | msvcrt.dll | opengl32.dll | shell32.dll | user32.dll | \
      winmm.dll | gdi32.dll | ole32.dll | oleaut32.dll | ws2_32.dll) ;;
    *)
      say "step 'check imports' failed: dosbox.exe needs $dll"
      exit 1
      ;;
  esac
done

# Licences and notices.
dosbox_src=$work/dosbox/src
cp "$dosbox_src/COPYING" "$out/licenses/DOSBox-COPYING.txt"
{
  echo "DOSBox $dosbox_version is free software under the GNU General Public License,"
  echo "version 2 or later (DOSBox-COPYING.txt). Two of its files, which emulate"
  echo "sound chips, are under the BSD-3-Clause licence below; it applies to the"
  echo "parts of dosbox.exe made from them."
  for f in src/hardware/mame/saa1099.cpp src/hardware/mame/sn76496.cpp; do
    echo
    echo "$f:"
    # Its notice: the licence and copyright lines that open it.
    sed -n '/^\/\/ \(license\|copyright\)/p' "$dosbox_src/$f"
  done
  echo
  cat "$changes/BSD-3-Clause.txt"
} >"$out/licenses/DOSBox-NOTICE.txt"
cp "$work/sdl/src/COPYING" "$out/licenses/SDL-COPYING.txt"
cp "$work/sdl/src/README-SDL.txt" "$out/licenses/README-SDL.txt"
[ -f "$work/sdl/src/debian/copyright" ] && cp "$work/sdl/src/debian/copyright" "$out/licenses/SDL-debian-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$out/licenses/mingw-w64-runtime-copyright.txt"

# The complete corresponding source.
for package in sdl dosbox; do
  find "$work/$package" -maxdepth 1 -type f \( -name '*.dsc' -o -name '*.tar.*' \) -exec cp {} "$out/source/" \;
done
cp "$0" "$here/lib/deb-src.sh" "$here/lib/build-cache.sh" "$out/source/"
# source_files <source package> <folder> <what it is>: the README's entry for
# one source package: its files, and the form it was built in.
source_files() {
  if [ "$(cat "$2/form")" = debian ]; then
    printf -- '- %s\n  %s\n' "$1_*.dsc, $1_*.orig.tar.gz and $1_*.debian.tar.xz: Debian's source" \
      "package of $3, with its Debian changes."
  else
    printf -- '- %s\n  %s\n' "$1_*.dsc and $1_*.orig.tar.gz: Debian's source package of" \
      "$3, built from the orig tarball alone."
  fi
}
cat >"$out/source/README.txt" <<EOF
The source of dosbox.exe and SDL.dll as shipped in data\\_dosbox\\ of KX Launcher.

$(source_files dosbox "$work/dosbox" "DOSBox $dosbox_version")
$(source_files libsdl1.2 "$work/sdl" "SDL $sdl_version")
- changes/: every change made to them for Windows.
- build-dosbox-mingw.sh (with deb-src.sh and build-cache.sh): the script that
  built both, with Debian 12's mingw-w64 ($("$triplet-g++-posix" --version | head -n 1)).
  It lies in the tools/ folder of the launcher's source, the other two in
  tools/lib/; run there on Debian 12 it fetches the same source packages and
  builds the same files.
EOF

touch "$out/.kx-complete"
mv "$out" "$prefix"
say "built in $((SECONDS - start)) s: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
