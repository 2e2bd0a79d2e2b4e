/*
 * Runs a siege, either tick by tick with units on a grid or as a quick calculation on soldier
 * counts alone. SetUp copies the input and, for a shown siege, places generals, traps and soldier
 * blocks. Then Tick opens each round with charges, draws, cards and the march, and spreads the
 * damage over the later ticks, while AutoResolve does the rounds in one loop. Phase is 2 while the
 * attackers approach, 3 once they stand at the wall and 0 when the siege is over. In a shown siege
 * the blocks hold the truth about the men, and CountSoldiers copies it into the side totals.
 * Random draws keep a fixed order, because two machines may run the same siege side by side.
 */
#include "battles/siege/siege_engine.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "a_lib/a_util.h"

namespace siege {

namespace {
// Rows by lane number: lane 0 is the middle one, lane 1 the top and lane 2 the bottom. A lane's
// trap stands in the row directly below its general.
constexpr int32_t kGeneralRows[kLanes] = {5, 1, 9};
constexpr int32_t kTrapRows[kLanes] = {6, 2, 10};
constexpr int32_t kAttackerColumn = 21;
constexpr int32_t kAttackerBlockColumn = 22;
constexpr int32_t kDefenderBlockColumn = 1;
constexpr int32_t kAttackerBlockCells = kRows * kFieldColumnsOfAttackers;  // 216

// Gives null for an empty cell as well as for a general or trap, so callers can pass any cell's
// content and test once.
SiegeSoldierUnit* AsBlock(SiegeUnit* unit) {
  return (unit != nullptr && unit->kind == kSoldierUnit) ? static_cast<SiegeSoldierUnit*>(unit) : nullptr;
}
}  // namespace

SiegeModel::SiegeModel(SiegeDraw drawFn) : draw(std::move(drawFn)) {}

void SiegeModel::Sound(const char* file) const {
  if (sound) sound(file);
}

// Copies the current numbers for the round formulas. It must be taken again after the phase, the
// wall or the soldiers change.
SiegeRoundInput SiegeModel::RoundInput() const {
  SiegeRoundInput in;
  for (int32_t s = 0; s < 2; ++s) {
    in.soldiers[s] = soldiers[s];
    in.strength[s] = strength[s];
    in.traps[s] = traps[s];
  }
  in.phase = phase;
  in.wallStanding = !wallDown;
  in.wall = wall;
  return in;
}

void SiegeModel::SetUp(const SiegeInput& input, bool shown) {
  shown_ = shown;
  result = 0;
  round = 0;
  tick = 0;
  phase = 2;
  wall = input.wall;
  maxWall = input.maxWall;
  wallDown = false;
  trapsStilled = false;
  // Both sides use the same block size, and it depends on the owner's soldiers alone.
  unitSize = SiegeUnitSizeFor(input.sides[1].soldiers);
  for (int32_t s = 0; s < 2; ++s) {
    const SiegeSideInput& side = input.sides[s];
    soldiers[s] = std::max(0, side.soldiers);
    traps[s] = side.traps;
    BestTrapLevels(traps[s], level[s]);
    int32_t skill[kLanes] = {0, 0, 0};  // an empty lane counts 0
    for (int32_t l = 0; l < kLanes; ++l) {
      lanes[s][l] = side.lanes[l];
      // The gauge starts at -1 and Tick adds 2 per round after the charge check. It reads -1, 1,
      // 3, 5 at the checks of rounds 1 to 4, so a threshold of 5 is first reached in round 4.
      gauge[s][l] = -1;
      threshold[s][l] = 0;
      if (!side.lanes[l].hasGeneral) continue;
      skill[l] = side.lanes[l].troopSkill;
      threshold[s][l] = ChargeThreshold(side.lanes[l].storedThreshold, side.lanes[l].laneSkill);
    }
    strength[s] = SiegeStrength(skill[0], skill[1], skill[2]);
    SiegeCardSide& cs = cardSide[s];
    // The whole card side is copied, then the round's choice is wiped, so nothing chosen before
    // the siege can be played in it.
    cs = side.cards;
    cs.card = cs.user = cs.value = -1;
    cs.aiCandidate = cs.chosenSlot = cs.chosenPool = -1;
    RebuildUsableCards(cs);
    cs.cardCount = 0;
    for (const int32_t c : cs.cards) {
      // With a view only cards of the siege type count. Without one the type can't be looked up,
      // and every filled slot counts.
      if (c >= 0 && (view == nullptr || view->Card(c).type == kSiegeCardType)) ++cs.cardCount;
    }
    cs.poolCount = 0;
    for (const int32_t g : cs.pool) cs.poolCount += g >= 0 ? 1 : 0;
    for (int32_t l = 0; l < kLanes; ++l) {
      cs.laneGeneral[l] = side.lanes[l].hasGeneral ? side.lanes[l].general : -1;
      // Special skills 26 to 29 become indexes 0 to 3, and other numbers fall outside the range
      // and set nothing.
      const int32_t skillKind = side.lanes[l].specialSkill - 26;
      if (side.lanes[l].hasGeneral && skillKind >= 0 && skillKind < 4) cs.skill[skillKind] = true;
    }
    hasTraps[s] = false;
    for (const int32_t t : traps[s].traps) hasTraps[s] = hasTraps[s] || t >= 0;
  }
  localSide = input.localSide;
  computer[0] = input.computer[0];
  computer[1] = input.computer[1];
  choiceState = 0;
  // Only a shown siege needs units. AutoResolve works from the totals set above.
  if (shown) PlaceUnits();
  if (talk) talk(SiegeTalk::kOpening, *this);
}

void SiegeModel::PlaceUnits() {
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t column = s == 0 ? kAttackerColumn : 0;
    const int32_t face = s == 0 ? 0 : 1;
    const int32_t order = s == 0 ? kAdvance : kHold;
    for (int32_t l = 0; l < kLanes; ++l) {
      // Generals and traps share one index: 0 to 2 are the attacker's lanes and 3 to 5 the
      // owner's. Other methods rely on this, for example loops from 3 to 5 for the owner's traps.
      const size_t i = static_cast<size_t>(3 * s + l);
      if (lanes[s][l].hasGeneral) {
        generals[i].Init(lanes[s][l].portrait, s, MapX(column), MapY(kGeneralRows[l]), face);
        generals[i].SetOrder(order);
        grid.cells[static_cast<size_t>(CellIndex(column, kGeneralRows[l]))] = &generals[i];
        generalPlaced[i] = true;
      }
      if (traps[s].traps[l] >= 0) {
        trapUnits[i].Init(s, MapX(column), MapY(kTrapRows[l]), traps[s].traps[l], face);
        trapUnits[i].SetOrder(order);
        grid.cells[static_cast<size_t>(CellIndex(column, kTrapRows[l]))] = &trapUnits[i];
        trapPlaced[i] = true;
      }
    }
  }
  for (int32_t s = 0; s < 2; ++s) {
    // The soldiers are cut into full blocks and a last smaller one: 2500 men with a unit size of
    // 1000 give 1000, 1000 and 500.
    int32_t left = soldiers[s];
    for (int32_t k = 0; left > 0; ++k) {
      const int32_t men = std::min(unitSize, left);
      left -= men;
      auto block = std::make_unique<SiegeSoldierUnit>();
      SiegeSoldierUnit* b = block.get();
      // The blocks vector owns each unit for good, while the grid, field and reserve only point to
      // it. Growing the vector moves the owners, not the units, so those pointers stay valid.
      blocks.push_back(std::move(block));
      int32_t column = 0, row = 0;
      bool onField = false;
      if (s == 1) {
        column = kDefenderBlockColumn;
        row = k;
        onField = k < kRows;  // the unit size keeps the defender within one column
        b->Init(1, MapX(column), MapY(std::min(row, kRows - 1)), 1, men, 1, unitSize, &clockMs);
        b->SetOrder(kHold);
      } else {
        // The attacker's blocks fill column after column from the top. Block 30 stands in column
        // 24, row 6.
        column = kAttackerBlockColumn + k / kRows;
        row = k % kRows;
        onField = k < kAttackerBlockCells;
        b->Init(0, MapX(onField ? column : kColumns - 1), MapY(row), k % 3, men, 0, unitSize, &clockMs);
        b->SetOrder(kAdvance);
      }
      if (onField) {
        grid.cells[static_cast<size_t>(CellIndex(column, row))] = b;
        field[s].push_back(b);
      } else if (s == 0) {
        // Blocks past the 216 set-up cells wait here outside the grid, and AdvanceReserves brings
        // them in.
        reserve.push_back(b);
      }
    }
  }
}

