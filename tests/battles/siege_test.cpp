// The siege model: round formulas against values worked out by hand, the units on the grid, missile
// paths, set-up, the round schedule and the resolution without display.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <tuple>
#include <vector>

#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_run.h"
#include "battles/siege/siege_setup.h"
#include "board/board_globals.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/input_poll.h"

using namespace siege;

namespace {

// A draw function that answers from a script (value mod n, as the game's draw does), 0 once it runs
// out, and counts the draws asked for.
struct Script {
  std::deque<int32_t> values;
  int32_t asked = 0;
  SiegeDraw Fn() {
    return [this](uint32_t n) {
      ++asked;
      if (n == 0) return 0;
      int32_t v = 0;
      if (!values.empty()) {
        v = values.front();
        values.pop_front();
      }
      return static_cast<int32_t>(static_cast<uint32_t>(v) % n);
    };
  }
};

SiegeTrapSide Traps(std::initializer_list<std::pair<int32_t, int32_t>> lanes, bool boosted = false) {
  SiegeTrapSide side;
  int32_t l = 0;
  for (auto [trap, power] : lanes) {
    side.traps[l] = trap;
    side.power[l] = power;
    ++l;
  }
  side.boosted = boosted;
  return side;
}

}  // namespace

TEST(SiegeFormulas, ScaledTrapPowerTruncatesBelowTheHundredth) {
  struct Row { int32_t bonus, power, want; };
  for (const Row& r : {Row{0, 30, 29}, Row{0, 1, 0}, Row{20, 30, 35}, Row{20, 5, 5}, Row{20, 1, 1}, Row{0, 0, 0}}) {
    EXPECT_EQ(ScaledTrapPower(r.bonus, r.power), r.want) << r.bonus << " " << r.power;
  }
}

TEST(SiegeFormulas, TrapProductsAndSums) {
  // Two family-2 traps of power 30 and 20: 0.71 x 0.81.
  const SiegeTrapSide two = Traps({{6, 30}, {7, 20}, {0, 50}});
  EXPECT_DOUBLE_EQ(ComputeSiegeTrapPower(two, 2, 100, false), 0.5751);
  EXPECT_DOUBLE_EQ(ComputeSiegeTrapPower(two, 5, 100, false), 1.0);  // none of the family
  // Boosted by the card: power 30 gives 35, (100 + 35) / 100.
  EXPECT_DOUBLE_EQ(ComputeSiegeTrapPower(Traps({{6, 30}}, true), 2, 100, true), 1.35);
  // Family 4 running sum: trunc(29.9999994) = 29, then trunc(29.9999994 + 29) = 58; boosted 35, 70.
  EXPECT_EQ(SumSiegeTrapPower(Traps({{12, 30}, {3, 99}, {13, 30}})), 58);
  EXPECT_EQ(SumSiegeTrapPower(Traps({{12, 30}, {14, 30}}, true)), 70);
  int32_t level[kTrapFamilies];
  BestTrapLevels(Traps({{12, 1}, {14, 1}, {22, 1}}), level);
  EXPECT_EQ(level[4], 2);
  EXPECT_EQ(level[7], 1);
  EXPECT_EQ(level[0], -1);
}

TEST(SiegeFormulas, JitterDrawsUpThenDown) {
  Script s{{57, 23}};
  EXPECT_EQ(Jitter(100, s.Fn()), 103);  // 100 + 5 - 2
  EXPECT_EQ(s.asked, 2);
  Script none;
  EXPECT_EQ(Jitter(0, none.Fn()), 0);
  // The game's draw is 15 bits wide: a large d moves by at most 3276 either way.
  int32_t lo = INT32_MAX, hi = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SeedRandom(seed);
    const int32_t j = Jitter(1000000, GameDraw());
    lo = std::min(lo, j);
    hi = std::max(hi, j);
  }
  EXPECT_GE(lo, 1000000 - 3276);
  EXPECT_LE(hi, 1000000 + 3276);
  EXPECT_GT(hi - lo, 3000);
}

