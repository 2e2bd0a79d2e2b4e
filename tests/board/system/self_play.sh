#!/usr/bin/env bash
# Self-play: whole games with every seat playing by itself, headless. Each run checks the records
# every game day (the program fails on a broken rule); two runs of one seed give the same digest.
# Usage: self_play.sh GAME_DIR OUT_DIR DAYS SEED... (each seed plays free map 0, 1 and the first
# story stage of master 0)
set -euo pipefail
game=$(cd "$1" && pwd)
out=$2
days=$3
shift 3
rm -rf "$out"
mkdir -p "$out"
play() {  # NAME MODE SEED
  local dir="$out/$1"
  mkdir -p "$dir/write"
  (cd "$dir" && LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$dir/write" LR_SELFPLAY="$2" \
     LR_SEED="$3" LR_SELFPLAY_DAYS="$days" LR_SELFPLAY_OUT="$dir" \
     timeout 600 "$game/lanternroad" > "$dir/log.txt" 2>&1) || {
    echo "$1: self-play failed"; tail -5 "$dir/digest.txt" 2>/dev/null; tail -20 "$dir/log.txt"; exit 1; }
}
for seed in "$@"; do
  for mode in free:0 free:1 story:0; do
    name="${mode/:/_}_$seed"
    play "$name" "$mode" "$seed"
    grep -q '^end day' "$out/$name/digest.txt" || { echo "$name: no end line"; exit 1; }
    echo "$name: $(tail -2 "$out/$name/digest.txt" | head -1)"
  done
done
# Computer masters visit the stores: the end lines count the visits to the weapon, card, trap and
# building stores.
visits=$(sed -n 's/^end day [0-9]* stores //p' "$out"/*/digest.txt | tr ' ' '\n' | awk '{s += $1} END {print s + 0}')
[ "$visits" -gt 0 ] || { echo "no store was visited"; exit 1; }
echo "store visits: $visits"
# The same seed plays the same game.
first=$1
play again free:0 "$first"
cmp "$out/free_0_$first/digest.txt" "$out/again/digest.txt" || { echo "seed $first: two runs differ"; exit 1; }
echo "self-play passed"
