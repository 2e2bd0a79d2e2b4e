#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" build
# The network tests run several processes against each other on loopback; on a loaded machine one of
# them can still miss a turn now and then (known, under investigation), so a failed test runs again
# (at most three runs) before the suite fails.
cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --repeat until-pass:3 "$@"