TEST(SiegeFormulas, LossPoolsWallStandingAndFallen) {
  // N 1000 against 1000, strength 300, no traps: sqrt(300000 x 0.002f x 1000^0.8) = 388.2...,
  // x 6000 / 15000 = 155.29 -> 155. The defender takes a fifth while the wall stands.
  SiegeRoundInput in;
  in.soldiers[0] = in.soldiers[1] = 1000;
  in.strength[0] = in.strength[1] = 300;
  Script zero;
  EXPECT_EQ(AttackerLossPool(in, zero.Fn()), 155);
  int32_t w = -1;
  EXPECT_EQ(DefenderLossPool(in, zero.Fn(), &w), 31);
  EXPECT_EQ(w, 0);
  in.wallStanding = false;
  in.phase = 3;  // breach: W = jitter(trunc(sqrt(300 x 0.002f x 1000))) = 24
  EXPECT_EQ(DefenderLossPool(in, zero.Fn(), &w), 155);
  EXPECT_EQ(w, 24);
  // The defender's family-2 traps of power 30 and 20 reduce what he deals: trunc(155.29 x 0.5751) = 89.
  in.traps[1] = Traps({{6, 30}, {7, 20}});
  EXPECT_EQ(AttackerLossPool(in, zero.Fn()), 89);
  // A side with no soldiers deals and takes nothing.
  in.soldiers[1] = 0;
  EXPECT_EQ(AttackerLossPool(in, zero.Fn()), 0);
  EXPECT_EQ(DefenderLossPool(in, zero.Fn(), &w), 0);
  // Strength x soldiers beyond 32 bits: 2200 x 999,999 stays positive.
  SiegeRoundInput big;
  big.soldiers[0] = big.soldiers[1] = 999999;
  big.strength[0] = big.strength[1] = 2200;
  big.wallStanding = false;
  EXPECT_EQ(AttackerLossPool(big, zero.Fn()), 35302082);
  EXPECT_EQ(DefenderLossPool(big, zero.Fn(), &w), 35302082);
}

TEST(SiegeFormulas, MarchSpeedsOneToFour) {
  // Attacker family-0 trap of power 30: (1 - 0.71) x 100 = 29.0000..04; defender family-1 alike.
  struct Row { bool speedTrap, slowTrap; int32_t r, r2, want; };
  for (const Row& row : {Row{true, false, 28, 0, 4}, Row{true, false, 29, 0, 4}, Row{true, false, 30, 0, 2},
                         Row{true, true, 0, 10, 3}, Row{false, true, 0, 10, 1}, Row{false, false, 0, 0, 2},
                         Row{false, true, 0, 30, 2}}) {
    SiegeRoundInput in;
    if (row.speedTrap) in.traps[0] = Traps({{0, 30}});
    if (row.slowTrap) in.traps[1] = Traps({{3, 30}});
    Script s{{row.r, row.r2}};
    EXPECT_EQ(ComputeMarchSpeed(in, s.Fn()), row.want) << row.r << " " << row.r2;
    EXPECT_EQ(s.asked, 2);
  }
}

TEST(SiegeFormulas, WallAndFireValues) {
  Script zero;
  SiegeRoundInput in;
  in.wall = 100;
  in.soldiers[1] = 4000;
  EXPECT_EQ(ComputeBreachWallDamage(in, zero.Fn()), 0);
  in.traps[0] = Traps({{18, 30}, {21, 30}, {15, 30}});  // families 6, 7, 5
  in.traps[1] = Traps({{9, 30}});                        // family 3
  EXPECT_EQ(ComputeBreachWallDamage(in, zero.Fn()), 98);  // (20 + 29) / 20 x 40
  EXPECT_EQ(ComputeSiegeEngineDamage(in, zero.Fn()), 19); // (30 + 29) / 30 x 10 = 19.67
  EXPECT_EQ(ComputeWallTrapBonus(in), 96);                // trunc(1.9667 x 100) - 100
  // Fire: the defender's family-3 trap shields: 0.71 x 1.29f x 100 = 91.58 -> 91.
  int32_t fire[2];
  ComputeTrapFireLosses(in, zero.Fn(), fire);
  EXPECT_EQ(fire[0], 91);
  EXPECT_EQ(fire[1], 0);
  // Without the shield the boost rounded to single precision gives 128.99999 -> 128, not 129.
  in.traps[1] = SiegeTrapSide{};
  ComputeTrapFireLosses(in, zero.Fn(), fire);
  EXPECT_EQ(fire[0], 128);
}

TEST(SiegeFormulas, ChargesThresholdsUnitSizeAndLevels) {
  EXPECT_EQ(ComputeChargeKills(25, 3000), 2000);  // 100 x 0.0066666668 x 3000 = 2000.00004
  EXPECT_EQ(ComputeChargeKills(25, 3000) / 3, 666);
  EXPECT_EQ(ComputeChargeKills(0, 150), 75);
  EXPECT_EQ(ComputeChargeKills(50, 0), 0);
  EXPECT_EQ(ChargeThreshold(10, false), 10);
  EXPECT_EQ(ChargeThreshold(10, true), 6);
  EXPECT_EQ(ChargeThreshold(9, true), 6);
  EXPECT_EQ(SiegeUnitSizeFor(1300), 109);
  EXPECT_EQ(SiegeUnitSizeFor(0), 100);
  EXPECT_EQ(SiegeUnitSizeFor(1201), 101);
  EXPECT_EQ(SiegeStrength(10, 20, 30), 80);
  struct Row { int32_t men, unit, want; };
  for (const Row& r : {Row{100, 100, 8}, Row{5, 100, 0}, Row{110, 109, 8}, Row{109, 109, 8}, Row{50, 109, 3},
                       Row{25, 109, 1}, Row{12, 109, 0}, Row{0, 109, 0}}) {
    EXPECT_EQ(SoldierStrengthLevel(r.men, r.unit), r.want) << r.men << "/" << r.unit;
  }
}

