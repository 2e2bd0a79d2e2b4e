#!/usr/bin/env python3
"""Writes the board descriptions content/maps/map003.txt .. map012.txt (the maps 0-2 are drawn by
hand). Each board is a road grid inside a ring: some inner streets are left out (never leaving a
dead end), one street may be shut by a road gate, a ferry link joins two landings, a warp pair joins
two far corners, a bridge and a market street cost no step; cities and venues line the roads.
Every board is checked with the map builder (lr_mapbuild) before it is kept; a board that fails is
drawn again from the next seed.

    python3 content/gen/make_maps.py BUILD/tools/lr_mapbuild [--fresh]

Maps 3, 5, 9, 10 and 12 are kept as shipped (SHIPPED): drawn from an earlier seed, with a venue or
two then moved to a plot that keeps a road cell of its own, which the builder asks for since.
--fresh draws them anew like the others (other boards: the stage tables and saved games change).
Then run make_content.py so the stage tables take the new city sites and start positions."""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS_DIR = os.path.join(HERE, "..", "maps")
VENUES = ["dice", "race", "weapon", "method", "trap", "building", "hospital", "skill", "book", "hotel", "bank",
          "event1", "event2", "draft"]
# Cities a map holds, by map number (the stage tables take as many as the board has).
CITY_COUNTS = [16, 18, 20, 20, 22, 24, 24, 26, 28, 28, 30, 32, 32]
NAMES = ["Lantern Plain", "Twin Rivers", "Cloud Ridge", "Thousand Sails", "Red Grassland", "Green Cliffs",
         "Old Post Road", "Star Basin", "Misty Forest", "Golden Bell Road", "Twin Towers Pass", "Eastern Harbours",
         "The Whole Road"]
DIRS = {(0, 1): "down", (-1, 0): "left", (0, -1): "up", (1, 0): "right"}
# Boards as shipped: map -> (seed, {venue: the plot's bottom-right cell it was moved to}).
SHIPPED = {3: (0, {"hospital": (1, 19)}), 5: (0, {"bank": (13, 4)}), 9: (4, {"hotel": (8, 19)}),
           10: (2, {"event1": (7, 14)}), 12: (14, {"bank": (15, 1), "weapon": (20, 16)})}


def town_frame(size, kind, slots):
    """The "map\\ground" pair drawn for a city's footprint (content/art/board_art.cpp, Towns)."""
    pair = (6 if kind == 3 else 0) + (min(max(size, 1), 2) - 1) * 3 + (min(max(slots, 1), 3) - 1)
    return 2 * pair