// Waiting reserves count for the attacker, so he isn't beaten while some are left. The sum is made
// in 64 bits and then limited, since many blocks could exceed 32.
void SiegeModel::CountSoldiers() {
  for (int32_t s = 0; s < 2; ++s) {
    int64_t men = 0;
    for (const SiegeSoldierUnit* b : field[s]) men += b->men;
    if (s == 0) {
      for (const SiegeSoldierUnit* b : reserve) men += b->men;
    }
    soldiers[s] = static_cast<int32_t>(std::min<int64_t>(men, INT32_MAX));
  }
}

void SiegeModel::StartRound() {
  // One snapshot serves all formulas of the round, so they see the same state whatever order they
  // run in. The order of the calls still matters, because they share the draw function.
  SiegeRoundInput in = RoundInput();
  pool[0] = AttackerLossPool(in, draw);
  pool[1] = DefenderLossPool(in, draw, &breachWall);
  marchSpeed = ComputeMarchSpeed(in, draw);
  engineDamage = ComputeSiegeEngineDamage(in, draw);
  breachDamage = ComputeBreachWallDamage(in, draw);
  wallBonus = ComputeWallTrapBonus(in);
  ComputeTrapFireLosses(in, draw, fire);
  // The index is crossed: entry 0 is the attacker's fire and picks a block from the owner's field
  // list.
  fireTargetIndex[0] = draw(static_cast<uint32_t>(field[1].size()));
  fireTargetIndex[1] = draw(static_cast<uint32_t>(field[0].size()));
  if (view != nullptr) {
    for (int32_t s = 0; s < 2; ++s) {
      // A computer side chooses anew in round 1 and in rounds divisible by 8, and its earlier
      // choice stands in between.
      if (!computer[s] || !(round % 8 == 0 || round == 1)) continue;
      // The general is picked before the card, and the value is computed last because it belongs
      // to the finished choice.
      AiPickSiegeCardGeneral(*this, s);
      AiPickSiegeCard(*this, s);
      ComputeSiegeCardValue(*this, s);
    }
    if (localSide >= 0 && localSide < 2 && !computer[localSide]) ComputeSiegeCardValue(*this, localSide);
  }
  // This hook runs after the draws and choices are made, so it can still replace them before they
  // take effect.
  if (roundChoices) roundChoices(*this);
  // With the state after the round exchange: the machines of a lock-step siege log the same hashes.
  a_log("[siege] round %d begins (state %016llx)", round, static_cast<unsigned long long>(StateHash()));
}

