#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and its content into build/game/ and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
# Only the program and its content; ./test.sh builds the test programs into the same folder.
LR_BUILD_TARGET=game "$top/scripts/build.sh" build
if [ -x "$top/build/game/lanternroad" ]; then
  cd "$top/build/game" && exec ./lanternroad "$@"
else
  echo "Built build/game/; the program entry is not part of this build yet."
fi
