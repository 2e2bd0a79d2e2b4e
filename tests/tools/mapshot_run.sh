#!/usr/bin/env bash
# lr_mapshot as a map author runs it: two cameras, the overview and a short benchmark, its output
# read through a pipe. Every picture asked for must be written whole and the benchmark line printed.
# Usage: mapshot_run.sh LR_MAPSHOT GAME_DIR WORK_DIR
set -euo pipefail
tool=$1 game=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "mapshot_run: $*" >&2; exit 1; }
# An 800 x 600 16-bit TGA: 18-byte header and two bytes a pixel.
whole() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge $((18 + 800 * 600 * 2)) ] || fail "$1 missing or short"; }
for map in 0 7; do
  out=$(timeout 60 "$tool" "$game" "$map" "$work/m$map" --camera 10 10 --camera 20 12 --overview --full --bench 3 \
    2>"$work/m$map.err" | cat) || fail "map $map: lr_mapshot failed: $(cat "$work/m$map.err")"
  # The memory check at exit: everything loaded was freed.
  ! grep -q "alloc_" "$work/m$map.err" || fail "map $map: $(cat "$work/m$map.err")"
  whole "$work/m${map}_c10_10.tga"
  whole "$work/m${map}_c20_12.tga"
  whole "$work/m${map}_overview.tga"
  grep -q "^map $map: .*DrawBoardMap median .* ratio " <<<"$out" || fail "map $map: no benchmark line in: $out"
  # The board keeps its ground and its unchanging pictures drawn in; the pictures drawn in order
  # every frame must be the same, byte for byte.
  timeout 60 "$tool" "$game" "$map" "$work/r$map" --camera 10 10 --camera 20 12 --full --reference \
    >/dev/null 2>"$work/r$map.err" || fail "map $map: lr_mapshot --reference failed: $(cat "$work/r$map.err")"
  for c in c10_10 c20_12; do
    cmp -s "$work/m${map}_$c.tga" "$work/r${map}_$c.tga" || fail "map $map: $c differs from the reference drawing"
  done
done
# A map that does not exist is refused with a message, not a crash.
rc=0
timeout 60 "$tool" "$game" 99 "$work/bad" >/dev/null 2>"$work/bad.err" || rc=$?
[ "$rc" -ne 0 ] || fail "map 99 accepted"
[ "$rc" -lt 124 ] || fail "map 99 crashed or hung (status $rc)"
! grep -q "alloc_" "$work/bad.err" || fail "map 99: $(cat "$work/bad.err")"
echo "mapshot_run: ok"