// Units march in row-major grid order, as they are drawn: row 0 first, each row from the wall
// outward. A unit steps only into a free cell to its left, so the front unit of a row moves before
// those behind it and a cell it leaves can be taken by the next unit of the row in the same march.
// Both machines of a lock-step siege build the same grid, so they march alike.
void SiegeModel::MarchAll(int32_t speedOutside, int32_t speedAtWall) {
  // All units are listed with their cells before the first one moves, so none is met a second time
  // in its new cell.
  std::vector<std::pair<SiegeUnit*, int32_t>> order;
  for (int32_t i = 0; i < kCells; ++i) {
    if (grid.cells[static_cast<size_t>(i)] != nullptr) order.emplace_back(grid.cells[static_cast<size_t>(i)], i);
  }
  for (auto& [unit, start] : order) {
    int32_t cell = start;
    // A unit no longer in its listed cell is passed over rather than marched from a stale
    // position.
    if (grid.cells[static_cast<size_t>(cell)] != unit) continue;
    // Units already at the wall get their own speed, so Tick can hold them still with 0 while
    // those behind close up.
    unit->MarchStep(grid, cell, unit->column == kWallColumn ? speedAtWall : speedOutside);
  }
}

void SiegeModel::OpeningMarch() {
  marchSpeed = 2;
  MarchAll(2, 2);
}

void SiegeModel::PlayChosenCards() {
  for (int32_t s = 0; s < 2; ++s) {
    SiegeCardSide& cs = cardSide[s];
    // Without a view, or with only one of card and user set, the side plays nothing this round.
    if (view == nullptr || cs.card < 0 || cs.user < 0) continue;
    const int32_t c = cs.card;
    ++cardsPlayed;
    a_log("[siege] round %d: side %d plays card %d, user %d\n", round, s, c, cs.user);
    // A set hook takes over the play entirely, and only without one is the effect applied here at
    // once.
    if (playCard) {
      playCard(*this, s, c);
    } else {
      ApplySiegeCard(*this, s, c, cs.value);
    }
    // The play is over for either side: the choice starts again (a computer's card stays played).
    cs.card = cs.user = cs.value = -1;
    cs.chosenSlot = cs.chosenPool = -1;
    if (s == localSide) choiceState = 0;
  }
}

