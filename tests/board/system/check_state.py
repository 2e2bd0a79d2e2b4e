#!/usr/bin/env python3
"""Checks the game state a headless run wrote when its game was set up."""
import sys

path, kind = sys.argv[1], sys.argv[2]
blocks = []
for line in open(path):
    words = line.split()
    if not words:
        continue
    if words[0] == "game":
        blocks.append({"label": words[1], "objects": [], "cells": {}, "masters": {}})
    elif words[0] == "state":
        blocks[-1]["state"] = dict(zip(words[1::2], map(int, words[2::2])))
    elif words[0] == "seats":
        blocks[-1]["seats"] = list(map(int, words[1:]))
    elif words[0] == "board":
        blocks[-1]["board"] = dict(zip(words[1::2], map(int, words[2::2])))
    elif words[0] == "master":
        blocks[-1]["masters"][int(words[1])] = dict(zip(words[2::2], map(int, words[3::2])))
    elif words[0] == "object":
        blocks[-1]["objects"].append(dict(zip(words[2::2], map(int, words[3::2]))))
    elif words[0] == "cell":
        blocks[-1]["cells"][int(words[1])] = int(words[3])

def fail(msg):
    print(f"{kind}: {msg}")
    sys.exit(1)

if len(blocks) != 1:
    fail(f"{len(blocks)} games set up, expected one")
g = blocks[0]
s, seats, b = g["state"], g["seats"], g["board"]
width = b["width"]
if kind == "story":
    if g["label"] != "story" or s["story"] != 1 or s["master"] != 1 or s["stage"] != 13:
        fail(f"story game for master 1 at stage 13 expected, got {s}")
    if seats[3] != 1:
        fail(f"the human master sits in seat 3: {seats}")
    if g["masters"][1]["controller"] != 0:
        fail("the chosen master is not the local human")
else:
    # The set-up screen's choice: kings 4, 5 and 6 in seats 1, 2 and 4, arranged by the game's
    # start with the player's king (seat 1) last, map 3 and its win line "fame 300".
    if s["story"] != 0 or s["stage"] != 42 or s["map"] != 3:
        fail(f"free game on map 3 (stage 42) expected, got {s}")
    if seats != [-1, 6, 5, 4]:
        fail(f"free-game seats {seats}, expected [-1, 6, 5, 4]")
    if (s["victoryKind"], s["victoryParam"]) != (2, 300):
        fail(f"victory condition {s['victoryKind']} {s['victoryParam']}, expected the chosen line 2 300")
    if g["masters"][4]["controller"] != 0:
        fail("king 4 (seat 1) is not the local human")
if not 0 <= s["turnSeat"] < 4 or seats[s["turnSeat"]] < 0:
    fail("the turn is on an empty seat")
if b["picture"] <= 0:
    fail("the board picture did not load")

objs = g["objects"]
pieces = [o for o in objs if o["kind"] == 4]
seated = [m for m in seats if m >= 0]
if sorted(o["frame"] for o in pieces) != sorted(seated):
    fail(f"pieces {[o['frame'] for o in pieces]} do not match the seats {seats}")
for o in pieces:
    if o["cell"] != g["masters"][o["frame"]]["cell"]:
        fail(f"piece of master {o['frame']} is not on his cell")
    if g["cells"].get(o["cell"], -1) < -1:
        fail("piece off the map")
cities = [o for o in objs if o["kind"] == 0]
if not cities or any(o["city"] < 0 for o in cities):
    fail("city objects without their city")
for o in cities:
    if g["cells"].get(o["cell"]) != 100 + o["city"]:
        fail(f"city {o['city']} cell not marked")
for o in objs:
    if o["kind"] == 3 and g["cells"].get(o["cell"]) != o["frame"] // 4:
        fail(f"venue at {o['cell']} not marked with kind {o['frame'] // 4}")
markers = [o for o in objs if o["kind"] == 5]
if not markers or any(g["cells"].get(o["cell"], -1) < 100 for o in markers):
    fail("road markers missing or off the city roads")
# Draw order: within one column, rows never go back.
last = {}
for o in objs:
    col, row = o["cell"] % width, o["cell"] // width
    if row < last.get(col, -1):
        fail(f"object at column {col} row {row} drawn after row {last[col]}")
    last[col] = row
print(f"{kind}: {len(objs)} objects, seats {seats}, stage {s['stage']}: state checked")
