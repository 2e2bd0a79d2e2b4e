// The field war model: whole seeded battles with their invariants after every step, the troops of
// small cities, mines, the tactics one by one and the computer's wish to play them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "battles/field/field_war_model.h"

namespace {

constexpr int32_t CONTROL_COMPUTER_FOR_TEST = 2;  // the records' controller word: the computer

// A seeded draw of the game's shape (0 for n = 0), counting its calls.
struct TestDraw {
  std::mt19937 gen;
  int calls = 0;
  explicit TestDraw(uint32_t seed) : gen(seed) {}
  int32_t operator()(uint32_t n) {
    ++calls;
    return n == 0 ? 0 : static_cast<int32_t>(gen() % n);
  }
};

FieldGeneral Leader(int32_t general, int onField, int32_t force, int32_t wits) {
  FieldGeneral g;
  g.general = general;
  g.onField = onField;
  g.hp = g.maxHp = 150;
  g.force = force;
  g.intelligence = wits;
  g.personality = 3;
  g.charge[0] = 13;
  g.charge[1] = 10;
  g.charge[2] = 12;
  return g;
}

FieldWarInput Input(int attackerOnField, int defenderOnField, int32_t citySoldiers, int terrain, int network) {
  FieldWarInput in;
  in.terrain = terrain;
  in.network = network;
  in.sides[0].soldiers = 1000;
  in.sides[1].soldiers = citySoldiers;
  in.sides[0].leader = Leader(10, attackerOnField, 120, 90);
  in.sides[1].leader = Leader(20, defenderOnField, 100, 140);
  in.sides[1].blocks[0] = 2;
  in.sides[1].blocks[1] = 5;
  in.sides[1].blocks[2] = 3;
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 7; ++i) in.sides[s].pool[i] = 10 * (s + 1) + i;
    for (int i = 0; i < 8; ++i) in.sides[s].cards[i] = 16 + (i * 2 + s) % 15;
  }
  return in;
}

// Notes the tactics played in a step.
struct TacticLog : FieldWarView {
  std::vector<int32_t> played;
  int strikes = 0, clashes = 0, explosions = 0;
  void Tactic(int, int32_t card, int32_t) override { played.push_back(card); }
  void Strike(int, int, int32_t) override { ++strikes; }
  void Clash(int) override { ++clashes; }
  void Exploding(const std::vector<int>& c) override { explosions += static_cast<int>(c.size()); }
};

struct BattleRow {
  const char* name;
  int attackerOnField, defenderOnField;
  int32_t citySoldiers;
  int terrain, network;
};

class SeededBattles : public ::testing::TestWithParam<BattleRow> {};

// Many seeds of each set-up run to their end; after every step the kind totals equal the troops,
// the occupant lists match the units' cells, and a side's soldiers rise only in a step that played
// a refilling tactic (22, 23, 24).
TEST_P(SeededBattles, RunToTheirEndWithTheInvariantsHeld) {
  const BattleRow& row = GetParam();
  int clashes = 0, strikes = 0, explosions = 0, tactics = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    FieldWarInput in = Input(row.attackerOnField, row.defenderOnField, row.citySoldiers, row.terrain, row.network);
    TestDraw draw(seed);
    FieldWarModel m;
    TacticLog log;
    m.SetView(&log);
    m.IntelligenceOf = [](int32_t g) { return 60 + g; };
    m.CanUse = [](int32_t g, int32_t card) { return (g + card) % 3 != 0; };
    m.Setup(in, std::ref(draw));
    ASSERT_EQ(m.CheckInvariants(), "") << "seed " << seed;
    m.Deploy();
    ASSERT_EQ(m.CheckInvariants(), "") << "seed " << seed << " deployed";
    int32_t before[2] = {m.PositionSoldiers(0), m.PositionSoldiers(1)};
    while (!m.Over()) {
      log.played.clear();
      m.Step();
      const std::string broken = m.CheckInvariants();
      ASSERT_EQ(broken, "") << "seed " << seed << " step " << m.stepCount;
      for (int p = 0; p < 2; ++p) {
        const int32_t now = m.PositionSoldiers(p);
        bool refilled = false;
        for (int32_t c : log.played) refilled = refilled || (c >= 22 && c <= 24);
        if (now > before[p]) {
          EXPECT_TRUE(refilled) << "seed " << seed << " step " << m.stepCount << " position " << p;
        }
        before[p] = now;
      }
      tactics += static_cast<int>(log.played.size());
    }
    EXPECT_LT(m.stepCount, FIELD_STEP_LIMIT) << "seed " << seed << ": the battle found its end";
    const int result = m.Finish();
    const int32_t a = m.SideSoldiers(0), b = m.SideSoldiers(1);
    EXPECT_EQ(result, a > b ? 0 : (b > a ? 1 : 2));
    clashes += log.clashes;
    strikes += log.strikes;
    explosions += log.explosions;
  }
  // Over forty seeds the armies meet, the generals strike, mines go off where laid, cards are played.
  EXPECT_GT(clashes, 0);
  if (row.attackerOnField || row.defenderOnField) {
    EXPECT_GT(strikes, 0);
  }
  if (!row.attackerOnField || !row.defenderOnField) {
    EXPECT_GT(explosions, 0);
  }
  EXPECT_GT(tactics, 0);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, SeededBattles,
    ::testing::Values(BattleRow{"both_lead", 1, 1, 1000, 0, 0}, BattleRow{"both_mine", 0, 0, 1000, 1, 0},
                      BattleRow{"attacker_mines", 0, 1, 1000, 2, 0}, BattleRow{"small_city", 1, 0, 430, 0, 0},
                      BattleRow{"tiny_city", 1, 1, 120, 1, 0}, BattleRow{"network", 1, 0, 1000, 2, 1},
                      BattleRow{"network_small", 0, 1, 777, 0, 1}),
    [](const ::testing::TestParamInfo<BattleRow>& i) { return std::string(i.param.name); });

