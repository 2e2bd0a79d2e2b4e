#!/usr/bin/env bash
# The long network games of copies of the real program (run by hand, a few minutes): two, three and
# four machines for 100 turns each, and the same with a client, the server or one of two players
# killed half-way. With NET_BRIDGE set (see net_copies.sh) every game plays through a bridge server.
# Usage: net_copies_long.sh GAME_DIR OUT_DIR
set -euo pipefail
here=$(dirname "$0")
bash "$here/net_copies.sh" "$1" "$2" 2:100 3:100 4:100 4:100:3:50 4:100:0:50 2:100:1:30
