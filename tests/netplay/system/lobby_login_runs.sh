#!/usr/bin/env bash
# The real program's login pages and lobby against the test service, headless with scripted input:
#   new:       from the start menu a new account through the name check, the contract and the form,
#              the created notice, then logged in with it; the lobby left by its exit button.
#   modify:    the modify form of an existing account, sent while the service is down: the
#              no-answer message, the form kept, back to the login page and out.
#   reconnect: a wrong password refused once, then the right one; the service dies while the player is in the lobby: the reconnect question; the
#              service comes back on the same ports and OK logs in again; the lobby left as usual.
# Each run ends at the start menu with its quit button; the program must leave with code 0.
# The script and this harness meet through files: the harness acts when the program writes a shot
# and the script's "wait" holds until the harness says it is done.
# Usage: lobby_login_runs.sh GAME_DIR SERVICE_PROGRAM OUT_DIR
set -euo pipefail
game=$(cd "$1" && pwd)
service=$2
out=$3
rm -rf "$out"
mkdir -p "$out"

# shellcheck source=copies_lib.sh
. "$(dirname "$0")/copies_lib.sh"

fail() {
  echo "lobby_login_runs: $*" >&2
  exit 1
}

# start_service DIR LOGIN LOBBY CHAT CHECKIP: the service on those ports (0 = any), its ports in
# DIR/ports once it listens.
start_service() {
  local dir=$1 log=$1/service.log
  [ -e "$log" ] && log=$1/service2.log
  rm -f "$dir/ready"
  "$service" --accounts "$dir/accounts" --ready "$dir/ready" --login-port "$2" --lobby-port "$3" \
    --chat-port "$4" --checkip-port "$5" --seconds 200 >"$log" 2>&1 &
  echo $! >"$dir/service.pid"
  for _ in $(seq 100); do
    [ -s "$dir/ready" ] && { cp "$dir/ready" "$dir/ports"; return 0; }
    sleep 0.1
  done
  fail "the service in $dir did not start"
}

stop_service() {
  local pid
  pid=$(cat "$1/service.pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# run NAME: plays $out/NAME/script; the triggers in $out/NAME/triggers ("SHOT ACTION" lines) run as
# the shots appear: "down" stops the service and makes the file "service_down", "up" starts it again
# on its ports and makes "service_up".
run() {
  local name=$1 dir=$out/$1
  mkdir -p "$dir/write/csnet" "$dir/frames"
  printf 'olduser oldpass1 Old 7001 100 5000\n' >"$dir/accounts"
  local checkip
  checkip=$(free_port udp)
  start_service "$dir" 0 0 0 "$checkip"
  local lp bp cp
  read -r lp bp cp <"$dir/ports"
  printf 'login_server=127.0.0.1\nlogin_port=%s\nlobby_port=%s\nchat_port=%s\ncheckip_port=%s\ncheckip_wait_ms=2000\n' \
    "$lp" "$bp" "$cp" "$checkip" >"$dir/write/client.ini"
  (cd "$game" && LR_BACKEND=headless LR_WRITE_DIR="$dir/write" LR_INPUT_SCRIPT="$dir/script" \
    LR_FRAMES_DIR="$dir/frames" exec timeout 150 ./lanternroad >"$dir/game.out" 2>&1) &
  local gpid=$!
  local -a done_triggers=()
  while kill -0 "$gpid" 2>/dev/null; do
    if [ -f "$dir/triggers" ]; then
      local i=0
      while read -r shot action; do
        i=$((i + 1))
        [ -n "${done_triggers[$i]:-}" ] && continue
        [ -f "$dir/frames/$shot" ] || continue
        done_triggers[$i]=1
        case $action in
          down) stop_service "$dir"; touch "$dir/frames/service_down" ;;
          up) start_service "$dir" "$lp" "$bp" "$cp" "$checkip"; touch "$dir/frames/service_up" ;;
        esac
      done <"$dir/triggers"
    fi
    sleep 0.05
  done
  local rc=0
  wait "$gpid" || rc=$?
  stop_service "$dir"
  [ "$rc" = 0 ] || fail "$name: the program ended with code $rc (see $dir)"
  [ -f "$dir/frames/end_menu.tga" ] || fail "$name: the program never came back to the start menu"
  if grep -q "never came" "$dir/game.out"; then fail "$name: a wait of the script timed out"; fi
}

# Clicks press and release a little apart, as a hand does; the login pages act on the release.
# Start menu: the online tablet (562, 300), the quit tablet (358, 300). Login page buttons: log in
# (274, 435), modify (374, 435), new account (484, 435), leave (584, 435). The lobby's exit button
# (750, 584). The message box's OK (355, 328).
press_at() { printf '+200 move %s %s\n+100 down left\n+100 up left\n' "$1" "$2"; }
menu_to_login() { printf '500 press Escape\n+3000 click 562 300\n+2000 shot login.tga\n'; }
back_to_menu_and_quit() { printf '+3000 move 790 590\n+500 shot end_menu.tga\n+500 click 358 300\n'; }
fill_login() {  # the login page takes the name field at once while the name is empty
  printf '+300 text %s\n+100 press Enter\n+600 text %s\n+100 press Enter\n+500 shot login_filled.tga\n' "$1" "$2"
}
log_in() {
  fill_login "$1" "$2"
  press_at 274 435
}

