#!/usr/bin/env bash
# Copies of the real program play one network game on loopback, headless, each with its own
# writable folder and a human player clicking from an input script, and fight a duel between the
# two human masters on the first turn: a prepared start (LR_START_SETUP) gives the city master 0
# reaches first to master 1 and makes master 0's first move a walk onto it. Master 0's player
# chooses the duel and his fighter, master 1's player meets it and chooses his, and both play cards
# in the fight. Each copy logs every round of the fight as it comes ("[duel] round ..."); the
# rounds, the card plays, the result and the data sums after the duel must agree on every copy.
# Usage: duel_copies.sh GAME_DIR OUT_DIR GAME...
#   GAME is PLAYERS[:VICTIM]: PLAYERS copies (2 or 3; copy 2 watches the duel); with a victim, copy
#   VICTIM (0, the attacker's and the game's server, or 1, the defender's) is killed once the fight
#   has played three rounds, and the other fighting copy must finish the duel against the computer
#   (after a new server is elected when the server was killed) and tell its result; the watcher
#   follows the HP and takes the same result. GAME 4:0:comp is a duel against the computer: master
#   3's copy is killed as the walk-by begins (his master passes to the computer), member 1's copy is
#   the server, and master 0's copy, which fights the duel against the computer alone while copies
#   1 and 2 watch, is killed in the fourth round: the server must fight it again and send its
#   result, the other watcher must take it, and both go on in one state.
#   VICTIM `forge` kills nobody: copy 2 (the watcher) lies instead, sending every battle message,
#   well formed, every 0.3 s while it watches (LR_NET_FORGE=1); the fighters must drop each with its
#   reason and fight the duel as without it.
#   DUEL_SHOTS=1 keeps a frame of every copy every two seconds (OUT_DIR/game_*/write*/shot_N.tga).
set -euo pipefail
game=$(cd "$1" && pwd)
out=$2
shift 2
rm -rf "$out"
mkdir -p "$out"
source "$(dirname "$0")/../../netplay/system/copies_lib.sh"
source "$(dirname "$0")/forged_drops.sh"

# The clicks of each copy's player, repeated until the game ends (a click where no screen takes it
# does nothing): the attacker's duel button on the walk-by (572, 300), which on the owner's screen is
# his "meet" button; a pool row (500, 160) and the side's fighter panel (150, 160 or 420) of the
# fighter choice, then its OK (490, 548); in the fight a card button (430, 580), then each pool
# button (430 + 55 k, 500) until one may use the card. The clicks start once the board is up and go
# on for ten hours of the copy's clock: a copy's clock runs on with every frame it draws while it
# waits for the others (about 16 ms a frame), so a wait of a few seconds on a loaded machine passes
# many minutes of it; for the same reason the decision countdowns are off (LR_NET_DECISION_SPEED=5),
# and a player without clicks (an empty script) is on automatic play (LR_SCRIPT_THEN_AUTO=1).
write_script() {
  local file=$1 panel_y=$2
  local cycle
  cycle=$(printf '+200 click %s\n' "572 300" "500 160" "150 $panel_y" "490 548" "430 580" "430 500" "485 500" "540 500" \
    "595 500" "650 500")
  {
    echo "+28000 move 10 10"
    for ((i = 0; i < 16000; i++)); do
      printf '%s\n' "$cycle"
      [[ -z ${DUEL_SHOTS:-} || i -ge 60 ]] || echo "+10 shot shot_$i.tga"
    done
  } > "$file"
}

