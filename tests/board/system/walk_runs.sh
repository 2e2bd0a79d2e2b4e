#!/usr/bin/env bash
# The real program, headless, plays a free game of four computer masters for 200 turns by itself.
# Every finished walk writes a line (LR_MOVE_LOG) saying whether the walker's piece and the object
# list agree with the board; the run must end by itself with 200 turns played, every master having
# moved, and every line consistent. Usage: walk_runs.sh GAME_DIR OUT_DIR
set -euo pipefail
game=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/write"

# Start menu: Esc skips the movie, the free-game button opens the set-up, where kings 0-3 go into
# the seats, map 0 and its first win line are chosen and the game starts; the turn limit ends it and
# the leave button closes the program.
{ echo "500 press Escape"; cat "$here/free_setup.input"; cat <<'SCRIPT'; } > "$out/selfplay.script"
+1000000 move 790 590
+1000000 move 790 591
+1000000 move 790 590
+1000000 move 790 591
+500 click 358 300
SCRIPT

(cd "$out" && env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/write" LR_FRAMES_DIR="$out" \
   LR_INPUT_SCRIPT="$out/selfplay.script" LR_STATE_DUMP="$out/selfplay.dump" LR_MOVE_LOG="$out/moves.log" \
   LR_COMPUTER_SEATS=1 LR_TURN_LIMIT=200 timeout 200 "$game/lanternroad" > "$out/selfplay.log" 2>&1) ||
  { echo "the program failed or hung"; tail -20 "$out/selfplay.log"; exit 1; }
if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out/selfplay.log"; then
  echo "a message box or an exit check report"
  exit 1
fi

python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
moves = [line.split() for line in open(f"{out}/moves.log")]
if len(moves) < 150:
    sys.exit(f"only {len(moves)} walks in 200 turns")
bad = [m for m in moves if m[-1] != "1"]
if bad:
    sys.exit(f"{len(bad)} walks left the board inconsistent, first: {' '.join(bad[0])}")
walkers = {m[2] for m in moves}
if len(walkers) != 4:
    sys.exit(f"walkers {sorted(walkers)}: not every master moved")
turns = None
for line in open(f"{out}/selfplay.dump"):
    words = line.split()
    if "turns" in words:
        turns = int(words[words.index("turns") + 1])
if turns != 200:
    sys.exit(f"{turns} turns played, expected 200")
print(f"{len(moves)} walks in {turns} turns, all consistent")
PY
