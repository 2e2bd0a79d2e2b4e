#!/usr/bin/env bash
# On a fresh X display: the program opens its window, plays the opening movie, Esc skips it (the
# program's log says so, and the start menu is on the screen), the start menu animates, a second
# copy started meanwhile exits at once without creating a window, and the leave button ends the
# program with balanced exit checks. Usage: start_on_display.sh GAME_DIR OUT_DIR
set -euo pipefail
game=$1
out=$2
rm -rf "$out"
mkdir -p "$out/write" "$out/ref"
cd "$game"

fail() {
  echo "$1"
  for f in "$out"/*.log; do echo "== $f"; cat "$f"; done
  exit 1
}
now() { date +%s.%N; }
# Seconds between two time stamps, as a whole number of milliseconds.
ms_between() { python3 -c "print(int((float('$2') - float('$1')) * 1000))"; }
windows_created() { grep -c "CreateNotify" "$out/xev.txt" || true; }
# Pixels of area GEOMETRY (WxH+X+Y) that differ between two images beyond a small colour tolerance.
differing() {
  local n
  convert "$1" -crop "$3" +repage "$out/crop1.png"
  convert "$2" -crop "$3" +repage "$out/crop2.png"
  n=$(compare -fuzz 6% -metric AE "$out/crop1.png" "$out/crop2.png" null: 2>&1 || true)
  echo "${n%%.*}"
}
# The start menu's title, tablets and moon; the hanging lantern at (0, 68), 330 x 332, animates.
menu_area=400x375+340+40
anim_area=330x332+0+68

# What the start menu looks like, from a headless run of the same program with the cursor parked
# in the bottom right corner as it is below.
cat > "$out/ref/menu.script" <<'SCRIPT'
500 press Escape
+2000 move 790 590
+1000 shot menu.tga
+200 click 358 300
SCRIPT
LR_BACKEND=headless LR_WRITE_DIR="$out/ref" LR_FRAMES_DIR="$out/ref" LR_INPUT_SCRIPT="$out/ref/menu.script" \
  timeout 60 ./lanternroad > "$out/reference.log" 2>&1 || fail "the headless reference run failed"
convert "$out/ref/menu.tga" -auto-orient -alpha off "$out/ref/menu.png"

# Every window made on the display shows as a CreateNotify on the root window.
xev -root -event substructure > "$out/xev.txt" 2>&1 &
xev_pid=$!
pid=
trap 'kill "$xev_pid" $pid 2>/dev/null || true' EXIT
sleep 0.5

export LR_BACKEND=sdl SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software LR_WRITE_DIR="$out/write"
unset SDL_VIDEODRIVER
./lanternroad > "$out/first.log" 2>&1 &
pid=$!
# Every wait below is for a condition, bounded: a loaded machine may be slow to start or paint.
for i in $(seq 1 600); do
  [ "$(windows_created)" -gt 0 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the first copy ended before opening its window"
  sleep 0.1
done
[ "$(windows_created)" -gt 0 ] || fail "no window was opened"
opened=$(now)
# The movie comes up from black; wait until it shows a picture.
for i in $(seq 1 240); do
  sleep 0.25
  import -window root "$out/movie.png"
  [ "$(convert "$out/movie.png" -format %k info:)" -gt 50 ] && break
done
sleep 0.5
import -window root "$out/movie.png"
xdotool key Escape || true
xdotool mousemove 790 590
# The start menu: wait until the screen matches the headless one.
for i in $(seq 1 300); do
  import -window root "$out/menu_a.png"
  menu_at=$(now)
  [ "$(differing "$out/menu_a.png" "$out/ref/menu.png" "$menu_area")" -lt 1500 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the first copy ended before the start menu"
  sleep 0.2
done
# Two more views of the menu a little apart; a starved machine may paint late, so look again
# (bounded) until the lantern has moved.
moved=0
for i in $(seq 1 8); do
  sleep 1.1
  import -window root "$out/menu_b.png"
  sleep 1.1
  import -window root "$out/menu_c.png"
  ab=$(differing "$out/menu_a.png" "$out/menu_b.png" "$anim_area")
  bc=$(differing "$out/menu_b.png" "$out/menu_c.png" "$anim_area")
  if [ "$ab" -gt 100 ] || [ "$bc" -gt 100 ]; then moved=1; break; fi
done

# How long the movie and the start menu took is a figure only: a loaded machine is slow to show
# them, and the program's log says whether Esc skipped the movie (checked once it has ended).
movie_ms=$(ffprobe -v error -show_entries format=duration -of csv=p=0 data/open.mpg | python3 -c "print(int(float(input()) * 1000))")
shown_ms=$(ms_between "$opened" "$menu_at")
d=$(differing "$out/menu_a.png" "$out/ref/menu.png" "$menu_area")
[ "$d" -lt 1500 ] || fail "the start menu is not on the screen after Esc ($d pixels differ from the headless one)"
# The movie was on the screen before: not the start menu, and not a blank display.
d=$(differing "$out/movie.png" "$out/ref/menu.png" "$menu_area")
[ "$d" -gt 50000 ] || fail "no movie before the start menu (only $d pixels differ)"
colours=$(convert "$out/movie.png" -format %k info:)
[ "$colours" -gt 50 ] || fail "the movie frame is blank ($colours colours)"
# The start menu animates its lantern and nothing else.
[ "$moved" -eq 1 ] || fail "the start menu's animation did not move ($ab, $bc pixels)"
d=$(differing "$out/menu_a.png" "$out/menu_c.png" "$menu_area")
[ "$d" -lt 200 ] || fail "the start menu changed outside its animation ($d pixels)"

# A second copy exits at once, and without making a window.
before=$(windows_created)
start=$(now)
# A copy that ran on would make its window, play the movie and wait in the start menu: the bound
# catches that, the window count below shows it did not get so far.
timeout 60 ./lanternroad > "$out/second.log" 2>&1 || fail "the second copy failed or ran on"
took=$(ms_between "$start" "$(now)")
sleep 0.5
[ "$(windows_created)" -eq "$before" ] || fail "the second copy made a window"
kill -0 "$pid" || fail "the first copy ended early"

xdotool mousemove 358 300
sleep 0.5
xdotool click 1
for i in $(seq 1 120); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the leave button did not end the program"; fi
wait "$pid" || fail "exit code $?"
# Balanced exit checks, and no message box at all (a missing file would show one).
if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out"/*.log; then
  fail "a message box or an exit check report"
fi
grep -q "\[movie\] the opening was skipped" "$out/write/log.txt" || fail "Esc did not skip the movie"
echo "display run passed (start menu ${shown_ms} ms after the window opened, movie ${movie_ms} ms, second copy ${took} ms)"
