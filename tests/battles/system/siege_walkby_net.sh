#!/usr/bin/env bash
# Two copies of the real program play one network game on loopback, headless, each with its human
# player at the controls and scripted clicks: master 0's player (the server's copy) walks by master
# 1's city and besieges it, master 1's player (the other copy) meets the siege, both set up their
# sides, and the siege is fought in lock step between the two machines, each player playing a war
# card (his own by clicks; the other's comes with the round exchange). The start is prepared
# (LR_START_SETUP, the same file on both copies). Clicks that wait for the other machine are
# timed from the program's own log lines (`await` the sync points passed, the rounds begun).
# Checked: each copy ran its side of the lock step, both logged the same state at every round start
# (after the round exchange), the same result and the same card
# plays of both sides, both passed the same meeting points (those of a siege met and won), the city
# has the same owner on both, and the game's sums agree at every turn start after the siege (no
# repair) and at the end.
# With a third copy (PLAYERS 3) its player watches the siege: it must be sent the rounds' counts and
# log the same result; with `kill` the owner's copy is killed as the third round begins, and the
# attacker's copy must finish the siege against the computer and go on with the watcher in one state.
# Usage: siege_walkby_net.sh GAME_DIR OUT_DIR [PLAYERS [kill]]
set -euo pipefail
game=$(cd "$1" && pwd)
out=$2
players=${3:-2}
victim=-1
[[ ${4:-} != kill ]] || victim=1
rm -rf "$out"
mkdir -p "$out"

# The city master 0 reaches first becomes master 1's, with one general and 500 soldiers; master 0
# (the first member's, moving first) walks there with a large army; each holds one siege card and
# no board card (no card offer interrupts).
cat > "$out/start.txt" <<'SETUP'
soldiers 0 20000
walkby 0 1 1 500
cards 0 33
cards 1 32
methods 0
methods 1
SETUP

. "$(dirname "$0")/siege_clicks.sh"
# Master 0's player: the walk-by's siege button, two generals onto his lanes and OK; in the
# battle's second round his card (the card button, then the pool's generals in turn until one may
# use it; a click on one who may not does nothing); on the city screen (when he took the city) a
# general and soldiers stationed. The result and level-up screens of a network game close by
# themselves.
{
  echo "0 await sync point 11 passed"
  echo "+1500 click 570 385"
  echo "+0 await sync point 10 passed"
  echo "+1500 click 450 160"
  echo "+500 click 150 102"
  echo "+500 click 450 215"
  echo "+500 click 150 149"
  echo "+500 click 510 555"
  echo "+0 await [siege] round 2 begins"
  echo "+300 click 433 578"
  echo "+300 shot card0.tga"
  for ((k = 0; k < 5; k++)); do echo "+200 click $((430 + 55 * k)) 500"; done
  echo "+200 move 700 300"
  echo "+500 shot siege0.tga"
  echo "+0 await sync point 78 passed"
  echo "+1000 shot result0.tga"
  echo "+0 await sync point 77 passed"
  echo "+2000 shot city0.tga"
  station_and_leave
  echo "+1000 shot after0.tga"
} > "$out/input0.script"
# Master 1's player: meets the siege (the owner's first button), his first general onto his first
# lane and OK; in the battle's second round his card (as his opponent does).
{
  echo "0 await sync point 70 passed"
  echo "+2500 shot meet1.tga"
  echo "+100 click 560 305"
  echo "+0 await sync point 71 passed"
  echo "+1500 click 450 160"
  echo "+500 click 150 369"
  echo "+500 shot setup1.tga"
  echo "+500 click 510 555"
  echo "+0 await [siege] round 2 begins"
  echo "+300 click 433 578"
  echo "+300 shot card1.tga"
  for ((k = 0; k < 5; k++)); do echo "+200 click $((430 + 55 * k)) 500"; done
  echo "+200 move 700 300"
  echo "+500 shot siege1.tga"
  echo "+0 await sync point 78 passed"
  echo "+1000 shot result1.tga"
  echo "+0 await sync point 77 passed"
  echo "+2000 shot after1.tga"
} > "$out/input1.script"

