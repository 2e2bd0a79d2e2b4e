#!/usr/bin/env bash
# The real program, headless, driven by scripted input: a story game for master 1 and a free game,
# each set up, its state written out and checked, then back to the start menu and out.
# Usage: headless_runs.sh GAME_DIR OUT_DIR
set -euo pipefail
game=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/write"

# Start-menu tablets: button k spans x 641 - 51k .. +46, y 208 .. 402.
# Esc skips the opening movie first.
# A story stage opens with the mission screen, whose OK button (353, 485) closes it.
# On the board the system-menu button (top right) opens the system menu, whose quit button and the
# question's yes end the game; the scripts wait a minute on the board first, until the computers
# before the human have played and his turn waits for him (the board takes no clicks during a
# computer's turn).
# After each game the start menu is back: a shot with the cursor parked in the corner matches
# the one taken before the game.
cat > "$out/story.script" <<'SCRIPT'
500 press Escape
+3000 move 790 590
+500 shot menu_parked.tga
+200 move 400 300
+500 shot start_menu.tga
+500 click 664 300
+3000 click 345 573
+500 click 480 280
+800 shot select_master.tga
+200 click 345 573
+3000 shot stage_intro.tga
+200 press Escape
+1500 shot mission_story.tga
+200 click 403 502
+3300 shot board_story.tga
+60000 click 770 25
+1500 click 400 554
+1500 click 340 267
+3000 move 790 590
+500 shot story_back.tga
+500 click 358 300
SCRIPT
# The free game goes through the set-up screen: kings 4 and 5 into seats 1 and 2 and king 6 into
# seat 4 (shelf boxes from x 25 + 70K, seats from x 13 + 125k; free_setup.input has the rest of
# the layout), map 3's button (701, 205) and its third win line (534, 401): fame 300.
cat > "$out/free.script" <<'SCRIPT'
500 press Escape
+3000 click 613 300
+1500 shot free_setup_empty.tga
+300 move 325 515
+300 down left
+300 move 67 90
+300 up left
+300 move 395 515
+300 down left
+300 move 192 90
+300 shot free_setup_drag.tga
+300 up left
+300 move 465 515
+300 down left
+300 move 442 90
+300 up left
+300 click 741 219
+500 click 600 408
+500 move 600 440
+500 shot free_setup.tga
+200 click 593 571
+5000 shot board_free.tga
+60000 click 770 25
+1500 click 400 554
+1500 click 340 267
+3000 move 790 590
+500 shot free_back.tga
+500 click 358 300
SCRIPT

# Cancelling the master choice goes back to the start menu without a game.
cat > "$out/cancel.script" <<'SCRIPT'
500 press Escape
+3000 click 664 300
+3000 click 456 573
+3000 click 358 300
SCRIPT

# Save from the board's system menu, quit to the start menu, load the slot there and save the
# loaded game into the next slot at once: both slots hold the same bytes. Shots of the intro, the
# system menu, both slot menus and the board. Board system button (749, 5); system menu buttons at
# x 356, y 403 + 34k; slot rows 28 px from y 179 (save) or 178 (load) at x 131; confirm buttons at
# (298, 448) and (298, 476); the quit question's yes at (324, 257); the start menu's load tablet at
# x 488.
cat > "$out/saveload.script" <<'SCRIPT'
500 press Escape
+3000 click 664 300
+3000 click 480 120
+500 click 345 573
+3000 shot saveload_intro.tga
+200 press Escape
+1500 click 403 502
+60000 click 770 20
+1500 shot system_menu.tga
+200 click 400 418
+1500 shot save_menu_empty.tga
+200 click 300 193
+300 move 300 249
+800 shot save_menu.tga
+200 click 340 466
+1500 click 770 20
+1500 click 400 554
+1500 shot quit_question.tga
+200 click 340 267
+3000 click 510 300
+1500 click 300 192
+300 move 300 250
+800 shot load_menu.tga
+200 click 340 494
+5000 shot board_loaded.tga
+60000 click 770 20
+1500 click 400 554
+1500 click 340 267
+3000 click 358 300
SCRIPT

# The system menu over the start menu: its quit ends the program without a question.
cat > "$out/sysquit.script" <<'SCRIPT'
500 press Escape
+3000 click 460 300
+1500 move 420 250
+500 shot system_menu_start.tga
+200 click 400 554
SCRIPT

# Restarting the stage from the system menu asks (line 29), shows the stage's intro again and
# goes on on the board; then quit through the menu.
cat > "$out/restart.script" <<'SCRIPT'
500 press Escape
+3000 click 664 300
+3000 click 480 120
+500 click 345 573
+3000 press Escape
+1500 click 403 502
+60000 click 770 20
+1500 click 400 486
+1500 shot restart_question.tga
+200 click 340 267
+3000 shot restart_intro.tga
+200 press Escape
+1500 click 403 502
+60000 click 770 20
+1500 click 400 554
+1500 click 340 267
+3000 click 358 300
SCRIPT

