#!/usr/bin/env bash
# The .deb installed, updated and removed as players' machines see it: each
# case of the table below runs its steps in a copy of one Debian 12 root
# (debootstrap, minbase, with the Qt runtime and the window's font), made once
# and kept at the root cache.
#
#   check-update.sh <package folder> <0.1 .deb> <root cache> <work folder> <source folder> <probe>
#
# The package folder holds the .deb of this build (check-package.sh make);
# 0.1's .deb is a fixture, checked against its .sha256 beside it. The probe is
# bench/FirstPollProbe.cpp built, preloaded into the installed launcher to
# tell its first poll. Needs root for chroot: otherwise exit status 77, a
# skipped test. The work folder is emptied first and removed when the cases
# pass.
set -euo pipefail

packages=$1 old_deb=$2 cache=$3 work=$4 source=$5 probe=$6

fail() {
    echo "FAILED: ${case_name:-}: $*" >&2
    exit 1
}

if [ "$(id -u)" != 0 ]; then
    echo "check-update: the Debian root needs root (chroot); skipped"
    exit 77
fi
(cd "${old_deb%/*}" && sha256sum -c --quiet "${old_deb##*/}.sha256") || fail "0.1's .deb is not the one its checksum names"
new_debs=("$packages"/*.deb)
[[ ${#new_debs[@]} -eq 1 && -f ${new_debs[0]} ]] || fail "no single .deb in $packages"
new_deb=${new_debs[0]}

# The root, made once (a few minutes) from the mirror of this system's apt
# sources and kept; a run that is killed leaves no half-made root behind it
# that counts as made.
exec 9>"$cache.lock"
flock 9
if [ ! -e "$cache/.kx-complete" ]; then
    command -v debootstrap >/dev/null || fail "no debootstrap (tools/install-deps.sh installs it)"
    rm -rf "$cache"
    mirror=$(apt-cache policy | awk '$3 == "bookworm/main" && $2 ~ /^https?:/ { print $2; exit }')
    echo "check-update: making a Debian 12 root in $cache from ${mirror:=http://deb.debian.org/debian}"
    debootstrap --variant=minbase --include=libqt6widgets6,libqt6gui6,fonts-liberation \
        bookworm "$cache" "$mirror" >"$cache.log" 2>&1 || {
        tail -n 30 "$cache.log" >&2
        fail "debootstrap"
    }
    rm -f "$cache"/var/cache/apt/archives/*.deb
    : >"$cache/.kx-complete"
fi
exec 9>&-

rm -rf "$work"
mkdir -p "$work"

data=/var/games/kx-launcher
old_data=/opt/kx-launcher/data
defaults=$source/data/_dosbox
previous=$source/packaging/previous/0.1

in_root() { chroot "$root" "$@"; }

# The steps of the cases. dpkg's output of the last step is in $work/dpkg.log.
dpkg_step() {
    in_root env DEBIAN_FRONTEND=noninteractive dpkg "$@" >"$work/dpkg.log" 2>&1 || {
        cat "$work/dpkg.log" >&2
        fail "dpkg $*"
    }
}
install_old() { dpkg_step -i /tmp/old.deb; }
install_new() { dpkg_step -i /tmp/new.deb; }
# An update that dpkg gives up while unpacking, after preinst: another
# package holds one of its files, so that the old version stays. The other
# package is removed afterwards.
install_new_abandoned() {
    local blocker=$work/blocker
    mkdir -p "$blocker/DEBIAN" "$blocker/usr/share/kx-launcher/dosbox"
    printf '%s\n' 'Package: kx-blocker' 'Version: 1' 'Architecture: all' \
        'Maintainer: Test <test@example.org>' 'Description: holds a file of kx-launcher' \
        >"$blocker/DEBIAN/control"
    : >"$blocker/usr/share/kx-launcher/dosbox/KX1v.conf"
    dpkg-deb --root-owner-group --build "$blocker" "$root/tmp/blocker.deb" >/dev/null
    dpkg_step -i /tmp/blocker.deb
    if in_root env DEBIAN_FRONTEND=noninteractive dpkg -i /tmp/new.deb >"$work/dpkg.log" 2>&1; then
        fail "dpkg installed the new version over another package's file"
    fi
    grep -q "kx-blocker" "$work/dpkg.log" || {
        cat "$work/dpkg.log" >&2
        fail "dpkg gave up for another reason"
    }
    dpkg_step -r kx-blocker
}
remove() { dpkg_step -r kx-launcher; }
purge() { dpkg_step -P kx-launcher; }

# What play writes into a configuration: its three launch lines below the line
# after [autoexec], for game folder $3 and run line $4.
played() {
    local file=$1 folder=$2 run=$3
    awk -v mount="mount c \"$folder\"" -v run="$run" '
        /^\[autoexec\]\r?$/ && !at { at = NR }
        at && NR == at + 2 { print mount "\r"; next }
        at && NR == at + 3 { print "c:\r"; next }
        at && NR == at + 4 { print run "\r"; next }
        { print }' "$file" >"$file.played"
    mv "$file.played" "$file"
}

# A player of 0.1 (or 0.2, in folder $1) copied game 2 in, saved twice, set
# cycles=12000 in KX2.conf and played; played game 3 with its configuration
# as shipped.
player_in() {
    local folder=$1
    mkdir -p "$root$folder/KX2"
    printf 'game 2\r\n' >"$root$folder/KX2/START.COM"
    printf 'saved game 1' >"$root$folder/KX2/SAVE.001"
    printf 'saved game 2' >"$root$folder/KX2/SAVE.002"
    local config=$root$folder/_dosbox/KX2.conf
    sed -i 's/^cycles=[^\r]*/cycles=12000/' "$config"
    grep -q '^cycles=12000' "$config" || fail "KX2.conf has no cycles line to change"
    played "$config" "$folder/KX2" START.COM
    played "$root$folder/_dosbox/KX3.conf" "$folder/KX3" SCIV.EXE
    cp -p "$config" "$work/players-KX2.conf"
    printf 'cd "%s"\r\ndosbox -conf KX2.conf\r\n' "$folder/_dosbox" >"$root$folder/_dosbox/rungam.bat"
}
play_on_0.1() { player_in "$old_data"; }
play_on_0.2() { player_in "$data"; }