// ---- Units on the grid -------------------------------------------------------------------------------

namespace {
SiegeSoldierUnit* PutBlock(SiegeModel& m, int32_t side, int32_t column, int32_t row, int32_t men) {
  m.blocks.push_back(std::make_unique<SiegeSoldierUnit>());
  SiegeSoldierUnit* b = m.blocks.back().get();
  b->Init(side, MapX(column), MapY(row), 0, men, side == 0 ? 0 : 1, m.unitSize, &m.clockMs);
  b->SetOrder(side == 0 ? kAdvance : kHold);
  m.grid.cells[static_cast<size_t>(CellIndex(column, row))] = b;
  m.field[side].push_back(b);
  return b;
}
}  // namespace

TEST(SiegeUnits, MarchStepNearTheWall) {
  struct Row { int32_t column; std::vector<int32_t> taken; int32_t speed; int32_t want; int32_t state; };
  for (const Row& r : {Row{10, {}, 4, 8, kWalking}, Row{10, {8}, 4, 9, kWalking}, Row{10, {8, 9}, 4, 10, kStanding},
                       Row{8, {}, 4, 8, kWalking}, Row{20, {}, 3, 17, kWalking}, Row{20, {17}, 3, 18, kWalking}}) {
    SiegeModel m(Script{}.Fn());
    SiegeSoldierUnit* b = PutBlock(m, 0, r.column, 4, 100);
    for (int32_t c : r.taken) PutBlock(m, 1, c, 4, 100);
    b->MarchStep(m.grid, CellIndex(r.column, 4), r.speed);
    EXPECT_EQ(b->column, r.want) << r.column;
    EXPECT_EQ(m.grid.At(r.want, 4), b);
    EXPECT_EQ(b->state, r.state) << r.column;
    if (r.want != r.column) {
      EXPECT_EQ(m.grid.At(r.column, 4), nullptr);
    }
  }
}

TEST(SiegeUnits, LossesLevelsAndMen) {
  SiegeModel m(Script{}.Fn());
  m.unitSize = 109;
  SiegeSoldierUnit* b = PutBlock(m, 0, 30, 0, 109);
  EXPECT_EQ(b->level, 8);
  EXPECT_EQ(b->TakeLosses(59), 59);
  EXPECT_EQ(b->level, 3);
  EXPECT_EQ(b->walkingFrame, 4 * 3 + 9);
  EXPECT_EQ(b->TakeLosses(80), 50);  // only the men it had
  EXPECT_TRUE(b->IsDead());
  EXPECT_EQ(b->AddMen(30), 30);
  EXPECT_EQ(b->men, 30);
  EXPECT_TRUE(b->hitFlash && b->reinforceFlash);
}

TEST(SiegeUnits, LossSpreadOverRowsFrontBlockFirst) {
  struct Row { int32_t pool; std::vector<int32_t> want; };
  for (const Row& r : {Row{7, {3, 2, 2}}, Row{2, {1, 1, 0}}, Row{0, {0, 0, 0}}}) {
    SiegeModel m(Script{}.Fn());
    m.soldiers[0] = m.soldiers[1] = 1000;
    std::vector<SiegeSoldierUnit*> front;
    for (int32_t row : {1, 4, 9}) {
      front.push_back(PutBlock(m, 1, 1, row, 100));
      PutBlock(m, 1, 2, row, 100);  // behind the front block: untouched
    }
    m.pool[1] = r.pool;
    EXPECT_EQ(m.DealSiegeLosses(1), r.pool);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(100 - front[i]->men, r.want[i]) << r.pool << " row " << i;
    for (const auto& b : m.blocks) {
      if (b->column == 2) {
        EXPECT_EQ(b->men, 100);
      }
    }
  }
  // The attacker's pool is absorbed pass by pass, row by row, until nobody is left to take it.
  SiegeModel m(Script{}.Fn());
  m.soldiers[0] = m.soldiers[1] = 1000;
  PutBlock(m, 0, 20, 0, 100);
  PutBlock(m, 0, 21, 0, 100);
  m.pool[0] = 500;
  m.DealRoundEndLosses();
  EXPECT_TRUE(m.field[0].empty());
  // Nobody to deal it: one pass, nothing removed, no endless repetition.
  SiegeModel alone(Script{}.Fn());
  alone.soldiers[0] = 100;
  alone.soldiers[1] = 0;
  PutBlock(alone, 0, 20, 0, 100);
  alone.pool[0] = 50;
  alone.DealRoundEndLosses();
  EXPECT_EQ(alone.field[0].front()->men, 100);
}