class Board:
    def __init__(self, m, rng, moves=None):
        self.m, self.rng = m, rng
        self.moves = moves or {}  # venue name -> (x, y) it stands at instead
        self.cols = rng.choice([28, 30, 30, 32])
        self.rows = rng.choice([26, 28, 30])
        self.road = set()
        self.area = {}        # cell -> owner tag
        self.deco = {}        # cell -> grid character
        self.free1, self.free2 = set(), set()
        self.gate_cells = []
        self.links, self.warps = [], []
        self.lines = []

    # ---- Roads -------------------------------------------------------------------------------------

    def lay_grid(self):
        rng, c, r = self.rng, self.cols, self.rows
        def cuts(lo, hi):
            xs, x = [lo], lo
            while True:
                x += rng.randint(6, 8)
                if x > hi - 5:
                    break
                xs.append(x)
            xs.append(hi)
            return xs
        self.xs, self.ys = cuts(2, c - 3), cuts(2, r - 3)
        for y in self.ys:
            for x in range(self.xs[0], self.xs[-1] + 1):
                self.road.add((x, y))
        for x in self.xs:
            for y in range(self.ys[0], self.ys[-1] + 1):
                self.road.add((x, y))

    def neighbours(self, p, cells=None):
        cells = self.road if cells is None else cells
        x, y = p
        return [(x + dx, y + dy) for dx, dy in DIRS if (x + dx, y + dy) in cells]

    def connected(self, cells):
        if not cells:
            return False
        start = next(iter(cells))
        seen, todo = {start}, [start]
        while todo:
            p = todo.pop()
            for q in self.neighbours(p, cells):
                if q not in seen:
                    seen.add(q)
                    todo.append(q)
        # Links join their two ends.
        for a, b in self.links:
            pass
        return len(seen) == len(cells)

    def segments(self, inner_only=True):
        """Street pieces between two junctions (their inner cells), inner streets only."""
        segs = []
        for y in self.ys[1:-1] if inner_only else self.ys:
            for a, b in zip(self.xs, self.xs[1:]):
                segs.append([(x, y) for x in range(a + 1, b)])
        for x in self.xs[1:-1] if inner_only else self.xs:
            for a, b in zip(self.ys, self.ys[1:]):
                segs.append([(x, y) for y in range(a + 1, b)])
        return segs

    def no_dead_end(self, cells, closed=()):
        open_cells = cells - set(closed)
        for p in open_cells:
            if len(self.neighbours(p, open_cells)) < 2:
                return False
        return True

    def thin_out(self):
        segs = self.segments()
        self.rng.shuffle(segs)
        for seg in segs[: len(segs) // 3]:
            trial = self.road - set(seg)
            if self.no_dead_end(trial) and self.connected(trial):
                self.road = trial

    def choose_gate(self):
        segs = [s for s in self.segments() if all(p in self.road for p in s) and len(s) >= 4]
        self.rng.shuffle(segs)
        for seg in segs:
            if self.no_dead_end(self.road, seg) and self.connected(self.road - set(seg)):
                self.gate_cells = seg
                return

    def junctions(self):
        return {p for p in self.road if len(self.neighbours(p)) >= 3}

    def plain_road(self):
        """Road cells that are no junction, gate, link, warp or free-step cell."""
        special = set(self.gate_cells) | self.free1 | self.free2 | {p for l in self.links for p in l} | \
            {p for w in self.warps for p in w} | self.junctions()
        return [p for p in sorted(self.road) if p not in special]

    def add_free_steps(self):
        rng = self.rng
        straight = [s for s in self.segments(False) if all(p in self.road for p in s) and len(s) >= 5 and
                    not set(s) & set(self.gate_cells)]
        rng.shuffle(straight)
        if straight:  # a market street: costs no step
            seg = straight.pop()
            mid = len(seg) // 2
            self.free2.update(seg[mid - 1: mid + 2])
        if straight:  # a bridge over a stream crossing the road
            seg = straight.pop()
            mid = seg[len(seg) // 2]
            self.free1.add(mid)
            x, y = mid
            horizontal = (x + 1, y) in seg or (x - 1, y) in seg
            for side in (-1, 1):
                for k in range(1, 4):
                    q = (x, y + side * k) if horizontal else (x + side * k, y)
                    if not (0 <= q[0] < self.cols and 0 <= q[1] < self.rows) or q in self.road:
                        break
                    self.deco[q] = "~"

    def add_link(self):
        """Two landings off the ring, top and bottom, joined by a ferry link."""
        rng = self.rng
        top = [(x, self.ys[0]) for x in range(self.xs[0] + 2, self.xs[-1] - 1) if (x, self.ys[0]) in self.plain_road()]
        bottom = [(x, self.ys[-1]) for x in range(self.xs[0] + 2, self.xs[-1] - 1)
                  if (x, self.ys[-1]) in self.plain_road()]
        rng.shuffle(top)
        rng.shuffle(bottom)
        for a in top:
            for b in bottom:
                if abs(a[0] - b[0]) < 6:
                    continue
                ea, eb = (a[0], a[1] - 1), (b[0], b[1] + 1)
                if ea in self.deco or eb in self.deco:
                    continue
                self.road.update([ea, eb])
                self.links.append((ea, eb))
                return

    def add_warp(self):
        cells = self.plain_road()
        a = min(cells, key=lambda p: p[0] + p[1])
        b = max(cells, key=lambda p: p[0] + p[1])
        self.warps.append((a, b))

    # ---- Cities and venues -------------------------------------------------------------------------

    def free_for_area(self, cells):
        for (x, y) in cells:
            if not (0 <= x < self.cols and 0 <= y < self.rows) or (x, y) in self.road or (x, y) in self.deco:
                return False
            # Keep a cell between areas, so no road cell borders two of them.
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in self.area:
                        return False
        return True

    def gate_ok(self, cells):
        plain = set(self.plain_road()) | self.junctions()
        return all(p in plain and p not in self.gate_cells for p in cells)

    def place_areas(self, n_cities):
        rng = self.rng
        spots = []
        for (x, y) in sorted(self.road):
            spots.append((x, y - 1, "below"))   # an area whose bottom row sits above this road
            spots.append((x - 1, y, "right"))   # an area whose right column sits left of this road
        rng.shuffle(spots)
        cities, venues = [], []
        want_venues = list(VENUES)
        rng.shuffle(want_venues)
        for (x, y, side) in spots:
            if len(cities) >= n_cities and not want_venues:
                break
            make_city = len(cities) < n_cities and (not want_venues or rng.random() < 0.65)
            if make_city:
                slots = rng.choice([1, 2, 2, 3, 3])
                if side == "below":
                    kind, size = 0, rng.choice([1, 2])
                    cells = [(x - i, y - j) for i in range(size) for j in range(slots + 1)]
                    gates = [(x, y + 1), (x - 1, y + 1)]
                else:
                    kind, size = 3, max(1, min(slots, 2))
                    cells = [(x - i, y - j) for i in range(size) for j in range(2)]
                    gates = [(x + 1, y), (x + 1, y - 1)]
                if self.free_for_area(cells) and self.gate_ok(gates):
                    for p in cells:
                        self.area[p] = "city"
                    cities.append((x, y, size, kind, slots))
            else:
                cells = [(x - i, y - j) for i in range(2) for j in range(2)]
                gates = [(x, y + 1), (x - 1, y + 1)] if side == "below" else [(x + 1, y), (x + 1, y - 1)]
                if self.free_for_area(cells) and self.gate_ok(gates):
                    for p in cells:
                        self.area[p] = "venue"
                    venues.append((want_venues.pop(), x, y, rng.randint(0, 3)))
        return cities, venues

    def decorate(self):
        rng = self.rng
        for y in range(self.rows):
            for x in range(self.cols):
                p = (x, y)
                if p in self.road or p in self.area or p in self.deco:
                    continue
                near_road = any((x + dx, y + dy) in self.road for dx, dy in DIRS)
                roll = rng.random()
                if roll < (0.04 if near_road else 0.12):
                    self.deco[p] = "T"
                elif roll < (0.05 if near_road else 0.16):
                    self.deco[p] = "M"
        # A pond in the widest empty block.
        best = None
        for a, b in zip(self.xs, self.xs[1:]):
            for c, d in zip(self.ys, self.ys[1:]):
                inner = [(x, y) for x in range(a + 2, b - 1) for y in range(c + 2, d - 1)]
                if inner and all(p not in self.area and p not in self.road for p in inner):
                    if best is None or len(inner) > len(best):
                        best = inner
        if best and len(best) >= 4:
            for p in best[: max(4, len(best) // 2)]:
                self.deco[p] = "~"

    def signs(self):
        out = []
        for p in sorted(self.junctions() - set(self.gate_cells)):
            x, y = p
            free = [(x + dx, y + dy) for dx, dy in DIRS if (x + dx, y + dy) not in self.road]
            free = [q for q in free if 0 <= q[0] < self.cols and 0 <= q[1] < self.rows and q not in self.area]
            if not free:
                continue
            ways = [d for d in DIRS if (x + d[0], y + d[1]) in self.road and (x + d[0], y + d[1]) not in self.gate_cells]
            out.append((x, y, DIRS[self.rng.choice(ways)]))
        return out

    def starts(self):
        cells = [p for p in self.plain_road() if p[1] in (self.ys[0], self.ys[-1]) or p[0] in (self.xs[0], self.xs[-1])]
        corners = [(self.xs[0], self.ys[0]), (self.xs[-1], self.ys[0]), (self.xs[-1], self.ys[-1]), (self.xs[0], self.ys[-1])]
        out = []
        for cx, cy in corners:
            best = min((p for p in cells if p not in out), key=lambda p: abs(p[0] - cx) + abs(p[1] - cy) + 3 * (p in self.area))
            out.append(best)
        return out

    # ---- Writing -------------------------------------------------------------------------------------

    def text(self, n_cities):
        self.lay_grid()
        self.thin_out()
        if self.m % 3 != 0:
            self.choose_gate()
        self.add_free_steps()
        self.add_link()
        self.add_warp()
        cities, venues = self.place_areas(n_cities)
        self.decorate()
        signs = self.signs()
        starts = self.starts()
        width = 32
        out = [f"# Map {self.m}: {NAMES[self.m]}. A road grid inside a ring with {len(cities)} cities, "
               f"drawn by content/gen/make_maps.py.",
               f"size {width} {max(self.rows, 2)}" if self.rows <= 32 else f"size {width} {self.rows}",
               f"used {self.cols} {self.rows}",
               f"camera {starts[0][0]} {starts[0][1]}", "grid"]
        for y in range(self.rows):
            row = ""
            for x in range(self.cols):
                p = (x, y)
                if p in self.free1:
                    row += "+"
                elif p in self.free2:
                    row += "*"
                elif p in self.road:
                    row += "#"
                else:
                    row += self.deco.get(p, ".") if p not in self.area else "."
            out.append(row)
        out.append("end")
        out.append("")
        out.append("# Junction signs")
        out += [f"sign {x} {y} {d}" for x, y, d in signs]
        if self.gate_cells:
            out.append("")
            out.append("# A street shut by a road gate until a master pays to open it")
            out.append("gate 1 " + " ".join(f"{x} {y}" for x, y in self.gate_cells))
        if self.links:
            out.append("")
            out.append("# A ferry between two landings")
            for i, (a, b) in enumerate(self.links):
                out.append(f"link {i + 1} {a[0]} {a[1]} {b[0]} {b[1]}")
        if self.warps:
            out.append("")
            out.append("# Shrines at far corners joined by a warp pair")
            for i, (a, b) in enumerate(self.warps):
                out.append(f"warp {i + 1} {a[0]} {a[1]} {b[0]} {b[1]}")
        out.append("")
        out.append("# Cities: number, bottom-right cell, columns, kind, building slots, town picture")
        out += [f"city {i} {x} {y} {size} {kind} {slots} {town_frame(size, kind, slots)}"
                for i, (x, y, size, kind, slots) in enumerate(cities)]
        out.append("")
        out.append("# Venues on 2 x 2 plots")
        out += [f"venue {name} {self.moves.get(name, (x, y))[0]} {self.moves.get(name, (x, y))[1]} {v}"
                for name, x, y, v in venues]
        out.append("")
        out.append("# Start positions of the free game's four seats")
        facing = ["right", "down", "left", "up"]
        out += [f"start {x} {y} {facing[k]}" for k, (x, y) in enumerate(starts)]
        return "\n".join(out) + "\n", len(cities), len(venues)


def build(mapbuild, m, fresh):
    want = CITY_COUNTS[m]
    shipped = m in SHIPPED and not fresh
    seeds, moves = ([SHIPPED[m][0]], SHIPPED[m][1]) if shipped else (range(200), {})
    for seed in seeds:
        rng = random.Random(m * 1000 + seed)
        text, cities, venues = Board(m, rng, moves).text(want)
        if cities < want or venues < len(VENUES):
            continue
        with tempfile.TemporaryDirectory() as tmp:
            desc = os.path.join(tmp, "map.txt")
            with open(desc, "w", encoding="utf-8") as f:
                f.write(text)
            r = subprocess.run([mapbuild, desc, "--map", os.path.join(tmp, "map.dat")], capture_output=True, text=True)
            if r.returncode != 0:
                continue
        return text, seed
    if shipped:
        raise SystemExit(f"map {m}: the shipped board no longer passes the map builder (try --fresh)")
    raise SystemExit(f"map {m}: no board passed the map builder")


def main():
    if len(sys.argv) < 2 or sys.argv[2:] not in ([], ["--fresh"]):
        raise SystemExit(__doc__)
    for m in range(3, 13):
        text, seed = build(sys.argv[1], m, sys.argv[2:] == ["--fresh"])
        with open(os.path.join(MAPS_DIR, "map%03d.txt" % m), "w", encoding="utf-8") as f:
            f.write(text)
        print(f"map {m}: seed {seed}")


if __name__ == "__main__":
    main()