void SiegeModel::ApplyWallTrapBonus() {
  // Entry 3 is the level of the owner's best family 3 trap, and -1 means that he has none.
  if (level[1][3] == -1) return;
  wall += wallBonus;
  if (!number) return;
  for (size_t i = 3; i < 6; ++i) {
    const int32_t t = trapUnits[i].trap;
    // The bonus is added once above, but its number is shown at each standing trap that has this
    // best level.
    if (trapPlaced[i] && !trapUnits[i].destroyed && TrapFamily(t) == 3 && TrapLevel(t) == level[1][3]) {
      number(SiegeNumber::kWallBonus, wallBonus, trapUnits[i].screenX, trapUnits[i].screenY);
    }
  }
}

// Takes pool[s] from side s, spread over the leftmost block of that side in each row. Answers how
// many men fell, which can be less than the pool when blocks are smaller than their share.
int32_t SiegeModel::DealSiegeLosses(int32_t s) {
  const int32_t o = 1 - s;
  // A side without soldiers deals no losses.
  if (soldiers[o] == 0) return 0;
  SiegeSoldierUnit* front[kRows] = {};
  int32_t n = 0;
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t column = 0; column < kColumns; ++column) {
      SiegeSoldierUnit* b = AsBlock(grid.At(column, row));
      if (b != nullptr && b->side == s) {
        front[row] = b;
        ++n;
        break;
      }
    }
  }
  if (n == 0) {
    pool[s] = 0;
    return 0;
  }
  // The remainder goes one man each to the upper rows: a pool of 100 over three front blocks gives
  // 34, 33 and 33.
  const int32_t q = pool[s] / n;
  int32_t r = pool[s] % n;
  int32_t removed = 0;
  for (int32_t row = 0; row < kRows; ++row) {
    if (front[row] == nullptr) continue;
    removed += front[row]->TakeLosses(r > 0 ? q + 1 : q);
    --r;
  }
  // The attacker's dead leave at once, so that a further pass finds the blocks behind them.
  if (s == 0) RemoveDeadUnits();
  return removed;
}

void SiegeModel::DealRoundEndLosses() {
  DealSiegeLosses(1);
  // What the front blocks couldn't absorb passes to those behind. With a pool of 300 and 200 men
  // in front, the second pass takes 100 from the next blocks. The owner gets a single pass, as his
  // blocks stand in one column.
  while (pool[0] > 0) {
    const int32_t removed = DealSiegeLosses(0);
    if (removed == 0) break;  // nobody left to take them (or nobody to deal them)
    pool[0] -= removed;
  }
}

void SiegeModel::RemoveDeadUnits() {
  for (int32_t i = 0; i < kCells; ++i) {
    SiegeSoldierUnit* b = AsBlock(grid.cells[static_cast<size_t>(i)]);
    if (b != nullptr && b->IsDead()) grid.cells[static_cast<size_t>(i)] = nullptr;
  }
  // Dead blocks leave the grid and the field lists but stay owned by blocks, so a pointer kept
  // from earlier in the round, such as fireTarget, can still be read.
  for (auto& list : field) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const SiegeSoldierUnit* b) { return b->IsDead(); }),
               list.end());
  }
}

// Reserve blocks enter where the attackers' set-up placed its blocks: the set-up cells in set-up
// order (column 22 + k / 12, row k mod 12 for k = 0..215), each free one taking the next reserve
// block in reserve order (facing left, advancing, at the end of the field list), until the reserve
// or the free cells run out. Both machines of a lock-step siege hold the same grid and reserve.
void SiegeModel::AdvanceReserves() {
  size_t next = 0;
  for (int32_t k = 0; k < kAttackerBlockCells && next < reserve.size(); ++k) {
    const int32_t column = kAttackerBlockColumn + k / kRows;
    const int32_t row = k % kRows;
    const int32_t cell = CellIndex(column, row);
    if (!grid.Free(cell)) continue;
    SiegeSoldierUnit* b = reserve[next++];
    b->PlaceAtCell(MapX(column), MapY(row));
    b->facing = 0;
    b->SetOrder(kAdvance);
    grid.cells[static_cast<size_t>(cell)] = b;
    field[0].push_back(b);
  }
  // The blocks that entered are exactly the first ones of the reserve, so cutting the front keeps
  // the order of the rest.
  reserve.erase(reserve.begin(), reserve.begin() + static_cast<std::ptrdiff_t>(next));
}

