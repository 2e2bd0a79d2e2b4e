#!/usr/bin/env bash
# Copies of the real program play one network game on loopback, headless, each with its own
# writable folder and a human player clicking from an input script, and fight a field war between
# the two human masters on the first turn, in lock step on both fighting machines. A prepared start
# (LR_START_SETUP) gives the city master 0 reaches first to master 1 (a garrison of 3,000) and makes
# master 0's first move a walk onto it; both hold field-war cards. Master 0's player chooses the
# field war and his leader, master 1's player meets it and chooses his, and both give tactic cards
# to pool generals in the battle; master 1's player types a chat line while it goes on. Each
# fighting copy logs the orders at the step they are played, the hash of every step
# (LR_FIELDWAR_HASHES) and the battle's end; all of that, the data sums after the battle and the
# chat line must agree.
# Usage: field_war_copies.sh GAME_DIR OUT_DIR GAME...
#   GAME is PLAYERS[:VICTIM]: PLAYERS copies (2 or 3; copy 2 watches the battle); with a victim,
#   copy VICTIM (1 the defender's, 0 the attacker's, which is also the game's server) is killed once
#   an order of the battle was played, and the other fighter's copy must finish the battle against
#   the computer, the watcher taking its result.
#   VICTIM `forge` kills nobody: copy 2 (the watcher) lies instead, sending every battle message,
#   well formed, every 0.3 s while it watches (LR_NET_FORGE=1); the fighters must drop each with
#   its reason and fight the battle as without it.
#   FIELDWAR_SHOTS=1 keeps a frame of each copy every round of its clicks for the first forty
#   (OUT_DIR/game_*/write*/shot_N.tga), and of the watcher's panel once the counts fall (watch_N.tga).
set -euo pipefail
source "$(dirname "$0")/../../netplay/system/copies_lib.sh"
source "$(dirname "$0")/forged_drops.sh"
game=$(cd "$1" && pwd)
out=$2
shift 2
rm -rf "$out"
mkdir -p "$out"

# A player's clicks, repeated until the game ends (a click where no screen takes it does nothing):
# his button on the owner's or the passer's walk-by screen (the attacker's field war, the owner's
# meet), the first row of the leader choice's pool, his side's leader panel and OK; in the battle
# the first card of the order panel, then each pool general beside the leader until one may use
# it, three times a round (a press while the battle holds for a talk or a banner, or waits for the
# other machine, gives no order). Master 1's player also opens the chat line, types and sends it,
# every other round. A copy's clock runs on while it waits for the other, the faster the longer the
# wait on a loaded machine, so the rounds go on for hours of its clock, and the decision countdowns
# are off (LR_NET_DECISION_SPEED=5): a wait could use one up before the player's click is read.
# N clicks at one place: a copy that reads its input seldom (a loaded machine) takes several
# clicks due at once as the last one, which must still be at the place meant. Only the leader
# panel takes one click: a second would pick the leader up again.
click() {
  local n=$1 x=$2 y=$3
  for ((c = 0; c < n; c++)); do echo "+60 click $x $y"; done
}

write_script() {
  local file=$1 button_y=$2 panel_y=$3 chat=$4
  {
    echo "+20000 move 10 10"
    for ((i = 0; i < 8000; i++)); do
      click 3 572 "$button_y"
      click 2 500 160
      click 1 150 "$panel_y"
      click 2 490 548
      for ((r = 0; r < 3; r++)); do
        click 2 430 578
        for ((k = 1; k < 5; k++)); do click 2 $((424 + 56 * k)) 490; done
      done
      # Enter held long enough for a seldom reading copy to see it opens the chat line.
      if [[ -n $chat ]] && ((i % 2 == 1)); then
        printf '+60 keydown Enter\n+400 keyup Enter\n+100 text %s\n+100 press Enter\n' "$chat"
      fi
      [[ -z ${FIELDWAR_SHOTS:-} || i -ge 40 ]] || echo "+10 shot shot_$i.tga"
    done
  } > "$file"
}

