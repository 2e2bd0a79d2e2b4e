#!/usr/bin/env bash
# Self-play speed: a four-computer free game, headless, for DAYS game days, at a virtual clock step
# of 1 ms (every clock reading 1 ms later: the most frames) and of 16 ms (about a frame of a 60 Hz
# display per reading), drawing on and off (LR_SELFPLAY_DRAW=0). Prints game days per second and
# frames per game day for each; with strace installed, the files opened per game day (the opens of
# a game of 2 x DAYS less those of DAYS, over DAYS); with --profile also where the time goes (perf,
# the top functions by own time). Not part of the test suite.
# Usage: self_play_bench.sh [--profile] GAME_DIR OUT_DIR [DAYS] [SEED]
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
for draw in 1 0; do
  for step in 1 16; do
    dir="$out/step_${step}_draw_$draw"
    rm -rf "$dir"
    SELFPLAY_STEP=$step selfplay_run "$dir" free:0 "$seed" "$days" LR_SELFPLAY_DRAW=$draw ||
      { selfplay_failed "$dir" "step $step"; exit 1; }
    echo "step $step ms, drawing $draw: $(tr '\n' ' ' < "$dir/speed.txt")"
  done
done
if command -v strace > /dev/null; then
  opens() {  # DAYS: files opened by a whole run of that many days, drawing on, 16 ms steps
    local dir="$out/opens_$1"
    rm -rf "$dir"
    SELFPLAY_WRAP="strace -f -qq -e trace=open,openat -o $out/opens_$1.strace" selfplay_run "$dir" free:0 "$seed" "$1" ||
      { selfplay_failed "$dir" opens; exit 1; }
    grep -c 'open' "$out/opens_$1.strace"
  }
  a=$(opens "$days")
  b=$(opens $(( 2 * days )))
  echo "files opened per game day: $(( (b - a) / days )) (runs of $days and $(( 2 * days )) days: $a and $b opens)"
fi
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