# The checks.
expect_program() {
    [ ! -e "$root/opt/kx-launcher" ] || fail "/opt/kx-launcher is left: $(cd "$root" && find opt | head)"
    [ ! -e "$root/usr/bin/kx-launcher" ] || fail "0.1's /usr/bin/kx-launcher is left"
    [ -x "$root/usr/games/kx-launcher" ] || fail "no command /usr/games/kx-launcher"
    [ "$(readlink "$root/usr/lib/kx-launcher/data")" = "$data" ] || fail "data/ is no link to $data"
    [ "$(stat -c '%G %a' "$root$data")" = "games 2775" ] || fail "$data is $(stat -c '%G %a' "$root$data")"
    [ "$(stat -c '%G %a' "$root$data/_dosbox")" = "games 2775" ] || fail "_dosbox is $(stat -c '%G %a' "$root$data/_dosbox")"
}
# Configuration $1 is the new default; $2 "kept": it is the player's, with the
# new default beside it.
expect_config() {
    local name=$1 state=${2:-default} file=$root$data/_dosbox/$1
    case $state in
    default)
        cmp -s "$defaults/$name" "$file" || fail "$name is not the new default"
        [ ! -e "$file.new" ] || fail "$name.new beside an unchanged $name"
        ;;
    kept)
        cmp -s "$work/players-$name" "$file" || fail "the player's $name is not kept"
        cmp -s "$defaults/$name" "$file.new" || fail "no new default beside the player's $name"
        ;;
    esac
    [ "$(stat -c %G "$file")" = games ] || fail "$name is not group games'"
    [ -n "$(find "$file" -perm -g+w)" ] || fail "$name is not writable by group games"
}
expect_fresh() {
    expect_program
    for config in "$defaults"/*.conf; do
        expect_config "${config##*/}"
    done
    [ "$(cd "$root$data" && find . -mindepth 1 | sort | tr '\n' ' ')" = \
        "./_dosbox $(cd "$defaults" && ls | sed 's|^|./_dosbox/|' | tr '\n' ' ')" ] ||
        fail "the fresh data folder holds more than the configurations: $(cd "$root$data" && find .)"
}
expect_games() {
    [ "$(cat "$root$data/KX2/START.COM")" = "$(printf 'game 2\r')" ] || fail "the player's game 2 is not in $data/KX2"
    [ "$(cat "$root$data/KX2/SAVE.001")$(cat "$root$data/KX2/SAVE.002")" = "saved game 1saved game 2" ] ||
        fail "the player's saved games are not in $data/KX2"
}
expect_player_kept() {
    expect_program
    expect_games
    expect_config KX2.conf kept
    expect_config KX3.conf
    expect_config KX1v.conf
}
expect_said_kept() {
    grep -q "KX2.conf in $data/_dosbox holds the player's own settings and is kept; the new default is beside it as KX2.conf.new" \
        "$work/dpkg.log" || {
        cat "$work/dpkg.log" >&2
        fail "the installation did not say that KX2.conf is kept"
    }
}
expect_removed() {
    [ ! -e "$root/usr/lib/kx-launcher" ] || fail "/usr/lib/kx-launcher is left after the removal"
    [ ! -e "$root/usr/share/kx-launcher" ] || fail "/usr/share/kx-launcher is left after the removal"
    expect_games
    cmp -s "$work/players-KX2.conf" "$root$data/_dosbox/KX2.conf" || fail "the removal changed the player's KX2.conf"
    [ -e "$root$data/_dosbox/rungam.bat" ] || fail "the removal took the start script"
}
expect_purged() {
    expect_games
    cmp -s "$work/players-KX2.conf" "$root$data/_dosbox/KX2.conf" || fail "the purge changed the player's KX2.conf"
    [ ! -e "$root$data/_dosbox/rungam.bat" ] || fail "the purge left the start script"
    [ -z "$(cd "$root$data/_dosbox" && ls *.new 2>/dev/null)" ] || fail "the purge left the .new defaults"
}
# The installed launcher, started in the root on the offscreen platform with
# the first-poll probe, reaches its first poll within 30 seconds. It finds
# its folder through /proc, mounted for it in a mount namespace of its own,
# which ends with it. That namespace's mounts are made private, so that the
# mount never reaches the system's; where "/" is no mount point, as in a
# chroot (the fresh machine's, whose namespace keeps its mounts private
# already), unshare cannot do that and leaves the propagation as it is.
propagation=private
unshare --mount --propagation private true 2>/dev/null || propagation=unchanged
expect_launcher_starts() {
    cp "$probe" "$root/tmp/first-poll-probe.so"
    local report=$work/first-poll
    exec {report_fd}>"$report"
    mkdir -p "$root/tmp/runtime"
    chmod 700 "$root/tmp/runtime"
    unshare --mount --propagation "$propagation" -- sh -c 'mount -t proc proc "$1/proc" && exec chroot "$@"' \
        sh "$root" env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime \
        LD_PRELOAD=/tmp/first-poll-probe.so KX_BENCH_REPORT_FD=$report_fd \
        /usr/games/kx-launcher >"$work/launcher.log" 2>&1 &
    launcher=$!
    exec {report_fd}>&-
    local deadline=$((SECONDS + 30))
    until grep -q '^kx-bench-first-poll ' "$report"; do
        if ! kill -0 "$launcher" 2>/dev/null; then
            cat "$work/launcher.log" >&2
            fail "the installed launcher ended before its first poll"
        fi
        ((SECONDS < deadline)) || {
            kill "$launcher" 2>/dev/null || true
            cat "$work/launcher.log" >&2
            fail "the installed launcher did not reach its first poll within 30 s"
        }
        sleep 0.1
    done
    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
}
# On 0.2: game 3's played configuration is replaced, the player's KX2.conf kept.
expect_02_changes() {
    expect_player_kept
    expect_said_kept
}
# 0.1 still installed, its data back in /opt with the player's files.
expect_old_as_it_was() {
    [ "$(in_root dpkg-query -W -f '${Version} ${db:Status-Abbrev}' kx-launcher)" = "0.1 ii " ] ||
        fail "0.1 is not installed as it was: $(in_root dpkg-query -W -f '${Version} ${db:Status-Abbrev}' kx-launcher)"
    [ "$(cat "$root$old_data/KX2/START.COM")" = "$(printf 'game 2\r')" ] || fail "the player's game is not back in $old_data"
    cmp -s "$work/players-KX2.conf" "$root$old_data/_dosbox/KX2.conf" || fail "the player's KX2.conf is not back in $old_data"
    [ ! -e "$root$data" ] || fail "$data is left: $(cd "$root$data" && find . | head)"
}
expect_moved_after_old_removal() {
    expect_program
    expect_games
    # Removing 0.1 took its shipped configurations, the changed one too: the
    # new defaults take their place.
    for config in "$defaults"/*.conf; do
        expect_config "${config##*/}"
    done
}

