#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in a Release folder of their
# own (build/bench), runs every one of them and prints one table: each figure,
# what was measured, its goal and whether the goal is met. The whole output of
# each benchmark is kept in build/bench/results/. See bench/README.md.
#
# The window benchmarks run on a virtual display of their own (Xvfb).
#
# Environment:
#   KX_BENCH_DIR           folder for the file benchmarks' work (default: the
#                          system's temporary folder); choose the file system
#                          that matters
#   KX_BENCH_IDLE_SECONDS  length of the idle measurement (default: 60)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKX_BUILD_UI=ON -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target kx_bench_copy kx_bench_play kx_bench_startup kx_bench_idle

results=$build/results
mkdir -p "$results"
dir_args=()
if [ -n "${KX_BENCH_DIR:-}" ]; then
    dir_args=(--dir "$KX_BENCH_DIR")
fi
on_display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

run() {
    local name=$1
    shift
    echo
    echo "=== $name: $*"
    "$@" | tee "$results/$name.txt"
}

run copy "$build/bench/kx_bench_copy" "${dir_args[@]}"
run play "$build/bench/kx_bench_play" "${dir_args[@]}"
memory_dir=
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    memory_dir=/dev/shm
    run play-in-memory "$build/bench/kx_bench_play" --dir "$memory_dir" --rounds 2001
fi
run startup "${on_display[@]}" "$build/bench/kx_bench_startup"
run idle "${on_display[@]}" "$build/bench/kx_bench_idle"

# --- the table ----------------------------------------------------------------

# The figure of a RESULT line: result FILE NAME KEY
result() {
    awk -v name="$2" -v key="$3" \
        '$1 == "RESULT" && $2 == name { for (i = 3; i < NF; i += 2) if ($i == key) print $(i + 1) }' \
        "$results/$1.txt"
}
# The copy benchmark's ratios, set by set: copy_ratio SET(1|2) wall|processor
copy_ratio() {
    awk -v set="$1" -v key="$2" -F'[ ,]+' '
        /^engine\/cp:/ && ++n == set { for (i = 1; i < NF; ++i) if ($i == key) print $(i + 1) }' \
        "$results/copy.txt"
}
met() { # met VALUE LIMIT
    awk -v v="$1" -v limit="$2" 'BEGIN { print (v != "" && v + 0 <= limit + 0) ? "yes" : "no" }'
}

rows=()
row() { rows+=("$1|$2|$3|$4"); }
ratio_row() { # ratio_row FIGURE VALUE LIMIT
    row "$1" "$(printf '%.3fx' "$2")" "at most $3x" "$(met "$2" "$3")"
}

ratio_row "copy, 200 files of 64 MiB in all: engine/cp, wall-clock" "$(copy_ratio 1 wall-clock)" 1.10
ratio_row "copy, 200 files of 64 MiB in all: engine/cp, processor" "$(copy_ratio 1 processor)" 1.10
ratio_row "copy, 5,000 files of 4 KiB: engine/cp, wall-clock" "$(copy_ratio 2 wall-clock)" 1.10
ratio_row "copy, 5,000 files of 4 KiB: engine/cp, processor" "$(copy_ratio 2 processor)" 1.10
ratio_row "play, game 1, 300-line config: command/bound, wall-clock" "$(result play play wall)" 1.50
ratio_row "play, game 1, 300-line config: command/bound, processor" "$(result play play processor)" 1.50
if [ -n "$memory_dir" ]; then
    row "play in memory ($memory_dir, fsync free): command/bound, wall-clock" \
        "$(printf '%.3fx' "$(result play-in-memory play wall)")" "none (reference)" "-"
fi
idle=$(result idle idle added)
row "idle: CPU added over a bare window, share of one core" \
    "$(printf '%.4f%%' "$idle") (clock $(printf '%.4f%%' "$(result idle idle clock)"))" \
    "at most 0.1%" "$(met "$idle" 0.1)"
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