TEST(SiegeUnits, ExplosionClippedAtTheEdges) {
  SiegeModel m(Script{}.Fn());
  for (int32_t c = 36; c < kColumns; ++c) {
    for (int32_t r = 8; r < kRows; ++r) PutBlock(m, (c + r) % 2, c, r, 100);
  }
  const std::vector<SiegeSoldierUnit*> corner = m.ExplosionArea(39, 11);
  ASSERT_EQ(corner.size(), 4u);
  // The target's row first, then the row above, each left to right.
  const std::vector<std::pair<int32_t, int32_t>> order = {{38, 11}, {39, 11}, {38, 10}, {39, 10}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(std::make_pair(corner[i]->column, corner[i]->row), order[i]);
  EXPECT_EQ(m.Explode(39, 11, 10), 12);  // ceil(10 / 4) = 3 each
  EXPECT_EQ(m.ExplosionArea(37, 9).size(), 9u);
  const std::vector<SiegeSoldierUnit*> middle = m.ExplosionArea(37, 9);
  EXPECT_EQ(middle[0]->row, 9);
  EXPECT_EQ(middle[3]->row, 8);
  EXPECT_EQ(middle[6]->row, 10);
  EXPECT_EQ(m.Explode(5, 5, 100), 0);  // nobody there
}

TEST(SiegeUnits, ChargeHitsTheTargetAndTheBlocksAboveAndBelow) {
  struct Row { int32_t row; int32_t hit; };
  for (const Row& r : {Row{0, 2}, Row{5, 3}, Row{11, 2}}) {
    SiegeModel m(Script{}.Fn());
    for (int32_t row = 0; row < kRows; ++row) PutBlock(m, 1, 1, row, 100);
    PutBlock(m, 1, 2, r.row, 100);  // beside the target: untouched
    const SiegeSoldierUnit* target = m.grid.At(1, r.row) == nullptr ? nullptr
                                         : static_cast<SiegeSoldierUnit*>(m.grid.At(1, r.row));
    EXPECT_EQ(m.ChargeBlow(target, 100), 33 * r.hit) << r.row;  // K / 3 = 33 each
    EXPECT_EQ(m.soldiers[1], 13 * 100 - 33 * r.hit);
  }
}

TEST(SiegeMissiles, PathsByTick) {
  // A stone's arc from (400, 300) to map (16, -1) = screen (340, 150).
  SiegeMissile stone;
  stone.Init(0, kStone, 400, 300, 16, -1, kArc, 10, true, 0);
  const int32_t xs[8] = {393, 386, 379, 372, 365, 358, 351, 340};
  const int32_t ys[8] = {250, 200, 150, 100, 50, 83, 116, 150};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(stone.pathX[i], xs[i]);
    EXPECT_EQ(stone.pathY[i], ys[i]);
  }
  EXPECT_EQ(stone.DrawnFrame(), 10);  // frame / 3 = 3: no side offset
  struct Row { int32_t tick; int32_t position; bool landed; };
  for (const Row& r : {Row{7, -1, false}, Row{8, 0, false}, Row{15, 7, false}, Row{16, 8, true}}) {
    stone.Tick(r.tick, 0);
    EXPECT_EQ(stone.position, r.position) << r.tick;
    EXPECT_EQ(stone.landed, r.landed) << r.tick;
  }
  // An arrow flying left along a row: straight, starts at tick 11, lands at 19, no smoke.
  SiegeMissile arrow;
  arrow.Init(1, kArrow, 600, 200, 13, 0, kStraight, 12, false, 0);  // toward (260, 130)
  EXPECT_EQ(arrow.pathX[0], 600 - 42);
  EXPECT_EQ(arrow.pathY[0], 200 - 8);
  EXPECT_EQ(arrow.pathX[6], 600 - 7 * 42);
  EXPECT_EQ(arrow.pathX[7], 260);
  EXPECT_EQ(arrow.DrawnFrame(), 13);
  arrow.Tick(10, 0);
  EXPECT_EQ(arrow.position, -1);
  arrow.Tick(31, 0);  // tick 11 of the next round
  EXPECT_EQ(arrow.position, 0);
  arrow.Tick(39, 0);
  EXPECT_TRUE(arrow.landed);
  arrow.Tick(39, 20);
  EXPECT_TRUE(arrow.done);
  // Fire draws its side's frame; the smoke runs 31 frames on a 20 ms clock.
  SiegeMissile flame;
  flame.Init(1, kFire, 0, 0, 20, 0, kStraight, 5, true, 0);
  EXPECT_EQ(flame.DrawnFrame(), 6);
  flame.Tick(19, 0);
  uint32_t now = 0;
  while (!flame.done && now < 2000) flame.Tick(19, now += 20);
  EXPECT_EQ(flame.smokeFrame, 31);
  EXPECT_EQ(now, 31u * 20u);  // the first smoke frame on landing, then one each 20 ms, then done
}