# name | steps, run in order in a fresh copy of the root
cases=(
    "fresh install|install_new expect_fresh"
    "update over 0.1|install_old play_on_0.1 install_new expect_said_kept expect_player_kept expect_launcher_starts"
    "update over 0.1, reinstalled|install_old play_on_0.1 install_new install_new expect_said_kept expect_player_kept"
    "a changed and an unchanged configuration of 0.2, reinstalled|install_new play_on_0.2 install_new expect_02_changes"
    "remove, purge and reinstall|install_old play_on_0.1 install_new remove expect_removed purge expect_purged install_new expect_said_kept expect_player_kept"
    "update over 0.1 abandoned by dpkg, then done|install_old play_on_0.1 install_new_abandoned expect_old_as_it_was install_new expect_said_kept expect_player_kept"
    "0.1 removed, its games left, then 0.2 installed|install_old play_on_0.1 remove install_new expect_moved_after_old_removal"
)

root=$work/root
for entry in "${cases[@]}"; do
    case_name=${entry%%|*}
    started=$SECONDS
    rm -rf "$root"
    cp -a "$cache" "$root"
    cp "$old_deb" "$root/tmp/old.deb"
    cp "$new_deb" "$root/tmp/new.deb"
    for step in ${entry#*|}; do
        "$step"
    done
    echo "check-update: $case_name: passed ($((SECONDS - started)) s)"
done
case_name=

rm -rf "$work"
echo "update: passed"
