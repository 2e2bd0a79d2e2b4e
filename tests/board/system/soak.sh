#!/usr/bin/env bash
# Soak: many seeds of self-play for hundreds of days each, several at a time; not part of the test
# suite (it runs for many minutes). Seed s plays free map (s-1) mod 13 for s = 1..13, then the
# story stages of masters 0-2 in turn with the free maps again. Every run must reach its last day
# with the records checked each day; each seed's game is saved half-way, loaded and played on,
# which must end as the run that saved it (digest, final game and counts.txt's ending line). Writes OUT/soak.txt (one line a run) and a summary.
# Usage: soak.sh GAME_DIR OUT_DIR SEEDS DAYS [JOBS]   e.g. soak.sh build/game /tmp/soak 32 300 4
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/self_play_lib.sh"

# One seed: a play with the save day, the load, the comparison; prints its line.
one() {
  local seed=$1 days=$2 out=$3 k mode
  k=$(( (seed - 1) % 16 ))
  if [ $k -lt 13 ]; then mode=free:$k; else mode=story:$(( k - 13 )); fi
  local dir="$out/seed_$seed" d=$(( days / 2 )) result=ok
  rm -rf "$dir"
  local start=$SECONDS
  if ! selfplay_run "$dir/play" "$mode" "$seed" "$days" LR_SELFPLAY_SAVE_DAY=$d; then
    result="FAILED: $(grep -m1 broken "$dir/play/digest.txt" || tail -1 "$dir/play/log.txt")"
  elif ! grep -q '^end day' "$dir/play/digest.txt"; then
    result="FAILED: no end line"
  elif [ -f "$dir/play/day_$d.sav" ]; then
    selfplay_carry_save "$dir/play" "$dir/load" "$d"
    if ! selfplay_run "$dir/load" load:8 "$seed" "$days"; then
      result="FAILED: the game saved on day $d did not play on"
    elif ! cmp -s <(sed -n "/^day $d:/,\$p" "$dir/play/digest.txt") <(sed -n "/^day $d:/,\$p" "$dir/load/digest.txt") ||
         ! cmp -s "$dir/play/final.sav" "$dir/load/final.sav"; then
      result="FAILED: the game loaded on day $d went another way"
    elif ! selfplay_same_ending "$dir/play" "$dir/load"; then
      result="FAILED: the game loaded on day $d has another ending line in counts.txt"
    fi
  fi
  # A game that ended before its save day has nothing to load: the play alone counts.
  echo "seed $seed $mode $(tail -1 "$dir/play/digest.txt") ($(( SECONDS - start )) s) $(tr '\n' ' ' < "$dir/play/counts.txt" 2>/dev/null)$result"
  [ "$result" = ok ] && rm -rf "$dir/play/write" "$dir/load"
}

if [ "${1:-}" = --one ]; then
  GAME=$2
  one "$3" "$4" "$5"
  exit 0
fi
GAME=$(cd "$1" && pwd)
out=$2
seeds=$3
days=$4
jobs=${5:-4}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export SELFPLAY_STEP SELFPLAY_TIMEOUT SELFPLAY_WRAP PROGRAM
start=$SECONDS
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash "$0" --one "$GAME" {} "$days" "$out" | tee "$out/soak.txt"
failed=$(grep -c FAILED "$out/soak.txt")
runs=$(grep -c '^seed' "$out/soak.txt")
echo "soak: $runs seeds x $days days, $failed failed, $(( SECONDS - start )) s" | tee -a "$out/soak.txt"
[ "$failed" = 0 ] && [ "$runs" = "$seeds" ]