for run in story free cancel saveload sysquit restart; do
  rm -f "$out/$run.dump"
  (cd "$out" && LR_BACKEND=headless LR_SEED=20261217 LR_DATA_DIR="$game" LR_WRITE_DIR="$out/write" LR_FRAMES_DIR="$out" \
     LR_INPUT_SCRIPT="$out/$run.script" LR_STATE_DUMP="$out/$run.dump" \
     timeout 120 "$game/lanternroad" > "$out/$run.log" 2>&1) || { echo "$run: the program failed"; cat "$out/$run.log"; exit 1; }
  if [ "$run" = saveload ]; then
    # The board loop writes the state after the system menu (the save) and when the loaded game
    # opens, before its first turn: seats, calendar and masters must agree.
    python3 - "$out/$run.dump" <<'PY' || { cat "$out/$run.log"; exit 1; }
import sys
blocks, cur = [], None
for line in open(sys.argv[1]):
    w = line.split()
    if w[0] == "game":
        cur = {"label": " ".join(w[1:]), "lines": []}
        blocks.append(cur)
    elif w[0] in ("state", "seats", "master"):
        # A loaded game starts its turn order at the first seat with a master, so the seat to
        # move is not compared.
        if w[0] == "state":
            i = w.index("turnSeat")
            del w[i:i + 2]
        cur["lines"].append(" ".join(w))
labels = [b["label"] for b in blocks]
assert labels == ["story", "after the system menu", "story"], labels
assert blocks[1]["lines"] == blocks[2]["lines"], "the loaded game differs from the saved one"
print("saveload: the loaded game is the saved one")
PY
    [ -s "$out/write/history/hx6v.000" ] || { echo "saveload: slot 0 was not written"; exit 1; }
  elif [ "$run" = restart ]; then
    # The intro's picture again (its sky and mark, above the rising text), not the board.
    convert "$out/saveload_intro.tga" -crop 300x220+0+0 +repage "$out/intro_area.png"
    convert "$out/restart_intro.tga" -crop 300x220+0+0 +repage "$out/restart_area.png"
    n=$(compare -fuzz 3% -metric AE "$out/intro_area.png" "$out/restart_area.png" null: 2>&1 || true)
    [ "${n%%.*}" -lt 100 ] || { echo "restart: no stage intro after the restart ($n pixels differ)"; exit 1; }
  elif [ "$run" = cancel ] || [ "$run" = sysquit ]; then
    [ ! -s "$out/$run.dump" ] || { echo "$run: a game was set up"; exit 1; }
  else
    python3 "$here/check_state.py" "$out/$run.dump" "$run" || { cat "$out/$run.log"; exit 1; }
  fi
  # Balanced exit checks, and no message box on the way (a missing or damaged file shows one).
  if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out/$run.log"; then
    echo "$run: a message box or an exit check report"
    exit 1
  fi
done
# Back at the start menu after each game: its title and tablets as before the game (the lantern
# beside them animates).
for run in story free; do
  [ -f "$out/${run}_back.tga" ] || { echo "$run: the program did not come back to the start menu"; exit 1; }
  convert "$out/menu_parked.tga" -crop 400x375+340+40 +repage "$out/menu_area.png"
  convert "$out/${run}_back.tga" -crop 400x375+340+40 +repage "$out/${run}_back_area.png"
  n=$(compare -metric AE "$out/menu_area.png" "$out/${run}_back_area.png" null: 2>&1 || true)
  [ "${n%%.*}" = 0 ] || { echo "$run: not the start menu after the game ($n pixels differ)"; exit 1; }
done
# The same seed and input give the same game: a second run saves the same bytes.
mkdir -p "$out/again"
(cd "$out" && LR_BACKEND=headless LR_SEED=20261217 LR_DATA_DIR="$game" LR_WRITE_DIR="$out/again" \
   LR_FRAMES_DIR="$out/again" LR_INPUT_SCRIPT="$out/saveload.script" \
   timeout 120 "$game/lanternroad" > "$out/again.log" 2>&1) || { echo "again: the program failed"; cat "$out/again.log"; exit 1; }
cmp "$out/write/history/hx6v.000" "$out/again/history/hx6v.000" || { echo "the same game saved different bytes"; exit 1; }
# Saves go to "history" in the writable folder, made at start-up.
[ -d "$out/write/history" ] || { echo "no history folder in the writable folder"; exit 1; }
echo "headless runs passed"
