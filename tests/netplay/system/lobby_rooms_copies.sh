#!/usr/bin/env bash
# Two copies of the real program, headless, meet in the lobby of the test game service: each logs in
# through the start menu and the login page; Alice opens a room and Bob joins it with the join
# button where it is drawn; each sends a public and a private chat line to the other; Alice buys a
# weapon in the shop, puts a weapon on a general and takes it off, sells the weapon bought and
# buys a general. The service's log and each copy's screenshots are the record; the script
# checks the log and that both copies ended on their own.
# Usage: lobby_rooms_copies.sh GAME_DIR SERVICE_PROGRAM OUT_DIR [hostile]
#   With "hostile" the service also answers every lobby entered with replies out of range (ids,
#   kinds and counts): both copies must still run the whole script and end cleanly.
set -euo pipefail
source "$(dirname "$0")/copies_lib.sh"
source "$(dirname "$0")/lobby_service_lib.sh"
game=$(cd "$1" && pwd)
service=$2
out=$3
hostile=${4:-}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

cat > "$out/accounts.txt" <<'ACCOUNTS'
alice pw1234 Alice 101 4500 1000 generals=6
bob pw5678 Bob 102 4500 1000 generals=6
ACCOUNTS
start_service "$out" "$service" --seconds 300 ${hostile:+--hostile 1}

# The copies meet through files: a script's "wait" holds until the file exists. Bob looks for the
# room once Alice's shot of it open exists; each copy takes its last shot once this harness has
# seen the service hand it the other's two lines; Bob leaves after Alice's last shot.
# A line typed into the chat line and sent with Enter.
say() { printf '+2000 text %s\n+2000 press Enter\n' "$1"; }
# The addressee field edited to a nickname: the private kind.
address() {
  printf '+2000 click 330 541\n+1000 press End\n'
  for _ in 1 2 3 4; do printf '+300 press Back\n'; done
  printf '+1000 text %s\n+1000 press Enter\n' "$1"
}
# Leave the lobby, then the program from the start menu.
leave() { printf '+2000 click 750 585\n+5000 click 360 300\n+5000 press Enter\n'; }
meet() { printf '+0 wait %s 60000\n' "$out/$1"; }

{
  login_steps alice pw1234
  # The new-game page: the room's text, then the create button.
  printf '+5000 click 700 259\n+1000 text welcome\n+1000 press Enter\n+2000 click 720 343\n+3000 shot b-newgame.tga\n'
  say "Hello from Alice"
  address Bob
  say "psst Bob"
  # The shop: the first weapon dragged to the top panel and bought; the generals' page.
  printf '+3000 click 430 209\n+3000 move 313 273\n+1000 down left\n+500 move 400 200\n+500 move 500 100\n'
  printf '+500 shot b-trade-drag.tga\n+500 up left\n'
  printf '+3000 shot b-shop-ask.tga\n+1000 click 355 330\n+3000 move 330 280\n+1000 shot b-shop.tga\n'
  printf '+1000 click 589 233\n+3000 move 313 273\n+1000 shot b-shop-generals.tga\n'
  # An equip: the first general selected (the middle panel off the shop), the items tab, a press on
  # the first weapon (the middle panel turns to the shop), then the weapon dragged onto the
  # general's weapon box.
  printf '+1000 click 375 209\n+2000 click 50 260\n+2000 click 388 12\n+2000 click 313 85\n'
  printf '+2000 move 313 85\n+1000 down left\n+500 move 250 400\n+500 move 226 563\n+500 shot b-equip-drag.tga\n'
  printf '+500 up left\n+3000 shot b-equip.tga\n'
  # The weapon taken off again (dropped on the top panel); the bought weapon sold (dropped on the
  # middle panel); a general on sale bought (dropped on the left panel).
  printf '+2000 move 226 563\n+1000 down left\n+500 move 400 200\n+500 move 500 100\n+500 up left\n+3000 shot b-unequip.tga\n'
  printf '+2000 move 363 85\n+1000 down left\n+500 move 420 200\n+500 move 450 280\n+500 up left\n'
  printf '+3000 shot b-sell-ask.tga\n+1000 click 355 330\n+3000 shot b-sold.tga\n'
  printf '+2000 move 313 273\n+1000 down left\n+500 move 200 350\n+500 move 100 400\n+500 up left\n'
  printf '+3000 shot b-general-ask.tga\n+1000 click 355 330\n+3000 shot b-general-bought.tga\n'
  # (A hostile service's price is past any money: the message box's OK.)
  printf '+1000 click 415 330\n'
  # The room list while Bob joins and talks; then leave.
  printf '+3000 click 375 209\n'
  meet to-alice
  printf '+20000 shot b-alice-rooms.tga\n'
  leave
} > "$out/alice.script"
{
  login_steps bob pw5678
  # The room list once Alice's room is open; the join button of the first row where it is drawn.
  printf '+3000 shot lobby.tga\n'
  meet alice/b-newgame.tga
  printf '+5000 click 375 209\n+3000 shot b-bob-rooms-before.tga\n+1000 click 520 253\n+3000 shot b-join-ask.tga\n'
  printf '+1000 click 355 330\n+3000 shot b-rooms.tga\n'
  say "Hi Alice"
  address Alice
  say "see you in the game"
  # The kind list and the phrase list open (looked at), the kind set back to everybody.
  printf '+2000 click 381 540\n+2000 shot b-chat-kinds.tga\n+1000 click 330 457\n'
  printf '+2000 click 694 540\n+2000 shot b-chat-phrases.tga\n+1000 click 550 300\n'
  meet to-bob
  printf '+20000 shot b-chat.tga\n'
  meet alice/b-alice-rooms.tga
  leave
} > "$out/bob.script"

