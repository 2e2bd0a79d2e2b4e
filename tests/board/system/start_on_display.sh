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
# Every step waits for what it needs on the screen, not for a fixed time: a loaded machine may take
# long to start the program or to paint. Each wait is bounded.
alive() { kill -0 "$pid" 2>/dev/null || { echo "the first copy ended early ($1)"; cat "$out/first.log"; exit 1; }; }
colours() { convert "$1" -format %k info:; }
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The start menu's animation lives in the top-left corner; the rest of it stands still.
still_part() { convert "$1" -fill black -draw "rectangle 0,0 349,399" "$2"; }
# The opening movie: the first picture of many colours on the display.
deadline=$(( $(date +%s) + 90 ))
while :; do
  alive "before the movie"
  import -window root "$out/movie.png"
  [ "$(colours "$out/movie.png")" -lt 50 ] || break
  if [ "$(date +%s)" -gt "$deadline" ]; then echo "no movie on the display"; exit 1; fi
  sleep 0.2
done
xdotool key Escape || true
# The start menu: its animation moves while everything else stays as it was. Neither the movie (all
# of it changes) nor the loading screen (nothing changes) looks so.
deadline=$(( $(date +%s) + 90 ))
while :; do
  alive "before the start menu"
  import -window root "$out/grab_a.png"
  sleep 0.4
  import -window root "$out/grab_b.png"
  still_part "$out/grab_a.png" "$out/still_a.png"
  still_part "$out/grab_b.png" "$out/still_b.png"
  if [ "$(colours "$out/grab_b.png")" -ge 50 ] && [ "$(differ "$out/still_a.png" "$out/still_b.png")" = 0 ] &&
     [ "$(differ "$out/grab_a.png" "$out/grab_b.png")" != 0 ]; then
    cp "$out/grab_b.png" "$out/start_menu.png"
    break
  fi
  if [ "$(date +%s)" -gt "$deadline" ]; then echo "the start menu did not come"; exit 1; fi
done
start=$(date +%s)
set +e
timeout 20 ./lanternroad > "$out/second.log" 2>&1
rc=$?
set -e
took=$(( $(date +%s) - start ))
# A second copy that ran on would play the movie and wait in the start menu until killed.
if [ "$rc" = 124 ] || [ "$took" -gt 10 ]; then echo "the second copy took ${took}s (exit $rc)"; exit 1; fi
alive "when the second copy ran"
xdotool mousemove 358 300
sleep 0.5
xdotool click 1
for i in $(seq 1 120); do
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
