#!/usr/bin/env bash
# The launcher as the install rules and the .deb lay it out.
#
#   check-package.sh folder <cmake> <build folder> <work folder> <source folder>
#       `cmake --install` into an empty folder gives the program folder: the
#       executable with the shipped data/ beside it, and nothing else.
#
#   check-package.sh make <cpack> <build folder> <package folder> <source folder>
#       CPack makes the .deb and the .tar.gz of the build folder, each with
#       its .sha256, into the package folder, which stays for the others.
#
#   check-package.sh deb <package folder> <build folder> <work folder> <source folder>
#       dpkg -x unpacks the .deb into a temporary root and the layout is
#       checked (the program folder in /usr/lib/kx-launcher, its data/ a link
#       to /var/games/kx-launcher, nothing in /opt, the defaults, the desktop
#       files, the documents); lintian finds no error or warning, appstreamcli
#       and desktop-file-validate accept the metadata. The installed launcher
#       is started in tests/package/check-update.sh.
#
#   check-package.sh tgz <package folder> <build folder> <work folder> <source folder>
#       An unpacked 0.1 folder updated to the .tar.gz as the README says.
#
#   check-package.sh reproducible <cpack> <build folder> <work folder> <source folder>
#       Packs twice, the programs relinked in between: the same bytes.
#
# The work folder is emptied first and removed when the checks pass.
set -euo pipefail

mode=$1 tool=$2 build=$3 work=$4 source=$5

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The shipped data tree, byte for byte (the configurations keep CR LF), and no
# other file in it.
check_data_tree() {
    local data=$1 name
    [ -d "$data" ] || fail "no data folder at $data"
    while IFS= read -r name; do
        cmp -s "$source/data/$name" "$data/$name" || fail "data/$name differs from the shipped file"
    done < <(cd "$source/data" && find . -type f ! -name CMakeLists.txt ! -name .gitattributes | sort)
    diff <(cd "$source/data" && find . -type f ! -name CMakeLists.txt ! -name .gitattributes | sort) \
         <(cd "$data" && find . -type f | sort) >&2 || fail "the installed data tree holds other files"
    ls "$data"/_dosbox/*.conf >/dev/null 2>&1 || fail "no DOSBox configuration in $data/_dosbox"
}

rm -rf "$work"
mkdir -p "$work"

case $mode in
folder)
    prefix=$work/program
    "$tool" --install "$build" --prefix "$prefix" >"$work/install.log" || {
        cat "$work/install.log" >&2
        fail "cmake --install"
    }
    [[ -f $prefix/kx-launcher && -x $prefix/kx-launcher ]] || fail "no executable kx-launcher in $prefix"
    check_data_tree "$prefix/data"
    extra=$(find "$prefix" -mindepth 1 -maxdepth 1 ! -name kx-launcher ! -name data)
    [ -z "$extra" ] || fail "the program folder holds more than kx-launcher and data/: $extra"
    ;;

make)
    # The .deb and the .tar.gz of the build folder, into the work folder,
    # which the other checks read (it stays).
    "$tool" -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
        cat "$work/cpack.log" >&2
        fail "cpack"
    }
    debs=("$work"/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
    for package in "${debs[0]}" "$work"/*.tar.gz; do
        [ -f "$package.sha256" ] || fail "no checksum beside $package"
        (cd "$work" && sha256sum -c --quiet "${package##*/}.sha256") || fail "the checksum of $package is not its own"
    done
    echo "make: passed"
    exit 0
    ;;

