#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in a Release folder of their
# own (build/bench), runs every one of them and prints one table: each figure,
# what was measured, its goal and whether the goal is met. The whole output of
# each benchmark is kept in build/bench/results/. See bench/README.md.
#
#   tools/bench.sh                 every benchmark
#   tools/bench.sh copy [play ...] only those named (copy, copy-windows, play,
#                                  startup, idle, dosbox, dosbox-windows), with
#                                  only their targets built and their rows
#
# The window benchmarks run on a virtual display of their own (Xvfb,
# tools/lib/display.sh);
# copy-windows is the copy benchmark of the Windows build (mingw-w64, the core
# alone, no Qt), built in build/bench-mingw and run under Wine. dosbox and
# dosbox-windows (bench/dosbox-picture.sh) are what the shipped DOSBox
# settings cost the processor against those shipped before: Debian's dosbox,
# and the DOSBox for Windows (tools/build-dosbox-mingw.sh) under Wine.
#
# Environment:
#   KX_BENCH_DIR           folder for the file benchmarks' work (default: the
#                          system's temporary folder); choose the file system
#                          that matters
#   KX_BENCH_IDLE_SECONDS  length of the idle measurement (default: 60)
#   KX_BENCH_DOSBOX_SECONDS, KX_BENCH_DOSBOX_ROUNDS  length and rounds of the
#                          DOSBox runs (default: 60 s, 3 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."

all=(copy copy-windows play startup idle dosbox dosbox-windows)
chosen=("$@")
((${#chosen[@]})) || chosen=("${all[@]}")
for name in "${chosen[@]}"; do
    case " ${all[*]} " in
        *" $name "*) ;;
        *) echo "usage: $0 [copy|copy-windows|play|startup|idle|dosbox|dosbox-windows]..." >&2; exit 2 ;;
    esac
done
chosen() { case " ${chosen[*]} " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

tools/install-deps.sh

build=build/bench
native=()
for name in "${chosen[@]}"; do
    case $name in copy-windows | dosbox | dosbox-windows) ;; *) native+=("kx_bench_$name") ;; esac
done
if ((${#native[@]})); then
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j2 --target "${native[@]}"
fi
windows_build=build/bench-mingw
if chosen copy-windows; then
    cmake --preset bench-mingw >/dev/null
    cmake --build --preset bench-mingw -j2 --target kx_bench_copy
fi

results=$build/results
mkdir -p "$results"
dir_args=()
if [ -n "${KX_BENCH_DIR:-}" ]; then
    dir_args=(--dir "$KX_BENCH_DIR")
fi
# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
# on_display <command...>: runs the command on a virtual display of its own.
on_display() {
    (
        trap stop_virtual_display EXIT
        start_virtual_display 1280x1024x24
        "$@"
    )
}

run() {
    local name=$1
    shift
    echo
    echo "=== $name: $*"
    "$@" | tee "$results/$name.txt"
}

if chosen copy; then
    run copy "$build/bench/kx_bench_copy" "${dir_args[@]}"
fi
if chosen copy-windows; then
    # Wine's C: drive (its temporary folder) lies in the prefix, in the build folder.
    run copy-windows tools/wine-run.sh "$PWD/$windows_build/wine" \
        "$windows_build/bench/kx_bench_copy.exe"
fi
memory_dir=
if chosen play; then
    run play "$build/bench/kx_bench_play" "${dir_args[@]}"
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        memory_dir=/dev/shm
        run play-in-memory "$build/bench/kx_bench_play" --dir "$memory_dir" --rounds 2001
    fi
fi
if chosen startup; then
    run startup on_display "$build/bench/kx_bench_startup"
fi
if chosen idle; then
    run idle on_display "$build/bench/kx_bench_idle"
fi
# The busy scene (every line changes in every frame), then the still one.
if chosen dosbox; then
    run dosbox bench/dosbox-picture.sh linux
    KX_BENCH_DOSBOX_SCENE=still run dosbox-still bench/dosbox-picture.sh linux
fi
if chosen dosbox-windows; then
    dosbox_exe=$(tools/build-dosbox-mingw.sh | tail -n 1)/dosbox.exe
    run dosbox-windows bench/dosbox-picture.sh windows "$dosbox_exe"
    KX_BENCH_DOSBOX_SCENE=still run dosbox-windows-still bench/dosbox-picture.sh windows "$dosbox_exe"
fi

# --- the table ----------------------------------------------------------------

# The figure of a RESULT line: result FILE NAME KEY
result() {
    awk -v name="$2" -v key="$3" \
        '$1 == "RESULT" && $2 == name { for (i = 3; i < NF; i += 2) if ($i == key) print $(i + 1) }' \
        "$results/$1.txt"
}
met() { # met VALUE LIMIT
    awk -v v="$1" -v limit="$2" 'BEGIN { print (v != "" && v + 0 <= limit + 0) ? "yes" : "no" }'
}

rows=()
row() { rows+=("$1|$2|$3|$4"); }
ratio_row() { # ratio_row FIGURE VALUE LIMIT
    row "$1" "$(printf '%.3fx' "$2")" "at most $3x" "$(met "$2" "$3")"
}

if chosen copy; then
    for set in large small; do
        case $set in
            large) title="copy, 200 files of 64 MiB in all" ;;
            small) title="copy, 5,000 files of 4 KiB" ;;
        esac
        ratio_row "$title: engine/cp, wall-clock" "$(result copy "copy-$set" wall)" 1.05
        ratio_row "$title: engine/cp, processor" "$(result copy "copy-$set" processor)" 1.05
        row "$title: system calls per file, engine/cp" \
            "$(result copy "copy-$set-calls" engine) / $(result copy "copy-$set-calls" cp)" \
            "none (reference)" "-"
    done
fi
if chosen copy-windows; then
    for set in large small; do
        case $set in
            large) title="copy under Wine, 200 files of 64 MiB in all" ;;
            small) title="copy under Wine, 5,000 files of 4 KiB" ;;
        esac
        ratio_row "$title: engine/xcopy, wall-clock" "$(result copy-windows "copy-windows-$set" xcopy)" 1.0
        ratio_row "$title: engine/CopyFileW loop, wall-clock" \
            "$(result copy-windows "copy-windows-$set" loop)" 1.2
        row "$title: engine/CopyFileW loop, processor" \
            "$(printf '%.3fx' "$(result copy-windows "copy-windows-$set" loop-processor)")" \
            "none (reference)" "-"
    done
