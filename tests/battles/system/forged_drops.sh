# The lying watcher of the battle copies tests: one copy runs with LR_NET_FORGE=1 and, while it
# watches a battle, sends every battle message below, well formed, every 0.3 s. A fighting copy must
# drop each of them from the liar's seat with its reason logged.
FORGED_TYPES="120 130 131 140 141 401 407 420 510 511 530 601 602 603 610"

# check_forged_drops SPEC DIR SEAT COPY...: each COPY's log names a drop of every forged type from
# SEAT; prints what is missing and fails when anything is.
check_forged_drops() {
  local spec=$1 dir=$2 seat=$3 m t failed=0
  shift 3
  for m in "$@"; do
    local missing=()
    for t in $FORGED_TYPES; do
      grep -q "\[net\] dropped message type $t seat $seat " "$dir/write$m/log.txt" || missing+=("$t")
    done
    if ((${#missing[@]})); then
      echo "$spec: copy $m did not drop the forged ${missing[*]}"
      failed=1
    fi
  done
  ((failed == 0)) && echo "$spec: copies $* dropped every forged type ($FORGED_TYPES) from seat $seat"
  return $failed
}
