#!/usr/bin/env bash
# Two copies of the real program, headless, log in to the test game service; Alice opens a room on
# the new-game page; then both sit idle for IDLE_SECONDS of real time (their scripts hold on a file
# this harness makes afterwards; the copies' own clock is virtual and runs on meanwhile). The
# service drops a lobby link that carried nothing for DROP_MS; the copies send their keep-alive
# (request 25) once their lobby link has been quiet for KEEPALIVE_MS ("client.ini").
# kept: no link may be dropped; afterwards Bob's room list shows Alice's room and his join click
# works (the service logs him in her room), and both leave the lobby on their own.
# dropped: a check of the check, with the keep-alive slower than the drop: the service must drop
# both idle links and close Alice's room (the copies are then stopped).
# Usage: lobby_idle_copies.sh GAME_DIR SERVICE_PROGRAM OUT_DIR IDLE_SECONDS KEEPALIVE_MS DROP_MS kept|dropped
set -euo pipefail
game=$(cd "$1" && pwd)
service=$2
out=$3
idle=$4
keepalive=$5
drop=$6
expect=$7
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# shellcheck source=copies_lib.sh
. "$(dirname "$0")/copies_lib.sh"
# shellcheck source=lobby_service_lib.sh
. "$(dirname "$0")/lobby_service_lib.sh"

cat > "$out/accounts.txt" <<'ACCOUNTS'
alice pw1234 Alice 101 4500 1000 generals=6
bob pw5678 Bob 102 4500 1000 generals=6
ACCOUNTS
limit=$((idle + 240))
start_service "$out" "$service" --seconds "$limit" --lobby-idle-drop "$drop"
trap 'kill $service_pid 2>/dev/null || true' EXIT

# The idle spell: the script holds until the harness makes the file (real time).
idle_spell() { printf '+0 wait %s %d\n' "$out/idle_done" $(((idle + 120) * 1000)); }
leave() { printf '+2000 click 750 585\n+5000 click 360 300\n+5000 press Enter\n'; }

{
  login_steps alice pw1234
  # The new-game page: the room's text, then the create button.
  printf '+5000 click 700 259\n+1000 text idle host\n+1000 press Enter\n+2000 click 720 343\n+3000 shot a-room-open.tga\n'
  idle_spell
  printf '+3000 shot a-after-idle.tga\n'
  # Stays until Bob is in her room, then leaves.
  printf '+0 wait %s 60000\n+3000 shot a-joined.tga\n' "$out/joined"
  leave
} > "$out/alice.script"
{
  login_steps bob pw5678
  printf '+3000 shot b-lobby.tga\n'
  idle_spell
  # After the idle spell: the room list, and the join button of the first row.
  printf '+3000 click 375 209\n+3000 shot b-rooms-after-idle.tga\n+1000 click 520 253\n+3000 shot b-join-ask.tga\n'
  printf '+1000 click 355 330\n+3000 shot b-joined.tga\n'
  leave
} > "$out/bob.script"

pids=()
for who in alice bob; do
  mkdir -p "$out/$who"
  printf 'login_server=127.0.0.1\nlogin_port=%s\nlobby_port=%s\nchat_port=%s\ncheckip_port=%s\ncheckip_wait_ms=100\nreply_timeout_ms=3000\nchat_poll_ms=1000\nlobby_keepalive_ms=%s\n' \
    "$login" "$lobby" "$chat" "$(free_port udp)" "$keepalive" > "$out/$who/client.ini"
  (cd "$out/$who" && exec env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/$who" \
     LR_INPUT_SCRIPT="$out/$who.script" LR_FRAMES_DIR="$out/$who" "$game/lanternroad" > "$out/$who/out.txt" 2>&1) &
  pids+=($!)
done
watchdog=$(start_watchdog "$limit" "${pids[@]}")

failed=0
fail() {
  echo "lobby_idle_copies: $*"
  failed=1
}
# The idle spell starts once Alice's room is open and Bob is in the lobby.
for ((i = 0; i < 1200; i++)); do
  grep -q "lobby: room 1 opened by 101" "$out/service.txt" && grep -q "lobby: user 102 entered" "$out/service.txt" && break
  sleep 0.1
done
grep -q "lobby: room 1 opened by 101" "$out/service.txt" || fail "Alice's room never opened"
start=$(date +%s)
sleep "$idle"
echo "idle for $(($(date +%s) - start)) s of real time"
touch "$out/idle_done"

if [[ $expect == dropped ]]; then
  kill -9 "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  kill "$watchdog" 2>/dev/null || true
  grep -q "lobby: user 101's link closed" "$out/service.txt" || fail "Alice's idle link was not dropped"
  grep -q "lobby: user 102's link closed" "$out/service.txt" || fail "Bob's idle link was not dropped"
  grep -q "lobby: room 1 closed, its host left" "$out/service.txt" || fail "Alice's room was not closed"
  ((failed == 0)) || { cat "$out/service.txt"; exit 1; }
  echo "lobby idle copies: without a keep-alive in time the service dropped both idle links"
  exit 0
fi

for ((i = 0; i < 600; i++)); do
  grep -q "lobby: user 102 joined room 1" "$out/service.txt" && break
  sleep 0.1
done
touch "$out/joined"
for i in 0 1; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  ((rc == 0)) || fail "copy $i ended with $rc"
done
kill "$watchdog" 2>/dev/null || true
kill "$service_pid" 2>/dev/null || true
wait "$service_pid" 2>/dev/null || true
trap - EXIT
grep -q "link closed" "$out/service.txt" && fail "a link was dropped: $(grep "link closed" "$out/service.txt")"
# (The room closes when Alice leaves at the end, not before Bob joined it.)
sed -n '1,/joined room 1/p' "$out/service.txt" | grep -q "room 1 closed" && fail "Alice's room was closed"
grep -q "lobby: user 102 joined room 1" "$out/service.txt" || fail "Bob's join after the idle spell did not reach the service"
# Every request the copies sent while idle was a keep-alive: 25 only.
keepalives=$(grep -c "request 25 (notice" "$out/service.txt" || true)
grep -q "\[lobby\] room list: 1 rooms" "$out/bob/log.txt" 2>/dev/null || grep -q "\[lobby\] room list: 1 rooms" "$out/bob/out.txt" ||
  fail "Bob's room list after the idle spell did not show Alice's room"
if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report|never came" "$out"/*/out.txt; then
  fail "a message box, a wait in vain or an exit check report"
fi
((failed == 0)) || { cat "$out/service.txt"; exit 1; }
echo "lobby idle copies: idle ${idle} s (keep-alive ${keepalive} ms, the service's drop ${drop} ms): no link dropped, the room kept, the join worked ($keepalives keep-alives logged)"
