#!/usr/bin/env bash
# Copies of the real program go from the start menu through the login page into the lobby of the
# test service; the first copy opens a room on the new-game page (its size chosen there), the others
# join it from the room list, and the service starts the full room's game (hosted, then joined);
# each copy shows the match screen, plays the network game on automatic play to its turn limit,
# shows the end screen, goes back to the lobby, logs in again, reports the result, and after the
# last game leaves the lobby and quits from the start menu. The service's log must show every room
# opened and joined, every result once and no game more than asked, and its accounts the games
# played; the copies' game records must agree.
# Failure runs: a member killed before he connects, a member killed on the match screen, the
# session's server killed at the start: every copy left comes back to the lobby and quits.
# Usage: lobby_game_runs.sh GAME_DIR SERVICE_PROGRAM BRIDGE_PROGRAM OUT_DIR RUN...
#   RUN is NAME:PLAYERS:KINDS:TURNS[:bridge][:kill=COPY@MOMENT]; KINDS a comma list (hosted,joined);
#   MOMENT: start (the room's game was sent), match (1.5 s later).
set -euo pipefail
game=$(cd "$1" && pwd)
service=$2
bridge=$3
out=$4
shift 4
rm -rf "$out"
mkdir -p "$out"

# shellcheck source=copies_lib.sh
. "$(dirname "$0")/copies_lib.sh"

fail() {
  echo "lobby_game_runs: $*" >&2
  exit 1
}

press_at() { printf '+200 move %s %s\n+100 down left\n+100 up left\n' "$1" "$2"; }

