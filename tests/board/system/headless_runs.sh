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
# On the board the system-menu button (top right) quits the game; the script waits until the
# computers before the human have played and his turn waits for him.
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
+5000 shot board_story.tga
+60000 click 770 25
+3000 move 790 590
+500 shot story_back.tga
+500 click 358 300
SCRIPT
cat > "$out/free.script" <<'SCRIPT'
500 press Escape
+3000 click 613 300
+5000 shot board_free.tga
+60000 click 770 25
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

for run in story free cancel; do
  rm -f "$out/$run.dump"
  (cd "$out" && LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/write" LR_FRAMES_DIR="$out" \
     LR_INPUT_SCRIPT="$out/$run.script" LR_STATE_DUMP="$out/$run.dump" \
     timeout 120 "$game/lanternroad" > "$out/$run.log" 2>&1) || { echo "$run: the program failed"; cat "$out/$run.log"; exit 1; }
  if [ "$run" = cancel ]; then
    [ ! -s "$out/$run.dump" ] || { echo "cancel: a game was set up"; exit 1; }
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
# Saves go to "history" in the writable folder, made at start-up.
[ -d "$out/write/history" ] || { echo "no history folder in the writable folder"; exit 1; }
echo "headless runs passed"
