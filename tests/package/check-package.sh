#!/usr/bin/env bash
# The launcher as the install rules and the .deb lay it out.
#
#   check-package.sh folder <cmake> <build folder> <work folder> <source folder>
#       `cmake --install` into an empty folder gives the program folder: the
#       executable with the shipped data/ beside it, and nothing else.
#
#   check-package.sh deb <cpack> <build folder> <work folder> <source folder> <probe>
#       CPack builds the .deb of the build folder, dpkg -x unpacks it into a
#       temporary root, the layout is checked, and the installed launcher,
#       started there on the offscreen platform with the first-poll probe
#       preloaded (bench/FirstPollProbe.cpp), must reach its first poll within
#       30 seconds; then it is ended.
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

deb)
    probe=$6
    "$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
        cat "$work/cpack.log" >&2
        fail "cpack -G DEB"
    }
    debs=("$work"/cpack/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
    deb=${debs[0]}

    [ "$(dpkg-deb -f "$deb" Package)" = kx-launcher ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
    dpkg-deb -f "$deb" Depends | grep -q '\blibqt6widgets6\b' || fail "no dependency on the Qt runtime"
    dpkg-deb -f "$deb" Depends | grep -q '\bfonts-liberation\b' || fail "no dependency on the window's font"
    dpkg-deb -f "$deb" Recommends | grep -q '\bdosbox\b' || fail "dosbox is not recommended"

    root=$work/root
    dpkg -x "$deb" "$root"
    program=$root/opt/kx-launcher
    [[ -f $program/kx-launcher && -x $program/kx-launcher ]] || fail "no executable /opt/kx-launcher/kx-launcher"
    ! readelf -d "$program/kx-launcher" | grep -E 'R(UN)?PATH' | grep -qF "$build" ||
        fail "the installed launcher looks for libraries in the build folder"
    check_data_tree "$program/data"
    [ "$(readlink "$root/usr/bin/kx-launcher")" = /opt/kx-launcher/kx-launcher ] ||
        fail "/usr/bin/kx-launcher is not a link to /opt/kx-launcher/kx-launcher"
    entry=$root/usr/share/applications/kx-launcher.desktop
    cmp -s "$source/src/app/kx-launcher.desktop" "$entry" || fail "desktop entry missing or changed: $entry"
    for size in 16 32 48 64 256; do
        icon=$root/usr/share/icons/hicolor/${size}x$size/apps/kx-launcher.png
        cmp -s "$source/src/app/icons/kx-launcher-$size.png" "$icon" || fail "icon missing or not the $size px one: $icon"
    done

    # The installed launcher up to its first poll. The probe writes its report
    # line to the descriptor named by KX_BENCH_REPORT_FD.
    report=$work/first-poll
    exec {report_fd}>"$report"
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime \
        LD_PRELOAD=$probe KX_BENCH_REPORT_FD=$report_fd \
        "$program/kx-launcher" >"$work/launcher.log" 2>&1 &
    launcher=$!
    exec {report_fd}>&-
    stop_launcher() {
        kill "$launcher" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
    }
    trap stop_launcher EXIT

    deadline=$((SECONDS + 30))
    until grep -q '^kx-bench-first-poll ' "$report"; do
        if ! kill -0 "$launcher" 2>/dev/null; then
            cat "$work/launcher.log" >&2
            fail "the installed launcher ended before its first poll"
        fi
        ((SECONDS < deadline)) || {
            cat "$work/launcher.log" >&2
            fail "the installed launcher did not reach its first poll within 30 s"
        }
        sleep 0.1
    done
    kill -0 "$launcher" 2>/dev/null || fail "the installed launcher ended after its first poll"
    stop_launcher
    trap - EXIT
    echo "The installed launcher reached its first poll: $(cat "$report")"
    ;;

*)
    fail "unknown mode $mode"
    ;;
esac

rm -rf "$work"
echo "$mode: passed"
