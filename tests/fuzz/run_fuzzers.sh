#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UBSan (in build-fuzz/, or
# LR_FUZZ_BUILD), replays the seed corpora and past crash inputs, then fuzzes each target.
#
#   tests/fuzz/run_fuzzers.sh [SECONDS] [NAME...]
#
# SECONDS per target (600 when not given; CI gives 3); every target unless NAMEs are given
# (package, tga, picset, ...: the files in tests/fuzz/targets/). Targets run side by side, one per
# core (LR_FUZZ_JOBS sets how many). New inputs a run finds go to build-fuzz/fuzz-work/NAME/corpus, a crash input to
# build-fuzz/fuzz-work/NAME/crash-* (the run then fails). After mending a crash, copy its input
# to tests/fuzz/crashes/NAME/ so that every build replays it; to keep new coverage, merge the work
# corpus into tests/fuzz/corpus/NAME/ with the program's -merge=1 (keep the corpus small).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
dir=${LR_FUZZ_BUILD:-$top/build-fuzz}
command -v clang++ >/dev/null || { echo "run_fuzzers.sh: clang++ is needed for libFuzzer" >&2; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja "${launcher[@]}" -DLR_FUZZ=ON -DLR_CONTENT=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLR_FUZZ_SECONDS="$seconds" >/dev/null
targets=$(ninja -C "$dir" -t targets all | sed -n 's/^\(fuzz_[a-z0-9_]*\): .*/\1/p' | sort -u)
if [ $# -gt 0 ]; then
  targets=$(printf 'fuzz_%s\n' "$@")
fi
jobs=${LR_FUZZ_JOBS:-$(nproc)}
# shellcheck disable=SC2086
cmake --build "$dir" -j "$jobs" --target $targets
names=$(printf '%s\n' $targets | sed 's/^fuzz_//' | paste -sd'|')
cd "$dir"
echo "== fuzz: replay of the corpora and past crash inputs =="
ctest --output-on-failure -j "$jobs" -L '^fuzz$' -R "^fuzz_($names)\$"
echo "== fuzz: $seconds s for each target =="
ctest --output-on-failure -j "$jobs" -L '^fuzz_run$' -R "^fuzz_($names)_run\$"