// Collects the soldier blocks in the three by three cells around the given one. The side isn't
// tested, so blocks of either side are caught.
std::vector<SiegeSoldierUnit*> SiegeModel::ExplosionArea(int32_t column, int32_t row) const {
  std::vector<SiegeSoldierUnit*> area;
  for (const int32_t r : {row, row - 1, row + 1}) {
    for (int32_t c = column - 1; c <= column + 1; ++c) {
      if (SiegeSoldierUnit* b = AsBlock(grid.At(c, r))) area.push_back(b);
    }
  }
  return area;
}

int32_t SiegeModel::Explode(int32_t column, int32_t row, int32_t damage) {
  const std::vector<SiegeSoldierUnit*> area = ExplosionArea(column, row);
  if (area.empty()) return 0;
  const int32_t c = static_cast<int32_t>(area.size());
  // The share is rounded up: damage 100 on three blocks takes 34 from each, 102 in all if they
  // have the men. The result counts what was really taken.
  const int32_t each = damage <= 0 ? 0 : damage / c + (damage % c != 0 ? 1 : 0);
  int32_t sum = 0;
  for (SiegeSoldierUnit* b : area) sum += b->TakeLosses(each);
  return sum;
}

// Hits the target's cell and the cells above and below with a third each, and the remainder is
// dropped, so 100 gives 33 per cell. It strikes whatever block stands in those cells now.
int32_t SiegeModel::ChargeBlow(const SiegeSoldierUnit* target, int32_t k) {
  if (target == nullptr) return 0;
  const int32_t blow = k / 3;
  int32_t sum = 0;
  if (SiegeSoldierUnit* b = AsBlock(grid.At(target->column, target->row))) sum += b->TakeLosses(blow);
  if (target->row > 0) {
    if (SiegeSoldierUnit* b = AsBlock(grid.At(target->column, target->row - 1))) sum += b->TakeLosses(blow);
  }
  if (target->row < kRows - 1) {
    if (SiegeSoldierUnit* b = AsBlock(grid.At(target->column, target->row + 1))) sum += b->TakeLosses(blow);
  }
  // The dead are cleared and the men counted right away, because the next charge of the same round
  // reads the field list and the soldier totals.
  RemoveDeadUnits();
  CountSoldiers();
  return sum;
}

void SiegeModel::CheckGeneralCharges(bool silent) {
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t o = 1 - s;
    for (int32_t l = 0; l < kLanes; ++l) {
      // With no enemy left the gauge isn't spent.
      if (!lanes[s][l].hasGeneral || gauge[s][l] < threshold[s][l] || soldiers[o] == 0) continue;
      chargeKills = ComputeChargeKills(lanes[s][l].troopSkill, soldiers[o]);
      ++charges;
      gauge[s][l] = 0;
      if (silent) {
        // The loss is limited to the men of three full blocks, the most that a blow on three cells
        // can reach.
        soldiers[o] -= std::min(3 * unitSize, chargeKills);
        continue;
      }
      chargeTargetIndex = draw(static_cast<uint32_t>(field[o].size()));
      // The target is drawn before the hook, so the hook can replace the index. The range is
      // therefore checked again below, and a bad index leaves no target.
      if (chargeChoice) chargeChoice(*this);
      generals[static_cast<size_t>(3 * s + l)].state = kAttacking;
      const SiegeSoldierUnit* target = nullptr;
      if (!field[o].empty() && chargeTargetIndex >= 0 &&
          static_cast<size_t>(chargeTargetIndex) < field[o].size()) {
        target = field[o][static_cast<size_t>(chargeTargetIndex)];
      }
      if (charge) {
        charge(*this, s, l, target);
      } else {
        ChargeBlow(target, chargeKills);
      }
    }
  }
}

// In each row the leftmost block of either side is taken, and an arrow flies only if both sides
// have one there.
void SiegeModel::LaunchSoldierArrows(int32_t s) {
  for (int32_t row = 0; row < kRows; ++row) {
    const SiegeSoldierUnit* shooter = nullptr;
    const SiegeSoldierUnit* enemy = nullptr;
    for (int32_t column = 0; column < kColumns; ++column) {
      const SiegeSoldierUnit* b = AsBlock(grid.At(column, row));
      if (b == nullptr) continue;
      if (b->side == s && shooter == nullptr) shooter = b;
      if (b->side != s && enemy == nullptr) enemy = b;
    }
    if (shooter == nullptr || enemy == nullptr) continue;
    SiegeMissile arrow;
    arrow.Init(1, kArrow, shooter->screenX, shooter->screenY, enemy->mapX, shooter->mapY, kStraight, 12, false,
               clockMs);
    missiles.push_back(arrow);
  }
}

