#!/usr/bin/env bash
# Writes every target's seed corpus again from a normal build (with content: some seeds are the
# game's own tables and maps): tests/fuzz/make_seeds.sh [BUILD_DIR]. Each target writes only
# seeds its reader takes as valid.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
for exe in "$build"/tests/fuzz_*; do
  name=${exe##*/fuzz_}
  rm -rf "$top/tests/fuzz/corpus/$name"
  LR_GAME_DIR=$build/game "$exe" --seeds "$top/tests/fuzz/corpus/$name" 2>/dev/null
done
