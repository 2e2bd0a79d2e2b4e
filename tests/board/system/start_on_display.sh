#!/usr/bin/env bash
# On a fresh X display: the program opens its window, plays the opening movie (Esc skips it), shows
# the start menu; a second copy started meanwhile exits at once; the leave button ends the program
# with balanced exit checks. Usage: start_on_display.sh GAME_DIR OUT_DIR
set -euo pipefail
game=$1
out=$2
rm -rf "$out"
mkdir -p "$out/write"
export LR_BACKEND=sdl SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software LR_WRITE_DIR="$out/write"
unset SDL_VIDEODRIVER
cd "$game"
./lanternroad > "$out/first.log" 2>&1 &
pid=$!
sleep 4
import -window root "$out/movie.png"
xdotool key Escape || true
sleep 3
import -window root "$out/start_menu.png"
start=$(date +%s)
timeout 10 ./lanternroad > "$out/second.log" 2>&1
took=$(( $(date +%s) - start ))
if [ "$took" -gt 3 ]; then echo "the second copy took ${took}s"; exit 1; fi
kill -0 "$pid" || { echo "the first copy ended early"; cat "$out/first.log"; exit 1; }
xdotool mousemove 358 300
sleep 0.5
xdotool click 1
for i in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "the leave button did not end the program"; exit 1; fi
wait "$pid" || { echo "exit code $?"; cat "$out/first.log"; exit 1; }
if grep -E "alloc_sum|alloc_size|not close|picload_count|exit report" "$out/first.log"; then echo "exit checks report"; exit 1; fi
# The start menu was on the screen: not a blank display.
colours=$(convert "$out/start_menu.png" -format %k info:)
if [ "$colours" -lt 50 ]; then echo "the start menu was not shown ($colours colours)"; exit 1; fi
# The opening movie was on the screen before Esc, then gave way to the start menu.
diff_pixels=$(compare -metric AE "$out/movie.png" "$out/start_menu.png" null: 2>&1 || true)
if [ "${diff_pixels%%.*}" -lt 100000 ]; then echo "no movie before the start menu ($diff_pixels pixels differ)"; exit 1; fi
echo "display run passed"
