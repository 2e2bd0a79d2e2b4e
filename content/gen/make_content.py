#!/usr/bin/env python3
"""Writes the game's UTF-8 text sources under content/text/ from the data in this folder.

Run it after changing world.py, items.py, texts.py or the rules below, and commit its output:
    python3 content/gen/make_content.py
The build only converts the committed sources to Big5; it never runs this script.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
import world  # noqa: E402
import items  # noqa: E402
import texts  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "text")
NGEN = 175
NMASTER = len(world.MASTERS)  # masters 0-11 take part in stages
STORY_MASTERS = 3
STAGES_PER_STORY = 13
MAPS = 13
MAP_WIDTH = 32


def big5_len(s):
    return len(s.encode("cp950"))


def check_field(s, limit, what):
    n = big5_len(s)
    if n > limit:
        raise SystemExit(f"{what}: '{s}' is {n} bytes in Big5, the field holds {limit}")
    if "," in s or "]" in s or "[" in s:
        raise SystemExit(f"{what}: '{s}' holds a comma or bracket")
    return s


def write(rel, lines, header=None):
    path = os.path.join(OUT, *rel.split("\\"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        if header:
            for h in header:
                f.write("// " + h + "\n")
        for line in lines:
            line.encode("cp950")
            if big5_len(line) > 253:
                raise SystemExit(f"{rel}: line too long: {line}")
            f.write(line + "\n")


def row(*cols):
    return "[" + ",".join(str(c) for c in cols) + "]"


# ---------------------------------------------------------------------------------------------
# Item tables

def priced_tables(folder, scale=100):
    """The tables whose price and stock a stage may override, with prices scaled by scale %."""
    def price(p):
        return p * scale // 1000 * 10
    b = items.BUILDINGS
    write(folder + "buildingdata.txt",
          [row(i, check_field(r[0], 7, "building name"), r[1], price(r[2]), r[3], 0, 0, 0,
               check_field(r[4], 63, "building text")) for i, r in enumerate(b)],
          ["建築資料：編號，名稱，等級，藍圖價格，存量，保留，保留，保留，說明"])
    lines = []
    for i, r in enumerate(items.WEAPONS):
        name, cost, stock, tier, hp, force, intel, t0, t1, t2, text = r
        bonus = [k for k, v in enumerate((hp, force, intel, t0, t1, t2)) if v > 0][:3]
        bonus += [-1] * (3 - len(bonus))
        lines.append(row(i, check_field(name, 7, "weapon name"), price(cost), stock, tier, hp, force, intel,
                         t0, t1, t2, *bonus, check_field(text, 63, "weapon text")))
    write(folder + "weapondata.txt", lines,
          ["兵器：編號，名稱，價格，存量，等級，體力，武力，智力，步兵，弓兵，騎兵，卡片加成三項，說明"])
    write(folder + "trap.txt",
          [row(i, check_field(r[0], 7, "trap name"), price(r[1]), r[2], 0, 0, r[3], r[4], 0,
               check_field(r[5], 31, "trap text")) for i, r in enumerate(items.TRAPS)],
          ["陷阱：編號，名稱，價格，存量，保留，保留，攻城威力，可用方(1攻 2守 3皆可)，保留，說明"])
    hdr = ["計策卡：編號，名稱，類型，棋盤使用，目標，不讀，保留，保留，價格，存量，電腦機率，體力，智力，專屬，保留，說明"]
    write(folder + "trickdata1.txt",
          [row(i, check_field(r[0], 11, "card name"), r[1], r[2], r[3], 0, 0, 0, price(r[4]), r[5], r[6], r[7],
               r[8], 0, 0, check_field(r[9], 47, "card text")) for i, r in enumerate(items.METHODS)], hdr)
    write(folder + "trickdata2.txt",
          [row(i, check_field(r[0], 11, "card name"), r[1], 0, -1, 0, 0, 0, price(r[2]), r[3], r[4], r[5],
               r[6], r[7], 0, check_field(r[8], 47, "card text")) for i, r in enumerate(items.WAR_METHODS)],
          hdr)


STUDY_HEADER = "：序號，名稱，價格，權重，組別(0常見 1稀有)，種類，最少增加，最多增加"


def study_tables():
    """The bookstore's and the skill store's tables (names at most 11 bytes in Big5)."""
    write("data\\bookstore.txt",
          [row(i, check_field(r[0], 11, "book name"), *r[1:]) for i, r in enumerate(items.BOOKS)],
          ["書店的書" + STUDY_HEADER + "(0智力 1步兵 2弓兵 3騎兵)"])
    write("data\\kongfu.txt",
          [row(i, check_field(r[0], 11, "skill name"), *r[1:]) for i, r in enumerate(items.KONGFU)],
          ["武館的武藝" + STUDY_HEADER + "(0體力上限 1武力)"])


def study_overrides(folder, scale):
    """A stage's own study prices (scaled by scale %) and weights."""
    for name, table in (("bookstore.txt", items.BOOKS), ("kongfu.txt", items.KONGFU)):
        write(folder + name, [row(i, r[1] * scale // 1000 * 10, r[2]) for i, r in enumerate(table)],
              ["本關的學費與權重：序號，價格，權重"])


def item_tables():
    b = items.BUILDINGS
    priced_tables("data\\")
    write("data\\building.txt",
          [row(i, r[5], r[6], r[7], r[8], r[9], r[10], r[11]) for i, r in enumerate(b)],
          ["建築規則：編號，作用對象(1己方 2對手)，範圍，影響目標(0地面 1標記 2城市)，圖框，疊色位元，群組，音效"])
    write("data\\buildingpower.txt", [row(i, r[12]) for i, r in enumerate(b)],
          ["建築對電腦的價值：編號，價值"])
    # Buildings that act on road cells play the hit animation (frames 0-7) when a master stops
    # in their reach, so their picture runs have animation frames; the others one still frame.
    write("map\\data\\citybuilding.txt", [row(i, 1 if r[7] in (0, 1) else 0, r[10]) for i, r in enumerate(b)],
          ["建築圖框：編號，動畫張數，群組"])
    study_tables()
    write("data\\genskill.txt",
          [row(i, check_field(r[0], 7, "skill name"), check_field(r[1], 63, "skill text"))
           for i, r in enumerate(items.SKILLS)], ["特技：編號，名稱，說明"])

    # Weights of the items a master may be dealt at the start of an online game.
    bp = [f"{k},{6 - items.BUILDINGS[k][1]}" for k in range(47) if items.BUILDINGS[k][1] <= 2][:30]
    m1 = [f"{k},{max(1, items.METHODS[k][5])}" for k in range(40) if items.METHODS[k][1] == 0 or k in (6, 34, 35, 36)]
    m2 = [f"{k},{items.WAR_METHODS[k][3]}" for k in range(39)]
    tr = [f"{k},{items.TRAPS[k][2]}" for k in range(24)]
    write("data\\masterstart.txt",
          ["blueprint[" + ",".join(bp) + "]", "method1[" + ",".join(m1) + "]",
           "method2[" + ",".join(m2) + "]", "trap[" + ",".join(tr) + "]"],
          ["開局配發：每行一個關鍵字，括號內是成對的編號與權重"])


# ---------------------------------------------------------------------------------------------
# Generals

def make_general_names(rng):
    names = [m[0] for m in world.MASTERS]
    used = set(names)
    while len(names) < NGEN:
        s = rng.choice(world.SURNAMES)
        g = rng.choice(world.GIVEN) + rng.choice(world.GIVEN + world.GIVEN2)
        n = s + g
        if n in used or g[0] == g[1]:
            continue
        used.add(n)
        names.append(n)
    return names


# Character archetypes: hp, force, int, troop skills (0 foot, 1 bow, 2 horse), per-level gains
ARCHETYPES = [
    # name, hp, force, int, t0, t1, t2, skills they tend to have
    ("猛將", 170, 150, 50, 120, 70, 110, [13, 14, 15, 16, 17, 18, 19]),
    ("謀士", 110, 50, 150, 60, 90, 50, [2, 3, 4, 5, 22, 27, 33]),
    ("弓將", 140, 110, 80, 70, 140, 80, [21, 23, 26, 29]),
    ("騎將", 160, 130, 60, 80, 70, 150, [20, 21, 24, 25]),
    ("內政", 120, 60, 120, 80, 60, 60, [0, 3, 4, 5, 9, 10, 11, 12, 31, 33]),
    ("遊俠", 150, 120, 90, 100, 100, 100, [1, 6, 7, 8, 28, 30, 32, 34]),
]


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def make_generals(rng):
    names = make_general_names(rng)
    gens = []
    for g in range(NGEN):
        star = g < NMASTER
        arch = ARCHETYPES[world.MASTER_BUILD[g][0] if star else g % len(ARCHETYPES)]
        def stat(base):
            v = base + rng.randint(-30, 30) + (25 if star else 0)
            return clamp(v, 20, 195)
        hp = clamp(arch[1] + rng.randint(-20, 20) + (20 if star else 0), 80, 200)
        force, intel = stat(arch[2]), stat(arch[3])
        troops = [stat(arch[4]), stat(arch[5]), stat(arch[6])]
        skill = world.MASTER_BUILD[g][1] if star else rng.choice(arch[7])
        skill_level = 1 if star else rng.randint(1, 6)
        personality = world.MASTERS[g][3] if star else rng.randint(0, 11)
        attacks = rng.sample(range(55), 3)
        if force < 90:
            attacks[2] = -1
        chances = [rng.randint(8, 25), rng.randint(5, 18), rng.randint(3, 10) if attacks[2] >= 0 else 0]
        thresholds = [clamp(24 - t // 10 + rng.randint(-2, 2), 6, 24) for t in troops]
        gens.append(dict(
            name=check_field(names[g], 11, "general name"), portrait=g,
            figure=g if g < 16 else 16 + g % 16, lord=1 if star else 0, personality=personality,
            owner=16, place=-2, weapon=-1, skill=skill, skill_level=skill_level, hp=hp,
            hp_gain=rng.randint(2, 6) if not star else 5, flee=rng.randint(10, 40),
            force=force, force_gain=rng.randint(1, 5), intel=intel, intel_gain=rng.randint(1, 5),
            troops=troops, troop_gains=[rng.randint(1, 4) for _ in range(3)],
            own_method=-1, own_war=-1, attacks=attacks, chances=chances, thresholds=thresholds,
            affinity=[rng.choice((1, 1, 2, 2, 3)) for _ in range(7)]))
    # The exclusive duel cards belong to three heroes.
    for card, g in ((13, 12), (14, 13), (15, 14)):
        gens[g]["own_war"] = card
    for m in range(NMASTER):
        gens[m]["affinity"] = [0 if k == m else 3 for k in range(7)]
    return gens


def general_row(i, g):
    t, tg = g["troops"], g["troop_gains"]
    a, c = g["attacks"], g["chances"]
    return row(i, g["name"], g["portrait"], g["figure"], g["lord"], g["personality"], g["owner"],
               g["place"], g["weapon"], g["skill"], g["skill_level"], g["hp"], g["hp_gain"], g["flee"],
               g["force"], g["force_gain"], g["intel"], g["intel_gain"], t[0], tg[0], t[1], tg[1], t[2],
               tg[2], g["own_method"], g["own_war"], a[0], c[0], a[1], c[1], a[2], c[2],
               *g["thresholds"], *g["affinity"])


GENERAL_HEADER = ["武將：編號，名稱，頭像，戰鬥圖，主將，性格，主公，所在(-1隊伍 -2後備 0起城市)，兵器，特技，特技等級，"
                  "體力，升級體力，逃跑值，武力，升級武力，智力，升級智力，步兵，升級，弓兵，升級，騎兵，升級，",
                  "專屬計策，專屬戰策，必殺技與機率三組，步弓騎衝鋒值，對主公0至6的疏離度"]


# ---------------------------------------------------------------------------------------------
# Maps, stages and the per-stage tables

# The board descriptions of the map builder; LR_MAP_DESCRIPTIONS points elsewhere.
MAP_DESCRIPTIONS = os.environ.get("LR_MAP_DESCRIPTIONS") or os.path.join(os.path.dirname(__file__), "..", "maps")
FACINGS = {"down": 0, "left": 1, "up": 2, "right": 3}


def read_map_description(m):
    """Cities, start positions and gates of the board description of map m, or None without one."""
    path = os.path.join(MAP_DESCRIPTIONS, "map%03d.txt" % m)
    if not os.path.exists(path):
        return None
    cities, starts, gates, used = {}, [], [], None
    for line in open(path, encoding="utf-8"):
        words = line.split("#")[0].split()
        if not words:
            continue
        if words[0] in ("size", "used") and len(words) >= 3:
            used = (int(words[1]), int(words[2])) if words[0] == "used" or used is None else used
        elif words[0] == "city":
            cid, x, y, _, kind, slots = (int(w) for w in words[1:7])
            cities[cid] = (x, y, slots, kind)
        elif words[0] == "start":
            f = words[3]
            starts.append((int(words[1]), int(words[2]), FACINGS[f] if f in FACINGS else int(f)))
        elif words[0] == "gate":
            gates.append(int(words[1]))
    return dict(cities=[cities[k] for k in sorted(cities)], starts=starts, gates=gates, used=used or (MAP_WIDTH, MAP_WIDTH))


# The map overview's surface ("interface\\mapview%.2d" frame 0) and the cell step its marks are drawn for.
OVERVIEW_SIZE, OVERVIEW_STEP = (570, 420), (18, 9)


def mapview_lines(m):
    """Style, position of cell 0 and step of the overview of map m, the board centred on the surface."""
    desc = read_map_description(m)
    cols, rows = desc["used"] if desc else (MAP_WIDTH, MAP_WIDTH)
    sx, sy = OVERVIEW_STEP
    width = sx * (cols + rows - 2) // 2 + sx
    height = sy * (cols + rows - 2) // 2 + sy
    x0 = (OVERVIEW_SIZE[0] - width) // 2 + sx * (rows - 1) // 2
    y0 = (OVERVIEW_SIZE[1] - height) // 2 + 4
    return [f"[style,{m % 2}]", f"[origin,{x0},{y0}]", f"[step,{sx},{sy}]"]


def map_sites(m):
    """City sites of map m: (x, y, slotCount, cityKind).

    Taken from the board description content/maps/mapNNN.txt when there is one; otherwise laid
    around a ring road on a 32-wide map, for the board that is still to be drawn."""
    desc = read_map_description(m)
    if desc:
        return desc["cities"]
    n = [16, 18, 20, 20, 22, 24, 24, 26, 28, 28, 30, 32, 32][m]
    sites = []
    per_side = (n + 3) // 4
    lo, hi = 3, MAP_WIDTH - 5
    step = (hi - lo) // per_side
    for k in range(n):
        side, j = divmod(k, per_side)
        t = lo + 1 + j * step
        if side == 0:
            x, y, kind = t, lo, 0
        elif side == 1:
            x, y, kind = hi, t, 3
        elif side == 2:
            x, y, kind = hi - j * step - 1, hi, 0
        else:
            x, y, kind = lo, hi - j * step - 1, 3
        sites.append((x, y, 1 + (k * 7 + m) % 3, kind))
    return sites


def map_starts(m, count):
    """Start cells and facings for count masters: the description's starts in turn, else cells on
    the ring road beside cities spread round the board."""
    desc = read_map_description(m)
    if desc and desc["starts"]:
        return [desc["starts"][k % len(desc["starts"])] for k in range(count)]
    sites = map_sites(m)
    out = []
    for k in range(count):
        x, y, _, kind = sites[(k * len(sites)) // count]
        out.append((x + 1, y, k % 4) if kind == 0 else (x, y + 1, k % 4))
    return out


def stage_plan(stage):
    """(map, seated masters with the human first or None, human master or -1, free flag)."""
    if stage >= 39:
        return stage - 39, list(range(7)), -1, True
    story, j = divmod(stage, STAGES_PER_STORY)
    rivals = [m for m in range(NMASTER) if m != story]
    rng = random.Random(1000 + stage)
    n_rivals = 1 if j < 2 else (2 if j < 6 else 3)
    others = rng.sample(rivals, n_rivals)
    # Each story master's run starts on his own map; every map serves three story stages.
    return (story + j) % MAPS, [story] + others, story, False


def assign_stage(stage, gens_base, rng):
    """Per stage: generals' owners and places, city owners and garrisons, master start values."""
    mp, masters, human, free = stage_plan(stage)
    gens = [dict(g) for g in gens_base]
    for g in gens:
        g["owner"], g["place"], g["weapon"], g["lord"] = 16, -2, -1, 0
    sites = map_sites(mp)
    n = len(sites)
    city_owner = [-1] * n
    garrison = [[] for _ in range(n)]
    pool = list(range(NMASTER, NGEN))
    rng.shuffle(pool)
    difficulty = 0 if free else stage % STAGES_PER_STORY
    per_master_cities = 2 if free else (2 if difficulty < 4 else 3)
    # Leave at least two cities without a lord on small maps.
    per_master_cities = max(1, min(per_master_cities, (n - 2) // len(masters)))
    order = list(range(n))
    rng.shuffle(order)
    # Rivals start stronger as the story goes on; at least two cities stay without a lord.
    counts = [per_master_cities + (0 if (m == human or free) else difficulty // 3) for m in masters]
    while sum(counts) > n - 2 and max(counts) > 1:
        counts[counts.index(max(counts))] -= 1
    for mi, m in enumerate(masters):
        gens[m]["owner"], gens[m]["place"], gens[m]["lord"] = m, -1, 1
        cities = [order.pop() for _ in range(counts[mi])]
        party = [pool.pop() for _ in range(3 if m == human or free else 3 + difficulty // 4)]
        for g in party:
            gens[g]["owner"], gens[g]["place"] = m, -1
        for g in [pool.pop() for _ in range(1)]:
            gens[g]["owner"], gens[g]["place"] = m, -2
        for c in cities:
            city_owner[c] = m
            for _ in range(2 if difficulty < 6 else 3):
                g = pool.pop()
                gens[g]["owner"], gens[g]["place"] = m, c
                garrison[c].append(g)
    for mi, g in enumerate(gens):
        if g["owner"] != 16 and g["place"] == -1 and rng.random() < 0.35:
            g["weapon"] = rng.randint(0, 19)
    # Strongest first at the head of each garrison.
    for c in range(n):
        garrison[c].sort(key=lambda g: -gens[g]["force"])
    return mp, masters, human, free, gens, sites, city_owner, garrison


# Buildings a computer master's city may start with in an account game.
COMPUTER_CITY_BUILDINGS = [0, 1, 4, 6, 7, 9, 10, 11, 12, 14, 17]


def computer_cities(stage, sites, devs):
    """The cities the computer master of an account game on this free stage starts with: a quarter
    of the map's cities (at least two) spread round the board, each with one or two generals,
    soldiers within its capacity and buildings within its slots."""
    rng = random.Random(stage * 104729 + 3)  # its own draws: the other tables stay as they are
    n = len(sites)
    count = max(2, n // 4)
    offset = rng.randrange(n // count)
    lines = []
    for k in range(count):
        c = (k * n) // count + offset
        slots = sites[c][2]
        soldiers = (devs[c] // 5) * rng.randint(4, 8) // 10 // 10 * 10
        built = rng.sample(COMPUTER_CITY_BUILDINGS, rng.randint(1, slots)) if slots else []
        lines.append(row(c, soldiers, rng.randint(1, 2), *(built + [-1] * (3 - len(built)))))
    return lines


def stage_tables(stage, gens_base):
    rng = random.Random(stage * 7919 + 17)
    mp, masters, human, free, gens, sites, owner, garrison = assign_stage(stage, gens_base, rng)
    d = "stagetxt\\%03d\\" % stage
    difficulty = 0 if free else stage % STAGES_PER_STORY

    lines = []
    for m in masters:
        name, fame, luck, _, _ = world.MASTERS[m]
        rival = m != human
        cash = 30000 + (difficulty * 2500 if rival and not free else 0)
        soldiers = 3000 + (difficulty * 300 if rival and not free else 0)
        controller = 0 if m == human else 2
        rel = [50] * 7
        lines.append(row(m, controller, 1, 0, m, fame, luck, cash, soldiers, *rel))
    write(d + "master.txt", lines,
          ["主公：編號，控制(0玩家 2電腦)，參戰，保留，本人武將，名聲，運氣，金錢，兵力，對主公0至6的關係"])
    if free:
        # A network game on this map reads its masters' start values here, one line per master
        # in master order; masters the stage does not seat start empty.
        net = []
        for m in range(16):
            if m in masters:
                _, fame, luck, _, _ = world.MASTERS[m]
                net.append(row(m, fame, luck, 30000, 3000))
            else:
                net.append(row(m, 0, 0, 0, 0))
        write("data\\stage%d.txt" % stage, net, ["網路對戰主公：編號，名聲，運氣，金錢，兵力"])

    cards = [k for k in range(40) if items.METHODS[k][1] == 0][:30]
    mlines, tlines, blines = [], [], []
    for m in masters:
        hand = rng.sample(cards, 3) + [-1] * 7
        war = rng.sample(range(39), 3) + [-1] * 7
        mlines.append(row(m, *hand, *war))
        tlines.append(row(m, *(rng.sample(range(0, 24, 3), 2) + [-1] * 8)))
        low = [k for k in range(47) if items.BUILDINGS[k][1] <= 1]
        blines.append(row(m, *(rng.sample(low, 3) + [-1] * 17)))
    write(d + "mastermethod.txt", mlines, ["主公計策卡：編號，十張計策卡，十張戰策卡"])
    write(d + "mastertrap.txt", tlines, ["主公陷阱：編號，十個陷阱"])
    write(d + "masterblueprint.txt", blines, ["主公藍圖：編號，二十張藍圖"])

    starts = map_starts(mp, len(masters))
    pos = [(m, *starts[k]) for k, m in enumerate(masters)]
    write(d + "masterpos.txt", [row(*p) for p in pos], ["主公位置：編號，X，Y，方向(0下 1左 2上 3右)"])
    write("stage\\%03d\\masterpos.txt" % stage,
          [row(k, p[1], p[2], p[3]) for k, p in enumerate(pos[:4])], ["座位起點：序號，X，Y，方向"])

    write(d + "citystatic.txt", [row(i, *s) for i, s in enumerate(sites)],
          ["城市位置：編號，X，Y，建築格數，城市圖樣"])
    clines, devs = [], []
    names = world.CITY_NAMES
    base = (mp * 5) % len(names)
    for i, s in enumerate(sites):
        name = check_field(names[(base + i) % len(names)], 7, "city name")
        # Cities grow richer as the story goes on; lords hold the richer ones.
        dev = 6000 + rng.randint(0, 8) * 1000 + (4000 if owner[i] >= 0 else 0) + difficulty * 1500
        cap = dev // 5
        soldiers = cap * (rng.randint(3, 6)) // 10 if owner[i] >= 0 else cap // 5
        ctype = (i + mp) % 3
        bl = [-1, -1, -1]
        if owner[i] >= 0 and s[2] >= 1 and rng.random() < 0.5:
            bl[0] = rng.choice([0, 4, 6, 9, 11, 14, 17])
        gar = garrison[i] + [-1] * (5 - len(garrison[i]))
        clines.append(row(i, name, owner[i], ctype, dev, soldiers, 0, *bl, *gar))
        devs.append(dev)
    if free:
        write("stage\\%04dnpccity.txt" % stage, computer_cities(stage, sites, devs),
              ["帳號對戰中電腦主公的城池：城市，兵力，駐守武將數，三格建築(-1無)"])
    desc = read_map_description(mp)
    if desc and desc["gates"]:
        # Opening a gate costs more as the story goes on and hands over no city.
        write("stage\\%03d\\openroadcity.txt" % stage,
              [row(g, -1, 3000 + 500 * difficulty, -1) for g in desc["gates"]],
              ["打通關卡：關卡編號，交出的城市(-1無)，價格，建築(-1無)"])
    write(d + "city.txt", clines,
          ["城市：編號，名稱，主公，類型(0步 1弓 2騎)，發展，兵力，不讀，三格建築，五名駐守武將"])
    write(d + "general.txt", [general_row(i, g) for i, g in enumerate(gens)], GENERAL_HEADER)
    # A stage won by taking a city names one a rival holds (else one without a lord), never the
    # player's own, which would end the stage at once.
    rival_cities = [c for c in range(len(sites)) if owner[c] >= 0 and owner[c] != human]
    free_cities = [c for c in range(len(sites)) if owner[c] < 0]
    target_city = (rival_cities or free_cities or [0])[rng.randrange(len(rival_cities or free_cities or [0]))]
    if not free and difficulty >= 8:
        # Late in the story the markets are dearer: the stage's own prices.
        priced_tables(d, 100 + 5 * (difficulty - 7))
        study_overrides(d, 100 + 5 * (difficulty - 7))
    return mp, masters, human, free, target_city, len(free_cities)


# ---------------------------------------------------------------------------------------------

def main():
    rng = random.Random(20261217)
    item_tables()
    gens = make_generals(rng)
    # The base table: the free-game cast of map 0 (stage 39) decides owners and places.
    _, _, _, _, g39, _, _, _ = assign_stage(39, gens, random.Random(39 * 7919 + 17))
    write("data\\general.txt", [general_row(i, g) for i, g in enumerate(g39)], GENERAL_HEADER)
    plans = {}
    for stage in range(52):
        plans[stage] = stage_tables(stage, gens)
    texts.write_all(write, row, plans, gens, map_sites)
    for m in range(MAPS):
        write("map\\data\\mapview%03d.txt" % m, mapview_lines(m), ["地圖總覽：樣式；零號格原點；格距"])


if __name__ == "__main__":
    main()
