#!/usr/bin/env python3
"""Counts the include arrows among the board's files and those that run back up.

An arrow is one file of board/ naming another file of board/ in an #include (a .cpp and its own
header count as one file). The board's rooms, lowest first:
  root state and small services (board/*.h|cpp but the program) < map < rules < events, cards, computer < turn
  < screens < program (board/program.*, lanternroad_main, game_setup, self_play,
  board_links, state_dump)
An arrow runs back up when a lower room's file includes a higher room's. Usage:
  scripts/include_arrows.py [REPO] [--list]
"""
import os
import re
import sys

ORDER = {"root": 0, "map": 1, "rules": 2, "events": 3, "cards": 3, "computer": 3, "turn": 4, "screens": 5,
         "program": 6}
PROGRAM = {"program", "lanternroad_main", "game_setup", "self_play", "board_links", "state_dump"}


def module(path):
    base = os.path.splitext(path)[0]
    return base


def room(mod):
    parts = mod.split("/")
    if len(parts) == 2:
        return "program" if parts[1] in PROGRAM else "root"
    return parts[1]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    repo = args[0] if args else os.getcwd()
    include = re.compile(r'^\s*#\s*include\s+"(board/[^"]+)"', re.M)
    arrows = set()
    for dirpath, _, files in os.walk(os.path.join(repo, "board")):
        for f in files:
            if not f.endswith((".h", ".cpp", ".cxx", ".inl")):
                continue
            path = os.path.relpath(os.path.join(dirpath, f), repo)
            src = module(path)
            with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as fh:
                for target in include.findall(fh.read()):
                    dst = module(target)
                    if dst != src:
                        arrows.add((src, dst))
    back = sorted((a, b) for a, b in arrows if ORDER[room(a)] < ORDER[room(b)])
    print(f"arrows {len(arrows)}, back up {len(back)}")
    if "--list" in sys.argv:
        for a, b in back:
            print(f"  {a} ({room(a)}) -> {b} ({room(b)})")


if __name__ == "__main__":
    main()