deb)
    # The .deb that "make" made (tool is its folder), as Debian's own checks
    # and a user see it.
    debs=("$tool"/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single .deb in $tool: ${debs[*]}"
    deb=${debs[0]}

    [ "$(dpkg-deb -f "$deb" Package)" = kx-launcher ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$(sed -n 's/^project(KXLauncher VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")" ] ||
        fail "the package's version is not the project's: $(dpkg-deb -f "$deb" Version)"
    dpkg-deb -f "$deb" Depends | grep -q '\blibqt6widgets6\b' || fail "no dependency on the Qt runtime"
    dpkg-deb -f "$deb" Depends | grep -q '\bfonts-liberation\b' || fail "no dependency on the window's font"
    dpkg-deb -f "$deb" Recommends | grep -q '\bdosbox\b' || fail "dosbox is not recommended"

    root=$work/root
    dpkg -x "$deb" "$root"
    [ ! -e "$root/opt" ] || fail "the package installs into /opt"
    program=$root/usr/lib/kx-launcher
    for executable in kx-launcher kx-update-configs; do
        [[ -f $program/$executable && -x $program/$executable ]] || fail "no executable /usr/lib/kx-launcher/$executable"
        ! readelf -d "$program/$executable" | grep -E 'R(UN)?PATH' | grep -qF "$build" ||
            fail "/usr/lib/kx-launcher/$executable looks for libraries in the build folder"
    done
    [ "$(readlink "$program/data")" = /var/games/kx-launcher ] ||
        fail "/usr/lib/kx-launcher/data is not a link to /var/games/kx-launcher"
    [ ! -e "$root/var" ] || fail "the package ships files in /var, which its maintainer scripts fill"
    [ "$(readlink "$root/usr/games/kx-launcher")" = ../lib/kx-launcher/kx-launcher ] ||
        fail "/usr/games/kx-launcher is not a link to /usr/lib/kx-launcher/kx-launcher"
    defaults=$root/usr/share/kx-launcher
    diff -r "$source/data/_dosbox" "$defaults/dosbox" >&2 || fail "the defaults are not the shipped configurations"
    diff -r -x '.gitattributes' -x README "$source/packaging/previous" "$defaults/previous" >&2 ||
        fail "the earlier versions' configurations are not as they shipped"
    entry=$root/usr/share/applications/kx-launcher.desktop
    cmp -s "$source/src/app/kx-launcher.desktop" "$entry" || fail "desktop entry missing or changed: $entry"
    for size in 16 32 48 64 256; do
        icon=$root/usr/share/icons/hicolor/${size}x$size/apps/kx-launcher.png
        cmp -s "$source/src/app/icons/kx-launcher-$size.png" "$icon" || fail "icon missing or not the $size px one: $icon"
    done
    [ -f "$root/usr/share/man/man6/kx-launcher.6.gz" ] || fail "no manual page in section 6"
    zcat "$root/usr/share/doc/kx-launcher/changelog.gz" | head -n 1 |
        grep -qx "kx-launcher ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ||
        fail "the changelog's first entry is not this version's"
    grep -qx 'License: GPL-3.0-or-later' "$root/usr/share/doc/kx-launcher/copyright" ||
        fail "the copyright file names no GPL-3.0-or-later"

    # Debian's own checks. The dev build's packages keep their symbols (only
    # an optimised build's are stripped): lintian's tag for that is left out
    # there.
    suppress=()
    [ -z "$(file -L "$program/kx-launcher" | grep 'not stripped')" ] ||
        suppress=(--suppress-tags unstripped-binary-or-object)
    lintian --fail-on error,warning "${suppress[@]}" "$deb" >"$work/lintian.log" 2>&1 || {
        cat "$work/lintian.log" >&2
        fail "lintian finds errors or warnings in $deb"
    }
    metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
    [[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "no single AppStream file: ${metainfo[*]}"
    appstreamcli validate --no-net "${metainfo[0]}" >&2 || fail "appstreamcli refuses ${metainfo[0]}"
    grep -q 'xml:lang="ru"' "${metainfo[0]}" || fail "the AppStream metadata has no Russian text"
    grep -q "<release version=\"$(dpkg-deb -f "$deb" Version)\"" "${metainfo[0]}" ||
        fail "the AppStream metadata has no release of this version"
    desktop-file-validate "$entry" >&2 || fail "desktop-file-validate refuses $entry"
    ;;

tgz)
    # An unpacked 0.1 folder with a player's game, save and changed setting,
    # updated to the .tar.gz that "make" made (tool is its folder) as the
    # README says: the new folder unpacked beside it, the old data/ moved in,
    # kx-update-configs run.
    tgzs=("$tool"/*.tar.gz)
    [[ ${#tgzs[@]} -eq 1 && -f ${tgzs[0]} ]] || fail "no single .tar.gz in $tool: ${tgzs[*]}"
    old=$work/kx-launcher-0.1-Linux
    mkdir -p "$old/data/_dosbox" "$old/data/KX2"
    cp "$source"/packaging/previous/0.1/*.conf "$old/data/_dosbox/"
    printf 'game 2' >"$old/data/KX2/START.COM"
    printf 'saved game' >"$old/data/KX2/SAVE.001"
    sed -i 's/^cycles=[^\r]*/cycles=12000/' "$old/data/_dosbox/KX2.conf"
    cp "$old/data/_dosbox/KX2.conf" "$work/players-KX2.conf"
    (
        cd "$work"
        tar -xzf "${tgzs[0]}"
        new=$(tar -tzf "${tgzs[0]}" | head -n 1)
        cd "${new%%/*}"
        rm -r data && mv ../kx-launcher-0.1-Linux/data data
        ./kx-update-configs data/_dosbox share/kx-launcher/dosbox share/kx-launcher/previous/*/
    ) >"$work/update.log" 2>&1 || {
        cat "$work/update.log" >&2
        fail "the README's update of an unpacked folder"
    }
    data=$(echo "$work"/kx-launcher-*-Linux/data)
    [ "$(cat "$data/KX2/START.COM")$(cat "$data/KX2/SAVE.001")" = "game 2saved game" ] || fail "the game or its save is lost"
    cmp -s "$work/players-KX2.conf" "$data/_dosbox/KX2.conf" || fail "the player's KX2.conf is not kept"
    cmp -s "$source/data/_dosbox/KX2.conf" "$data/_dosbox/KX2.conf.new" || fail "no new default beside KX2.conf"
    cmp -s "$source/data/_dosbox/KX3.conf" "$data/_dosbox/KX3.conf" || fail "the unchanged KX3.conf is not the new default"
    grep -q "KX2.conf in data/_dosbox holds the player's own settings and is kept" "$work/update.log" ||
        fail "the update did not say that KX2.conf is kept"
    ;;

reproducible)
    # The packages made twice from this build folder, its programs relinked in
    # between, are the same bytes. tool is cpack; cmake is beside it.
    cmake=${tool%cpack}cmake
    for round in 1 2; do
        "$tool" -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$work/$round" >"$work/cpack-$round.log" 2>&1 || {
            cat "$work/cpack-$round.log" >&2
            fail "cpack, round $round"
        }
        [ "$round" = 2 ] && break
        sleep 1
        rm -f "$build/kx-launcher" "$build/kx-update-configs"
        "$cmake" --build "$build" --target kx-launcher kx-update-configs >"$work/relink.log" 2>&1 || {
            cat "$work/relink.log" >&2
            fail "relinking the programs"
        }
    done
    packages=$(cd "$work/1" && ls *.deb *.tar.gz *.sha256)
    [ "$(echo "$packages" | wc -l)" = 4 ] || fail "not a .deb, a .tar.gz and their checksums: $packages"
    for package in $packages; do
        cmp "$work/1/$package" "$work/2/$package" >&2 || fail "$package differs when made again"
    done
    echo "The same bytes twice: $(cd "$work/1" && cat *.sha256 | tr '\n' ' ')"
    ;;

*)
    fail "unknown mode $mode"
    ;;
esac

rm -rf "$work"
echo "$mode: passed"
