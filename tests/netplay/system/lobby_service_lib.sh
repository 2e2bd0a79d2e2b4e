# Shared by the lobby copies scripts: the test game service started for them, and the start menu's
# online entry with the login page typed in.

# start_service OUT SERVICE [OPTION...]: starts the service with OUT/accounts.txt, its log in
# OUT/service.txt; waits for its ports (OUT/ports.txt) and sets service_pid, login, lobby and chat.
start_service() {
  local dir=$1 program=$2 i
  shift 2
  "$program" --accounts "$dir/accounts.txt" --ready "$dir/ports.txt" "$@" > "$dir/service.txt" 2>&1 &
  service_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ ! -s "$dir/ports.txt" ]] || break
    sleep 0.1
  done
  read -r login lobby chat < "$dir/ports.txt"
}

# login_steps NAME PASSWORD: the start menu's online entry, the login page: name, Enter, password,
# Enter, the login button; the lobby's own steps then count from its frame loop's start (the copy
# logs it: the headless clock runs on while the login waits for the service).
login_steps() {
  printf '2000 click 400 300\n+2000 click 560 300\n+3000 text %s\n+1000 press Enter\n+1000 text %s\n+1000 press Enter\n+1000 click 270 435\n' "$1" "$2"
  printf '+0 await [lobby] entered\n'
}