# --- a new account ---------------------------------------------------------------------------------
{
  menu_to_login
  press_at 484 435                       # new account: the name page takes its fields at once
  printf '+1500 text newbie1\n+100 press Enter\n+600 text pw12345\n+100 press Enter\n+500 shot name_page.tga\n'
  press_at 348 515                       # check the name
  printf '+1500 shot contract.tga\n'
  press_at 188 488                       # the tick
  printf '+300 shot contract_ticked.tga\n'
  press_at 500 527                       # accept
  press_at 350 225                       # the form's first field starts the chain of five
  printf '+300 text newbie1\n+100 press Enter\n+600 text pw12345\n+100 press Enter\n+600 text pw12345\n'
  printf '+100 press Enter\n+600 text 新手\n+100 press Enter\n+600 text 我是新來的\n+100 press Enter\n'
  printf '+600 shot form_filled.tga\n'
  press_at 348 485                       # send
  printf '+1500 shot created.tga\n'
  press_at 400 375                       # OK: back to the login page
  printf '+1500 shot login_again.tga\n'
  log_in newbie1 pw12345
  printf '+4000 shot lobby.tga\n'
  press_at 750 584
  back_to_menu_and_quit
} >"$out/new.script"
mkdir -p "$out/new"
mv "$out/new.script" "$out/new/script"
run new
grep -q "create account newbie1: made" "$out/new/service.log" || fail "new: the account was not made"
grep -q "^login: newbie1" "$out/new/service.log" || fail "new: the new account did not log in"
requests=$(grep "^lobby requests:" "$out/new/service.log")
for request in 15 6 2070 20; do
  [[ " ${requests#*:} " == *" $request "* ]] || fail "new: start request $request never came ($requests)"
done
grep -q "chat: post of kind 4" "$out/new/service.log" || fail "new: no status post"
grep -q "user 9002 left" "$out/new/service.log" || fail "new: the lobby was not left"
[ "$(od -An -c "$out/new/write/csnet/acc.dat" | tr -d ' ')" = 'newbie1\0' ] || fail "new: acc.dat does not hold the name"

# --- the modify form with the service down -----------------------------------------------------------
mkdir -p "$out/modify"
{
  menu_to_login
  fill_login olduser oldpass1
  press_at 374 435                       # modify
  printf '+1500 shot modify.tga\n+0 wait service_down 20000\n'
  # The form takes its password field at once: password, confirmation, the text.
  printf '+300 text newpass1\n+100 press Enter\n+600 text newpass1\n+100 press Enter\n+600 text 改過了\n'
  printf '+100 press Enter\n+600 shot modify_filled.tga\n'
  press_at 348 485                       # send: nobody answers
  printf '+2000 shot no_answer.tga\n'
  press_at 400 300                       # the message goes
  printf '+1000 shot modify_kept.tga\n'
  press_at 458 485                       # back
  printf '+1000 shot login_back.tga\n'
  press_at 584 435                       # leave
  back_to_menu_and_quit
} >"$out/modify/script"
echo "modify.tga down" >"$out/modify/triggers"
run modify
grep -q "account request 2012 for olduser" "$out/modify/service.log" || fail "modify: the account was not fetched"
grep -q "modify account" "$out/modify/service.log" && fail "modify: the service saw the change"
grep -q "\[login\] message 48 shown" "$out/modify/write/log.txt" || fail "modify: no no-answer message"

# --- the lost link and the reconnect question ------------------------------------------------------
mkdir -p "$out/reconnect"
{
  menu_to_login
  log_in olduser wrongpw                 # refused: the message once, the password wiped
  printf '+1500 shot refused.tga\n'
  press_at 400 300                       # the message goes
  press_at 350 378                       # the password field again
  printf '+300 text oldpass1\n+100 press Enter\n'
  press_at 274 435
  printf '+4000 shot lobby.tga\n+0 wait service_down 20000\n'
  printf '+3000 shot question.tga\n+0 wait service_up 20000\n'
  press_at 355 328                       # OK: log in again
  printf '+3000 shot lobby_again.tga\n'
  press_at 750 584
  back_to_menu_and_quit
} >"$out/reconnect/script"
printf 'lobby.tga down\nquestion.tga up\n' >"$out/reconnect/triggers"
run reconnect
grep -q "^login refused: olduser" "$out/reconnect/service.log" || fail "reconnect: the wrong password was not sent"
[ "$(grep -c '^login refused' "$out/reconnect/service.log")" = 1 ] || fail "reconnect: the wrong password was sent again"
[ "$(grep -c 'message 47 shown' "$out/reconnect/write/log.txt")" = 1 ] || fail "reconnect: the refusal was not shown once"
grep -q "^login: olduser" "$out/reconnect/service.log" || fail "reconnect: no first login"
grep -q "^login: olduser" "$out/reconnect/service2.log" || fail "reconnect: no login after the question"
grep -q "user 7001 left" "$out/reconnect/service2.log" || fail "reconnect: the lobby was not left"
echo "lobby_login_runs: new account, modify with the service down and reconnect all passed"
