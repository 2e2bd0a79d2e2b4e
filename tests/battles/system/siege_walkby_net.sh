#!/usr/bin/env bash
# Copies of the real program play one network game on loopback, headless, each with its human
# player at the controls and scripted clicks: master 0's player (the server's copy) walks by master
# 1's city and besieges it, and the siege takes one of its paths, the same on every copy. The start
# is prepared (LR_START_SETUP, the same file on all copies). Clicks are timed from the program's own
# log lines (`await` a screen reading its player's clicks, the sync points passed, the rounds
# begun), and the decision countdowns are off (LR_NET_DECISION_SPEED=5): a copy's clock runs on
# while it waits for the others, and a countdown could run out before its player's click came.
# The path `lapse` has them on and no clicks: the countdowns run out and the choices are made.
# Usage: siege_walkby_net.sh GAME_DIR OUT_DIR GAME...
#   GAME is PATH:PLAYERS[:kill|:kill0], played side by side, each on its own port. PLAYERS copies (2 or 3, 4 for comp;
#   a third player is idle and watches). PATH:
#     won     master 1's player meets the siege, both set up their sides and it is fought in lock step
#             between their machines, each player playing a war card (his own by clicks; the other's
#             comes with the round exchange); master 0 takes the city and stations a general there
#     held    the same with a small attacking army against a large garrison: the owner holds the city
#     fall    the city has no soldiers: it falls at once, before any set-up
#     stop    master 0 sets up his side; master 1's player stops the siege with his card 33
#     giveup  master 0 sets up his side; master 1's player gives the city up
#     lapse   no player clicks and the countdowns are on: master 0's walk-by countdown runs out and
#             the toll is paid for him; no siege
#     comp    the city is the computer's: master 3's copy is killed as master 0's walk-by begins (his
#             master passes to the computer; PLAYERS 4); master 0 sets up his side, the computer meets
#             it, and master 0's copy runs the siege against it alone while the others watch (member
#             1's copy is the game's server)
#   With `forge` (a fought path, 3 players) the watcher lies: it sends every battle message, well
#   formed, every 0.3 s while it watches (LR_NET_FORGE=1); both players' copies must drop each with
#   its reason and fight the siege as without it.
#   With `kill` (a fought path) the owner's copy is killed as the siege's third round begins, with
#   `kill0` the attacker's (the game's server): the other player's copy must finish the siege against
#   the computer, the watcher must take its result, and both go on in one state. For `comp`, `kill0`
#   kills the copy that runs the siege against the computer: the server must decide the siege again
#   and send its result, the other watcher must take it, and both go on in one state. `comp:4:kill0:host0`
#   makes the runner's copy the server too: a new server (member 1's copy) is elected and decides it.
# Checked on every copy: the entry's path and the meeting points it passed (its own record, and the
# same points in the copy's trace of meetings passed), the same on all copies and those of the path;
# all meetings passed the same; the city's owner the same and the path's; and the game's sums equal
# at every turn start after the siege (no repair) and at the end. For a fought siege also: each copy
# ran its side of the lock step (a third watched and was sent the rounds' counts), both players
# logged the same state at every round start and the same result; for `won` the same card plays of
# both sides.
set -euo pipefail
game=$(cd "$1" && pwd)
out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
. "$here/siege_clicks.sh"
source "$here/../../netplay/system/copies_lib.sh"
source "$here/forged_drops.sh"

# The prepared start of each path: the city master 0 reaches first becomes master 1's with one
# general (and the path's soldiers); master 0 (the first member's, moving first) walks there. No
# board card but the owner's siege stopper (no other card offer interrupts).
start_setup() {
  case $1 in
    won) printf 'soldiers 0 20000\nwalkby 0 1 1 500\ncards 0 33\ncards 1 32\nmethods 0\nmethods 1\n' ;;
    held) printf 'soldiers 0 300\nwalkby 0 1 1 6000\ncards 0 33\ncards 1 32\nmethods 0\nmethods 1\n' ;;
    fall) printf 'soldiers 0 20000\nwalkby 0 1 1 0\nmethods 0\nmethods 1\n' ;;
    stop) printf 'soldiers 0 20000\nwalkby 0 1 1 500\nmethods 0\nmethods 1 33\n' ;;
    giveup) printf 'soldiers 0 20000\nwalkby 0 1 1 500\nmethods 0\nmethods 1\n' ;;
    comp) printf 'soldiers 0 20000\nwalkby 0 3 1 500\nmethods 0\nmethods 3\n' ;;
    lapse) printf 'soldiers 0 20000\nwalkby 0 1 1 500\nmethods 0\nmethods 1\n' ;;
  esac
}

