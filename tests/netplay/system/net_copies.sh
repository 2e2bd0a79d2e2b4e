#!/usr/bin/env bash
# Copies of the real program play one network game on loopback, headless, every seat on computer
# or automatic control, each with its own writable folder; every copy writes its record of the game
# (LR_NET_DIGEST: the data sums at each turn start, the verdict applied, the final state) and the
# records are compared. Copies other than the server type a chat line from an input script; in a
# game without a drop every other copy must log it.
# Usage: net_copies.sh GAME_DIR OUT_DIR GAME...
#   GAME is PLAYERS:TURNS[:VICTIM:KILL_TURN]: PLAYERS copies play TURNS turns; with a victim, copy
#   VICTIM (0 is the server) is killed once its record reaches turn KILL_TURN, and the others must
#   go on to the end (with two players the game ends for the one left). Set NET_STRICT=1 to require
#   equal sums at every turn start as well (not only after each turn start's repair), NET_TABLES=1
#   to keep each copy's raw tables of every turn start (tables_diff.py compares them).
#   NET_SEED=N seeds copy m with N + m (default 11), to play other games. NET_SERVER_LATE=S starts
#   the server's copy S seconds after the others (they keep trying to join it).
#   Set NET_BRIDGE to the test bridge server program (netplay_bridge_server) to play every game
#   through a bridge server of its own instead of directly: no copy has a direct address, each finds
#   the bridge in its "bridge.ini", and the game is room 7 (connection numbers 28-31 on the fourth
#   bridge port).
set -euo pipefail
source "$(dirname "$0")/copies_lib.sh"
game=$(cd "$1" && pwd)
out=$2
shift 2
rm -rf "$out"
mkdir -p "$out"