play() {
  local spec=$1
  local players victim
  IFS=: read -r players victim <<<"$spec"
  victim=${victim:--1}
  local forge=-1
  [[ $victim != forge ]] || victim=-1 forge=2
  local dir="$out/game_${spec//:/_}"
  mkdir -p "$dir"
  local port
  port=$(free_port)
  # Master 0 walks to the city master 1 holds with one garrison general and 3,000 soldiers; both
  # take three more generals into their parties (the users of their cards), hold four field-war
  # cards each and no board cards (a free pass or a forced payment would end the walk-by without
  # a battle).
  cat > "$dir/setup.txt" <<'SETUP'
walkby 0 1 1 3000
party 0 3
party 1 3
cards 0 21 16 28 23
cards 1 21 25 19 30
methods 0
methods 1
SETUP
  write_script "$dir/input0.script" 340 160 ""
  write_script "$dir/input1.script" 305 420 "FW-chat-1"
  : > "$dir/input2.script"
  if [[ -n ${FIELDWAR_SHOTS:-} ]]; then
    # The watcher's panel once the counts began to fall.
    { echo "0 await [fieldwar] watched counts"; for ((i = 0; i < 40; i++)); do echo "+150 shot watch_$i.tga"; done; } \
      > "$dir/input2.script"
  fi
  local pids=() started=$SECONDS
  for ((m = 0; m < players; m++)); do
    mkdir -p "$dir/write$m"
    (cd "$dir" && exec env LR_BACKEND=headless LR_FRAMES_DIR="$dir/write$m" LR_DATA_DIR="$game" \
       LR_WRITE_DIR="$dir/write$m" LR_INPUT_SCRIPT="$dir/input$m.script" LR_START_SETUP="$dir/setup.txt" \
       LR_NET_DIGEST="$dir/digest$m.txt" LR_FIELDWAR_HASHES="$dir/hashes$m.txt" LR_NET_MEMBER=$m \
       LR_NET_PLAYERS=$players LR_NET_PORT=$port LR_NET_BIND=127.0.0.1 LR_NET_ROOM=0 LR_NET_MASTERS=0,1,2 \
       LR_NET_MAP=3 LR_NET_KIND=hosted LR_TURN_LIMIT=1 LR_SEED=$((31 + m)) LR_NET_GATHER_LIMIT=20000 \
       LR_NET_START_WAIT=20000 LR_NET_DECISION_SPEED=5 LR_NET_FORGE=$((m == forge ? 1 : 0)) "$game/lanternroad" > "$dir/out$m.txt" 2>&1) &
    pids+=($!)  # the program itself (exec), so that a kill reaches it
  done
  local watchdog
  watchdog=$(start_watchdog 240 "$dir" "${pids[@]}")
  ((victim < 0)) || kill_copy_at "$spec" "$victim" "${pids[$victim]}" "\[fieldwar\] step [0-9]*: side" \
    "$dir/write$victim/log.txt" 60 "played an order"
  local failed=0
  wait_copies "$spec" "$dir" "$victim" "${pids[@]}" || failed=1
  kill "$watchdog" 2>/dev/null || true
  ((failed == 0)) || exit 1
  python3 - "$dir" "$players" "$victim" $((SECONDS - started)) "$forge" <<'PY'
import re, sys
d, players, victim, seconds, forge = sys.argv[1], *map(int, sys.argv[2:])
left = [m for m in range(players) if m != victim]
fail = []

def lines(path, keep):
    try:
        text = open(path, encoding="latin-1").read().splitlines()
    except OSError:
        return []
    return [re.sub(r"^\d+ ", "", l) for l in text if keep(l)]

logs = {m: lines(f"{d}/write{m}/log.txt", lambda l: "[fieldwar]" in l or "[setup]" in l or "[net] dropped" in l)
        for m in range(players)}
for m in range(players):
    if not any(l.startswith("[setup] master 0 walks to city") for l in logs[m]):
        fail.append(f"copy {m}: the prepared start was not applied")
    drops = [l for l in logs[m] if l.startswith("[net] dropped") and f" seat {forge} " not in l]
    if drops:
        fail.append(f"copy {m} dropped messages: {drops[0]}")
ends = {m: [l for l in logs[m] if "lock-step battle over" in l] for m in range(players)}
orders = {m: [l for l in logs[m] if re.match(r"\[fieldwar\] step \d+: side", l)] for m in range(players)}
hashes = {m: lines(f"{d}/hashes{m}.txt", lambda l: True) for m in range(players)}
# Copy m plays master m, the battle's side m; the first fighting copy left is the reference.
ref = 1 if victim == 0 else 0
if len(ends[ref]) != 1:
    fail.append(f"copy {ref} fought {len(ends[ref])} lock-step battles, not one")
if len(hashes[ref]) < 10:
    fail.append(f"only {len(hashes[ref])} step hashes")
if players > 2 and (ends[2] or orders[2]):
    fail.append("the watching copy fought the battle")
# The watcher's panel followed the counts as they fell, down to the battle's end.
if players > 2 and victim < 0:
    seen = [l for l in logs[2] if l.startswith("[fieldwar] watched counts")]
    last = ends[ref][0].split("soldiers ")[-1].split() if ends[ref] else []
    if not seen or seen[-1].split()[-2:] != last:
        fail.append(f"the watcher's counts did not follow the battle to {last}: {seen[-3:]}")
if victim < 0:
    if ends[0] != ends[1]:
        fail.append(f"the battle ended differently: {ends[0]} / {ends[1]}")
    if orders[0] != orders[1]:
        fail.append(f"the orders differ: {orders[0]} / {orders[1]}")
    for side in (0, 1):
        if not any(f": side {side} plays card" in l for l in orders[0]):
            fail.append(f"side {side}'s player gave no order")
    if hashes[0] != hashes[1]:
        first = next((i for i, (a, b) in enumerate(zip(hashes[0], hashes[1])) if a != b), -1)
        fail.append(f"the step hashes part at line {first}")
    # The defender's chat line came to the attacker's machine as the battle's own chat.
    if not any(l.startswith("[fieldwar] chat seat 1: FW-chat-1") for l in logs[0]):
        fail.append("copy 0 got no battle chat line from seat 1")
else:
    # The other fighter's copy went on alone: the killed copy's side passed to the computer, and the
    # orders the killed copy saw before it died were the other's too. (On a loaded machine the kill
    # may come only after the battle; then there was nothing to hand over.)
    if not ends[victim] and not any(f"[fieldwar] side {victim} passed to the computer" in l for l in logs[ref]):
        fail.append(f"copy {ref} never handed the killed copy's side to the computer")
    if ends[victim]:
        print(f"copy {victim} was killed only after the battle")
    if orders[victim] != orders[ref][:len(orders[victim])]:
        fail.append(f"the orders differ before the kill: {orders[ref]} / {orders[victim]}")
# The data sums after the battle (the game's end, one turn later) agree on every copy left.
end = {m: lines(f"{d}/digest{m}.txt", lambda l: l.startswith("end ")) for m in left}
for m in left:
    if not end[m] or end[m] != end[left[0]]:
        fail.append(f"final states differ: copy {left[0]} {end[left[0]]} / copy {m} {end[m]}")
print(f"{d}: {len(hashes[ref]) - 1} steps, {len(orders[ref])} orders, {ends[ref][:1]}, {seconds} s")
if fail:
    print("\n".join(fail))
    sys.exit(1)
PY
  # The lying watcher's every forged type is dropped, with its reason, by both fighters.
  ((forge < 0)) || check_forged_drops "$spec" "$dir" "$forge" 0 1
}

play_all "$out" "field war copies" "$@"
echo "field war copies: every game fought the same battle on its machines"
