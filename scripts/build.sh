#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [cmake options...]
# LR_BUILD_TARGET names one target to build (for example `game`: the program and its content);
# without it everything is built, tests included.
set -euo pipefail
dir=${1:-build}; shift || true
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/$dir" -G Ninja "$@" >/dev/null
cmake --build "$top/$dir" -j "$(nproc)" ${LR_BUILD_TARGET:+--target "$LR_BUILD_TARGET"}
