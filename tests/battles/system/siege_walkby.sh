#!/usr/bin/env bash
# The real program, headless, plays a free game in which the player's master walks by a rival's
# city and besieges it, all by scripted clicks: the walk-by's siege button, his set-up screen (two
# generals onto the lanes), a war card and its user in the shown siege, the result screen, the
# level-up screens and the city screen of the city he took (a general and soldiers stationed).
# The start is prepared (LR_START_SETUP): the player's master moves first with a large army and a
# siege card, and walks straight to master 2's city 1, held by one general and 500 soldiers.
# Checked from the log and the written-out state: one siege run on this machine, the card played
# by the player's side, the attacker won, city 1 is master 0's with soldiers in it, his army is
# smaller; and on the board the city's flags changed to his colour (before and after frames).
# Usage: siege_walkby.sh GAME_DIR OUT_DIR
set -euo pipefail
game=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")" && pwd)
setup_input=$here/../../board/system/free_setup.input
rm -rf "$out"
mkdir -p "$out/write"

cat > "$out/start.txt" <<'SETUP'
soldiers 0 20000
walkby 0 2 1 500
cards 0 33
methods 0
first 0
SETUP

. "$here/siege_clicks.sh"
# Esc skips the movie; the free-game set-up seats kings 0-3 on map 0 (master 0 is the player's).
# The board opens with master 0's walk to city 1; the walk-by's siege button is the third of four
# (498, 368 + 49k). The set-up screen: pool rows 0 and 1 (450, 160 + 55k) onto lanes 0 and 1
# (150, 102 + 47k), then OK (510, 555). Once the siege's second round has begun (its log line), the
# card button (433, 578) and the pool's generals (430 + 55k, 500) in turn until one may use the
# card: it is played at the next round's start. Once the siege is over (its log line), the result
# screen's OK (400, 450) and the level-up screens' (400, 400; a click where none is open does
# nothing); on the city screen a general and soldiers are stationed (siege_clicks.sh).
# After the next turn the turn limit ends the game and the start menu's leave button quits.
{
  echo "500 press Escape"
  cat "$setup_input"
  echo "+3000 shot before.tga"
  echo "+3000 shot walkby.tga"
  echo "+100 click 570 385"
  echo "+2000 click 450 160"
  echo "+500 click 150 102"
  echo "+500 click 450 215"
  echo "+500 click 150 149"
  echo "+500 shot setup.tga"
  echo "+500 click 510 555"
  echo "+0 await [siege] round 2 begins"
  echo "+300 click 433 578"
  for ((k = 0; k < 5; k++)); do echo "+200 click $((430 + 55 * k)) 500"; done
  echo "+200 move 700 300"
  echo "+1000 shot siege.tga"
  echo "+0 await [siege] day"
  echo "+2000 shot result.tga"
  echo "+500 click 400 450"
  for ((k = 0; k < 5; k++)); do echo "+2000 click 400 400"; done
  echo "+2000 shot city.tga"
  station_and_leave
  echo "+1000 shot after.tga"
  echo "+30000 move 790 590"
  echo "+500 shot menu.tga"
  echo "+500 click 358 300"
} > "$out/siege.script"

(cd "$out" && env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/write" LR_FRAMES_DIR="$out" \
   LR_INPUT_SCRIPT="$out/siege.script" LR_STATE_DUMP="$out/state.txt" LR_START_SETUP="$out/start.txt" \
   LR_TURN_LIMIT=2 LR_SEED=5 timeout 200 "$game/lanternroad" > "$out/out.txt" 2>&1) ||
  { echo "the program failed or hung"; tail -20 "$out/out.txt"; exit 1; }
if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out/out.txt"; then
  echo "a message box or an exit check report"
  exit 1
fi

python3 - "$out" <<'PY'
import re, sys
out = sys.argv[1]
fail = []
log = open(f"{out}/write/log.txt", encoding="latin-1").read()
walk = re.search(r"\[setup\] master 0 walks to city (\d+) .* held by master 2", log)
if not walk:
    sys.exit("the prepared start did not send master 0 to a city of master 2's")
target = int(walk.group(1))
sieges = [l for l in log.splitlines() if "[siege] day" in l and " result " in l]
if len(sieges) != 1 or f"master 0 at city {target}, run here, result 0" not in sieges[0]:
    fail.append(f"expected one siege of master 0 at city {target} won here, got {sieges}")
if not any("side 0 plays card 33" in l for l in log.splitlines()):
    fail.append("the player's war card was not played in the siege")

cities, reached, progress = {}, {}, None
for line in open(f"{out}/state.txt"):
    w = line.split()
    if not w:
        continue
    if w[0] == "city":
        cities[int(w[1])] = dict(zip(w[2::2], map(int, w[3::2])))
    elif w[0] == "reached":
        reached[int(w[1])] = dict(zip(w[2::2], map(int, w[3::2])))
    elif w[0] == "progress":
        progress = dict(zip(w[1::2], map(int, w[2::2])))
if progress is None:
    fail.append("the board loop did not end")
else:
    city = cities.get(target, {})
    if city.get("owner") != 0 or city.get("soldiers", 0) <= 0:
        fail.append(f"city {target} after the siege: {city}")
    m0 = reached.get(0, {})
    if not 0 < m0.get("soldiers", 0) < 20000:
        fail.append(f"master 0's army after the siege: {m0}")

# The frames: the flags over city 1 (the camera on master 0 there) were master 2's red before and
# are master 0's orange after.
def load(path):
    d = open(path, "rb").read()
    w, h, bpp, desc = d[12] | d[13] << 8, d[14] | d[15] << 8, d[16], d[17]
    off, top, step = 18 + d[0], bool(desc & 0x20), d[16] // 8
    def px(x, y):
        i = off + (((y if top else h - 1 - y) * w) + x) * step
        return d[i + 2], d[i + 1], d[i]
    return px
def count(path, pred, box=(380, 150, 560, 240)):
    px = load(path)
    return sum(1 for y in range(box[1], box[3]) for x in range(box[0], box[2]) if pred(*px(x, y)))
red = lambda r, g, b: r > 170 and g < 90 and b < 90
orange = lambda r, g, b: r > 200 and 110 < g < 200 and b < 90
before = (count(f"{out}/before.tga", red), count(f"{out}/before.tga", orange))
after = (count(f"{out}/after.tga", red), count(f"{out}/after.tga", orange))
if not (after[0] < before[0] - 150 and after[1] > before[1] + 150):
    fail.append(f"the city's flags did not change colour: red/orange before {before}, after {after}")
if fail:
    print("\n".join(fail))
    sys.exit(1)
print(f"siege won, city {target} {cities[target]}, master 0 {reached[0]}, flags red/orange {before} -> {after}")
PY
for f in menu; do
  [ -f "$out/$f.tga" ] || { echo "$f: the program did not come back to the start menu"; exit 1; }
done
echo "siege walk-by run passed"
