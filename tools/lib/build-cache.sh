# shellcheck shell=bash
# Sourced by the scripts that build a toolchain part once per machine
# (build-qt-mingw.sh, build-dosbox-mingw.sh). A build is kept in a folder of
# the cache named by a hash of what makes it; it counts as built only when its
# stamp file .kx-complete is there, and the stamp is written last.
#
# cache_enter PREFIX: waits for PREFIX's lock, held until the script ends, so
# that two runs of one build wait for each other. When PREFIX is built it
# prints PREFIX on stdout and ends the script. Otherwise it removes what an
# interrupted run left (PREFIX without its stamp, and PREFIX's build folders:
# under the lock no other run uses them), makes a new build folder in $work,
# removed when the script ends, and returns.
cache_enter() {
  local prefix=$1
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ -f "$prefix/.kx-complete" ]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
  fi
  rm -rf "$prefix" "$prefix".build.*
  work=$(mktemp -d "$prefix.build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}
