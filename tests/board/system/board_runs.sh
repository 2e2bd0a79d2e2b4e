#!/usr/bin/env bash
# The board loop in the real program, headless: a story game where the human rolls with the dice
# button, scrolls, opens a seat and quits from the system button; and a free game with every seat
# on computer control that plays forty turns by itself and comes back to the start menu. Checks
# the written-out game state (turns, days, cells) and keeps frames of a human and a computer turn.
# Usage: board_runs.sh GAME_DIR OUT_DIR
set -euo pipefail
game=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/write"

# Story game for master 1 (seat 3); a computer (seat 2) moves first. The human's head medallion in
# seat 3 is the dice button at (321, 536); the system button is at (749, 5), the system menu's quit
# at (400, 554) and the question's yes at (340, 267). The stage opens with the mission screen, whose
# OK button (403, 502) closes it. A seat's head opens the information screens on their master page,
# whose OK (351, 550) goes back to the board.
cat > "$out/human.script" <<'SCRIPT'
500 press Escape
+3000 click 664 300
+3000 click 345 573
+500 click 480 280
+200 click 345 573
+3000 press Escape
+1500 click 403 502
+3300 shot computer_turn.tga
+60000 move 321 536
+500 shot human_turn.tga
+200 click 321 536
+20000 keydown Left
+400 keyup Left
+300 shot scrolled.tga
+300 press Home
+300 click 250 520
+1500 shot info_master.tga
+300 click 401 568
+1000 move 440 575
+1500 shot card_hover.tga
+500 click 770 25
+1500 click 400 554
+1500 click 340 267
+3000 move 790 590
+500 shot human_back.tga
+500 click 358 300
SCRIPT

# Free game, every seat on computer control; it ends itself after forty turns. Battles shown on
# the way make the game's length vary, so the quit at the start menu is tried again later (a click
# there during the game lands on nothing).
{ echo "500 press Escape"; cat "$here/free_setup.input"; cat <<'SCRIPT'; } > "$out/selfplay.script"
+6000 shot selfplay_turn.tga
+600000 move 790 590
+500 shot selfplay_back.tga
+500 click 358 300
+200000 move 790 590
+500 shot selfplay_back.tga
+500 click 358 300
+200000 move 790 590
+500 shot selfplay_back.tga
+500 click 358 300
SCRIPT

run() {
  local name=$1
  shift
  rm -f "$out/$name.dump"
  (cd "$out" && env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/write" LR_FRAMES_DIR="$out" \
     LR_INPUT_SCRIPT="$out/$name.script" LR_STATE_DUMP="$out/$name.dump" "$@" \
     timeout 120 "$game/lanternroad" > "$out/$name.log" 2>&1) || { echo "$name: the program failed"; cat "$out/$name.log"; exit 1; }
  if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out/$name.log"; then
    echo "$name: a message box or an exit check report"
    exit 1
  fi
}

# A fixed seed: the human's one roll must not stop on a venue or a city of his, whose screens
# would wait for a player this script does not play.
run human LR_SEED=7
run selfplay LR_SEED=3 LR_COMPUTER_SEATS=1 LR_TURN_LIMIT=40

python3 - "$out" <<'PY'
import sys
out = sys.argv[1]

def read(name):
    start, progress, reached = {}, None, {}
    for line in open(f"{out}/{name}.dump"):
        w = line.split()
        if not w:
            continue
        if w[0] == "master":
            start[int(w[1])] = dict(zip(w[2::2], map(int, w[3::2])))
        elif w[0] == "progress":
            progress = dict(zip(w[1::2], map(int, w[2::2])))
        elif w[0] == "reached":
            reached[int(w[1])] = dict(zip(w[2::2], map(int, w[3::2])))
    if progress is None:
        sys.exit(f"{name}: the board loop did not end")
    return start, progress, reached

start, p, reached = read("human")
# Seat 2 (computer) then seat 3 (the human, who rolled) then round again: at least two turns and
# one wrap of the seat order.
if p["turns"] < 2 or p["day"] < 1:
    sys.exit(f"human: turns and days did not advance: {p}")
human = [m for m, s in start.items() if s["controller"] == 0]
if len(human) != 1 or reached[human[0]]["cell"] == start[human[0]]["cell"]:
    sys.exit(f"human: the human's piece did not move: {start} -> {reached}")

start, p, reached = read("selfplay")
if p["turns"] != 40:
    sys.exit(f"selfplay: {p['turns']} turns played, expected 40")
seated = len(start)
# A stratagem card can give a master another turn in a row, which plays a turn without a day, and
# a master who sits a turn out (a card, or out of the game) lets a day pass with fewer turns.
if not 1 <= p["day"] <= 40:
    sys.exit(f"selfplay: day {p['day']} after 40 turns of {seated} seats")
# The computers' seats stay with the computer, the player's master is on automatic play.
if sorted(r["controller"] for r in reached.values()) != [2] * (seated - 1) + [3]:
    sys.exit(f"selfplay: seats not on computer control: {reached}")
if any(reached[m]["cell"] == start[m]["cell"] for m in start):
    sys.exit(f"selfplay: a piece never moved: {start} -> {reached}")
print(f"human: {read('human')[1]}; selfplay: {p}")
PY
for f in human_back selfplay_back; do
  [ -f "$out/$f.tga" ] || { echo "$f: the program did not come back to the start menu"; exit 1; }
done
echo "board runs passed"