void SiegeModel::LaunchTrapMissiles() {
  const int32_t t = tick % kTicksPerRound;
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t o = 1 - s;
    for (int32_t l = 0; l < kLanes; ++l) {
      const size_t i = static_cast<size_t>(3 * s + l);
      const SiegeTrapUnit& unit = trapUnits[i];
      if (!trapPlaced[i] || unit.destroyed) continue;
      const int32_t family = TrapFamily(unit.trap);
      const int32_t trapLevel = TrapLevel(unit.trap);
      if (family == 7 && t == 10 && (phase == 2 || !wallDown)) {
        // Remembers that a stone is in the air, which lets Tick play its impact sound later in the
        // round.
        roundFlag = true;
        SiegeMissile stone;
        stone.Init(s, kStone, unit.screenX, unit.screenY - 40, 16, unit.mapY, kArc, trapLevel + 9, true, clockMs);
        missiles.push_back(stone);
      } else if (family == 5 && t == 12 && !field[o].empty()) {
        // The index was drawn at the start of the round and the list may have become shorter
        // since, so one that no longer fits falls back to the first block.
        size_t index = static_cast<size_t>(std::max(0, fireTargetIndex[s]));
        if (index >= field[o].size()) index = 0;
        const SiegeSoldierUnit* target = field[o][index];
        SiegeMissile flame;
        flame.Init(s, kFire, unit.screenX, unit.screenY - 40, target->mapX, target->mapY, kStraight,
                   2 * trapLevel + 3, true, clockMs);
        missiles.push_back(flame);
        // Only the picture starts now. Tick reads this target at tick 19 of the round and deals
        // the damage there.
        fireTarget[s] = target;
      }
      if (family == 1 && t == 8 && phase == 2) {
        // Debris only looks: its throw comes from the decorative generator (speed first).
        const int32_t speed = -5 - decor.Below(5);
        const int32_t step = 5 + decor.Below(10);
        SiegeDebris piece;
        piece.Init(unit.screenX + 20, unit.screenY - 5, step, speed, trapLevel);
        debris.push_back(piece);
      }
    }
  }
}

void SiegeModel::EndSiege(bool silent) {
  phase = 0;
  if (!silent) {
    for (SiegeUnit* unit : grid.cells) {
      // Generals and soldiers get the order, and traps are left out.
      if (unit != nullptr && unit->kind != kTrapUnit) unit->SetOrder(kAttack);
    }
  }
  // The result is 1 when the attackers are gone, even if the owner has none left either, or when
  // the owner still has soldiers in the last round. Otherwise it is 0.
  result = (soldiers[0] == 0 || (round >= kLastRound && soldiers[1] != 0)) ? 1 : 0;
  if (!silent && talk) talk(SiegeTalk::kEnd, *this);
}

