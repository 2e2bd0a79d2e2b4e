#!/usr/bin/env python3
"""Compares the raw tables two copies kept at each turn start and sync point (net_copies.sh with
NET_TABLES=1) and prints, for the first moments where they differ, the record and the byte offset of every differing
32-bit word.
Usage: tables_diff.py GAME_OUT_DIR [COPY_A COPY_B] [SHOWN] [starts] [all]
With "starts" only the turn starts are compared (inside a turn the deciding machine may apply a
result before or after the others' replay: only the sync points after it must agree)."""
import os
import struct
import sys

TABLES = [("master", 424, 16), ("city", 80, 64), ("general", 168, 175)]
# Words every reader clamps and stores back (a city's garrison cap to its capacity, a general's HP
# to his maximum): a copy that drew a screen reading them holds the clamped word a little earlier,
# while the value the game uses is the same. Left out unless "all" is given.
LAZY = {("city", 28), ("general", 64)}


def words(blob, offset, size):
    return struct.unpack_from(f"<{size // 4}i", blob, offset)


def main():
    d = sys.argv[1]
    a = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    b = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    shown = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    starts = "starts" in sys.argv[5:]
    lazy = "all" not in sys.argv[5:]
    # In the order copy A wrote them: the sync points of a turn, then its turn start.
    names = sorted(os.listdir(f"{d}/tables{a}"), key=lambda n: os.stat(f"{d}/tables{a}/{n}").st_mtime_ns)
    for name in names:
        if starts and "_p" in name:
            continue
        other = f"{d}/tables{b}/{name}"
        if not os.path.exists(other):
            continue
        x, y = open(f"{d}/tables{a}/{name}", "rb").read(), open(other, "rb").read()
        if x == y:
            continue
        lines = []
        at = 0
        for table, size, count in TABLES:
            for r in range(count):
                wx, wy = words(x, at, size), words(y, at, size)
                # A master's controller word (+8) is each machine's own.
                diff = [(4 * i, wx[i], wy[i]) for i in range(len(wx))
                        if wx[i] != wy[i] and not (table == "master" and i == 2)
                        and not (lazy and (table, 4 * i) in LAZY)]
                if diff:
                    lines.append(f"  {table} {r}: " + ", ".join(f"+{o}: {p} / {q}" for o, p, q in diff[:12]))
                at += size
        if not lines:
            continue
        print(f"{name}:")
        print("\n".join(lines))
        shown -= 1
        if shown == 0:
            break


main()