play() {
  local spec=$1
  local players turns victim kill_turn
  IFS=: read -r players turns victim kill_turn <<<"$spec"
  victim=${victim:--1}
  kill_turn=${kill_turn:--1}
  local dir="$out/game_${spec//:/_}"
  local port
  port=$(free_port)
  local masters
  masters=$(seq -s, 0 $((players - 1)))
  mkdir -p "$dir"
  local pids=() started=$SECONDS
  local bridge_pid="" bridge_base="" room=0 net_env=(LR_NET_ROOM=0)
  if [[ -n ${NET_BRIDGE:-} ]]; then
    "$NET_BRIDGE" --ready "$dir/bridge.port" --seconds 600 > "$dir/bridge.txt" 2>&1 &
    bridge_pid=$!
    for ((i = 0; i < 100; i++)); do
      [[ ! -s "$dir/bridge.port" ]] || break
      sleep 0.1
    done
    bridge_base=$(cat "$dir/bridge.port" 2>/dev/null || true)
    if [[ -z $bridge_base ]]; then
      echo "$spec: the bridge server did not start"
      cat "$dir/bridge.txt"
      kill "$bridge_pid" 2>/dev/null || true
      exit 1
    fi
    room=7
    # The ports are the program's own (3795 + room mod 4); only their base moves to free ones.
    net_env=(LR_NET_ROOM=$room LR_NET_BRIDGE=1 LR_BRIDGE_PORT="$bridge_base")
  fi
  for ((m = 0; m < players; m++)); do
    mkdir -p "$dir/write$m"
    [[ -z $bridge_pid ]] || printf 'bridge_ip=127.0.0.1\n' > "$dir/write$m/bridge.ini"
    local tables=
    if [[ ${NET_TABLES:-0} == 1 ]]; then
      tables="$dir/tables$m"  # the raw tables of each turn start (see net_digest.cpp)
      mkdir -p "$tables"
    fi
    local script="$dir/input$m.script"
    : > "$script"
    if ((m > 0)); then
      # Enter opens the chat field, the text and a second Enter send the line. The script runs on
      # the headless clock, which every wait for the other copies moves on at the speed of its loop,
      # so an attempt lands at no predictable moment of the game: the board may not be up yet, or a
      # popup or an event window may hold the keys (its input reset then also cuts a line half
      # typed). One attempt in three or four is lost so, and four attempts in the first 140 s were
      # all lost in 2 of 11 runs. So the line is typed every 40 s of that clock from 20 s on,
      # through the whole game (a game of these lengths runs well past 1,200 s of it): an Enter
      # into the open field with nothing typed sends nothing and leaves it open.
      for ((k = 0; k < 30; k++)); do
        printf '+%d keydown Enter\n+200 keyup Enter\n+300 text 第%d座問好\n+300 press Enter\n' \
          $((k == 0 ? 20000 : 40000)) "$m" >> "$script"
        ((k != 3)) || printf '+100 shot chat%d.tga\n' "$m" >> "$script"
      done
    fi
    # NET_SERVER_LATE=S starts the server's copy S seconds after the others: they must keep
    # trying to join it.
    (cd "$dir" && { ((m > 0)) || sleep "${NET_SERVER_LATE:-0}"; } &&
     exec env "${net_env[@]}" LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$dir/write$m" \
       LR_INPUT_SCRIPT="$script" LR_NET_DIGEST="$dir/digest$m.txt" LR_STATE_DUMP="$dir/state$m.txt" LR_NET_DIGEST_TABLES="$tables" \
       LR_NET_MEMBER=$m LR_NET_PLAYERS=$players LR_NET_PORT=$port LR_NET_BIND=127.0.0.1 LR_LOG_TIME=1 LR_NET_MASTERS=$masters LR_NET_MAP=$((players + 1)) \
       LR_NET_KIND=hosted LR_COMPUTER_SEATS=1 LR_TURN_LIMIT=$turns LR_SEED=$((${NET_SEED:-11} + m)) \
       "$game/lanternroad" > "$dir/out$m.txt" 2>&1) &
    pids+=($!)  # the program itself (exec), so that a kill reaches it
  done
  local watchdog
  watchdog=$(start_watchdog 240 "$dir" "${pids[@]}" $bridge_pid)
  # The victim dies as soon as its record shows the turn.
  ((victim < 0)) ||
    kill_copy_at "$spec" "$victim" "${pids[$victim]}" "^turn $kill_turn " "$dir/digest$victim.txt" 180 "reached turn $kill_turn"
  local failed=0
  wait_copies "$spec" "$dir" "$victim" "${pids[@]}" || failed=1
  kill "$watchdog" 2>/dev/null || true
  if [[ -n $bridge_pid ]]; then
    kill "$bridge_pid" 2>/dev/null || true
    wait "$bridge_pid" 2>/dev/null || true
    # Every copy went through the bridge with its room's connection number, on the room's port.
    local server_number=$((4 * room))
    grep -q "^register $server_number on port $((bridge_base + room % 4))\$" "$dir/bridge.txt" ||
      { echo "$spec: the server never registered $server_number with the bridge"; failed=1; }
    for ((m = 1; m < players; m++)); do
      grep -q "^join $((server_number + m)) to server $server_number\$" "$dir/bridge.txt" ||
        { echo "$spec: copy $m never joined through the bridge"; failed=1; }
    done
    if ((victim > 0)); then
      grep -q "^client $((server_number + victim)) off line, told server $server_number\$" "$dir/bridge.txt" ||
        { echo "$spec: the bridge never told the server that copy $victim left"; failed=1; }
    fi
    grep -E "^bridge totals: .* data [1-9]" "$dir/bridge.txt" || { echo "$spec: no data through the bridge"; failed=1; }
  fi
  ((failed == 0)) || exit 1
  python3 - "$dir" "$players" "$turns" "$victim" "$kill_turn" "${NET_STRICT:-0}" $((SECONDS - started)) <<'PY'
import os, sys
d, players, turns, victim, kill_turn, strict, seconds = sys.argv[1], *map(int, sys.argv[2:])
left = [m for m in range(players) if m != victim]
fail = []

def read(m):
    turn, verdicts, end = {}, [], None
    last = None
    for line in open(f"{d}/digest{m}.txt"):
        w = line.split()
        if w[0] == "turn":
            last = int(w[1])
            turn[last] = line.strip()
            verdicts.append((last, line.split("sums")[1].split("|")[0].split()))
        elif w[0] == "verdict":
            verdicts[-1] = (last, verdicts[-1][1], w[1:])
        elif w[0] == "end":
            end = line.strip()
    return turn, verdicts, end

rec = {m: read(m) for m in left}
ended_alone = players - (victim >= 0) < 2
for m in left:
    turn, verdicts, end = rec[m]
    if end is None:
        fail.append(f"copy {m} wrote no end line")
    elif not ended_alone and f"end turns {turns} " not in end:
        fail.append(f"copy {m} ended early: {end[:60]}")
# The verdicts (which tables were repaired) and the final states agree on every copy.
ref = left[0]
for m in left[1:]:
    if rec[m][2] != rec[ref][2]:
        fail.append(f"final states differ: copy {ref} '{rec[ref][2]}' copy {m} '{rec[m][2]}'")
    a = {t: v for t, _, *v in rec[ref][1]}
    b = {t: v for t, _, *v in rec[m][1]}
    for t in sorted(set(a) & set(b)):
        if a[t] != b[t]:
            fail.append(f"turn {t}: verdicts differ between copies {ref} and {m}")
# The day at each turn start follows from the turns played alone: equal on every copy, also around
# a drop (each copy learns of a leave at its own moment).
for m in left[1:]:
    for t in sorted(set(rec[ref][0]) & set(rec[m][0])):
        a, b = rec[ref][0][t].split()[5], rec[m][0][t].split()[5]
        if a != b:
            fail.append(f"turn {t}: the day differs between copies {ref} ({a}) and {m} ({b})")
            break
# The sums at each turn start: equal, or found differing by the server and repaired.
differing = 0
for t, line in rec[ref][0].items():
    if victim >= 0 and t >= kill_turn - 1:
        continue  # around a drop the copies may meet a turn start at different moments
    for m in left[1:]:
        other = rec[m][0].get(t)
        if other is None or other == line:
            continue
        differing += 1
        verdict = dict((tt, v) for tt, _, *v in rec[ref][1]).get(t)
        if strict or not verdict or verdict[0] == ["0", "0", "0"]:
            fail.append(f"turn {t}: copies {ref} and {m} differ and nothing was repaired:\n  {line}\n  {other}")
# Chat: every line a copy sent reached every other copy (a game without a drop: a line sent while
# the server dies is lost with it).
for sender in (left if victim < 0 else []):
    if sender == 0:
        continue
    for m in left:
        if m == sender:
            continue
        log = open(f"{d}/write{m}/log.txt", encoding="latin-1").read() if os.path.exists(f"{d}/write{m}/log.txt") else ""
        # A line typed while a field war is fought on the sender's machine goes as the battle's chat.
        if f"[chat] seat {sender}:" not in log and f"[fieldwar] chat seat {sender}:" not in log:
            fail.append(f"copy {m} did not get the chat line of copy {sender}")
print(f"{d}: {players} copies, {len(rec[ref][0])} turn starts, {differing} differing before repair, {seconds} s")
if fail:
    print("\n".join(fail[:20]))
    sys.exit(1)
PY
}


play_all "$out" "network copies" "$@"
echo "network copies: all games agree"
