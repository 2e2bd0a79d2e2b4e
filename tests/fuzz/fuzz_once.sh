#!/bin/sh
# One libFuzzer run: fuzz_once.sh PROGRAM SECONDS WORK_DIR CORPUS_DIR
# New inputs go to WORK_DIR/corpus (the corpus in the repository is only read); a crash input is
# written to WORK_DIR/crash-* and the run fails. Copy a crash input that a fix mends to
# tests/fuzz/crashes/<name>/ so every later build replays it.
set -eu
program=$1 seconds=$2 work=$3 corpus=$4
mkdir -p "$work/corpus"
exec "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$corpus"