fi
if chosen play; then
    ratio_row "play, game 1, 300-line config: command/bound, wall-clock" "$(result play play wall)" 1.50
    ratio_row "play, game 1, 300-line config: command/bound, processor" "$(result play play processor)" 1.50
    if [ -n "$memory_dir" ]; then
        row "play in memory ($memory_dir, fsync free): command/bound, wall-clock" \
            "$(printf '%.3fx' "$(result play-in-memory play wall)")" "none (reference)" "-"
    fi
fi
if chosen idle; then
    idle=$(result idle idle added)
    row "idle: CPU added over a bare window, share of one core" \
        "$(printf '%.4f%%' "$idle") (clock $(printf '%.4f%%' "$(result idle idle clock)"))" \
        "at most 0.1%" "$(met "$idle" 0.1)"
fi
if chosen startup; then
    ratio_row "start-up to first poll: launcher/bare window, wall-clock" "$(result startup startup wall)" 1.30
    ratio_row "start-up to first poll: launcher/bare window, processor" "$(result startup startup processor)" 1.30
    ratio_row "peak memory (VmHWM): launcher/bare window" "$(result startup startup memory)" 1.20
    for key in wall processor memory; do
        case $key in
            wall) figure="start-up, wall-clock" ;;
            processor) figure="start-up, processor" ;;
            memory) figure="peak memory" ;;
        esac
        row "$figure: launcher/window with a label and a button" \
            "$(printf '%.3fx' "$(result startup startup-text "$key")")" "none (reference)" "-"
    done
fi
dosbox_rows() { # dosbox_rows <system> <result file of the busy scene> <title>
    local scene file key
    for scene in busy still; do
        file=$2
        [ "$scene" = busy ] || file=$2-still
        key=dosbox-$1-$scene
        row "$3, $scene scene, 1920x1080, 2 cores: DOSBox's processor, now/before" \
            "$(printf '%.2fx' "$(result "$file" "$key" ratio)") ($(result "$file" "$key" now) % of a core against $(result "$file" "$key" before) %)" \
            "none (reference)" "-"
    done
}
if chosen dosbox; then
    dosbox_rows linux dosbox "DOSBox (Debian)"
fi
if chosen dosbox-windows; then
    dosbox_rows windows dosbox-windows "DOSBox for Windows under Wine"
fi
echo
echo "=== Benchmarks (full output in $results/)"
{
    echo "figure|measured|goal|met"
    printf '%s\n' "${rows[@]}"
} | awk -F'|' '
    { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
    END {
        for (r = 1; r <= NR; ++r) {
            line = ""
            for (i = 1; i <= 4; ++i) line = line sprintf("%-" width[i] "s  ", cell[r, i])
            sub(/ +$/, "", line)
            print line
        }
    }'
