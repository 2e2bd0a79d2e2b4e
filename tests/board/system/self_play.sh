#!/usr/bin/env bash
# Self-play: whole games with every seat playing by itself, headless. Each run checks the records
# every game day (the program fails on a broken rule). Then: two runs of one seed give the same
# digest, counts and final saved game, also at another clock step and in a writable folder an
# earlier game used (to day 31 for the long game); a game saved on a day, loaded and played on
# gives the same digest and final game as the run that saved it (both reseeded that day); a run that
# draws nothing plays the same game; over 120 days the
# computer masters build, station generals, buy weapons, play cards, meet rivals' cities and visit
# the bank, hospital, soldier draft and hotel; a free game played to one of its map's win lines
# ends by it.
# Usage: self_play.sh [--short] GAME_DIR OUT_DIR DAYS SEED...
#   each seed plays free map 0, 1 and the first story stage of master 0; --short plays free map 0
#   only and skips the long game (for builds with the sanitizers: PROGRAM names their program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/self_play_lib.sh"
short=0
if [ "${1:-}" = --short ]; then short=1; shift; fi
GAME=$(cd "$1" && pwd)
out=$2
days=$3
shift 3
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
play() {  # NAME MODE SEED DAYS [VAR=VALUE...]
  local name=$1
  shift
  selfplay_run "$out/$name" "$@" || { selfplay_failed "$out/$name" "$name"; exit 1; }
  grep -q '^end day' "$out/$name/digest.txt" || { echo "$name: no end line"; exit 1; }
}
modes="free:0 free:1 story:0"
[ $short = 1 ] && modes=free:0
for seed in "$@"; do
  for mode in $modes; do
    name="${mode/:/_}_$seed"
    play "$name" "$mode" "$seed" "$days"
    # Masters stop on plain road cells in every game: normal events happen.
    grep -Eq '^events normal [1-9]' "$out/$name/counts.txt" || { echo "$name: no normal event"; exit 1; }
    echo "$name: $(tail -2 "$out/$name/digest.txt" | head -1)"
  done