pids=()
for who in alice bob; do
  mkdir -p "$out/$who"
  printf 'login_server=127.0.0.1\nlogin_port=%s\nlobby_port=%s\nchat_port=%s\ncheckip_port=%s\ncheckip_wait_ms=100\nreply_timeout_ms=3000\nchat_poll_ms=200\n' \
    "$login" "$lobby" "$chat" "$(free_port udp)" > "$out/$who/client.ini"
  (cd "$out/$who" && exec env LR_BACKEND=headless LR_DATA_DIR="$game" LR_WRITE_DIR="$out/$who" \
     LR_INPUT_SCRIPT="$out/$who.script" LR_FRAMES_DIR="$out/$who" "$game/lanternroad" > "$out/$who/out.txt" 2>&1) &
  pids+=($!)
done
# One sleep of real time: a count of short ones stretches many times over on a loaded machine.
(sleep 120; kill -9 "${pids[@]}") > /dev/null 2>&1 &
watchdog=$!
# Each copy takes its last shot once the service has handed it both of the other's lines.
(
  for ((i = 0; i < 1200; i++)); do
    for pair in "Bob alice" "Alice bob"; do
      read -r from to <<< "$pair"
      if grep -q "chat: line from $from (kind 0) to ${to^}" "$out/service.txt" &&
         grep -q "chat: line from $from (kind 3) to ${to^}" "$out/service.txt"; then
        touch "$out/to-$to"
      fi
    done
    [[ -e $out/to-alice && -e $out/to-bob ]] && break
    sleep 0.1
  done
) &
watcher=$!
failed=0
for i in 0 1; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  ((rc == 0)) || { echo "copy $i ended with $rc"; failed=1; }
done
kill "$watchdog" "$watcher" 2>/dev/null || true
kill "$service_pid" 2>/dev/null || true
wait "$service_pid" 2>/dev/null || true
expect() {
  grep -q -- "$1" "$out/service.txt" || { echo "the service never logged: $1"; failed=1; }
}
expect "lobby: room 1 opened by 101"
expect "chat: post of kind 0 from Alice"
expect "chat: post of kind 3 from Alice"
expect "chat: post of kind 0 from Bob"
expect "chat: post of kind 3 from Bob"
expect "shop: user 101 bought item 0 of kind 0"
expect "shop: user 101 put a weapon on"
expect "shop: user 101 took a weapon off"
expect "shop: user 101 sold item 0 of kind 0 from slot 1"
if [[ -z $hostile ]]; then
  # (A hostile service fills Bob's room list with rooms of its own, so Alice's has no row there,
  # and its generals on sale cost more than any money.)
  expect "lobby: user 102 joined room 1"
  expect "shop: general 20 bought into slot 6"
  expect "chat: line from Alice (kind 3) to Bob"
  expect "chat: line from Bob (kind 3) to Alice"
  expect "chat: line from Alice (kind 0) to Bob"
  expect "chat: line from Bob (kind 0) to Alice"
fi
if grep -q "never came" "$out"/*/out.txt; then
  echo "a copy waited for the other in vain"
  failed=1
fi
if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$out"/*/out.txt; then
  echo "a message box or an exit check report"
  failed=1
fi
for f in "$out"/*/*.tga; do [[ -e $f ]] || { echo "no screenshots"; failed=1; }; break; done
((failed == 0)) || exit 1
if [[ -n $hostile ]]; then
  grep -q "hostile: replies out of range to user 101" "$out/service.txt" || { echo "no hostile replies sent"; exit 1; }
  echo "lobby copies against a hostile service: both ran their scripts and ended"
else
  echo "lobby copies: room, join, chat each way and a purchase done"
fi
