#!/usr/bin/env bash
# One commit, the same Windows packages: cpack makes the ZIP and the
# installer, the programs we link (kx-launcher.exe, kx-update-configs.exe)
# are linked again a few seconds later, and cpack makes both packages again,
# this time in a folder on another file system where there is one (/dev/shm:
# it lists a folder's files in another order than the build folder's). Both
# makes must give the same bytes, and each package's .sha256 must state
# them. Neither program may hold the path of the source or the build folder.
#
#   check-reproducible.sh <build folder> <source folder>
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
first=$(mktemp -d "$build/reproducible.XXXXXX")
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  second=$(mktemp -d /dev/shm/kx-reproducible.XXXXXX)
else
  second=$(mktemp -d)
fi
trap 'rm -rf "$first" "$second"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

programs=(kx-launcher.exe kx-update-configs.exe)
for program in "${programs[@]}"; do
  for folder in "$source_dir" "$build"; do
    ! strings -a "$build/$program" | grep -qF "$folder" || fail "$program holds the path $folder"
  done
done

(cd "$build" && cpack -B "$first" >"$first.log" 2>&1) || { cat "$first.log" >&2; fail "the first cpack failed"; }
rm -f "$first.log"
sleep 2 # a link time in a header would now differ
for program in "${programs[@]}"; do rm "$build/$program"; done
cmake --build "$build" --target kx-launcher kx-update-configs >/dev/null
(cd "$build" && cpack -B "$second" >"$second.log" 2>&1) || { cat "$second.log" >&2; fail "the second cpack failed"; }
rm -f "$second.log"

for package in "$first"/kx-launcher-*-win64.zip "$first"/kx-launcher-*-win64.exe; do
  name=$(basename "$package")
  [ -f "$second/$name" ] || fail "the second cpack made no $name"
  cmp "$package" "$second/$name" || fail "$name differs between the two makes"
  [ "$(cat "$package.sha256")" = "$(cd "$first" && sha256sum "$name")" ] ||
    fail "$name.sha256 says $(cat "$package.sha256"), not the package's $(sha256sum "$package")"
  cmp -s "$package.sha256" "$second/$name.sha256" || fail "$name.sha256 differs between the two makes"
  echo "$name: the same bytes twice, $(cut -d ' ' -f 1 "$package.sha256")"
done