# A watcher's player does nothing: the siege is not his, his own turn passes to automatic play.
echo "0 move 10 10" > "$out/input2.script"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
masters=$(seq -s, 0 $((players - 1)))
pids=()
for ((m = 0; m < players; m++)); do
  mkdir -p "$out/write$m"
  (cd "$out" && exec env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/write$m" LR_FRAMES_DIR="$out" \
     LR_INPUT_SCRIPT="$out/input$m.script" LR_NET_DIGEST="$out/digest$m.txt" LR_STATE_DUMP="$out/state$m.txt" \
     LR_START_SETUP="$out/start.txt" LR_NET_TRACE=1 LR_NET_ROOM=0 LR_NET_MEMBER=$m LR_NET_PLAYERS=$players \
     LR_NET_PORT=$port LR_NET_BIND=127.0.0.1 LR_NET_MASTERS=$masters LR_NET_MAP=$((players + 1)) LR_NET_KIND=hosted \
     LR_TURN_LIMIT=3 LR_SEED=$((11 + m)) "$game/lanternroad" > "$out/out$m.txt" 2>&1) &
  pids+=($!)  # the program itself (exec), so that the watchdog's kill reaches it
done
# No copy may hang the test.
(for ((i = 0; i < 900; i++)); do sleep 0.1; done; kill -9 "${pids[@]}") > /dev/null 2>&1 &
watchdog=$!
if ((victim >= 0)); then
  for ((i = 0; i < 600; i++)); do
    ! grep -q "\[siege\] round 3 begins" "$out/write$victim/log.txt" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "${pids[$victim]}" 2>/dev/null || true
fi
failed=0
for ((m = 0; m < players; m++)); do
  rc=0
  { wait "${pids[$m]}"; } 2>/dev/null || rc=$?
  if ((m != victim && rc != 0)); then
    echo "copy $m ended with $rc"
    tail -20 "$out/out$m.txt"
    failed=1
  fi
done
kill "$watchdog" 2>/dev/null || true
((failed == 0)) || exit 1
if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out"/out[0-9].txt; then
  echo "a message box or an exit check report"
  exit 1
fi

python3 - "$out" "$players" "$victim" <<'PY'
import re, sys
out, players, victim = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
alive = [m for m in range(players) if m != victim]
fail = []
logs = [open(f"{out}/write{m}/log.txt", encoding="latin-1").read().splitlines() for m in range(players)]
def strip(line):
    return re.sub(r"^\d+ ", "", line)
walks = {m: re.search(r"\[setup\] master 0 walks to city (\d+) .* held by master 1", "\n".join(logs[m])) for m in alive}
if not all(walks.values()) or len({w.group(1) for w in walks.values()}) != 1:
    sys.exit("the prepared start did not send master 0 to the same city of master 1's on every copy")
target = int(walks[0].group(1))
# Each copy's part: the attacker's sends, the owner's waits, a third copy watches; one result.
modes = {0: "lock step, send", 1: "lock step, wait", 2: "watch"}
results = {}
for m in alive:
    lines = [l for l in logs[m] if "[siege] day" in l]
    found = [re.search(rf"master 0 at city {target}, (.*), result (\d)", l) for l in lines]
    if len(lines) != 1 or not found[0] or found[0].group(1) != modes[m]:
        fail.append(f"copy {m}: expected one siege at city {target} in mode '{modes[m]}', got {lines}")
    else:
        results[m] = int(found[0].group(2))
if len(set(results.values())) != 1 or len(results) != len(alive):
    fail.append(f"the copies ended the siege differently: {results}")
result = results.get(0)
# The watcher was sent the armies' counts of the rounds.
if 2 in alive and not any("apply 610 from seat 0" in l for l in logs[2]):
    fail.append("the watching copy got no counts")
if victim >= 0 and not any("passed to the computer" in l for l in logs[0]):
    fail.append("the attacker's copy did not take over the dropped side")
# The card plays of both sides, in the same rounds, on both players' machines (each machine's own
# card by clicks, the other's from the round exchange); with the owner killed, the attacker's.
fighters = [m for m in (0, 1) if m in alive]
plays = {m: [strip(l) for l in logs[m] if "plays card" in l] for m in fighters}
wanted = ("side 0 plays card 33",) if victim >= 0 else ("side 0 plays card 33", "side 1 plays card 32")
for m in fighters:
    for want in wanted:
        if not any(want in p for p in plays[m]):
            fail.append(f"copy {m}: no '{want}' ({plays[m]})")
if len(fighters) == 2 and plays[0] != plays[1]:
    fail.append(f"the copies played different cards: {plays}")
# Every round start's state (after the round exchange) the same on both players' machines, round for
# round, as long as both fought; with the owner killed, the rounds before he went.
rounds = {m: [strip(l)[strip(l).index("[siege] round"):] for l in logs[m] if "[siege] round" in l and "(state" in l]
          for m in fighters}
if len(fighters) == 2:
    if len(rounds[0]) < 3 or rounds[0] != rounds[1]:
        fail.append(f"the players' round states differ:\n  {rounds[0]}\n  {rounds[1]}")
elif victim >= 0:
    killed = [strip(l)[strip(l).index("[siege] round"):] for l in logs[victim] if "[siege] round" in l and "(state" in l]
    if not killed or rounds[0][:len(killed)] != killed:
        fail.append(f"before the kill the round states differ:\n  {rounds[0]}\n  {killed}")
# The meeting points every copy passed, in order: the same on all; the siege's own (the set-up
# screens' 24, the entry's 70-73, the launch's 74-79) those of a siege met and won.
passed = {m: [int(re.search(r"sync point (\d+) passed", l).group(1)) for l in logs[m] if "sync point" in l and "passed" in l]
          for m in alive}
for m in alive[1:]:
    if passed[m] != passed[0]:
        fail.append(f"copies 0 and {m} passed different meeting points:\n  {passed[0]}\n  {passed[m]}")
siege_points = [p for p in passed[0] if p == 24 or 70 <= p <= 79]
if result == 0 and siege_points != [24, 70, 71, 24, 72, 73, 74, 75, 78, 77, 79]:
    fail.append(f"the siege's meeting points: {siege_points}")
# The city's owner, and the game's sums at every turn start after the siege and at the end.
def cities(m):
    got = {}
    for line in open(f"{out}/state{m}.txt"):
        w = line.split()
        if w and w[0] == "city":
            got[int(w[1])] = dict(zip(w[2::2], map(int, w[3::2])))
    return got
c = {m: cities(m) for m in alive}
if any(c[m] != c[0] for m in alive):
    fail.append("the cities differ at the end")
want_owner = 0 if result == 0 else 1
if c[0].get(target, {}).get("owner") != want_owner:
    fail.append(f"city {target} after result {result}: {c[0].get(target)}")
def digest(m):
    turns, verdicts, end = {}, {}, None
    last = None
    for line in open(f"{out}/digest{m}.txt"):
        w = line.split()
        if w[0] == "turn":
            last = int(w[1])
            turns[last] = line.split("sums")[1].strip()
        elif w[0] == "verdict":
            verdicts[last] = w[1:]
        elif w[0] == "end":
            end = line.strip()
    return turns, verdicts, end
d = {m: digest(m) for m in alive}
if d[0][2] is None or any(d[m][2] != d[0][2] for m in alive):
    fail.append(f"the final states differ: {[d[m][2] for m in alive]}")
after = [t for t in d[0][0] if t >= 1]
if not after:
    fail.append("no turn started after the siege")
for t in after:
    for m in alive[1:]:
        if d[0][0][t] != d[m][0].get(t):
            fail.append(f"turn {t}: the sums of copies 0 and {m} differ:\n  {d[0][0][t]}\n  {d[m][0].get(t)}")
    for m in alive:
        if d[m][1].get(t, ["0", "0", "0"])[:3] != ["0", "0", "0"]:
            fail.append(f"turn {t}: copy {m} repaired tables {d[m][1][t]}")
if fail:
    print("\n".join(fail))
    sys.exit(1)
print(f"{players} copies{' (the owner killed)' if victim >= 0 else ''}: siege result {result} on every copy, "
      f"cards {plays[0]}, city {target} {c[0][target]}, {len(after)} turn starts after it with equal sums")
PY
echo "siege network run passed"