run() {
  local spec=$1 name players kinds turns rest
  IFS=: read -r name players kinds turns rest <<<"$spec"
  local use_bridge=0 victim=-1 moment=""
  for part in ${rest//:/ }; do
    case $part in
      bridge) use_bridge=1 ;;
      kill=*) victim=${part#kill=}; moment=${victim#*@}; victim=${victim%@*} ;;
    esac
  done
  local games
  games=$(awk -F, '{print NF}' <<<"$kinds")
  local dir=$out/$name
  mkdir -p "$dir"
  : >"$dir/accounts"
  for ((m = 0; m < players; m++)); do
    printf 'user%d pass%d Nick%d %d %d 5000 generals=6\n' "$m" "$m" "$m" $((8001 + m)) $((300 * m)) >>"$dir/accounts"
  done
  local checkip
  checkip=$(free_port udp)
  local -a room_opts=(--game-kinds "$kinds" --games "$games")
  ((use_bridge)) && room_opts+=(--bridge-room 1)
  "$service" --accounts "$dir/accounts" --ready "$dir/ready" --checkip-port "$checkip" --seconds 400 "${room_opts[@]}" \
    >"$dir/service.log" 2>&1 &
  local service_pid=$!
  for _ in $(seq 300); do [ -s "$dir/ready" ] && break; sleep 0.1; done
  [ -s "$dir/ready" ] || fail "$name: the service did not start"
  local lp bp cp
  read -r lp bp cp <"$dir/ready"
  local bridge_pid="" bridge_base=""
  if ((use_bridge)); then
    "$bridge" --ready "$dir/bridge.port" --seconds 400 >"$dir/bridge.txt" 2>&1 &
    bridge_pid=$!
    for _ in $(seq 300); do [ -s "$dir/bridge.port" ] && break; sleep 0.1; done
    bridge_base=$(cat "$dir/bridge.port")
  fi
  local port
  port=$(free_port tcp)
  local -a pids=()
  for ((m = 0; m < players; m++)); do
    local w=$dir/write$m f=$dir/frames$m
    mkdir -p "$w/csnet" "$f"
    printf 'login_server=127.0.0.1\nlogin_port=%s\nlobby_port=%s\nchat_port=%s\ncheckip_port=%s\ncheckip_wait_ms=2000\n' \
      "$lp" "$bp" "$cp" "$checkip" >"$w/client.ini"
    ((use_bridge)) && printf 'bridge_ip=127.0.0.1\n' >"$w/bridge.ini"
    {
      printf '500 press Escape\n+3000 click 562 300\n+2000 shot login.tga\n'
      printf '+300 text user%d\n+100 press Enter\n+600 text pass%d\n+100 press Enter\n' "$m" "$m"
      press_at 274 435
      # Clicks on the lobby wait until its frame loop runs (the copy logs it): the headless clock
      # runs on while the login waits for the service, and so do the script's times.
      printf '+0 await [lobby] entered\n+1000 shot lobby.tga\n'
      for ((g = 1; g <= games; g++)); do
        if ((m == 0)); then
          # The new-game page: the room's text, its size (two players unless chosen), create.
          printf '+1000 click 700 259\n+500 text Game %d\n+300 press Enter\n' "$g"
          if ((players > 2)); then  # the size's list: its row is pointed at, then pressed
            printf '+600 click 488 268\n+600 move 440 %d\n+300 click 440 %d\n' $((282 + 14 * (players - 2))) $((282 + 14 * (players - 2)))
          fi
          printf '+600 click 720 343\n+1000 shot room_open%d.tga\n' "$g"
        else
          # The room list once the room is open and its list has come; the first row's join
          # button, the question's OK.
          printf '+0 wait room%d 120000\n+300 click 375 209\n+0 await [lobby] room list\n' "$g"
          printf '+300 click %d 253\n' $((522 + 89 * (players - 2)))
          printf '+800 shot join_ask%d.tga\n+200 click 355 330\n' "$g"
        fi
        printf '+0 wait started%d 120000\n+1200 shot match%d.tga\n+1500 shot match%db.tga\n' "$g" "$g" "$g"
        printf '+0 wait board%d 120000\n+2500 shot board%d.tga\n' "$g" "$g"
        printf '+0 wait ended%d 300000\n' "$g"
        printf '+0 wait lobby%d 120000\n+0 await [lobby] entered\n+1000 shot lobby_again%d.tga\n' "$g" "$g"
      done
      printf '+0 wait all_done 120000\n'
      press_at 750 584
      printf '+3000 move 790 590\n+500 shot end_menu.tga\n+500 click 358 300\n'
    } >"$dir/script$m"
    local -a env=(LR_BACKEND=headless LR_WRITE_DIR="$w" LR_INPUT_SCRIPT="$dir/script$m" LR_FRAMES_DIR="$f"
      LR_NET_END_FRAMES="$f" LR_NET_DIGEST="$dir/digest$m.txt" LR_STATE_DUMP="$dir/state$m.txt" LR_NET_PORT="$port" LR_NET_BIND=127.0.0.1
      LR_TURN_LIMIT="$turns" LR_SEED=$((21 + m)) LR_NET_JOIN_WAIT=500 LR_NET_JOIN_RETRY=200 LR_LOG_TIME=1)
    if ((victim >= 0)); then
      env+=(LR_NET_GATHER_LIMIT=15000)  # nobody presses ready: the bar's end decides
    else
      env+=(LR_COMPUTER_SEATS=1)
    fi
    ((use_bridge)) && env+=(LR_BRIDGE_PORT="$bridge_base")
    (cd "$game" && exec env "${env[@]}" ./lanternroad >"$dir/out$m.txt" 2>&1) &
    pids+=($!)
  done
  # The harness: files the scripts wait for, and the kill.
  local killed=0 started_at=0 t0=$SECONDS
  touch_all() { for ((k = 0; k < players; k++)); do touch "$dir/frames$k/$1"; done; }
  while :; do
    local alive=0
    for ((m = 0; m < players; m++)); do kill -0 "${pids[$m]}" 2>/dev/null && alive=1; done
    ((alive)) || break
    ((SECONDS - t0 < 380)) || { kill -9 "${pids[@]}" 2>/dev/null || true; fail "$name: the copies did not end in time"; }
    local started results opened
    opened=$(grep -c "room [0-9]* opened by" "$dir/service.log" || true)
    for ((g = 1; g <= opened; g++)); do touch_all "room$g"; done
    started=$(grep -c "starts a .* game" "$dir/service.log" || true)
    for ((g = 1; g <= started; g++)); do touch_all "started$g"; done
    if ((victim >= 0 && started >= 1 && killed == 0)); then
      ((started_at > 0)) || started_at=$(date +%s%N)
      local waited=$((($(date +%s%N) - started_at) / 1000000))
      if [[ $moment == start ]] || { [[ $moment == match ]] && ((waited >= 3500)); }; then
        kill -9 "${pids[$victim]}" 2>/dev/null || true
        killed=1
        echo "killed copy $victim at $moment" >"$dir/killed"
      fi
    fi
    for ((m = 0; m < players; m++)); do
      local boards ends
      boards=$(grep -c "^game " "$dir/state$m.txt" 2>/dev/null || true)
      ends=$(grep -c "^progress " "$dir/state$m.txt" 2>/dev/null || true)
      results=$(grep -c "from user $((8001 + m)):" "$dir/service.log" || true)
      for ((g = 1; g <= boards; g++)); do touch "$dir/frames$m/board$g"; done
      for ((g = 1; g <= ends; g++)); do touch "$dir/frames$m/ended$g"; done
      for ((g = 1; g <= results; g++)); do touch "$dir/frames$m/lobby$g"; done
    done
    # All done: every game's results in, or (a failure run) every copy left back in the lobby.
    local entered
    entered=$(grep -c "entered" "$dir/service.log" || true)
    if ((victim < 0)); then
      (($(grep -c "^lobby: result" "$dir/service.log" || true) >= players * games)) && touch_all all_done
    elif ((killed && entered >= 2 * players - 1)); then
      for ((g = 1; g <= games; g++)); do touch_all "lobby$g"; touch_all "ended$g"; touch_all "board$g"; done
      touch_all all_done
    fi
    sleep 0.05
  done
  local failed=0
  for ((m = 0; m < players; m++)); do
    local rc=0
    wait "${pids[$m]}" || rc=$?
    if ((m != victim && rc != 0)); then
      echo "$name: copy $m ended with $rc"
      tail -5 "$dir/out$m.txt"
      failed=1
    fi
  done
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  [ -z "$bridge_pid" ] || { kill "$bridge_pid" 2>/dev/null || true; wait "$bridge_pid" 2>/dev/null || true; }
  ((failed == 0)) || fail "$name: a copy failed"
  # Each copy left the lobby by its exit button and quit from the start menu.
  for ((m = 0; m < players; m++)); do
    ((m == victim)) && continue
    [ -f "$dir/frames$m/end_menu.tga" ] || fail "$name: copy $m never came back to the start menu"
    # Whatever a game or a failed match took is given back before the program ends.
    ! grep -q "alloc_sum != free_sum\|alloc_size != free_size" "$dir/out$m.txt" || fail "$name: copy $m left memory unfreed"
    if ((victim < 0)); then
      for ((g = 1; g <= games; g++)); do
        [ -f "$dir/frames$m/netend$g.tga" ] || fail "$name: copy $m showed no end screen after game $g"
      done
      [ -f "$dir/frames$m/netend$((games + 1)).tga" ] && fail "$name: copy $m showed an end screen twice"
    fi
  done
  python3 - "$dir" "$players" "$games" "$victim" "$use_bridge" <<'PY'
import os, re, sys
d, players, games, victim, bridge = sys.argv[1], *map(int, sys.argv[2:])
log = open(f"{d}/service.log").read()
fail = []
left = [m for m in range(players) if m != victim]
starts = re.findall(r"room \d+ starts a (\w+) game", log)
if len(starts) != games:
    fail.append(f"{len(starts)} games started, {games} asked")
# Every game's room opened by the first copy on its new-game page (a new lobby visit starts the
# page empty: the room's text is the one typed for it) and joined by the others.
rooms = re.findall(r"room (\d+) opened by 8001 \((\d) players, text \"([^\"]*)\"", log)
if [(n, t) for _, n, t in rooms] != [(str(players), f"Game {g + 1}") for g in range(games)]:
    fail.append(f"rooms opened by copy 0: {rooms}, {games} of {players} players expected")
for number, _, _ in rooms:
    joined = sorted(int(u) - 8001 for u in re.findall(rf"user (\d+) joined room {number} ", log))
    if joined != list(range(1, players)):
        fail.append(f"room {number} joined by copies {joined}")
# The service's accounts at its end: the games each account played, and won (a game is won by
# the member whose reported score is above 0 and the highest).
accounts = {u: (int(g), int(w)) for u, g, w in re.findall(r"^account (user\d+) .* games (\d+) wins (\d+)$", log, re.M)}
for m in left:
    won = 0
    for own, scores in re.findall(rf"result \d+ from user {8001 + m}: room \d+ member (\d+) scores ([-\d ]+) cities", log):
        values = [int(v) for v in scores.split()]
        won += values[int(own)] > 0 and values[int(own)] == max(values)
    want = (games, won) if victim < 0 else (0, 0)
    if accounts.get(f"user{m}") != want:
        fail.append(f"the account of copy {m} shows (games, wins) {accounts.get(f'user{m}')}, {want} expected")
for m in left:
    uid = 8001 + m
    entered = len(re.findall(rf"user {uid} entered", log))
    results = re.findall(rf"result (\d+) from user {uid}: .*games (\d+)", log)
    if victim < 0:
        # One login per lobby visit: the first, then one after each game; no loop back to a game.
        if entered != games + 1:
            fail.append(f"copy {m} entered the lobby {entered} times, {games + 1} expected")
        kinds = ["2030" if k == "hosted" else "2031" for k in starts]
        if [r[0] for r in results] != kinds:
            fail.append(f"copy {m} reported {[r[0] for r in results]}, {kinds} expected")
        if results and int(results[-1][1]) != games:
            fail.append(f"copy {m}: the account shows {results[-1][1]} games played")
    else:
        if results:
            fail.append(f"copy {m} reported a result of a game that failed")
        if entered != 2:
            fail.append(f"copy {m} entered the lobby {entered} times, 2 expected")
if victim < 0:
    # The copies' records of every game agree: the sums at each turn start equal, or found
    # differing by the checksum exchange and repaired (its verdict names the table), and the end.
    def record(m):
        rows, verdicts = [], []
        for l in open(f"{d}/digest{m}.txt"):
            if l.startswith(("turn ", "end ")):
                rows.append(l.strip())
                verdicts.append(None)
            elif l.startswith("verdict ") and verdicts:
                verdicts[-1] = l.split()[1:]
        return rows, verdicts
    ref, ref_verdicts = record(left[0])
    for m in left[1:]:
        rows, _ = record(m)
        if len(rows) != len(ref):
            fail.append(f"copy {m} recorded {len(rows)} turn starts and ends, copy {left[0]} {len(ref)}")
            continue
        for k, (a, b) in enumerate(zip(ref, rows)):
            if a == b:
                continue
            repaired = a.startswith("turn ") and ref_verdicts[k] not in (None, ["0", "0", "0"])
            if not repaired:
                fail.append(f"copy {m} differs from copy {left[0]} and nothing was repaired:\n  {a}\n  {b}")
    if not ref or sum(1 for l in ref if l.startswith("end ")) < games:
        fail.append("a game has no end in the record")
    # Every machine saw the same end: nobody left early, so every copy reports the same scores (a
    # copy that took a seat for gone would report it with 0).
    for room in sorted(set(re.findall(r"result \d+ from user \d+: room (\d+) ", log))):
        scores = set(re.findall(rf"result \d+ from user \d+: room {room} member \d+ scores ([-\d ]+) cities", log))
        if len(scores) != 1:
            fail.append(f"room {room}: the copies reported different scores {sorted(scores)}")
if bridge and "data" not in open(f"{d}/bridge.txt").read():
    fail.append("nothing went through the bridge")
if fail:
    print("\n".join(fail))
    sys.exit(1)
print(f"{d}: {players} copies, {games} games ({', '.join(starts)}), results {len(re.findall('result 20', log))}")
PY
}

for spec in "$@"; do
  run "$spec"
done
echo "lobby_game_runs: all runs passed"