# A fighting player's war card in the battle's second round: the card button, then the pool's
# generals in turn until one may use it (a click on one who may not does nothing).
play_card() {
  echo "+0 await [siege] round 2 begins"
  echo "+300 click 433 578"
  echo "+300 shot card$1.tga"
  for ((k = 0; k < 5; k++)); do echo "+200 click $((430 + 55 * k)) 500"; done
  echo "+200 move 700 300"
  echo "+500 shot siege$1.tga"
}

# Master 0's player: the walk-by's siege button (a city without soldiers asks first whether he
# takes it: yes); on his set-up screen two generals onto his lanes and OK. On the city he took, and on one that fell or was given up to him (it is his once a
# general is stationed there), a general and soldiers are stationed. The result and level-up screens
# of a network game close by themselves.
attacker_script() {
  local path=$1
  [[ $path != lapse ]] || { echo "0 move 10 10"; return 0; }
  if [[ $path == fall ]]; then
    echo "0 await sync point 3 passed"
    echo "+1500 shot take0.tga"
    echo "+100 click 548 407"
  else
    # Against the computer: once master 3's copy is gone (the test's file says so).
    [[ $path != comp ]] || echo "0 wait gone3 30000"
    echo "0 await [walkby] master 0 at city"
    echo "+300 click 570 385"
    echo "+0 await [choice] master 0: his player sets up"
    echo "+500 click 450 160"
    echo "+500 click 150 102"
    echo "+500 click 450 215"
    echo "+500 click 150 149"
    echo "+500 click 510 555"
  fi
  case $path in
    comp) echo "+0 await [siege] round 3 begins" ;;
    won | held)
      [[ $path != won ]] || play_card 0
      echo "+0 await sync point 78 passed"
      echo "+1000 shot result0.tga"
      if [[ $path == won ]]; then
        echo "+0 await sync point 77 passed"
        echo "+2000 shot city0.tga"
        station_and_leave
      fi
      ;;
    fall | giveup)
      echo "+0 await sync point 73 passed"
      echo "+3000 shot city0.tga"
      station_and_leave
      ;;
  esac
  echo "+1000 shot after0.tga"
}

# Master 1's player: the owner's answer (the first button meets the siege, the second gives the city
# up; the card's question is answered yes); meeting it, his first general onto his first lane and OK.
owner_script() {
  local path=$1
  [[ $path != fall && $path != comp && $path != lapse ]] || { echo "0 move 10 10"; return 0; }
  case $path in
    stop)
      # The card's question (no log line of its own) follows the meeting.
      echo "0 await sync point 70 passed"
      echo "+2500 shot answer1.tga"
      echo "+100 click 548 407"
      ;;
    giveup)
      echo "0 await the owner's player answers"
      echo "+300 shot answer1.tga"
      echo "+100 click 572 378"
      ;;
    *)
      echo "0 await the owner's player answers"
      echo "+300 shot answer1.tga"
      echo "+100 click 560 305"
      echo "+0 await [choice] master 1: his player sets up"
      echo "+500 click 450 160"
      echo "+500 click 150 369"
      echo "+500 shot setup1.tga"
      echo "+500 click 510 555"
      [[ $path != won ]] || play_card 1
      echo "+0 await sync point 78 passed"
      echo "+1000 shot result1.tga"
      echo "+3000 shot after1.tga"
      return 0
      ;;
  esac
  echo "+0 await sync point 73 passed"
  echo "+3000 shot after1.tga"
}