// ---- Set-up and schedule -----------------------------------------------------------------------------

namespace {
SiegeInput Armies(int32_t attackers, int32_t defenders, int32_t skill = 40) {
  SiegeInput in;
  in.sides[0].soldiers = attackers;
  in.sides[1].soldiers = defenders;
  for (auto& side : in.sides) {
    for (auto& lane : side.lanes) {
      lane.hasGeneral = true;
      lane.troopSkill = skill;
      lane.storedThreshold = 100;
    }
  }
  in.wall = 200;
  in.maxWall = 200;
  return in;
}
}  // namespace

TEST(SiegeSchedule, PlacementFieldAndReserve) {
  SiegeModel m(GameDraw());
  m.SetUp(Armies(30000, 1300), true);
  EXPECT_EQ(m.unitSize, 109);
  EXPECT_EQ(m.blocks.size(), 276u + 12u);  // the owning list holds both sides
  EXPECT_EQ(m.field[0].size(), 216u);
  EXPECT_EQ(m.reserve.size(), 60u);
  EXPECT_EQ(m.field[1].size(), 12u);
  EXPECT_EQ(m.field[1].back()->men, 1300 - 11 * 109);
  EXPECT_EQ(m.blocks[275]->men, 30000 - 275 * 109);
  EXPECT_EQ(m.grid.At(39, 11), m.field[0][215]);
  EXPECT_EQ(m.grid.At(21, 5)->kind, kGeneralUnit);
  // Thresholds with the lane skill: two thirds, truncated.
  SiegeInput in = Armies(100, 100);
  in.sides[1].lanes[2].laneSkill = true;
  in.sides[1].lanes[2].storedThreshold = 11;
  in.sides[0].lanes[1].hasGeneral = false;
  m.SetUp(in, false);
  EXPECT_EQ(m.threshold[1][2], 7);
  EXPECT_EQ(m.threshold[1][0], 100);
  EXPECT_EQ(m.strength[0], 3 * 40 + 40);  // the empty lane counts 0
}

TEST(SiegeSchedule, ReservesFillFreedSetUpCellsInOrder) {
  SiegeModel m(GameDraw());
  m.SetUp(Armies(30000, 1300), true);
  // Free two set-up cells; the first two reserve blocks take them in set-up order.
  SiegeSoldierUnit* first = m.reserve[0];
  SiegeSoldierUnit* second = m.reserve[1];
  m.grid.cells[static_cast<size_t>(CellIndex(25, 3))] = nullptr;
  m.grid.cells[static_cast<size_t>(CellIndex(23, 7))] = nullptr;
  m.AdvanceReserves();
  EXPECT_EQ(m.grid.At(23, 7), first);
  EXPECT_EQ(m.grid.At(25, 3), second);
  EXPECT_EQ(m.reserve.size(), 58u);
  EXPECT_EQ(m.field[0].back(), second);
}

TEST(SiegeSchedule, EndsAndResults) {
  // The defender with 0 soldiers: unit size 100, no defender blocks, over at the first round start.
  {
    SiegeModel m(GameDraw());
    m.SetUp(Armies(500, 0), true);
    EXPECT_EQ(m.unitSize, 100);
    EXPECT_TRUE(m.field[1].empty());
    m.Tick();
    EXPECT_TRUE(m.Over());
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.round, 1);
  }
  // Nobody deals anything (no strength): the end at round 12, the defender held.
  {
    SeedRandom(3);
    SiegeModel m(GameDraw());
    m.SetUp(Armies(500, 500, 0), true);
    RunSiegeOnVirtualClock(m, 70, 100000);
    EXPECT_TRUE(m.Over());
    EXPECT_EQ(m.round, 12);
    EXPECT_EQ(m.tick, 20 * 11 + 1);
    EXPECT_EQ(m.result, 1);
  }
  // A strong attacker wipes out a small garrison: the attacker wins before round 12.
  {
    SeedRandom(4);
    SiegeModel m(GameDraw());
    SiegeInput in = Armies(20000, 300, 90);
    in.sides[1].lanes[0].troopSkill = 0;
    in.wall = 0;
    m.SetUp(in, true);
    RunSiegeOnVirtualClock(m, 70, 100000);
    EXPECT_EQ(m.soldiers[1], 0);
    EXPECT_LT(m.round, 12);
    EXPECT_EQ(m.result, 0);
  }
}

