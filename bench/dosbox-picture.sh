#!/usr/bin/env bash
# What the shipped DOSBox settings cost the processor, side by side with the
# settings shipped before (a 640x480 window drawn by SDL's surface output):
# DOSBox runs PICTURE.COM (tests/e2e/picture.asm) with "A", which changes
# every line of the picture in every frame (a busy game scene), for a minute,
# on a 1920x1080 virtual display with a window manager, pinned to two cores
# (taskset), as a two-core laptop without a graphics card would run it (no
# GPU here: OpenGL is Mesa's software renderer, in DOSBox's own threads).
# Rounds take turns (before, now; now, before; ...). Measured: the processor
# time of DOSBox's process and of the X server over the minute, as a share
# of one core.
#
#   bench/dosbox-picture.sh linux                 Debian's dosbox
#   bench/dosbox-picture.sh windows <dosbox.exe>  DOSBox for Windows under Wine
#
# Environment: KX_BENCH_DOSBOX_SECONDS (60), KX_BENCH_DOSBOX_ROUNDS (3),
# KX_BENCH_DOSBOX_CORES (0,1), KX_BENCH_DOSBOX_SCENE (busy, or still: the
# picture unchanged), KX_BENCH_DOSBOX_SIDES ("before now"; now-window: the
# shipped settings in their 800x600 window, for comparison).
# Prints a line per measurement and, last, the RESULT line that tools/bench.sh
# reads: medians of both sides and the ratio now/before.
set -euo pipefail

system=$1
dosbox_exe=${2:-}
seconds=${KX_BENCH_DOSBOX_SECONDS:-60}
rounds=${KX_BENCH_DOSBOX_ROUNDS:-3}
cores=${KX_BENCH_DOSBOX_CORES:-0,1}
# busy: every line changes in every frame; still: the picture stays, as an
# adventure game's scene mostly does.
scene=${KX_BENCH_DOSBOX_SCENE:-busy}
scene_argument=A
[ "$scene" = busy ] || scene_argument=
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/ui/desktop.sh"
source "$root/tools/lib/wine-paths.sh"

work=$(mktemp -d)
dosbox_pid=
cleanup() {
  [ -z "$dosbox_pid" ] || kill "$dosbox_pid" 2>/dev/null || true
  [ "$system" != windows ] || WINEPREFIX=$work/wine "$wineserver" -k 2>/dev/null || true
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/game"
nasm -f bin -o "$work/game/PICTURE.COM" "$root/tests/e2e/picture.asm"

# config <name> <key=value...>: game 5's shipped configuration with those
# settings, running PICTURE.COM A from the game folder.
config() {
  local file=$work/$1.conf mount=$work/game kv
  shift
  [ "$system" != windows ] || mount="Z:${mount//\//\\}"
  sed 's/\r$//' "$root/data/_dosbox/KX5.conf" | head -n -3 >"$file"
  for kv in "$@"; do sed -i "s|^${kv%%=*}=.*|$kv|" "$file"; done
  printf 'mount c "%s"\nc:\nPICTURE.COM %s\n' "$mount" "$scene_argument" >>"$file"
}
config before fullscreen=false fullresolution=original windowresolution=original \
  output=surface autolock=true
config now
# For comparison only (KX_BENCH_DOSBOX_SIDES): the new output in its window.
config now-window fullscreen=false
sides=(${KX_BENCH_DOSBOX_SIDES:-before now})

# ticks <pid>: user and system time of the process and its threads, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

start_desktop 1920x1080 40
if [ "$system" = windows ]; then
  KX_WINE_DISPLAY= "$root/tools/wine-run.sh" "$work/wine"
fi

# run <side>: one minute of DOSBox with the side's configuration; prints
# "<DOSBox %> <X server %>".
run() {
  local conf=$work/$1.conf
  if [ "$system" = windows ]; then
    (cd "$work" && SDL_VIDEODRIVER=windib KX_WINE_DISPLAY=$DISPLAY exec taskset -c "$cores" \
      "$root/tools/wine-run.sh" "$work/wine" "$dosbox_exe" -conf "Z:${conf//\//\\}") >/dev/null 2>&1 &
  else
    (cd "$work" && exec taskset -c "$cores" dosbox -conf "$conf") >/dev/null 2>&1 &
  fi
  local runner=$! i
  dosbox_pid=
  for i in $(seq 100); do
    [ -s "$work/game/MOUSE.TXT" ] && break
    sleep 0.2
  done
  if [ "$system" = windows ]; then
    local pid
    for pid in $(pgrep -f 'dosbox\.exe'); do
      tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$work/wine" && dosbox_pid=$pid
    done
  else
    dosbox_pid=$runner
  fi
  [ -n "$dosbox_pid" ] && [ -s "$work/game/MOUSE.TXT" ] || { echo "DOSBox did not start ($1)" >&2; exit 1; }
  sleep 5 # past the start and the first frames
  local d0 x0 d1 x1
  d0=$(ticks "$dosbox_pid")
  x0=$(ticks "$virtual_display_pid")
  sleep "$seconds"
  d1=$(ticks "$dosbox_pid")
  x1=$(ticks "$virtual_display_pid")
  kill "$dosbox_pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  [ "$system" != windows ] || WINEPREFIX=$work/wine "$wineserver" -w 2>/dev/null || true
  dosbox_pid=
  rm -f "$work/game/MOUSE.TXT"
  awk -v d=$((d1 - d0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.1f %.1f\n", 100 * d / hz / s, 100 * x / hz / s }'
}

echo "DOSBox ($system) on PICTURE.COM $scene_argument ($scene scene), ${seconds} s a run, cores $cores, 1920x1080"
echo "round side    DOSBox(% of a core) X server(%)"
: >"$work/results"
for round in $(seq "$rounds"); do
  order=("${sides[@]}")
  ((round % 2)) || order=($(printf '%s\n' "${sides[@]}" | tac))
  for side in "${order[@]}"; do
    run "$side" >"$work/line"
    read -r d x <"$work/line"
    printf '%5d %-7s %8s %8s\n' "$round" "$side" "$d" "$x"
    echo "$side $d $x" >>"$work/results"
  done
done

# Median and spread (lowest to highest) of a side's column.
stats() { # <side> <column>
  awk -v side="$1" -v col="$2" '$1 == side { print $col }' "$work/results" | sort -n |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                            printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}
read -r before before_lo before_hi < <(stats before 2)
read -r now now_lo now_hi < <(stats now 2)
read -r xbefore _ _ < <(stats before 3)
read -r xnow _ _ < <(stats now 3)
ratio=$(awk -v a="$now" -v b="$before" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
echo "DOSBox, median (lowest-highest): before $before % ($before_lo-$before_hi), now $now % ($now_lo-$now_hi); X server before $xbefore %, now $xnow %"
echo "RESULT dosbox-$system-$scene before $before now $now ratio $ratio xbefore $xbefore xnow $xnow"