TEST(FieldWarModel, TheSameSeedFightsTheSameBattle) {
  const auto run = [](uint32_t seed) {
    FieldWarModel m;
    TestDraw draw(seed);
    m.Setup(Input(1, 0, 1000, 1, 0), std::ref(draw));
    m.Deploy();
    std::vector<uint32_t> hashes;
    while (!m.Over()) {
      m.Step();
      hashes.push_back(m.StateHash());
    }
    hashes.push_back(static_cast<uint32_t>(m.Finish()));
    return hashes;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

// A network battle draws nothing for its mines and clashes: with the same permutations two
// machines fight the same battle whatever their generators hold.
TEST(FieldWarModel, ANetworkBattleDrawsOnlyItsSharedNumbers) {
  int32_t tp[2][FIELD_SLOTS], mp[2][FIELD_SLOTS];
  TestDraw permDraw(3);
  FieldWarModel::DrawPermutations(std::ref(permDraw), tp, mp);
  FieldWarInput in = Input(0, 0, 1000, 0, 1);
  for (auto& s : in.sides)
    for (int32_t& c : s.cards) c = -1;
  const auto run = [&](uint32_t seed) {
    FieldWarModel m;
    TestDraw draw(seed);
    m.Setup(in, std::ref(draw), tp, mp);
    m.Deploy();
    while (!m.Over()) m.Step();
    m.Finish();
    return std::make_pair(m.StateHash(), draw.calls);
  };
  const auto a = run(1), b = run(99);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, 0);  // no general strikes (both stay behind), no cards: no draw at all
}

// A city side of fewer than 1,000 soldiers: each kind's blocks x (soldiers / 10), the rest to kind 2,
// filled into troops of at most 100.
TEST(FieldWarModel, SmallCitiesSplitTheirSoldiersByBlocks) {
  struct Row {
    int32_t soldiers;
    int32_t blocks[3];
    std::vector<std::pair<int, int>> troops;  // kind, soldiers
  };
  const Row rows[] = {
      {400, {3, 4, 3}, {{0, 100}, {0, 20}, {1, 100}, {1, 60}, {2, 100}, {2, 20}}},
      {1000, {3, 4, 3}, {{0, 100}, {0, 100}, {0, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}, {2, 100}, {2, 100}, {2, 100}}},
      {120, {0, 10, 0}, {{1, 100}, {1, 20}}},
      {55, {2, 2, 6}, {{0, 10}, {1, 10}, {2, 35}}},
      // No block of kind 2 and an odd rest: ten troops are taken, so the rest tops up the first
      // troops with room.
      {999, {5, 5, 0}, {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 99}}},
  };
  for (const Row& r : rows) {
    FieldTroop out[FIELD_TROOPS];
    FieldTroopsFor(r.soldiers, r.blocks, 1, out);
    std::vector<std::pair<int, int>> got;
    int32_t total = 0;
    for (const FieldTroop& t : out) {
      if (t.soldiers > 0) got.emplace_back(t.kind, t.soldiers);
      total += t.soldiers;
      EXPECT_EQ(t.men, FieldWarModel::MenFor(t.soldiers));
    }
    EXPECT_EQ(got, r.troops) << r.soldiers;
    EXPECT_EQ(total, r.soldiers);
  }
  // The attacker's side is always ten blocks of 100.
  FieldTroop out[FIELD_TROOPS];
  const int32_t blocks[3] = {1, 2, 7};
  FieldTroopsFor(1000, blocks, 0, out);
  EXPECT_EQ(out[0].kind, 0);
  EXPECT_EQ(out[2].kind, 1);
  EXPECT_EQ(out[9].kind, 2);
  EXPECT_EQ(out[9].men, 9);
}

