#!/usr/bin/env bash
# The program's performance in one run, side by side with its goals (by hand, not in the suite):
#  - idle CPU (utime + stime of every thread over SECONDS, as % of one core; goal under 5) at the
#    start menu and on the board while a human's dice wait, on an X display (xvfb-run) with the
#    desktop backend and a silent sound device;
#  - files opened per game day of self-play, drawing on and off (strace; goal under 20 drawing on);
#  - self-play game days per CPU second, drawing off and on;
#  - the resend layer's round trip against plain TCP at 64 B, 1 KB and 16 KB (goal 1.5x), from
#    build/tests/a_net_bench.
# Usage: scripts/perf_bench.sh [BUILD_DIR] [OUT_DIR] [SECONDS]   (build/, /tmp/perf_bench, 10)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-/tmp/perf_bench}
secs=${3:-10}
game=$build/game
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$top/tests/board/system/self_play_lib.sh"
GAME=$game
load() { cut -d' ' -f1 /proc/loadavg; }
echo "machine: $(nproc) cores, load $(load) at the start"

# CPU ticks of every thread of PID, summed.
cpu_ticks() { cat /proc/"$1"/task/*/stat 2>/dev/null | awk '{s += $14 + $15} END {print s + 0}'; }
# idle_cpu NAME PID: % of one core over SECONDS.
idle_cpu() {
  local a b tk
  tk=$(getconf CLK_TCK)
  a=$(cpu_ticks "$2"); sleep "$secs"; b=$(cpu_ticks "$2")
  python3 -c "v = ($b - $a) / $tk / $secs * 100; print(f'idle CPU {\"$1\":<28} {v:5.1f} % of a core (goal under 5) {\"ok\" if v < 5 else \"OVER\"}')"
}

# The start menu, then a story game's board waiting for the human's dice (the same clicks as
# tests/board/system/board_runs.sh: story game for master 1, the mission screen closed).
if command -v xvfb-run > /dev/null && command -v xdotool > /dev/null; then
  cat > "$out/idle.sh" <<SCRIPT
set -u
cd "$game"
LR_BACKEND=sdl SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software LR_WRITE_DIR="$out/idle_write" ./lanternroad > "$out/idle.log" 2>&1 &
p=\$!
sleep 6; xdotool key Escape; xdotool mousemove 790 590; sleep 5
$(declare -f cpu_ticks idle_cpu); secs=$secs
idle_cpu "start menu" \$p
for c in "664 300" "345 573" "480 280" "345 573"; do xdotool mousemove \$c click 1; sleep 3; done
xdotool key Escape; sleep 2; xdotool mousemove 403 502 click 1
# The computers' turns before the human's: the board then waits for the dice button.
sleep 60; xdotool mousemove 600 300
idle_cpu "board, the dice wait" \$p
kill \$p
SCRIPT
  mkdir -p "$out/idle_write"
  xvfb-run -a -s "-screen 0 800x600x24" bash "$out/idle.sh"
else
  echo "idle CPU: needs xvfb-run and xdotool"
fi

# Self-play: files opened and game days per CPU second, drawing on and off.
days=30
for draw in 1 0; do
  dir="$out/selfplay_draw_$draw"
  SELFPLAY_WRAP="strace -f -qq -e trace=open,openat -o $dir.strace" selfplay_run "$dir" free:0 1 "$days" \
    LR_SELFPLAY_DRAW=$draw || { selfplay_failed "$dir" "drawing $draw"; exit 1; }
  dir2="$out/selfplay2_draw_$draw"
  SELFPLAY_WRAP="strace -f -qq -e trace=open,openat -o $dir2.strace" selfplay_run "$dir2" free:0 1 $(( 2 * days )) \
    LR_SELFPLAY_DRAW=$draw || { selfplay_failed "$dir2" "drawing $draw"; exit 1; }
  a=$(grep -c open "$dir.strace"); b=$(grep -c open "$dir2.strace")
  echo "files opened per game day, drawing $draw: $(( (b - a) / days )) (goal under 20 drawing on)"
  dir3="$out/cpu_draw_$draw"
  SELFPLAY_WRAP="/usr/bin/time -f %U+%S -o $dir3.time" selfplay_run "$dir3" free:0 1 120 LR_SELFPLAY_DRAW=$draw ||
    { selfplay_failed "$dir3" "drawing $draw"; exit 1; }
  d=$(sed -n 's/^days //p' "$dir3/speed.txt")
  python3 -c "cpu = $(cat "$dir3.time"); print(f'self-play, drawing $draw: {$d / cpu:7.1f} game days per CPU second ($d days, {cpu:.1f} CPU s)')"
done

# The resend layer against plain TCP.
if [ -x "$build/tests/a_net_bench" ]; then
  "$build/tests/a_net_bench" 5 | grep -E '^round trip (64 B|1 KB|16 KB) ' |
    awk '{r = $(NF - 2); printf "round trip %-6s resend layer / plain TCP %5.2fx (goal 1.5x) %s\n", $3 " " $4, r, (r <= 1.5 ? "ok" : "OVER")}'
else
  echo "round trip: build the tests first (build/tests/a_net_bench)"
fi
echo "load $(load) at the end"