TEST(SiegeSchedule, FirstChargeRound) {
  // Threshold h charges first at round ceil((h + 1) / 2) + 1.
  for (const auto& [h, want] : {std::pair{4, 4}, std::pair{0, 2}, std::pair{5, 4}}) {
    SeedRandom(9);
    SiegeModel m(GameDraw());
    SiegeInput in = Armies(2000, 2000, 0);
    for (auto& side : in.sides) {
      for (auto& lane : side.lanes) lane.hasGeneral = false;
    }
    in.sides[0].lanes[0] = {true, 0, 10, h, false};
    m.SetUp(in, true);
    int32_t firstRound = 0;
    while (!m.Over() && firstRound == 0) {
      m.Tick();
      if (m.charges > 0) firstRound = m.round;
    }
    EXPECT_EQ(firstRound, want) << h;
  }
}

TEST(SiegeSchedule, AutoResolveBreachRounds) {
  struct Row { int32_t attackerPower, defenderPower, breach; };
  for (const Row& r : {Row{200, 0, 3}, Row{0, 0, 5}, Row{0, 200, 10}}) {
    SeedRandom(11);
    SiegeModel m(GameDraw());
    SiegeInput in = Armies(5000, 5000, 0);
    if (r.attackerPower != 0) in.sides[0].traps = Traps({{0, 200}, {1, 200}, {2, 200}});
    if (r.defenderPower != 0) in.sides[1].traps = Traps({{3, 200}, {4, 200}, {5, 200}});
    m.SetUp(in, false);
    m.AutoResolve();
    EXPECT_EQ(m.breachRound, r.breach);
    EXPECT_TRUE(m.Over());
  }
}

TEST(SiegeSchedule, SeededSiegeReplaysAndIgnoresTheFrameStep) {
  auto run = [](uint32_t frameMs, std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>* trace) {
    SeedRandom(1234);
    SiegeModel m(GameDraw());
    SiegeInput in = Armies(6000, 1300, 45);
    in.sides[0].traps = Traps({{21, 40}, {15, 30}, {18, 30}});
    in.sides[1].traps = Traps({{9, 30}, {15, 20}, {6, 30}});
    in.sides[0].lanes[0].storedThreshold = 3;
    in.sides[1].lanes[1].storedThreshold = 2;
    m.SetUp(in, true);
    RunSiegeOnVirtualClock(m, frameMs, 1000000, [trace](const SiegeModel& s) {
      trace->emplace_back(s.tick, s.soldiers[0] + 1000000 * s.round, s.soldiers[1], s.wall);
    });
    EXPECT_TRUE(m.Over());
    // The siege goes through charges, the breach, the wall's fall and the missiles.
    EXPECT_GT(m.charges, 0);
    EXPECT_GT(m.breachRound, 0);
    EXPECT_TRUE(m.wallDown);
    EXPECT_FALSE(m.missiles.empty());
    return std::make_tuple(m.result, m.soldiers[0], m.soldiers[1], m.wall);
  };
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> a, b, c, d;
  const auto ra = run(70, &a);
  EXPECT_EQ(run(70, &b), ra);
  EXPECT_EQ(a, b);
  EXPECT_EQ(run(1, &c), ra);
  EXPECT_EQ(a, c);
  EXPECT_EQ(run(16, &d), ra);
  EXPECT_EQ(a, d);
}

// ---- Input from the battle records ------------------------------------------------------------------

TEST(SiegeSetupRecords, LanesFromTheRecordsAndEmptyLanesForBadIndices) {
  SiegeSetupRecord setup{};
  for (auto& side : setup.sides) {
    for (int32_t l = 0; l < 3; ++l) {
      side.lanes[l] = -1;
      side.laneTraps[l] = -1;
    }
  }
  setup.sides[0].soldiers = 3000;
  setup.sides[1].soldiers = -5;  // never below 0
  setup.sides[0].lanes[0] = 4;
  setup.sides[0].lanes[1] = GENERAL_COUNT;  // out of range: an empty lane
  setup.sides[1].laneTraps[2] = 13;
  setup.sides[1].laneTraps[0] = TRAP_COUNT;  // out of range: no trap
  const int32_t city = 2;
  const int32_t kind = SiegeCityKind(city);
  ASSERT_GE(kind, 0);
  ASSERT_LE(kind, 2);
  GeneralRecords[4].troopValue[kind] = 17;
  TrapRecords[13].siegePower = 44;
  const SiegeInput in = SiegeInputFromSetup(setup, city, 150, 300);
  EXPECT_EQ(in.sides[0].soldiers, 3000);
  EXPECT_EQ(in.sides[1].soldiers, 0);
  EXPECT_TRUE(in.sides[0].lanes[0].hasGeneral);
  EXPECT_EQ(in.sides[0].lanes[0].storedThreshold, 17);
  EXPECT_EQ(in.sides[0].lanes[0].troopSkill, Generals.GetTroopSkill(4, kind, 1));
  EXPECT_FALSE(in.sides[0].lanes[1].hasGeneral);
  EXPECT_EQ(in.sides[1].traps.traps[2], 13);
  EXPECT_EQ(in.sides[1].traps.power[2], 44);
  EXPECT_EQ(in.sides[1].traps.traps[0], kNoTrap);
  EXPECT_EQ(in.wall, 150);
  EXPECT_EQ(in.maxWall, 300);
  EXPECT_EQ(SiegeCityKind(-1), 0);
  EXPECT_EQ(SiegeCityKind(CITY_COUNT), 0);
}