TEST(FieldWarModel, MinesFollowTheFormulaAndAreFixedInANetworkGame) {
  struct Row {
    int32_t wits, skill, terrain, network, low, high;
  };
  const Row rows[] = {
      {150, -1, 0, 1, 11, 11},  // 150 / 15 + 1
      {150, 21, 1, 1, 14, 14},  // the terrain's mine skill: + 3
      {150, 20, 1, 1, 11, 11},  // another terrain's skill does nothing
      {10, -1, 0, 1, 1, 1},
      {0, -1, 0, 0, 1, 2},      // at least 1
      {90, -1, 2, 0, 6, 8},
      {90, 22, 2, 0, 7, 11},
      {200, 20, 0, 1, 17, 17},
      {300, 20, 0, 0, 20, 20},  // at most 20
  };
  for (const Row& r : rows) {
    FieldGeneral g = Leader(1, 0, 50, r.wits);
    g.specialSkill = r.skill;
    int lo = 99, hi = -1;
    for (uint32_t seed = 1; seed < 200; ++seed) {
      TestDraw draw(seed);
      const int n = FieldMineCount(g, r.terrain, r.network, std::ref(draw));
      lo = std::min(lo, n);
      hi = std::max(hi, n);
      if (r.network) {
        EXPECT_EQ(draw.calls, 0);
      }
    }
    EXPECT_EQ(lo, r.low) << r.wits << " " << r.skill;
    EXPECT_EQ(hi, r.high) << r.wits << " " << r.skill;
  }
  // Laid in their slots: columns 21-22 for position 0, 3-4 for position 1.
  FieldWarModel m;
  TestDraw draw(5);
  m.Setup(Input(0, 0, 1000, 0, 1), std::ref(draw));
  m.Deploy();
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(m.minesLaid[p], m.generals[p].intelligence / 15 + 1);
    for (const FieldMine& mine : m.mines[p]) {
      if (!mine.inUse) continue;
      const int col = mine.cell % FIELD_COLUMNS;
      EXPECT_TRUE(p == 0 ? (col == 21 || col == 22) : (col == 3 || col == 4)) << mine.cell;
    }
  }
}

// ---- Tactics -------------------------------------------------------------------------------------

// A fixture in the fight: position 0 with troops of kinds 0, 1, 2 (three of each, one more of
// kind 0), position 1 likewise, some hurt; terrain 0.
struct Fight {
  FieldWarModel m;
  TestDraw draw{11};
  Fight() {
    FieldWarInput in = Input(1, 1, 1000, 0, 0);
    in.sides[0].blocks[0] = 4;
    in.sides[0].blocks[1] = 3;
    in.sides[0].blocks[2] = 3;
    in.sides[1].blocks[0] = 4;
    in.sides[1].blocks[1] = 3;
    in.sides[1].blocks[2] = 3;
    m.IntelligenceOf = [](int32_t g) { return g == 99 ? 200 : 60; };
    m.Setup(in, std::ref(draw));
    m.Deploy();
    for (int p = 0; p < 2; ++p) {
      m.DamageTroop(p, 0, 40);  // kind 0, 60 left
      m.DamageTroop(p, 5, 70);  // kind 1, 30 left
      m.DamageTroop(p, 8, 100); // kind 2, gone
    }
    m.battleState = FIELD_FIGHTING;
  }
  int32_t Kind(int p, int k) const { return m.kindTotals[p][k]; }
};

