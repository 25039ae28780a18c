#!/usr/bin/env bash
# The packages of release 0.1, the installer and the ZIP, which the update
# checks install or unpack first and then update: built from the tree of its commit (1bb48bd, taken from
# the clone's history with git archive) in the mingw preset, without tests,
# against the given Qt and DOSBox for Windows, once: later runs find it in
# the cache folder. Two runs at once wait for each other.
#
#   reference-0.1.sh <source folder> <cache folder> <Qt prefix> <DOSBox prefix>
# Prints the folder of the two packages on its last line; the build's output goes to
# <cache folder>/build.log, shown when it fails.
set -euo pipefail

source_dir=$1
cache=$2
qt=$3
dosbox=$4
commit=1bb48bd
packages=$cache/packages

mkdir -p "$cache"
exec 9>"$cache.lock"
flock 9
if [ ! -f "$cache/.complete" ]; then
  rm -rf "$cache/src" "$cache/build" "$packages"
  if ! git -C "$source_dir" cat-file -e "$commit^{commit}" 2>/dev/null; then
    echo "reference-0.1: the clone $source_dir has no commit $commit (release 0.1); a shallow clone needs it fetched" >&2
    exit 1
  fi
  mkdir -p "$cache/src"
  git -C "$source_dir" archive "$commit" | tar -x -C "$cache/src"
  echo "reference-0.1: building release 0.1's packages from $commit" >&2
  start=$SECONDS
  if ! (
    cd "$cache/src" &&
      cmake --preset mingw -B "$cache/build" -DKX_BUILD_TESTS=OFF \
        -DKX_QT_MINGW_PREFIX="$qt" -DKX_DOSBOX_MINGW_PREFIX="$dosbox" &&
      cmake --build "$cache/build" &&
      cd "$cache/build" && cpack -G "NSIS;ZIP" -B "$packages"
  ) >"$cache/build.log" 2>&1; then
    tail -n 30 "$cache/build.log" >&2
    echo "reference-0.1: the build of $commit failed (whole log: $cache/build.log)" >&2
    exit 1
  fi
  for package in kx-launcher-0.1-win64.exe kx-launcher-0.1-win64.zip; do
    [ -f "$packages/$package" ] || { echo "reference-0.1: cpack made no $packages/$package" >&2; exit 1; }
  done
  rm -rf "$cache/src" "$cache/build" "$packages/_CPack_Packages"
  touch "$cache/.complete"
  echo "reference-0.1: built in $((SECONDS - start)) s" >&2
fi
echo "$packages"
