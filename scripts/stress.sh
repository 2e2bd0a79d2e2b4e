#!/usr/bin/env bash
# Runs the built suite on an over-loaded machine: ctest at three times the cores while a CPU burner
# spins on every core. Run by hand before calling a fault of timing mended (CI does not run it).
# Usage: scripts/stress.sh [BUILD_DIR [ROUNDS [CTEST ARGS...]]]
#   BUILD_DIR (build) must hold a finished build; ROUNDS (1) runs of the suite one after another.
#   STRESS_JOBS sets ctest's -j (3 x cores), STRESS_BURNERS the burners (one a core), STRESS_LIMIT
#   the seconds one round may take before it is ended (3,600). A failed test is not run again:
#   every failure shows. Each round's ctest output goes to BUILD_DIR/stress/roundN.txt. On a
#   machine others load too, lower STRESS_JOBS and STRESS_BURNERS to keep to about three times the
#   cores in all (the load average printed says how loaded it was).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-1}
shift $(($# > 2 ? 2 : $#))
cores=$(nproc)
jobs=${STRESS_JOBS:-$((3 * cores))}
burners=${STRESS_BURNERS:-$cores}
limit=${STRESS_LIMIT:-3600}
[ -f "$dir/CTestTestfile.cmake" ] || { echo "stress: $dir holds no build with tests" >&2; exit 2; }

pids=() run=
# Ends the round under way (timeout hands the signal to ctest) and the burners.
cleanup() {
  local p
  [ -z "$run" ] || kill "$run" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}" $run; do wait "$p" 2>/dev/null || true; done
  pids=() run=
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for ((b = 0; b < burners; b++)); do
  (trap 'exit 0' TERM; while :; do :; done) &
  pids+=($!)
done

mkdir -p "$dir/stress"
load() { cut -d' ' -f1-3 /proc/loadavg; }
failed=0
for ((r = 1; r <= rounds; r++)); do
  log="$dir/stress/round$r.txt"
  echo "stress: round $r of $rounds, ctest -j $jobs beside $burners burners on $cores cores, load $(load)"
  start=$SECONDS
  rc=0
  (cd "$dir" && exec timeout -k 30 "$limit" ctest -j "$jobs" --output-on-failure "$@") > "$log" 2>&1 &
  run=$!
  wait "$run" || rc=$?
  run=
  echo "stress: round $r ended with $rc after $((SECONDS - start)) s, load $(load)"
  grep -E "tests passed|\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess aborted\)|\*\*\*Exception" "$log" || true
  ((rc == 0)) || failed=1
done
exit $failed