TEST(FieldWarTactics, EachCardDoesWhatItsRowSays) {
  struct Row {
    int32_t card;
    const char* effect;
    std::function<void(Fight&, const Fight&)> check;  // after, before
  };
  const std::vector<Row> rows = {
      {16, "own troops with men to kind 1", [](Fight& a, const Fight& b) {
         EXPECT_EQ(a.Kind(1, 1), b.m.PositionSoldiers(1));
         EXPECT_EQ(a.Kind(0, 1), b.Kind(0, 1));
         EXPECT_EQ(a.m.troops[1][8].kind, 2);  // the fallen troop keeps its kind
       }},
      {17, "own troops with men to kind 0", [](Fight& a, const Fight& b) { EXPECT_EQ(a.Kind(1, 0), b.m.PositionSoldiers(1)); }},
      {18, "own troops with men to kind 2", [](Fight& a, const Fight& b) { EXPECT_EQ(a.Kind(1, 2), b.m.PositionSoldiers(1)); }},
      {19, "own troops exchange soldiers, men and kind", [](Fight& a, const Fight& b) {
         std::multiset<std::tuple<int, int, int>> x, y;
         for (int t = 0; t < FIELD_TROOPS; ++t) {
           x.insert({a.m.troops[1][t].kind, a.m.troops[1][t].men, a.m.troops[1][t].soldiers});
           y.insert({b.m.troops[1][t].kind, b.m.troops[1][t].men, b.m.troops[1][t].soldiers});
           EXPECT_EQ(a.m.troops[1][t].cell, b.m.troops[1][t].cell);
         }
         EXPECT_EQ(x, y);
         bool moved = false;
         for (int t = 0; t < FIELD_TROOPS; ++t) moved = moved || a.m.troops[1][t].soldiers != b.m.troops[1][t].soldiers;
         EXPECT_TRUE(moved);
         for (int k = 0; k < 3; ++k) EXPECT_EQ(a.Kind(1, k), b.Kind(1, k));
       }},
      {20, "removes 200/30 + 1..3 of the enemy's mines", [](Fight& a, const Fight& b) {
         int before = 0, after = 0;
         for (int i = 0; i < FIELD_SLOTS; ++i) {
           before += b.m.mines[0][i].inUse;
           after += a.m.mines[0][i].inUse;
         }
         EXPECT_GE(before - after, std::min(before, 7));
         EXPECT_LE(before - after, 9);
       }},
      {21, "own general's field HP + 50, at most his max", [](Fight& a, const Fight&) { EXPECT_EQ(a.m.generals[1].hp, 140); }},
      {22, "own kind 1 refilled to 100", [](Fight& a, const Fight& b) {
         EXPECT_EQ(a.m.troops[1][5].soldiers, 100);
         EXPECT_EQ(a.m.troops[1][5].men, 9);
         EXPECT_EQ(a.Kind(1, 1), b.Kind(1, 1) + 70);
         EXPECT_EQ(a.Kind(1, 0), b.Kind(1, 0));
       }},
      {23, "own kind 0 refilled to 100", [](Fight& a, const Fight& b) { EXPECT_EQ(a.Kind(1, 0), b.Kind(1, 0) + 40); }},
      {24, "own kind 2 with men refilled (the fallen one stays fallen)", [](Fight& a, const Fight& b) {
         EXPECT_EQ(a.Kind(1, 2), b.Kind(1, 2));
         EXPECT_EQ(a.m.troops[1][8].soldiers, 0);
       }},
      {25, "(200/60 + 1..2) x 100 dealt to the enemy's kind 1", [](Fight& a, const Fight& b) {
         const int32_t lost = b.Kind(0, 1) - a.Kind(0, 1);
         EXPECT_EQ(lost, std::min(b.Kind(0, 1), 400)) << "at least 400 of 230";
         EXPECT_EQ(a.Kind(0, 0), b.Kind(0, 0));
       }},
      {26, "as 25 against kind 0", [](Fight& a, const Fight& b) {
         EXPECT_EQ(a.Kind(0, 0), 0) << b.Kind(0, 0);
         EXPECT_EQ(a.Kind(0, 1), b.Kind(0, 1));
       }},
      {27, "as 25 against kind 2", [](Fight& a, const Fight& b) { EXPECT_EQ(a.Kind(0, 2), 0) << b.Kind(0, 2); }},
      {28, "terrain to 1", [](Fight& a, const Fight&) { EXPECT_EQ(a.m.terrain, 1); }},
      {29, "terrain to 2", [](Fight& a, const Fight&) { EXPECT_EQ(a.m.terrain, 2); }},
      {30, "terrain to 0", [](Fight& a, const Fight&) { EXPECT_EQ(a.m.terrain, 0); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.card) + ": " + r.effect);
    Fight f;
    // Position 0's general stayed behind for card 20's row: give him mines to lose.
    if (r.card == 20) {
      f.m.generals[0].onField = 0;
      for (int i = 0; i < 8; ++i) {
        const int cell = 21 + FIELD_COLUMNS * i;
        if (f.m.cells[cell][0].type == FIELD_EMPTY) {
          f.m.cells[cell][0] = FieldOccupant{0, FIELD_MINE, -1};
          f.m.mines[0][i] = FieldMine{1, cell};
        }
      }
    }
    if (r.card == 28) f.m.terrain = 2;
    f.m.generals[1].hp = 90;
    const Fight& before = f;
    Fight copy;
    copy.m = f.m;
    f.m.ApplyTactic(1, r.card, 99);
    r.check(f, copy);
    EXPECT_EQ(f.m.CheckInvariants(), "");
    (void)before;
  }
}