play() {
  local spec=$1
  local players victim comp
  IFS=: read -r players victim comp <<<"$spec"
  victim=${victim:--1}
  local forge=-1
  [[ $victim != forge ]] || victim=-1 forge=2
  local gone=-1 owner=1 room=()
  if [[ ${comp:-} == comp ]]; then
    gone=3 owner=3 room=(LR_NET_SERVER_MEMBER=1 LR_NET_TRACE=1)
  fi
  local dir="$out/game_${spec//:/_}"
  mkdir -p "$dir"
  local port
  port=$(free_port)
  # Master 0 walks to the city master 1 holds with one garrison general; both take two more
  # generals into their parties (the users of their cards) and two duel cards each, and no board
  # cards (a free pass or a forced payment would end the walk-by without a duel).
  sed "s/ OWNER/ $owner/" > "$dir/setup.txt" <<'SETUP'
walkby 0 OWNER 1 3000
party 0 2
party OWNER 2
cards 0 2 1
cards OWNER 2 0
methods 0
methods OWNER
SETUP
  local pids=() started=$SECONDS
  for ((m = 0; m < players; m++)); do
    mkdir -p "$dir/write$m"
    local script="$dir/input$m.script"
    case $m in
      0)
        write_script "$script" 160
        # Against the computer: the walk-by's clicks once master 3's copy is gone (the test's file).
        ((gone < 0)) || sed -i '1s/.*/+1500 move 10 10/; 1i 0 await sync point 11 passed\n+0 wait gone3 30000' "$script"
        ;;
      1) ((gone >= 0)) && : > "$script" || write_script "$script" 420 ;;
      *)
        : > "$script"
        [[ -z ${DUEL_SHOTS:-} ]] || for ((i = 0; i < 60; i++)); do echo "+2000 shot shot_$i.tga"; done > "$script"
        ;;
    esac
    (cd "$dir" && exec env LR_BACKEND=headless LR_FRAMES_DIR="$dir/write$m" LR_DATA_DIR="$game" LR_WRITE_DIR="$dir/write$m" \
       LR_INPUT_SCRIPT="$script" LR_START_SETUP="$dir/setup.txt" LR_NET_DIGEST="$dir/digest$m.txt" \
       LR_NET_MEMBER=$m LR_NET_PLAYERS=$players LR_NET_PORT=$port LR_NET_BIND=127.0.0.1 LR_NET_ROOM=0 \
       LR_NET_MASTERS=0,1,2,3 LR_NET_MAP=3 LR_NET_KIND=hosted LR_TURN_LIMIT=1 LR_SEED=$((21 + m)) "${room[@]}" \
        LR_NET_GATHER_LIMIT=20000 LR_NET_START_WAIT=20000 LR_NET_DECISION_SPEED=5 LR_SCRIPT_THEN_AUTO=1 \
        LR_NET_FORGE=$((m == forge ? 1 : 0)) \
       "$game/lanternroad" > "$dir/out$m.txt" 2>&1) &
    pids+=($!)  # the program itself (exec), so that a kill reaches it
  done
  # No copy may hang the test.
  local watchdog
  watchdog=$(start_watchdog 240 "$dir" "${pids[@]}")
  if ((gone >= 0)); then
    drop_before_walk "$spec" "$gone" "${pids[$gone]}" "$dir" 1 "$dir/write0/gone3"
  fi
  ((victim < 0)) || kill_copy_at "$spec" "$victim" "${pids[$victim]}" "\[duel\] round 4: hp" \
    "$dir/write$victim/log.txt" 40 "reached the fight's fourth round"
  local failed=0
  if ((gone < 0)); then
    wait_copies "$spec" "$dir" "$victim" "${pids[@]}" || failed=1
  else
    wait "${pids[$gone]}" 2>/dev/null || true
    wait_copies "$spec" "$dir" "$victim" "${pids[@]:0:$gone}" || failed=1
  fi
  kill "$watchdog" 2>/dev/null || true
  ((failed == 0)) || exit 1
  python3 - "$dir" "$players" "$victim" $((SECONDS - started)) "$gone" <<'PY'
import re, sys
d, players, victim, seconds, absent = sys.argv[1], *map(int, sys.argv[2:])
left = [m for m in range(players) if m != victim and m != absent]
fail = []

def log(m):
    try:
        text = open(f"{d}/write{m}/log.txt", encoding="latin-1").read().splitlines()
    except OSError:
        return []
    return [re.sub(r"^\d+ ", "", line) for line in text if "[duel]" in line or "[setup]" in line]

logs = {m: log(m) for m in range(players)}
# Against the computer only the attacker's copy fights (and is killed); the server fights it again.
fighters = [m for m in (0, 1) if m != victim] if absent < 0 else []
rounds = {m: [l for l in logs[m] if l.startswith("[duel] round ")] for m in (0, 1)}
ends = {m: [l for l in logs[m] if l.startswith("[duel] result ") and " after " in l] for m in (0, 1)}
for m in (m for m in range(players) if m != absent):
    if not any(l.startswith("[setup] master 0 walks to city") for l in logs[m]):
        fail.append(f"copy {m}: the prepared start was not applied")
    if not any(l.startswith("[duel] master 0 challenges city") for l in logs[m]):
        fail.append(f"copy {m}: no duel was challenged")
    if "[duel] outcome 2" not in logs[m]:
        fail.append(f"copy {m}: the duel was not fought (the owner gave up or it was cancelled)")
