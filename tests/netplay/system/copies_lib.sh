# Shell pieces the tests that run copies of the real program side by side share (sourced).

# A free loopback port of the kind given (udp or tcp; tcp when not given), taken below the range
# the system hands out to outgoing connections: a port from that range, free when picked, can be
# taken by any other test's connection before the copy binds it (the copy then cannot start its
# server on a loaded machine).
free_port() {
  python3 -c 'import random, socket, sys
kind = socket.SOCK_DGRAM if sys.argv[1] == "udp" else socket.SOCK_STREAM
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
for port in random.sample(range(max(1024, low - 16384), low), min(200, low - 1024)) + [0]:
    s = socket.socket(socket.AF_INET, kind)
    try:
        s.bind(("127.0.0.1", port))
        print(s.getsockname()[1])
        break
    except OSError:
        pass
    finally:
        s.close()' "${1:-tcp}"
}

# The watchdog: once SECONDS of real time have passed (one sleep, not a count of short ones, which
# a loaded machine stretches many times over), it names on stderr every copy still running with
# the last line of its log (DIR/writeM/log.txt for the M-th pid: where it waited), then kills the
# copies and anything else named by their pids. No copy may hang a test. Prints the watchdog's pid;
# kill it once the copies have ended.
start_watchdog() {
  local seconds=$1 dir=$2
  shift 2
  (
    sleeper=
    trap 'kill $sleeper 2>/dev/null; exit 0' TERM
    sleep "$seconds" 2>/dev/null &
    sleeper=$!
    wait "$sleeper"
    m=0
    for pid in "$@"; do
      if kill -0 "$pid" 2>/dev/null; then
        last=$(tail -n 1 "$dir/write$m/log.txt" 2>/dev/null || true)
        echo "watchdog: after $seconds s copy $m (pid $pid) still runs, its log's last line: ${last:-(none)}" >&2
      fi
      m=$((m + 1))
    done
    kill -9 "$@" 2>/dev/null
  ) > /dev/null &
  echo $!
}

# Kills copy VICTIM once PATTERN appears in FILE (at most LIMIT seconds later): the test's drop.
kill_copy_at() {
  local spec=$1 victim=$2 pid=$3 pattern=$4 file=$5 limit=$6 what=$7
  local waited=0
  until grep -aq "$pattern" "$file" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > limit * 10)); then
      echo "$spec: copy $victim never $what"
      break
    fi
  done
  kill -9 "$pid" 2>/dev/null || true
}

# A player gone before the walk-by (his master passes to the computer): copy VICTIM (PID) is killed
# once it saw the walk begin (sync point 11; LR_NET_TRACE=1), and once the server (SEAT; -1: copy 0
# is the server) told copy 0 so, the file READY is made: copy 0's script waits for it (`wait`)
# before it acts on the walk-by.
drop_before_walk() {
  local spec=$1 victim=$2 pid=$3 dir=$4 seat=$5 ready=$6
  kill_copy_at "$spec" "$victim" "$pid" "sync point 11 passed" "$dir/write$victim/log.txt" 40 "saw the walk begin"
  local waited=0 notice="apply 100 from seat $seat ($victim)"
  ((seat >= 0)) || notice="send 100 ($victim)"
  until grep -aq "$notice" "$dir/write0/log.txt" 2>/dev/null || ((++waited > 300)); do
    sleep 0.1
  done
  touch "$ready"
}

# Waits for every copy (PIDS after the game's spec, folder and victim) and writes each one's exit
# code to DIR/rcN; every copy but the victim must end with 0. Then no copy may have shown a message
# box or reported at its exit. Returns 1 on a failure, with its lines printed.
wait_copies() {
  local spec=$1 dir=$2 victim=$3
  shift 3
  local failed=0 m=0 pid
  for pid in "$@"; do
    local rc=0
    wait "$pid" || rc=$?
    echo "$rc" > "$dir/rc$m"
    if ((m != victim && rc != 0)); then
      echo "$spec: copy $m ended with $rc"
      tail -20 "$dir/out$m.txt"
      failed=1
    fi
    m=$((m + 1))
  done
  ((failed == 0)) || return 1
  if grep -E "\[box\]|alloc_sum|alloc_size|not close|picload_count|exit report" "$dir"/out[0-9].txt; then
    echo "$spec: a message box or an exit check report"
    return 1
  fi
}

# Plays every GAME with the caller's `play` side by side (each on its own port), its output in
# OUT/result_GAME.txt; prints them all and fails when one failed.
play_all() {
  local out=$1 name=$2
  shift 2
  local jobs=() spec
  for spec in "$@"; do
    play "$spec" > "$out/result_${spec//:/_}.txt" 2>&1 &
    jobs+=($!)
  done
  local failed=0 job
  for job in "${jobs[@]}"; do
    wait "$job" || failed=1
  done
  grep -hv "Killed" "$out"/result_*.txt || true
  ((failed == 0)) || { echo "$name: a game failed"; return 1; }
}