// The computer's wish for each card, a row per case that decides it.
TEST(FieldWarTactics, ComputerWantsTacticTable) {
  struct Row {
    const char* name;
    int32_t card;
    std::function<void(FieldWarModel&)> set;
    bool wants;
  };
  const auto totals = [](FieldWarModel& m, std::array<int32_t, 3> own, std::array<int32_t, 3> en) {
    for (int k = 0; k < 3; ++k) {
      m.kindTotals[1][k] = own[k];
      m.kindTotals[0][k] = en[k];
    }
  };
  const std::vector<Row> rows = {
      {"16 terrain 1, own kind 1 + 100 below theirs", 16, [&](FieldWarModel& m) { m.terrain = 1; totals(m, {300, 100, 0}, {0, 201, 0}); }, true},
      {"16 only 100 behind", 16, [&](FieldWarModel& m) { m.terrain = 1; totals(m, {300, 100, 0}, {0, 200, 0}); }, false},
      {"17 wrong terrain", 17, [&](FieldWarModel& m) { m.terrain = 1; totals(m, {0, 0, 0}, {500, 0, 0}); }, false},
      {"18 terrain 2", 18, [&](FieldWarModel& m) { m.terrain = 2; totals(m, {0, 0, 0}, {0, 0, 500}); }, true},
      {"19 fighting, their front stronger", 19, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.troops[0][0].lineState = 0;
         m.troops[0][0].kind = 0;
         m.troops[1][0].lineState = 0;
         m.troops[1][0].kind = 0;
         m.troops[1][0].soldiers = 40;
         m.troops[1][0].men = 4;
         totals(m, {400, 300, 300}, {400, 300, 300});
       }, true},
      {"19 a kind above 600", 19, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.troops[1][0].lineState = 0;
         m.troops[1][0].soldiers = 40;
         totals(m, {400, 300, 300}, {700, 300, 0});
       }, false},
      {"19 marching", 19, [&](FieldWarModel& m) { m.battleState = FIELD_MARCHING; }, false},
      {"20 marching, enemy laid 5", 20, [&](FieldWarModel& m) {
         for (int i = 0; i < 5; ++i) m.mines[0][i] = FieldMine{1, 21 + 26 * i};
       }, true},
      {"20 no enemy mines", 20, [&](FieldWarModel&) {}, false},
      {"20 fighting", 20, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         for (int i = 0; i < 5; ++i) m.mines[0][i] = FieldMine{1, 21 + 26 * i};
       }, false},
      {"21 hurt and fewer soldiers", 21, [&](FieldWarModel& m) {
         m.battleState = FIELD_CLASH;
         m.generals[1].hp = 99;
         m.generals[1].cell = 30;
         totals(m, {100, 0, 0}, {200, 0, 0});
       }, true},
      {"21 hurt but more soldiers", 21, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.generals[1].hp = 99;
         m.generals[1].cell = 30;
         totals(m, {300, 0, 0}, {200, 0, 0});
       }, false},
      {"21 only 50 short", 21, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.generals[1].hp = 100;
         m.generals[1].cell = 30;
         totals(m, {100, 0, 0}, {200, 0, 0});
       }, false},
      {"22 terrain 1, behind, enemy below 100 x own troops", 22, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 1;
         totals(m, {0, 250, 0}, {0, 280, 0});
       }, true},
      {"23 terrain 0, enemy below 100 x own troops of kind 0", 23, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 0;
         totals(m, {350, 0, 0}, {390, 0, 0});
       }, true},
      {"24 wrong terrain", 24, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 0;
         totals(m, {0, 0, 50}, {0, 0, 100});
       }, false},
      {"26 terrain 0, theirs above own, below own + 400", 26, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 0;
         totals(m, {100, 0, 0}, {499, 0, 0});
       }, true},
      {"26 theirs 400 above", 26, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 0;
         totals(m, {100, 0, 0}, {500, 0, 0});
       }, false},
      {"25 terrain 1", 25, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 1;
         totals(m, {0, 100, 0}, {0, 150, 0});
       }, true},
      {"27 terrain 2, theirs not above", 27, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 2;
         totals(m, {0, 0, 150}, {0, 0, 150});
       }, false},
      {"28 to 1: behind on terrain 0, ahead on kind 1", 28, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 0;
         totals(m, {100, 300, 0}, {200, 100, 0});
       }, true},
      {"28 already terrain 1", 28, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 1;
         totals(m, {100, 300, 0}, {200, 100, 0});
       }, false},
      {"29 to 2: enemy not below on kind 2", 29, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 0;
         totals(m, {100, 0, 100}, {200, 0, 100});
       }, false},
      {"30 to 0 from terrain 2", 30, [&](FieldWarModel& m) {
         m.battleState = FIELD_FIGHTING;
         m.terrain = 2;
         totals(m, {300, 0, 0}, {100, 0, 200});
       }, true},
      {"a card of another battle", 5, [&](FieldWarModel& m) { m.battleState = FIELD_FIGHTING; }, false},
  };
  for (const Row& r : rows) {
    FieldWarModel m;
    TestDraw draw(4);
    m.Setup(Input(1, 1, 1000, 0, 0), [](uint32_t n) { return static_cast<int32_t>(n) - 1; });  // draws the top
    r.set(m);
    EXPECT_EQ(m.ComputerWantsTactic(1, r.card), r.wants) << r.name;
  }
}