// Who plays each side here: the player's side is local, a player on automatic play is local too and
// has his cards chosen by the computer like a computer master's.
TEST(SiegeSetupInput, ControllersGiveTheLocalSideAndTheComputerSides) {
  struct Row {
    int32_t c0, c1, local;
    bool computer0, computer1;
  } rows[] = {
      {CONTROL_LOCAL, CONTROL_COMPUTER, 0, false, true},
      {CONTROL_COMPUTER, CONTROL_LOCAL, 1, true, false},
      {CONTROL_AUTO, CONTROL_COMPUTER, 0, true, true},
      {CONTROL_REMOTE, CONTROL_AUTO, 1, false, true},
      {CONTROL_LOCAL, CONTROL_AUTO, 0, false, true},
      {CONTROL_REMOTE, CONTROL_COMPUTER, -1, false, true},
  };
  for (const Row& r : rows) {
    SiegeSetupRecord setup{};
    setup.sides[0].controller = r.c0;
    setup.sides[1].controller = r.c1;
    const SiegeInput in = SiegeInputFromSetup(setup, 0, 100, 100);
    EXPECT_EQ(in.localSide, r.local) << r.c0 << " " << r.c1;
    EXPECT_EQ(SiegeLocalSide(setup), r.local);
    EXPECT_EQ(in.computer[0], r.computer0) << r.c0 << " " << r.c1;
    EXPECT_EQ(in.computer[1], r.computer1) << r.c0 << " " << r.c1;
  }
}

TEST(SiegeRun, ResolvesAndWritesBackShownOrNot) {
  for (const int32_t shown : {0, 1}) {
    SiegeSetupRecord& setup = SiegeSetup;
    setup = SiegeSetupRecord{};
    for (auto& side : setup.sides) {
      for (int32_t l = 0; l < 3; ++l) {
        side.lanes[l] = -1;
        side.laneTraps[l] = -1;
      }
    }
    setup.sides[0].controller = 2;
    setup.sides[1].controller = 0;
    setup.sides[0].soldiers = 800;
    setup.sides[1].soldiers = 0;  // nobody defends: the attacker takes the city at the first round start
    ShowBattles = shown;
    int32_t defence = 120;
    EXPECT_EQ(RunSiegeBattle(0, 1, &defence, 300, 0), 0) << shown;
    EXPECT_EQ(SiegeSetup.sides[0].soldiers, 800);
    EXPECT_EQ(SiegeSetup.sides[1].soldiers, 0);
    EXPECT_EQ(defence, 120);
    EXPECT_EQ(LocalSiegeSide, 1);
    EXPECT_EQ(SiegePhase, 0);
    // Nobody deals anything (no generals): the defender holds to the end.
    setup.sides[1].soldiers = 500;
    EXPECT_EQ(RunSiegeBattle(0, 1, &defence, 300, 0), 1) << shown;
    EXPECT_EQ(SiegeSetup.sides[1].soldiers, 500);
    EXPECT_EQ(SiegeSetup.sides[0].soldiers, 800);
  }
  ShowBattles = 0;
}

