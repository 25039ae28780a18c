#!/usr/bin/env bash
# Runs the test command as a fresh machine would: a new Debian 12 root
# (debootstrap, minbase, bookworm, from the mirror this system's own apt
# sources name), the commit cloned into it, and tools/test-all.sh run there
# with a clean environment (HOME and PATH only). Nothing of this machine is
# in the root but its apt configuration and its name server: no package
# installed by hand, no toolchain or Wine prefix of an earlier run.
#
#   tools/fresh-machine.sh [COMMIT]      COMMIT defaults to HEAD; changes not
#                                        committed are not part of the run
#
# The root lives in ${KX_FRESH_MACHINE_DIR:-/var/tmp/kx-fresh-machine}/<id>.
# Everything runs in mount and process namespaces of its own: the root's
# mounts (/proc, /dev, /dev/pts, /dev/shm, and what debootstrap mounts) are
# never seen outside it and go with it, and every process started in the root
# (Wine's servers, a virtual display) ends when the run ends, however it ends.
# The root is removed on every way out; a root whose run was killed outright
# is removed by the next run. The run ends after KX_FRESH_MACHINE_SECONDS
# (5100, within CI's 90 minutes), a time-out named as one.
#
# The test command's whole output goes to stdout; debootstrap's to a log that
# is shown when it fails. Needs root (or sudo), and reaches Debian's mirror.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -- "$0" "$@"
fi
say() { echo "fresh-machine: $*" >&2; }
commit=$(git -C "$here" rev-parse --verify "${1:-HEAD}^{commit}")
limit=${KX_FRESH_MACHINE_SECONDS:-5100}
parent=${KX_FRESH_MACHINE_DIR:-/var/tmp/kx-fresh-machine}
start=$SECONDS

if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

# The mirror of bookworm's main component, as this system's apt sources name
# it (deb822 .sources files first, then a one-line sources.list).
# shellcheck source=tools/lib/deb-src.sh
. "$here/tools/lib/deb-src.sh"
mirror=$(apt_deb_sources | awk 'BEGIN { RS = "" }
  !found && /(^|\n)Suites:([^\n]*[ \t])?bookworm([ \t]|\n|$)/ && /(^|\n)Components:([^\n]*[ \t])?main([ \t]|\n|$)/ &&
  match($0, /(^|\n)URIs:[ \t]*[^ \t\n]+/) {
    uri = substr($0, RSTART, RLENGTH); sub(/^\n?URIs:[ \t]*/, "", uri); print uri; found = 1
  }')
[ -n "$mirror" ] || { say "this system's apt sources name no mirror of bookworm main"; exit 1; }

# remove_root ROOT: removes a root with its lock and debootstrap's log. A
# root's mounts are its namespace's own and go with its last process; nothing
# is removed through a mount that is still there.
remove_root() {
  if findmnt -rn -o TARGET | grep -qF "$1"; then
    say "something is still mounted below $1: it is left in place"
    return 1
  fi
  rm -rf --one-file-system "$1"
  rm -f "$1.lock" "$1.debootstrap.log"
}

# Roots of runs that were killed outright: their lock is free.
mkdir -p "$parent"
for old in "$parent"/*.lock; do
  [ -e "$old" ] || continue
  if flock -n "$old" true; then
    say "removing ${old%.lock}, left by a run that was killed"
    remove_root "${old%.lock}" || true
  fi
done

root=$parent/root.$(mktemp -u XXXXXXXX)
exec 8>"$root.lock"
flock 8
mkdir "$root"
runner=
cleanup() {
  local status=$?
  [ -z "$runner" ] || kill "$runner" 2>/dev/null || true
  [ -z "$runner" ] || wait "$runner" 2>/dev/null || true
  remove_root "$root" || true
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Inside the namespaces: the root made, its mounts, the clone, the test
# command. Its own process is the namespace's first, so that every process
# of the run ends with it.
inner='
set -euo pipefail
root=$1 mirror=$2 here=$3 commit=$4
say() { echo "fresh-machine: $*" >&2; }
from=$SECONDS
say "making a Debian 12 root (minbase, bookworm, $mirror) in $root"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1; then
  tail -n 30 "$root.debootstrap.log" >&2
  say "debootstrap failed"
  exit 1
fi
rm -f "$root.debootstrap.log"
# The machine'"'"'s own apt configuration and name server; not the deb-src
# entries that the project'"'"'s tools add.
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/. "$root/etc/apt/"
rm -f "$root"/etc/apt/sources.list.d/kx-deb-src.*
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
git clone -q "$here" "$root/work/main"
git -C "$root/work/main" -c advice.detachedHead=false checkout -q "$commit"
say "root ready in $((SECONDS - from)) s; commit $commit"
from=$SECONDS
status=0
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /work/main && tools/test-all.sh" </dev/null || status=$?
say "the test command ended with $status after $((SECONDS - from)) s"
exit "$status"
'
status=0
timeout --kill-after=30 "$limit" \
  unshare --mount --propagation private --pid --fork --kill-child \
  bash -c "$inner" fresh-machine "$root" "$mirror" "$here" "$commit" &
runner=$!
wait "$runner" || status=$?
runner=
if ((status == 124 || status == 137)); then
  say "ran out of its $limit s"
fi
say "$( ((status == 0)) && echo passed || echo failed) in $((SECONDS - start)) s, the root included"
exit "$status"