// The computer plays a card it wants through a pool general who may use it, never the leader; the
// card leaves the list and the list stays packed.
TEST(FieldWarTactics, ComputerOrdersTakeAUsableGeneralAndPackTheList) {
  FieldWarModel m;
  m.Setup(Input(1, 1, 1000, 2, 0), [](uint32_t) { return 0; });
  for (int32_t& c : m.cards[1]) c = -1;
  m.cards[1][0] = 30;  // terrain 2 -> 0
  m.cards[1][1] = 17;
  m.cards[1][2] = -1;
  m.pool[1][0] = m.generals[1].general;  // the leader first: never chosen
  m.pool[1][1] = 44;
  m.pool[1][2] = 45;
  const int32_t leader = m.generals[1].general;
  m.CanUse = [leader](int32_t g, int32_t) { return g == 45 || g == leader; };
  m.battleState = FIELD_FIGHTING;
  for (int k = 0; k < 3; ++k) {
    m.kindTotals[1][k] = k == 0 ? 300 : 0;
    m.kindTotals[0][k] = k == 2 ? 200 : 100;
  }
  m.ComputerOrders(1);
  EXPECT_EQ(m.orderCard[1], 30);
  EXPECT_EQ(m.orderUser[1], 45);
  EXPECT_EQ(m.cards[1][0], 17);
  EXPECT_EQ(m.cards[1][1], -1);
}

// Edge rules: a general strikes nobody when no enemy troop is left; a fourth unit stays where it is.
TEST(FieldWarModel, NoStrikeWithoutTargetsAndNoFourthOccupant) {
  FieldWarModel m;
  TestDraw draw(2);
  m.Setup(Input(1, 1, 1000, 0, 0), std::ref(draw));
  m.Deploy();
  for (int t = 0; t < FIELD_TROOPS; ++t) m.DamageTroop(0, t, 100);
  m.generals[1].counter = 1000;
  TacticLog log;
  m.SetView(&log);
  for (auto& c : m.cards) c[0] = -1;
  m.Step();
  EXPECT_EQ(log.strikes, 0);
  EXPECT_EQ(m.CheckInvariants(), "");

  FieldWarModel f;
  f.Setup(Input(1, 1, 1000, 0, 0), std::ref(draw));
  f.Deploy();
  // Fill the cell in front of a position-0 troop with three mines of position 1.
  const int cell = f.troops[0][0].cell;
  const int front = cell + 1;
  for (auto& o : f.cells[front]) o = FieldOccupant{};
  for (int i = 0; i < 3; ++i) {
    f.cells[front][i] = FieldOccupant{1, FIELD_MINE, -1};
    f.mines[1][i] = FieldMine{1, front};
  }
  // Anyone standing there before is moved out of the way by clearing: only this troop marches.
  for (int p = 0; p < 2; ++p)
    for (int t = 0; t < FIELD_TROOPS; ++t)
      if (f.troops[p][t].cell == front) f.troops[p][t].cell = -1, f.troops[p][t].men = 0;
  f.Step();
  EXPECT_EQ(f.troops[0][0].cell, cell);
}

