#!/usr/bin/env bash
# Self-play speed: a four-computer free game, headless, drawing on, for DAYS game days, at a
# virtual clock step of 1 ms (every clock reading 1 ms later: the most frames) and of 16 ms (about
# a frame of a 60 Hz display per reading). Prints game days per second and frames drawn per game
# day for each; with --profile also where the time goes (perf, the top functions by own time).
# Not part of the test suite. Usage: self_play_bench.sh [--profile] GAME_DIR OUT_DIR [DAYS] [SEED]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/self_play_lib.sh"
profile=0
if [ "${1:-}" = --profile ]; then profile=1; shift; fi
GAME=$(cd "$1" && pwd)
out=$2
days=${3:-60}
seed=${4:-1}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for step in 1 16; do
  dir="$out/step_$step"
  rm -rf "$dir"
  SELFPLAY_STEP=$step selfplay_run "$dir" free:0 "$seed" "$days" || { selfplay_failed "$dir" "step $step"; exit 1; }
  echo "step $step ms: $(tr '\n' ' ' < "$dir/speed.txt")"
done
if [ $profile = 1 ]; then
  command -v perf > /dev/null || { echo "perf is not installed"; exit 1; }
  dir="$out/profile"
  rm -rf "$dir"
  mkdir -p "$dir"
  SELFPLAY_WRAP="perf record -q -o $dir/perf.data" selfplay_run "$dir" free:0 "$seed" "$days" ||
    { selfplay_failed "$dir" profile; exit 1; }
  perf report -i "$dir/perf.data" --no-children --sort symbol --stdio 2>/dev/null | grep -E '^ +[0-9]' | head -25 |
    sed -e 's/[ -]*$//' -e 's/A_PIC_FRAME::draw_with(.*/A_PIC_FRAME::draw_with(...)/' |
    tee "$dir/top.txt"
fi
