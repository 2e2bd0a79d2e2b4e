# Shared by the self-play scripts: one headless game of the real program with every seat playing
# by itself. Source it, then set GAME (the game folder) and optionally PROGRAM (another build of
# the program, e.g. one with the sanitizers), SELFPLAY_WRAP (a command put before it, e.g. a
# profiler) and SELFPLAY_STEP (virtual ms per clock reading, 16 unless set).

# selfplay_run DIR MODE SEED DAYS [VAR=VALUE...]: plays into DIR (digest.txt, counts.txt,
# speed.txt, final.sav, log.txt; saves under DIR/write). Returns the program's exit code.
selfplay_run() {
  local dir=$1 mode=$2 seed=$3 days=$4
  shift 4
  mkdir -p "$dir/write"
  (cd "$dir" && env LR_BACKEND=headless LR_DATA_DIR="$GAME" LR_WRITE_DIR="$dir/write" LR_SELFPLAY="$mode" \
     LR_SEED="$seed" LR_SELFPLAY_DAYS="$days" LR_SELFPLAY_OUT="$dir" LR_SELFPLAY_STEP="${SELFPLAY_STEP:-16}" "$@" \
     timeout "${SELFPLAY_TIMEOUT:-900}" ${SELFPLAY_WRAP:-} "${PROGRAM:-$GAME/lanternroad}" > "$dir/log.txt" 2>&1)
}

# selfplay_failed DIR NAME: says why a run failed.
selfplay_failed() {
  echo "$2: self-play failed"
  tail -5 "$1/digest.txt" 2>/dev/null
  tail -20 "$1/log.txt"
}

# selfplay_count DIR NAME: one number of counts.txt.
selfplay_count() { sed -n "s/^$2 //p" "$1/counts.txt"; }

# selfplay_carry_save SAVER LOADER DAY: what a run that loads the game SAVER saved on DAY needs in
# its writable folder: the save slot, the days the masters already out of the game went (the save
# does not hold them) and the horse race's ratings file as it was on the save day.
selfplay_carry_save() {
  mkdir -p "$2/write/history"
  cp "$1/write/history/hx6v.008" "$2/write/history/"
  [ -f "$1/write/history/selfplay8.out" ] && cp "$1/write/history/selfplay8.out" "$2/write/history/"
  if [ -f "$1/day_$3.horse" ]; then
    mkdir -p "$2/write/horseData"
    cp "$1/day_$3.horse" "$2/write/horseData/horseData.dat"
  fi
  return 0
}

# selfplay_same_ending A B: both runs' counts.txt end with the same line (how the game ended, who
# went out of it and when).
selfplay_same_ending() { cmp -s <(grep '^ending' "$1/counts.txt") <(grep '^ending' "$2/counts.txt"); }