// What a battle showed of the roles: whose units held (engaged), whether every standing unit of
// side 0 had crossed when it ended, the steps, the result and the state hash after every step.
struct Roles {
  bool engaged[2] = {false, false};
  bool side0Across = false;
  bool side1Across = false;
  int steps = 0, result = -1;
  std::vector<uint32_t> hashes;
};

bool UnitAcross(const FieldWarModel& m, int position, int cell, int column0, int column1) {
  const int column = cell % FIELD_COLUMNS;
  return m.Direction(position) > 0 ? column >= column0 : column <= column1;
}

bool SideAcross(const FieldWarModel& m, int side) {
  const int p = m.PositionOf(side);
  for (const FieldTroop& t : m.troops[p])
    if (t.cell >= 0 && !UnitAcross(m, p, t.cell, 18, 7)) return false;
  return m.generals[p].cell < 0 || UnitAcross(m, p, m.generals[p].cell, 18, 7);
}

Roles Fight(FieldWarInput in, uint32_t seed, const int32_t (*tp)[FIELD_SLOTS] = nullptr,
            const int32_t (*mp)[FIELD_SLOTS] = nullptr) {
  Roles r;
  FieldWarModel m;
  TestDraw draw(seed);
  m.Setup(in, std::ref(draw), tp, mp);
  m.Deploy();
  while (!m.Over()) {
    m.Step();
    for (int side = 0; side < 2; ++side) {
      const int p = m.PositionOf(side);
      for (const FieldTroop& t : m.troops[p]) r.engaged[side] = r.engaged[side] || (t.men > 0 && t.fightState == 4);
      r.engaged[side] = r.engaged[side] || (m.generals[p].cell >= 0 && m.generals[p].fightState == 4);
    }
    r.hashes.push_back(m.StateHash());
  }
  r.side0Across = SideAcross(m, 0);
  r.side1Across = SideAcross(m, 1);
  r.steps = m.stepCount;
  r.result = m.Finish();
  return r;
}

// The roles go by side wherever a side stands: side 1 (the city) holds and engages, side 0 marches
// through, and the battle ends when side 0's standing units have crossed; the result follows the
// soldiers left. Rows: each placement of the sides on the field, on one machine and in a network
// battle, over many seeds.
TEST(FieldWarModel, TheCityHoldsAndTheAttackerMarchesThroughWhereverTheyStand) {
  struct Row {
    const char* name;
    int attackerAt, network;
  } rows[] = {{"attacker right", 1, 0}, {"attacker left", 0, 0}, {"attacker right, network", 1, 1},
              {"attacker left, network", 0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int attackerWins = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      FieldWarInput in = Input(seed % 2, seed % 3 == 0, 1000, seed % 3, row.network);
      in.attackerAt = row.attackerAt;
      const Roles r = Fight(in, seed);
      EXPECT_FALSE(r.engaged[0]) << "seed " << seed << ": the attacker held";
      EXPECT_TRUE(r.engaged[1]) << "seed " << seed << ": the city never held";
      EXPECT_LT(r.steps, FIELD_STEP_LIMIT) << "seed " << seed;
      EXPECT_TRUE(r.side0Across) << "seed " << seed << ": over before the attacker crossed";
      EXPECT_FALSE(r.side1Across) << "seed " << seed << ": the city crossed the field";
      attackerWins += r.result == 0;
    }
    // Neither role wins every battle.
    EXPECT_GT(attackerWins, 0);
    EXPECT_LT(attackerWins, 30);
  }
}

