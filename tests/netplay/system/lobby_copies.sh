#!/usr/bin/env bash
# Two copies of the real program in the lobby of the test game service, headless, each driven by an
# input script: Alice puts a general on her sale stall at a price she types; Bob, once the service
# has her stall, finds her in the ranking, opens her profile (first click: private addressee,
# second: the profile), buys the general from her stall, adds her as a friend and closes the
# window; Alice, still in the lobby (her script waits for the harness's "sold" file), sees the sale.
# Frames of both are kept in OUT_DIR, the service's log (with both accounts as they are at its end)
# in OUT_DIR/service.txt.
# Usage: lobby_copies.sh GAME_DIR OUT_DIR SERVICE_PROGRAM
set -euo pipefail
# shellcheck source=lobby_service_lib.sh
. "$(dirname "$0")/lobby_service_lib.sh"
game=$(cd "$1" && pwd)
out=$2
service=$3
rm -rf "$out"
mkdir -p "$out/alice" "$out/bob"
out=$(cd "$out" && pwd)

cat > "$out/accounts.txt" <<'ACCOUNTS'
alice pw-alice Alice 101 90000 1000
bob pw-bob Bob 102 4500 700
ACCOUNTS
start_service "$out" "$service" --seconds 300
trap 'kill $service_pid 2>/dev/null || true' EXIT
for who in alice bob; do
  printf 'login_server=127.0.0.1\nlogin_port=%s\nlobby_port=%s\nchat_port=%s\ncheckip_port=%s\ncheckip_wait_ms=100\nreply_timeout_ms=5000\nchat_poll_ms=200\n' \
    "$login" "$lobby" "$chat" $((40000 + RANDOM % 20000)) > "$out/$who/client.ini"
done

# The start menu's lobby entry, then the login page: name, Enter, password, Enter, the login button;
# the lobby's own steps then count from its frame loop's start (the copy logs it: the headless
# clock runs on while the login waits for the service).
login_lines() {
  printf '4000 move 562 300\n+300 down left\n+200 up left\n'
  printf '+4000 text %s\n+200 press Enter\n+300 text %s\n+200 press Enter\n' "$1" "$2"
  printf '+300 move 274 435\n+200 down left\n+200 up left\n+0 await [lobby] entered\n'
}
tab() { echo "$((281 + 72 * $1 + 35)) 13"; }
cell() { echo "$((37 + 37 * ($1 % 6) + 14)) $((247 + 37 * ($1 / 6) + 14))"; }
# The lobby's exit button until the lobby has left, then the start menu's leave entry.
leave() {
  echo "+200 move 750 585"
  for ((i = 0; i < 20; i++)); do echo "+300 click 750 585"; done
  printf '+3000 move 357 300\n+300 down left\n+200 up left\n'
}

{
  login_lines alice pw-alice
  echo "+6000 shot alice_lobby.tga"
  echo "+100 click $(tab 1)"
  echo "+1000 click 589 43"
  echo "+1000 move $(cell 1)"
  echo "+100 down left"
  echo "+200 move 300 280"
  echo "+100 move 401 276"
  echo "+200 up left"
  echo "+500 click 400 301"
  echo "+300 text 40"
  echo "+100 press Enter"
  echo "+500 shot alice_stall.tga"
  echo "+100 click 430 382"
  echo "+1500 shot alice_stall_sent.tga"
  # Stays in the lobby until the service has sold her general to Bob, then shows her account.
  echo "+1000 wait sold 90000"
  echo "+3000 shot alice_after_sale.tga"
  echo "+100 click $(tab 0)"
  echo "+1500 shot alice_after_sale_profile.tga"
  leave
} > "$out/alice.txt"

{
  login_lines bob pw-bob
  echo "+6000 click $(tab 6)"
  echo "+2000 shot bob_ranking.tga"
  echo "+100 click 400 87"
  echo "+1000 click 400 87"
  echo "+4000 shot bob_profile.tga"
  echo "+100 move 396 346"
  echo "+800 shot bob_profile_tooltip.tga"
  echo "+100 move 445 353"
  echo "+300 click 445 353"
  echo "+3000 shot bob_bought.tga"
  echo "+100 click 542 297"
  echo "+800 shot bob_friend.tga"
  echo "+100 click 480 416"
  echo "+3000 shot bob_after.tga"
  echo "+100 click $(tab 4)"
  echo "+3000 shot bob_friends.tga"
  leave
} > "$out/bob.txt"

run_copy() {
  local who=$1
  (cd "$out/$who" && exec env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/$who" \
     LR_INPUT_SCRIPT="$out/$who.txt" LR_FRAMES_DIR="$out" "$game/lanternroad" > "$out/$who/out.txt" 2>&1)
}

run_copy alice &
alice_pid=$!
# Bob starts once the service holds Alice's stall.
for ((i = 0; i < 600; i++)); do
  grep -q "lobby: user 101 stall 4:1" "$out/service.txt" 2>/dev/null && break
  sleep 0.1
done
grep -q "lobby: user 101 stall 4:1" "$out/service.txt" || { echo "Alice's stall never reached the service"; cat "$out/service.txt"; exit 1; }
run_copy bob &
bob_pid=$!
for ((i = 0; i < 900; i++)); do
  grep -q "bought stall slot 0 of 101" "$out/service.txt" 2>/dev/null && break
  sleep 0.1
done
touch "$out/sold"
rc=0
# Neither copy may hang: both have left well within two minutes.
(sleep 120; kill $alice_pid $bob_pid 2>/dev/null) > /dev/null 2>&1 &
guard=$!
wait $bob_pid || rc=$?
wait $alice_pid || rc=$?
kill $guard 2>/dev/null || true
kill -TERM $service_pid 2>/dev/null || true
wait $service_pid 2>/dev/null || true
trap - EXIT
cat "$out/service.txt"
grep -q "bought stall slot 0 of 101" "$out/service.txt" || { echo "no purchase"; exit 1; }
# Afterwards Alice has her money and one general, Bob three generals, her as a friend and less money.
grep -q "^account alice money 1040 generals First weapons 5 stall -1:-1@0" "$out/service.txt" || { echo "Alice's account"; exit 1; }
grep -q "^account bob money 660 generals First Second Second weapons 5 .* friends Alice" "$out/service.txt" || { echo "Bob's account"; exit 1; }
exit $rc