TEST(SiegeMissiles, DebrisWhileMarchingFromTheDecorativeGenerator) {
  int32_t draws = 0;
  SiegeModel m([&draws](uint32_t n) {
    ++draws;
    return RandomBelow(n);
  });
  SeedRandom(5);
  SiegeInput in;
  in.sides[0].soldiers = 1000;
  in.sides[1].soldiers = 1000;
  in.sides[1].traps.traps[0] = 4;  // family 1, level 1
  in.sides[1].traps.power[0] = 10;
  in.wall = 100;
  m.SetUp(in, true);
  while (m.tick < 8) m.Tick();
  const int32_t before = draws;
  m.Tick();  // tick 8: the throw
  EXPECT_EQ(draws, before);  // the game's generator is not touched
  ASSERT_EQ(m.debris.size(), 1u);
  EXPECT_EQ(m.debris[0].frame, 1);
  EXPECT_GE(m.debris[0].point.speed_, -9);
  EXPECT_LE(m.debris[0].point.speed_, -5);
  EXPECT_GE(m.debris[0].point.step_, 5);
  EXPECT_LE(m.debris[0].point.step_, 14);
  // After the breach no new debris is thrown.
  m.phase = 3;
  while (m.tick < 29) m.Tick();
  EXPECT_EQ(m.debris.size(), 1u);
}

TEST(SiegeSchedule, TalkAndChoiceHooksAtTheirPoints) {
  SeedRandom(21);
  SiegeModel m(GameDraw());
  std::vector<std::pair<int32_t, int32_t>> talks;  // (moment, round)
  int32_t choices = 0;
  m.talk = [&talks](SiegeTalk moment, const SiegeModel& s) { talks.emplace_back(static_cast<int32_t>(moment), s.round); };
  m.roundChoices = [&choices](SiegeModel& s) {
    ++choices;
    EXPECT_EQ(s.tick % kTicksPerRound, 0);
  };
  SiegeInput in = Armies(500, 500, 0);
  in.wall = 0;  // the wall is down from the first tick
  m.SetUp(in, true);
  RunSiegeOnVirtualClock(m, 70, 100000);
  EXPECT_EQ(choices, 11);
  const std::vector<std::pair<int32_t, int32_t>> want = {{0, 0}, {1, 0}, {2, 12}};
  EXPECT_EQ(talks, want);
  // Not shown: the opening only.
  talks.clear();
  SiegeModel silent(GameDraw());
  silent.talk = m.talk;
  silent.SetUp(in, false);
  silent.AutoResolve();
  EXPECT_EQ(talks.size(), 1u);
}

TEST(SiegeSchedule, PlacementAndTheFirstMarchAsText) {
  SeedRandom(2);
  SiegeModel m(GameDraw());
  SiegeInput in;
  in.sides[0].soldiers = 2000;  // unit size 100: 20 blocks, columns 22 and 23
  in.sides[1].soldiers = 300;   // 3 blocks in column 1
  in.sides[0].lanes[0] = {true, 0, 10, 100, false};
  in.sides[1].lanes[0] = {true, 0, 10, 100, false};
  in.sides[0].traps.traps[1] = 12;  // family 4: nothing that changes the march
  in.sides[0].traps.power[1] = 10;
  in.sides[1].traps.traps[1] = 9;   // family 3
  in.sides[1].traps.power[1] = 10;
  in.wall = 100;
  m.SetUp(in, true);
  EXPECT_EQ(SiegeGridText(m.grid),
      ".D....................AA................\n"
      ".D....................AA................\n"
      "tD...................TAA................\n"
      "......................AA................\n"
      "......................AA................\n"
      "g....................GAA................\n"
      "......................AA................\n"
      "......................AA................\n"
      "......................A.................\n"
      "......................A.................\n"
      "......................A.................\n"
      "......................A.................\n");
  m.Tick();  // round 1 starts: speed 2, every attacking unit two columns left, the defenders hold
  EXPECT_EQ(m.marchSpeed, 2);
  EXPECT_EQ(SiegeGridText(m.grid),
      ".D..................AA..................\n"
      ".D..................AA..................\n"
      "tD.................TAA..................\n"
      "....................AA..................\n"
      "....................AA..................\n"
      "g..................GAA..................\n"
      "....................AA..................\n"
      "....................AA..................\n"
      "....................A...................\n"
      "....................A...................\n"
      "....................A...................\n"
      "....................A...................\n");
}

TEST(SiegeSchedule, RoundHashesMatchBetweenRunsAndCatchOneMan) {
  auto hashes = [](int32_t extraMan) {
    SeedRandom(77);
    SiegeModel m(GameDraw());
    SiegeInput in = Armies(3000 + extraMan, 900, 30);
    m.SetUp(in, true);
    std::vector<uint64_t> perRound;
    RunSiegeOnVirtualClock(m, 70, 100000, [&perRound](const SiegeModel& s) {
      if (s.tick % kTicksPerRound == 0) perRound.push_back(s.StateHash());
    });
    return perRound;
  };
  const std::vector<uint64_t> a = hashes(0);
  EXPECT_EQ(a.size(), 11u);  // after the last tick of each of the 11 rounds fought
  EXPECT_EQ(hashes(0), a);
  const std::vector<uint64_t> b = hashes(1);
  ASSERT_FALSE(b.empty());
  EXPECT_NE(b.front(), a.front());
}