// The same seeded battle with the city played on this machine, by the computer, or on the other
// machine of a network battle: the controllers place nothing, so every row fights the same battle
// step by step (no cards: a computer side draws for its orders, a player's does not).
TEST(FieldWarModel, WhoPlaysTheCityChangesNeitherRolesNorResult) {
  struct Row {
    const char* name;
    int32_t attacker, city;
    int network;
  } rows[] = {
      {"city played here", CONTROL_COMPUTER_FOR_TEST, 0, 0},
      {"city by the computer", 0, CONTROL_COMPUTER_FOR_TEST, 0},
      {"both by the computer", CONTROL_COMPUTER_FOR_TEST, CONTROL_COMPUTER_FOR_TEST, 0},
      {"network, city played here", 1, 0, 1},
      {"network, city on the other machine", 0, 1, 1},
  };
  int32_t tp[2][FIELD_SLOTS], mp[2][FIELD_SLOTS];
  TestDraw permDraw(5);
  FieldWarModel::DrawPermutations(std::ref(permDraw), tp, mp);
  for (uint32_t seed : {3u, 8u, 21u}) {
    Roles first[2];
    bool have[2] = {false, false};
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " seed " + std::to_string(seed));
      FieldWarInput in = Input(1, seed % 2, 1000, seed % 3, row.network);
      in.sides[0].controller = row.attacker;
      in.sides[1].controller = row.city;
      for (auto& side : in.sides)
        for (int32_t& c : side.cards) c = -1;
      const Roles r = Fight(in, seed, tp, mp);
      EXPECT_FALSE(r.engaged[0]);
      EXPECT_TRUE(r.engaged[1]);
      EXPECT_TRUE(r.side0Across);
      if (!have[row.network]) {
        first[row.network] = r;
        have[row.network] = true;
        continue;
      }
      EXPECT_EQ(r.hashes, first[row.network].hashes);
      EXPECT_EQ(r.result, first[row.network].result);
    }
  }
}

// A march walled in for good (a cell ahead full of stationary mines once the fighting began, which
// no unit's loss opens) ends at the step bound, the same step on every machine, with the result by
// soldiers left.
TEST(FieldWarModel, AWalledInMarchEndsAtTheStepBound) {
  FieldWarModel m;
  TestDraw draw(4);
  FieldWarInput in = Input(0, 0, 1000, 0, 1);
  for (auto& side : in.sides)
    for (int32_t& c : side.cards) c = -1;
  m.Setup(in, std::ref(draw));
  m.Deploy();
  while (!m.Over() && m.battleState < FIELD_FIGHTING) m.Step();
  ASSERT_FALSE(m.Over());
  // A standing troop of side 0 and the cell in front of it on its way, walled with three mines of
  // side 1 (mines never go off once the fighting began).
  const int mp = m.Marcher(), h = m.Holder();
  int t = 0;
  while (t < FIELD_TROOPS && m.troops[mp][t].cell < 0) ++t;
  ASSERT_LT(t, FIELD_TROOPS);
  const int front = m.troops[mp][t].cell + m.Direction(mp);
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < FIELD_TROOPS; ++k)
      if (m.troops[p][k].cell == front) m.DamageTroop(p, k, 100);
  for (int p = 0; p < 2; ++p)
    if (m.generals[p].cell == front) m.DamageGeneral(p, 100000);
  for (auto& o : m.cells[front]) o = FieldOccupant{};
  for (int i = 0; i < 3; ++i) {
    m.cells[front][i] = FieldOccupant{h, FIELD_MINE, -1};
    m.mines[h][FIELD_SLOTS - 1 - i] = FieldMine{1, front};
  }
  ASSERT_EQ(m.CheckInvariants(), "");
  while (!m.Over()) m.Step();
  EXPECT_EQ(m.stepCount, FIELD_STEP_LIMIT);
  EXPECT_EQ(m.troops[mp][t].cell + m.Direction(mp), front);  // still in front of the wall
  const int result = m.Finish();
  const int32_t a = m.SideSoldiers(0), b = m.SideSoldiers(1);
  EXPECT_EQ(result, a > b ? 0 : (b > a ? 1 : 2));
}

TEST(FieldWarModel, EqualSoldiersLeftGiveADraw) {
  FieldWarModel m;
  TestDraw draw(2);
  m.Setup(Input(1, 1, 1000, 0, 0), std::ref(draw));
  EXPECT_EQ(m.Finish(), 2);
  m.DamageTroop(m.PositionOf(1), 3, 1);
  EXPECT_EQ(m.Finish(), 0);
}

}  // namespace