play() {
  local spec=$1
  local path players kill host
  IFS=: read -r path players kill host <<<"$spec"
  local victim=-1 forge=-1
  case ${kill:-} in
    forge) forge=2 ;;
    kill) victim=1 ;;
    kill0) victim=0 ;;
  esac
  local dir="$out/game_${spec//:/_}"
  mkdir -p "$dir"
  start_setup "$path" > "$dir/start.txt"
  attacker_script "$path" > "$dir/input0.script"
  owner_script "$path" > "$dir/input1.script"
  # A watcher's player does nothing: the siege is not his, his own turn passes to automatic play.
  echo "0 move 10 10" > "$dir/input2.script"
  # The countdowns off, and a player whose script has run out on automatic play (as a countdown
  # would put him); `lapse` leaves both to the countdowns.
  local port masters pids=() room=(LR_NET_KIND=hosted LR_NET_DECISION_SPEED=5 LR_SCRIPT_THEN_AUTO=1)
  [[ $path != lapse ]] || room=(LR_NET_KIND=hosted)
  port=$(free_port)
  masters=$(seq -s, 0 $((players - 1)))
  # Against the computer member 1's copy is the server, or with `host0` member 0's (the runner's).
  local server=1
  [[ ${host:-} == host0 ]] && server=-1 || room+=(LR_NET_SERVER_MEMBER=1)
  for ((m = 0; m < players; m++)); do
    mkdir -p "$dir/write$m"
    (cd "$dir" && exec env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$dir/write$m" LR_FRAMES_DIR="$dir" \
       LR_INPUT_SCRIPT="$dir/input$m.script" LR_NET_DIGEST="$dir/digest$m.txt" LR_STATE_DUMP="$dir/state$m.txt" \
       LR_START_SETUP="$dir/start.txt" LR_NET_TRACE=1 LR_NET_ROOM=0 LR_NET_MEMBER=$m LR_NET_PLAYERS=$players \
       LR_NET_FORGE=$((m == forge ? 1 : 0)) \
       LR_NET_PORT=$port LR_NET_BIND=127.0.0.1 LR_NET_MASTERS=$masters LR_NET_MAP=$((players + 1)) "${room[@]}" \
       LR_TURN_LIMIT=3 LR_SEED=$((11 + m)) "$game/lanternroad" > "$dir/out$m.txt" 2>&1) &
    pids+=($!)  # the program itself (exec), so that the watchdog's kill reaches it
  done
  # No copy may hang the test.
  local watchdog
  watchdog=$(start_watchdog 240 "$dir" "${pids[@]}")
  local gone=-1
  if [[ $path == comp ]]; then
    gone=3
    drop_before_walk "$spec" 3 "${pids[3]}" "$dir" "$server" "$dir/gone3"
  fi
  ((victim < 0)) || kill_copy_at "$spec" "$victim" "${pids[$victim]}" "\[siege\] round 3 begins" \
    "$dir/write$victim/log.txt" 60 "began the siege's third round"
  local failed=0
  if ((gone < 0)); then
    wait_copies "$spec" "$dir" "$victim" "${pids[@]}" 2>/dev/null || failed=1
  else
    wait "${pids[$gone]}" 2>/dev/null || true
    wait_copies "$spec" "$dir" "$victim" "${pids[@]:0:$gone}" 2>/dev/null || failed=1
  fi
  kill "$watchdog" 2>/dev/null || true
  ((failed == 0)) || exit 1
  python3 - "$dir" "$path" "$players" "$victim" "$gone" <<'PY'
import re, sys
out, path, players, victim, gone = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
alive = [m for m in range(players) if m != victim and m != gone]
owner = 3 if path == "comp" else 1
ref = alive[0]
survivor = 1 - victim if victim >= 0 else -1
fought = path in ("won", "held")
fail = []
logs = [open(f"{out}/write{m}/log.txt", encoding="latin-1").read().splitlines() for m in range(players)]
def strip(line):
    return re.sub(r"^\d+ ", "", line)
walks = {m: re.search(rf"\[setup\] master 0 walks to city (\d+) .* held by master {owner}", "\n".join(logs[m])) for m in alive}
if not all(walks.values()) or len({w.group(1) for w in walks.values()}) != 1:
    sys.exit(f"{path}: the prepared start did not send master 0 to the same city of master {owner}'s on every copy")
target = int(walks[ref].group(1))
# The entry's path and its meeting points, as each copy recorded them: one entry, the path's, alike
# everywhere (the set-up screens' 24, the entry's 70-73 and the card's 38, the launch's 74-79).
won_points = ("battle", [24, 70, 71, 24, 72, 73, 74, 75, 78, 77, 79])
held_points = ("battle", [24, 70, 71, 24, 72, 73, 74, 75, 78, 79])
# Against the computer either result may come: its points are checked once the result is known.
comp_result = None
if path == "comp":
    found = [re.search(r", watch, result (\d)", l) for l in logs[alive[0]] if "[siege] day" in l and " result " in l]
    comp_result = int(found[0].group(1)) if found and found[0] else None
want_points = {
    "won": won_points,
    "held": held_points,
    "comp": won_points if comp_result == 0 else held_points,
    "fall": ("falls", [73]),
    "stop": ("stopped", [24, 70, 38, 71, 73]),
    "giveup": ("given up", [24, 70, 71, 73]),
    "lapse": ("", []),
}[path]
passed = {m: [int(re.search(r"sync point (\d+) passed", l).group(1)) for l in logs[m] if "sync point" in l and "passed" in l]
          for m in alive}
if path == "lapse":
    # Nobody clicked: master 0's walk-by countdown ran out and the toll was paid for him (choice 3),
    # so no siege began on any copy.
    lapsed = [l for l in logs[0] if f"[walkby] master 0 at city {target}: his time ran out, choice 3" in l]
    if len(lapsed) != 1:
        fail.append(f"copy 0: expected master 0's walk-by time to run out once with the toll paid, got {lapsed}")
for m in alive:
    entries = [re.search(rf"master 0 at city {target}, entry (.*), meeting points ([\d ]*)$", strip(l))
               for l in logs[m] if "[siege] day" in l and " entry " in l]
    if path == "lapse":
        if entries:
            fail.append(f"copy {m}: a siege began after the toll was paid")
        continue
    if len(entries) != 1 or not entries[0]:
        fail.append(f"copy {m}: expected one siege entry at city {target}, got {len(entries)}")
        continue
    got = (entries[0].group(1), [int(p) for p in entries[0].group(2).split()])
    if got != want_points:
        fail.append(f"copy {m}: the entry went {got}, not {want_points}")
    # Each recorded point is a meeting this copy passed with the others, in this order.
    it = iter(passed[m])
    if not all(p in it for p in got[1]):
        fail.append(f"copy {m}: the entry's points {got[1]} are not among the meetings passed {passed[m]}")
for m in alive[1:]:
    if passed[m] != passed[alive[0]]:
        fail.append(f"copies {alive[0]} and {m} passed different meetings:\n  {passed[alive[0]]}\n  {passed[m]}")
result = None
if path == "comp":
    # The runner's copy was killed mid-siege: the server (member 1's copy) decides it again and
    # sends its result, the other watcher takes that result from the server's seat; one result.
    results = {}
    for m in alive:
        lines = [l for l in logs[m] if "[siege] day" in l and " result " in l]
        found = [re.search(rf"master 0 at city {target}, watch, result (\d)", l) for l in lines]
        if len(lines) != 1 or not found[0]:
            fail.append(f"copy {m}: expected one watched siege at city {target}, got {lines}")
        else:
            results[m] = int(found[0].group(1))
    if len(set(results.values())) != 1 or len(results) != len(alive):
        fail.append(f"the copies ended the siege differently: {results}")
    result = comp_result
    if not any("which ran the battle, left before its result" in l for l in logs[1]) or \
            not any("this machine decides the siege" in l for l in logs[1]):
        fail.append("the server's copy did not decide the siege once its runner left")
    if not any("apply 140 from seat 1" in l for l in logs[2]):
        fail.append("the other watcher did not take the server's result")
    if not any("[siege] round 3 begins" in l for l in logs[victim]):
        fail.append("the runner's copy was not killed mid-siege")
if fought:
    # Each copy's part: the attacker's sends, the owner's waits, a third copy watches; one result.
    modes = {0: "lock step, send", 1: "lock step, wait", 2: "watch"}
    results = {}
    for m in alive:
        lines = [l for l in logs[m] if "[siege] day" in l and " result " in l]
        found = [re.search(rf"master 0 at city {target}, (.*), result (\d)", l) for l in lines]
        if len(lines) != 1 or not found[0] or found[0].group(1) != modes[m]:
            fail.append(f"copy {m}: expected one siege at city {target} in mode '{modes[m]}', got {lines}")
        else:
            results[m] = int(found[0].group(2))
    if len(set(results.values())) != 1 or len(results) != len(alive):
        fail.append(f"the copies ended the siege differently: {results}")
    result = results.get(ref)
    if result != (0 if path == "won" else 1):
        fail.append(f"the siege ended with result {result}")
    if 2 in alive and not any("apply 610 from seat 0" in l for l in logs[2]):
        fail.append("the watching copy got no counts")
    if victim >= 0 and not any("passed to the computer" in l for l in logs[survivor]):
        fail.append(f"copy {survivor} did not take over the dropped side")
    fighters = [m for m in (0, 1) if m in alive]
    if path == "won":
        # The card plays of both sides, in the same rounds, on both players' machines (each machine's
        # own card by clicks, the other's from the round exchange); with a player killed, the other's.
        plays = {m: [strip(l) for l in logs[m] if "plays card" in l] for m in fighters}
        wanted = ("side 0 plays card 33", "side 1 plays card 32")
        if victim >= 0:
            wanted = (wanted[survivor],)
        for m in fighters:
            for want in wanted:
                if not any(want in p for p in plays[m]):
                    fail.append(f"copy {m}: no '{want}' ({plays[m]})")
        if len(fighters) == 2 and plays[0] != plays[1]:
            fail.append(f"the copies played different cards: {plays}")
    # Every round start's state (after the round exchange) the same on both players' machines, round
    # for round, as long as both fought; with a player killed, the rounds before he went.
    def rounds(m):
        return [strip(l)[strip(l).index("[siege] round"):] for l in logs[m] if "[siege] round" in l and "(state" in l]
    if len(fighters) == 2:
        if len(rounds(0)) < 2 or rounds(0) != rounds(1):
            fail.append(f"the players' round states differ:\n  {rounds(0)}\n  {rounds(1)}")
    elif victim >= 0:
        killed = rounds(victim)
        if not killed or rounds(survivor)[:len(killed)] != killed:
            fail.append(f"before the kill the round states differ:\n  {rounds(survivor)}\n  {killed}")
# The city's owner, and the game's sums at every turn start after the siege and at the end.
def cities(m):
    got = {}
    for line in open(f"{out}/state{m}.txt"):
        w = line.split()
        if w and w[0] == "city":
            got[int(w[1])] = dict(zip(w[2::2], map(int, w[3::2])))
    return got
c = {m: cities(m) for m in alive}
if any(c[m] != c[ref] for m in alive):
    fail.append("the cities differ at the end")
want_owner = {"won": 0, "held": 1, "fall": 0, "stop": 1, "giveup": 0, "comp": 0 if result == 0 else 3, "lapse": 1}[path]
if c[ref].get(target, {"owner": -1})["owner"] != want_owner:
    fail.append(f"city {target} after the path {path}: {c[ref].get(target)}, not owner {want_owner}")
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
if d[ref][2] is None or any(d[m][2] != d[ref][2] for m in alive):
    fail.append(f"the final states differ: {[d[m][2] for m in alive]}")
after = [t for t in d[ref][0] if t >= 1]
if not after:
    fail.append("no turn started after the siege")
for t in after:
    for m in alive[1:]:
        if d[ref][0][t] != d[m][0].get(t):
            fail.append(f"turn {t}: the sums of copies {ref} and {m} differ:\n  {d[ref][0][t]}\n  {d[m][0].get(t)}")
    for m in alive:
        if d[m][1].get(t, ["0", "0", "0"])[:3] != ["0", "0", "0"]:
            fail.append(f"turn {t}: copy {m} repaired tables {d[m][1][t]}")
spec = f"{path}:{players}{f':kill{victim}' if victim >= 0 else ''}"
if fail:
    print(f"{spec}: " + "\n".join(fail))
    sys.exit(1)
if path == "lapse":
    print(f"{spec}: master 0's countdown ran out and the toll was paid for him, no siege, city {target} "
          f"{c[ref].get(target)}, {len(after)} turn starts after it with equal sums")
    sys.exit(0)
print(f"{spec}: entry '{want_points[0]}' on every copy with meeting points {want_points[1]}"
      f"{f', result {result}' if fought or path == 'comp' else ''}, city {target} {c[ref].get(target, 'without an owner')}, {len(after)} turn starts after it with equal sums")
PY
  ((forge < 0)) || check_forged_drops "$spec" "$dir" "$forge" 0 1
}

play_all "$out" "siege copies" "$@"
echo "siege network runs passed"