// Advances the siege by one tick. Round changes, charges and marching happen at tick 0 of a round.
// The rest follows at fixed ticks: wall damage at 6 and 16, the wall bonus at 8, losses, fire and
// reserves at 19.
void SiegeModel::Tick() {
  if (phase == 0) return;
  const int32_t t = tick % kTicksPerRound;
  // Losses dealt in the last tick are still only in the blocks, so the totals must be renewed
  // before the end test reads them.
  CountSoldiers();
  if (wall <= 0 && !wallDown) {
    if (talk) talk(SiegeTalk::kWallDown, *this);
    // The fall is noticed in the tick after the damage, as the wall is lowered further down.
    // Nothing in Tick sets the flag back.
    wallDown = true;
  }
  if (phase == 3 && wallDown && !trapsStilled) {
    // The flag makes this happen once, in the first tick where the wall is down and the attackers
    // stand at it.
    trapsStilled = true;
    for (size_t i = 0; i < trapUnits.size(); ++i) {
      const int32_t family = TrapFamily(trapUnits[i].trap);
      if (trapPlaced[i] && (family == 3 || family == 6 || family == 7)) {
        trapUnits[i].SetOrder(kAttack);
        trapUnits[i].mode = kModeStatic;
      }
    }
  }
  bool ended = false;
  if (t == 0) {
    roundFlag = false;
    ++round;
    if (round == 5 && view != nullptr) {
      ApplySiegeSkill(*this, 1, 0);
      ApplySiegeSkill(*this, 0, 3);
    }
    // The end is tested before the round's actions, so the last round number is reached but not
    // fought.
    if (round >= kLastRound || soldiers[0] == 0 || soldiers[1] == 0) {
      EndSiege(false);
      ended = true;
    } else {
      if (phase == 2) {
        bool breach = false;
        // One unit of any kind in the wall column is enough to start phase 3.
        for (int32_t row = 0; row < kRows; ++row) breach = breach || grid.At(kWallColumn, row) != nullptr;
        if (breach) {
          phase = 3;
          breachRound = round;
          for (size_t i = 3; i < 6; ++i) {
            if (trapPlaced[i] && TrapFamily(trapUnits[i].trap) == 1) trapUnits[i].SetOrder(kAttack);
          }
        }
      }
      // Charges come before StartRound, so that the round's loss pools are worked out from the
      // soldiers left after a blow. The gauges grow only afterwards, which means a general who has
      // just charged begins again at 2.
      CheckGeneralCharges(false);
      StartRound();
      PlayChosenCards();
      for (int32_t s = 0; s < 2; ++s) {
        for (int32_t l = 0; l < kLanes; ++l) {
          if (lanes[s][l].hasGeneral) gauge[s][l] += 2;
        }
      }
      if (phase == 2) {
        MarchAll(marchSpeed, marchSpeed);
        Sound("citywarpics\\snd\\07.wav");
      } else {
        for (size_t i = 0; i < 3; ++i) trapUnits[i].fired = true;
        // Units at the wall stay where they are while the others move up by 2. This replaces the
        // march speed drawn in StartRound, though the draw is still made.
        MarchAll(2, 0);
        marchSpeed = 2;
        Sound("citywarpics\\snd\\05-1.wav");
      }
      Sound("citywarpics\\snd\\04.wav");
      LaunchSoldierArrows(0);
      LaunchSoldierArrows(1);
    }
  }
  if (!ended) {
    if (t == 6 && !wallDown && phase == 3) {
      // Each step stops at 0, so the wall never goes negative here: 50 less 40 leaves 10, and less
      // 30 leaves 0.
      wall = std::max(0, wall - breachDamage);
      wall = std::max(0, wall - breachWall);
    }
    if (t == 8 && round == 1 && !wallDown) ApplyWallTrapBonus();
    if (t == 11) Sound("citywarpics\\snd\\25.wav");
    if (t == 16) {
      if (roundFlag && !wallDown) Sound("citywarpics\\snd\\26.wav");
      wall = std::max(0, wall - engineDamage);
    }
    if (t == 19) {
      Sound("citywarpics\\snd\\01.wav");
      DealRoundEndLosses();
      for (int32_t s = 0; s < 2; ++s) {
        // The burst is centred on the target's cell even if the block died in the losses just
        // dealt, and hits the blocks around it.
        if (fireTarget[s] != nullptr) {
          Sound("citywarpics\\snd\\26.wav");
          const SiegeSoldierUnit* target = fireTarget[s];
          const bool anyone = !ExplosionArea(target->column, target->row).empty();
          const int32_t dealt = Explode(target->column, target->row, fire[s]);
          if (anyone && number) number(SiegeNumber::kFireLoss, -dealt, target->screenX, target->screenY);
        }
        fireTarget[s] = nullptr;
      }
      RemoveDeadUnits();
      // The reserves come in after the dead are cleared, so they can fill set-up cells freed in
      // this same tick.
      AdvanceReserves();
    }
    LaunchTrapMissiles();
  }
  for (SiegeMissile& m : missiles) m.Tick(tick, clockMs);
  for (SiegeDebris& d : debris) d.Tick(20);
  ++tick;
}