done
if [ $short = 0 ]; then
  # Computer masters visit the stores: counts.txt counts the visits to the weapon, card, trap and
  # building stores.
  visits=$(sed -n 's/^stores //p' "$out"/*/counts.txt | tr ' ' '\n' | awk '{s += $1} END {print s + 0}')
  [ "$visits" -gt 0 ] || { echo "no store was visited"; exit 1; }
  echo "store visits: $visits"
fi

# The same seed plays the same game: digest, counts and the final saved game. The second run reads
# the clock at another step (no outcome may hang on frame timing) and plays in a writable folder
# that already holds what the first run left there (the table caches it made, its saves): a game
# must not depend on whether another was played before it. Only the horse race's ratings file, which
# one game hands on to the next by design, is not kept.
first=$1
play_after_first() {  # NAME DAYS [VAR=VALUE...]
  local name=$1 n=$2
  shift 2
  mkdir -p "$out/$name"
  cp -r "$out/free_0_$first/write" "$out/$name/"
  rm -f "$out/$name/write/horseData/horseData.dat"
  play "$name" free:0 "$first" "$n" "$@"
}
SELFPLAY_STEP=7 play_after_first again "$days"
for f in digest.txt counts.txt final.sav; do
  cmp "$out/free_0_$first/$f" "$out/again/$f" || { echo "seed $first: two runs differ in $f"; exit 1; }
done
echo "seed $first: two runs give the same digest, counts and final game"
# Nothing drawn or presented, at a 1 ms clock step (the most frames): the same game again.
SELFPLAY_STEP=1 play_after_first nodraw "$days" LR_SELFPLAY_DRAW=0
for f in digest.txt counts.txt final.sav; do
  cmp "$out/free_0_$first/$f" "$out/nodraw/$f" || { echo "seed $first: the game without drawing differs in $f"; exit 1; }
done
echo "seed $first: the same game without drawing"

# Saved on day d, loaded and played on: the same days as the run that saved it.
d=$(( days / 2 ))
play saver free:1 "$first" "$days" LR_SELFPLAY_SAVE_DAY=$d
[ -s "$out/saver/day_$d.sav" ] || { echo "no save written on day $d"; exit 1; }
selfplay_carry_save "$out/saver" "$out/loader" "$d"
play loader load:8 "$first" "$days"
cmp <(sed -n "/^day $d:/,\$p" "$out/saver/digest.txt") <(sed -n "/^day $d:/,\$p" "$out/loader/digest.txt") ||
  { echo "the game loaded on day $d went another way"; diff "$out/saver/digest.txt" "$out/loader/digest.txt" | head; exit 1; }
cmp "$out/saver/final.sav" "$out/loader/final.sav" || { echo "the game loaded on day $d ends another way"; exit 1; }
selfplay_same_ending "$out/saver" "$out/loader" || { echo "the game loaded on day $d has another ending line"; exit 1; }
echo "saved on day $d, loaded: the same days $d-$days and the same final game"

if [ $short = 0 ]; then
  # Every master on computer control for 120 days: each kind of decision happens.
  play long free:0 "$first" 120 LR_SELFPLAY_DRAW=0
  echo "120 days: $(tr '\n' ' ' < "$out/long/counts.txt")"
  # On day 30 the generals stationed since the start rise a level at the settlement: a game played
  # after another in the same writable folder goes the same way up to then.
  play_after_first month 31
  lines=$(grep -c "^day " "$out/month/digest.txt")
  cmp <(grep '^day ' "$out/month/digest.txt") <(grep '^day ' "$out/long/digest.txt" | head -n "$lines") ||
    { echo "31 days played after another game differ from the first 31 of the long game"; exit 1; }
  for what in builds stations weapons cards walkbys; do
    n=$(selfplay_count "$out/long" $what)
    [ "${n:-0}" -gt 0 ] || { echo "120 days: no $what"; exit 1; }
  done
  # They visit the bank, the hospital, the soldier draft and the hotel: the first four numbers of
  # counts.txt's "venues" line (the numbers after them count other venues).
  read -r -a venues <<< "$(selfplay_count "$out/long" venues)"
  names=(bank hospital draft hotel)
  for i in "${!names[@]}"; do
    [ "${venues[$i]:-0}" -gt 0 ] || { echo "120 days: nobody visited the ${names[$i]}"; exit 1; }
  done
  # The venues line ends with the studies made at the bookstore and at the skill store.
  [ "${venues[4]:-0}" -gt 0 ] && [ "${venues[5]:-0}" -gt 0 ] ||
    { echo "120 days: no study at the bookstore or the skill store"; exit 1; }
  # Computer masters gather at the gamble house and play: the eighth venue count (after the races).
  [ "${venues[7]:-0}" -gt 0 ] || { echo "120 days: no dice game"; exit 1; }
  # "venueuses" counts the visits where a computer's rule did something, in the same order. At the
  # bank and the draft it moves money and recruits. The hospital's rule waits for a badly wounded
  # or a captured general, and the hotel's for a guest costing under a fifth of the cash: both can
  # pass a whole game unused, so they are not required.
  read -r -a uses <<< "$(selfplay_count "$out/long" venueuses)"
  for i in 0 2; do
    [ "${uses[$i]:-0}" -gt 0 ] || { echo "120 days: no computer's rule used the ${names[$i]}"; exit 1; }
  done
  # A free game played to the map's fourth win line (the best ranked after a year, kind 5), as a
  # player picks it on the free-game screen, ends by that rule on day 360.
  play year free:0 "$first" 400 LR_SELFPLAY_DRAW=0 LR_SELFPLAY_WIN=3
  grep -Eq '^ending won winner [0-3] kind 5 goal 360 day 360 ' "$out/year/counts.txt" ||
    { echo "the year's game did not end on day 360: $(tail -1 "$out/year/counts.txt")"; exit 1; }
  grep -qx 'end day 360' "$out/year/digest.txt" || { echo "the year's game went past its end"; exit 1; }

  # Sieges: computers besiege rivals' cities and cities change hands. With a war chest of 30,000
  # soldiers each (the computer weighs a siege by its army against the city) a seed whose 120 days
  # hold a siege that takes a city (the first of the seeds tried) plays the same game twice, and a
  # game of it saved half way, loaded and played on takes a city after the load and ends as the
  # saver did.
  found=0
  for seed in 1 2 3 4 5 6 7 8; do
    play siege_$seed free:0 "$seed" 120 LR_SELFPLAY_DRAW=0 LR_SELFPLAY_SOLDIERS=30000
    [ "$(selfplay_count "$out/siege_$seed" taken)" -gt 0 ] || continue
    # Each run in a folder of its own (a seed tried before left its saves and ratings file there).
    rm -rf "$out/siege_again" "$out/siege_saver" "$out/siege_loader"
    SELFPLAY_STEP=5 play siege_again free:0 "$seed" 120 LR_SELFPLAY_DRAW=0 LR_SELFPLAY_SOLDIERS=30000
    for f in digest.txt counts.txt final.sav; do
      cmp "$out/siege_$seed/$f" "$out/siege_again/$f" || { echo "siege seed $seed: two runs differ in $f"; exit 1; }
    done
    play siege_saver free:0 "$seed" 120 LR_SELFPLAY_DRAW=0 LR_SELFPLAY_SOLDIERS=30000 LR_SELFPLAY_SAVE_DAY=60
    selfplay_carry_save "$out/siege_saver" "$out/siege_loader" 60
    play siege_loader load:8 "$seed" 120 LR_SELFPLAY_DRAW=0
    cmp <(sed -n '/^day 60:/,$p' "$out/siege_saver/digest.txt") <(sed -n '/^day 60:/,$p' "$out/siege_loader/digest.txt") ||
      { echo "siege seed $seed: the game loaded on day 60 went another way"; exit 1; }
    cmp "$out/siege_saver/final.sav" "$out/siege_loader/final.sav" ||
      { echo "siege seed $seed: the game loaded on day 60 ends another way"; exit 1; }
    selfplay_same_ending "$out/siege_saver" "$out/siege_loader" ||
      { echo "siege seed $seed: the game loaded on day 60 has another ending line"; exit 1; }
    [ "$(selfplay_count "$out/siege_loader" taken)" -gt 0 ] || continue
    echo "sieges, seed $seed: $(grep -E '^(sieges|taken)' "$out/siege_$seed/counts.txt" | tr '\n' ' ')replayed the same;" \
      "loaded on day 60: $(grep -E '^(sieges|taken)' "$out/siege_loader/counts.txt" | tr '\n' ' ')the same final game"
    found=1
    break
  done
  [ $found = 1 ] || { echo "120 days: no seed of 1-8 has a city taken by a siege (and again after a load)"; exit 1; }
fi
echo "self-play passed"