# Every round and card play the same on both fighting copies (the victim's up to its end).
ref = rounds[fighters[0]] if fighters else rounds[victim]
round_lines = [l for l in ref if ": hp " in l and " plays card " not in l]
cards = [l for l in ref if " plays card " in l]
if len(round_lines) < 3:
    fail.append(f"copy {(fighters or [victim])[0]}: only {len(round_lines)} rounds logged")
if not cards:
    fail.append("no card was played in the fight")
if victim < 0:
    if rounds[0] != rounds[1]:
        diff = next((i for i, (a, b) in enumerate(zip(rounds[0], rounds[1])) if a != b), min(len(rounds[0]), len(rounds[1])))
        fail.append(f"the round traces differ from line {diff}:\n  {rounds[0][diff:diff + 2]}\n  {rounds[1][diff:diff + 2]}")
    if ends[0] != ends[1] or len(ends[0]) != 1:
        fail.append(f"the fight ended differently: {ends[0]} / {ends[1]}")
elif absent >= 0:
    if not any(l.startswith("[duel] its fighter left: this machine decides the duel") for l in logs[1]):
        fail.append("the server's copy did not fight the duel again once its fighter left")
    if not any("apply 120 from seat 1" in l for l in open(f"{d}/write2/log.txt", encoding="latin-1")):
        fail.append("the other watcher did not take the server's result")
else:
    gone = rounds[victim]
    if ref[:len(gone)] != gone:
        fail.append("before the drop the round traces differ")
    if len(round_lines) <= len([l for l in gone if ": hp " in l and " plays card " not in l]):
        fail.append("the copy left alone did not fight on after the drop")
    if len(ends[fighters[0]]) != 1:
        fail.append(f"copy {fighters[0]} did not finish the fight: {ends[fighters[0]]}")
# A watcher follows the fighters' HP, once a round from the attacker's copy: his last numbers are
# those of one of its rounds.
hps = {tuple(l.split(": hp ")[1].split()[:2]) for l in ref if ": hp " in l}
for m in (range(2, players) if absent < 0 else (1, 2)):
    watched = [l.split() for l in logs[m] if l.startswith("[duel] watched: ")]
    if len(watched) != 1 or int(watched[0][2]) < (3 if absent < 0 else 1):
        fail.append(f"copy {m} watched no fight: {watched}")
    # (A fighter killed mid-fight may have sent a round's HP it did not log.)
    elif absent < 0 and tuple(watched[0][-2:]) not in hps:
        fail.append(f"copy {m} last saw hp {watched[0][-2:]}, which no round of the fight had")
# The result as RunDuel took it on every copy (the watcher's from the fighting copy).
results = {m: [l.split()[2] for l in logs[m] if l.startswith("[duel] result ") and "controllers" in l] for m in left}
if any(len(r) != 1 for r in results.values()) or len({r[0] for r in results.values() if r}) != 1:
    fail.append(f"the copies took different results: {results}")
# The data after the duel (money, fame, generals' HP and experience, deaths) at the next turn start
# and at the game's end: equal on every copy left.
def digest(m):
    try:
        return [l.strip() for l in open(f"{d}/digest{m}.txt") if l.startswith(("turn ", "end "))]
    except OSError:
        return []
digests = {m: digest(m) for m in left}
for m in left:
    if not any(l.startswith("end ") for l in digests[m]):
        fail.append(f"copy {m} wrote no end line")
for m in left[1:]:
    if digests[m] != digests[left[0]]:
        fail.append(f"the data after the duel differ:\n  copy {left[0]}: {digests[left[0]]}\n  copy {m}: {digests[m]}")
card_sides = sorted({int(l.split(" side ")[1].split()[0]) for l in cards})
print(f"{d}: {players} copies, {len(round_lines)} rounds, cards by sides {card_sides}, "
      f"result {','.join(sorted({r[0] for r in results.values() if r})) or '-'}, {seconds} s")
if fail:
    print("\n".join(fail[:20]))
    for m in range(players):
        try:
            notes = [l.rstrip() for l in open(f"{d}/write{m}/log.txt", encoding="latin-1")
                     if "[duel] round" not in l and any(k in l for k in ("[duel]", "[walkby]", "[net]", "[setup]"))]
        except OSError:
            notes = []
        print(f"copy {m} log:", *notes[:12], sep="\n  ")
    sys.exit(1)
PY
  ((forge < 0)) || check_forged_drops "$spec" "$dir" "$forge" 0 1
}

play_all "$out" "network duel" "$@"
echo "network duel: every copy agrees"