// Plays all rounds on the totals without any units. A single distance, reduced by each round's
// march speed, stands in for the grid and decides when the attackers reach the wall.
void SiegeModel::AutoResolve() {
  wallBonus = ComputeWallTrapBonus(RoundInput());
  if (level[1][3] != -1) wall += wallBonus;
  int32_t distance = kAutoDistance;
  wallDown = false;
  for (;;) {
    ++round;
    if (round >= kLastRound || soldiers[0] <= 0 || soldiers[1] <= 0) break;
    CheckGeneralCharges(true);
    marchSpeed = ComputeMarchSpeed(RoundInput(), draw);
    distance -= marchSpeed;
    if (distance <= 0 && phase != 3) {
      phase = 3;
      breachRound = round;
    }
    // The input is taken again because the phase may just have changed, and the march speed above
    // used the phase before it.
    const SiegeRoundInput in = RoundInput();
    pool[0] = AttackerLossPool(in, draw);
    pool[1] = DefenderLossPool(in, draw, &breachWall);
    engineDamage = ComputeSiegeEngineDamage(in, draw);
    breachDamage = ComputeBreachWallDamage(in, draw);
    ComputeTrapFireLosses(in, draw, fire);
    if (!wallDown) {
      wall = std::max(0, wall - engineDamage);
      // Blows at the wall count only once the distance is used up, while engine damage counts from
      // the first round.
      if (distance <= 0) wall = std::max(0, wall - (breachDamage + breachWall));
      if (wall == 0) wallDown = true;
    }
    // Fire can reach at most nine full blocks, matching the three by three cells of an explosion
    // in a shown siege.
    const int64_t cap = 9 * static_cast<int64_t>(unitSize);
    // The sums use 64 bits and may go below zero. The next pass of the loop then ends, and the
    // totals are raised to 0 afterwards.
    const int64_t n1 = soldiers[1] - static_cast<int64_t>(pool[1]) - std::min<int64_t>(cap, fire[1]);
    const int64_t n0 = soldiers[0] - static_cast<int64_t>(pool[0]) - std::min<int64_t>(cap, fire[0]);
    soldiers[1] = static_cast<int32_t>(std::max<int64_t>(n1, INT32_MIN));
    soldiers[0] = static_cast<int32_t>(std::max<int64_t>(n0, INT32_MIN));
  }
  // This must come before EndSiege, which compares the soldiers with exactly 0.
  soldiers[0] = std::max(0, soldiers[0]);
  soldiers[1] = std::max(0, soldiers[1]);
  EndSiege(true);
}

uint64_t SiegeModel::StateHash() const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over 32-bit words
  auto mix = [&h](int64_t v) {
    // Only the low 32 bits count, fed in lowest byte first, so the hash doesn't depend on the
    // machine's byte order.
    const uint32_t w = static_cast<uint32_t>(v);
    for (int32_t b = 0; b < 4; ++b) {
      h ^= (w >> (8 * b)) & 0xFFu;
      h *= 1099511628211ull;
    }
  };
  for (const int32_t v : {round, tick, phase, wall, wallDown ? 1 : 0, marchSpeed, breachWall, engineDamage,
                          breachDamage, wallBonus, pool[0], pool[1], fire[0], fire[1], fireTargetIndex[0],
                          fireTargetIndex[1], soldiers[0], soldiers[1]}) {
    mix(v);
  }
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t l = 0; l < kLanes; ++l) mix(gauge[s][l]);
  }
  for (int32_t i = 0; i < kCells; ++i) {
    const SiegeUnit* unit = grid.cells[static_cast<size_t>(i)];
    if (unit == nullptr) continue;
    // The cell number goes in with each unit, so the same units in other cells give another hash
    // even though empty cells are skipped.
    mix(i);
    mix(unit->kind);
    mix(unit->side);
    if (unit->kind == kSoldierUnit) mix(static_cast<const SiegeSoldierUnit*>(unit)->men);
  }
  // Reserve blocks enter by their number only, not by their men.
  mix(static_cast<int64_t>(reserve.size()));
  return h;
}

std::string SiegeGridText(const SiegeGrid& grid) {
  std::string text;
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t column = 0; column < kColumns; ++column) {
      const SiegeUnit* unit = grid.At(column, row);
      char c = '.';
      if (unit != nullptr) {
        // The table is indexed by the unit's kind value, so its rows must follow the order of the
        // kinds. The second letter of a row is the owner's.
        static constexpr char kMarks[3][2] = {{'G', 'g'}, {'A', 'D'}, {'T', 't'}};
        c = kMarks[unit->kind][unit->side == 0 ? 0 : 1];
      }
      text += c;
    }
    text += '\n';
  }
  return text;
}

int32_t RunSiegeOnVirtualClock(SiegeModel& model, uint32_t frameMs, int32_t maxFrames,
                               const std::function<void(const SiegeModel&)>& onTick) {
  uint32_t now = 0;
  uint32_t next = now;
  int32_t frames = 0;
  while (!model.Over() && frames < maxFrames) {
    now += frameMs;
    model.clockMs = now;
    // The test is strict, so ticks lie more than a tick length apart. With frames of 10 ms and,
    // say, a tick length of 30 ms, they fall at 10, 50 and 90.
    if (now > next) {
      next = now + static_cast<uint32_t>(kTickMs);
      model.Tick();
      if (onTick) onTick(model);
    }
    // Frames without a tick count as well, so maxFrames ends the loop even if the siege doesn't.
    ++frames;
  }
  return frames;
}

}  // namespace siege
