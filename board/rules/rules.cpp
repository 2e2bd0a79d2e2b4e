// The rule queries of the board engine: random picks, rankings, counts and tests over the record
// tables and the seat table.
#include "board/rules/rules.h"

#include <cmath>
#include <cstdint>

#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/rules/walk_rules.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"

// Answers the board's questions from the record tables and the seat table. The random picks weigh
// each kind by its stock less the copies already held and make one draw; the rankings walk the
// seats in order and fall back on CurrentMaster. The card tests all end in CanUseCard, so board
// and battle cards follow the same conditions. Some functions leave results in shared state
// instead of returning them: ListExclusiveMethodUsers fills the two user tables, CheckCellKind10
// sets the bank flag, and WalkQuietly turns cells and signs. Those tables and the flag are
// snapshots that stay as they are until the function runs again.
int32_t ExclusiveMethodUsers[METHOD_COUNT][3];
int32_t ExclusiveWarMethodUsers[WAR_METHOD_COUNT][3];
// Reads 0 until CheckCellKind10 has found a bank cell on the loaded board.
int32_t BankEventAvailable = 0;

namespace {

constexpr int32_t kTollSkill = 9;  // each party general with it takes 10 % off the toll
constexpr int32_t kCellBank = 10;

// Subtracts one from the weight of each held copy, never going below 0.
void SubtractHeld(int32_t* weights, int kinds, const int32_t* slots, int count) {
  for (int i = 0; i < count; ++i) {
    const int32_t k = slots[i];
    // Empty slots (-1) fail the range test. Stopping at 0 matters because a negative weight would
    // lower the sum and distort the odds of the other kinds.
    if (k >= 0 && k < kinds && weights[k] > 0) --weights[k];
  }
}

// The first kind whose running total exceeds one draw below the sum; kind 0 when all are 0.
int32_t PickWeighted(const int32_t* weights, int kinds) {
  int64_t sum = 0;
  for (int i = 0; i < kinds; ++i) sum += weights[i];
  if (sum <= 0) return 0;
  // With weights {2, 0, 3} the draw is 0 to 4: 0 and 1 give kind 0, 2 to 4 give kind 2. Kind 1
  // cannot come up, since its weight of 0 never moves the running total past the draw.
  const int64_t r = RandomBelow(static_cast<uint32_t>(sum));
  int64_t run = 0;
  for (int i = 0; i < kinds; ++i) {
    run += weights[i];
    if (run > r) return i;
  }
  return 0;
}

// The limit is inclusive, and -1 means no limit.
bool InTier(int32_t tier, int32_t limit) { return limit == -1 || tier <= limit; }

// Tests only for a valid master who is not eliminated; it does not search SeatTable. Callers here
// pass it entries taken from that table.
bool IsSeated(int32_t m) { return IsMasterIndex(m) && !MasterRecords[m].eliminated; }

// The seated master with the greatest value, strictly above 0 and above every earlier seat.
template <typename Value>
int32_t MostOf(Value value) {
  // The answer when no seated master has more than 0. On a tie the earlier seat wins: values 0, 7,
  // 7, 3 give the second seat.
  int32_t best = CurrentMaster;
  int64_t bestValue = 0;
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = SeatTable[s];
    if (!IsSeated(m)) continue;
    const int64_t v = value(m);
    if (v > bestValue) best = m, bestValue = v;
  }
  return best;
}

// Starts from the current master's own value, so a tie with him leaves him as the answer. If he
// has 100 and the others 100, 40 and 40, the first seat with 40 is returned.
template <typename Value>
int32_t LeastOf(Value value) {
  int32_t best = CurrentMaster;
  int64_t bestValue = IsMasterIndex(CurrentMaster) ? value(CurrentMaster) : INT64_MAX;
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = SeatTable[s];
    if (!IsSeated(m)) continue;
    const int64_t v = value(m);
    if (v < bestValue) best = m, bestValue = v;
  }
  return best;
}

int32_t CanUseCard(int32_t general, const MethodRecord& card, int32_t ownCard, int32_t cardNumber) {
  if (!IsGeneralIndex(general)) return 0;
  // HP must exceed the cost, not just equal it: a card costing 20 needs at least 21 HP.
  // Intelligence equal to the minimum is enough.
  if (Generals.GetHp(general, 1) <= card.hpCost) return 0;
  if (Generals.GetIntelligence(general, 1) < card.minIntelligence) return 0;
  // An exclusive card is usable only by a general whose own card it is.
  return (!card.exclusive || ownCard == cardNumber) ? 1 : 0;
}

}  // namespace

// ---- Weighted picks ------------------------------------------------------------------------------

int32_t RandomMethod() {
  int32_t w[METHOD_COUNT];
  for (int i = 0; i < METHOD_COUNT; ++i) w[i] = MethodRecords[i].stock;
  // Cards held by any defined master lower the odds, whether or not he is still in play.
  for (const MasterRecord& m : MasterRecords)
    if (m.defined) SubtractHeld(w, METHOD_COUNT, m.methods, METHOD_SLOTS);
  return PickWeighted(w, METHOD_COUNT);
}

int32_t RandomWarMethod() {
  int32_t w[WAR_METHOD_COUNT];
  for (int i = 0; i < WAR_METHOD_COUNT; ++i) w[i] = WarMethodRecords[i].stock;
  for (const MasterRecord& m : MasterRecords)
    if (m.defined) SubtractHeld(w, WAR_METHOD_COUNT, m.warMethods, METHOD_SLOTS);
  return PickWeighted(w, WAR_METHOD_COUNT);
}

int32_t RandomTrap() {
  int32_t w[TRAP_COUNT];
  for (int i = 0; i < TRAP_COUNT; ++i) w[i] = TrapRecords[i].stock;
  for (const MasterRecord& m : MasterRecords)
    if (m.defined) SubtractHeld(w, TRAP_COUNT, m.traps, TRAP_SLOTS);
  return PickWeighted(w, TRAP_COUNT);
}

int32_t RandomWeapon(int32_t tierLimit) {
  int32_t w[WEAPON_COUNT];
  // A kind above the tier limit starts at weight 0 and so cannot be drawn while any allowed kind
  // has copies left.
  for (int i = 0; i < WEAPON_COUNT; ++i) w[i] = InTier(WeaponRecords[i].tier, tierLimit) ? WeaponRecords[i].stock : 0;
  for (const MasterRecord& m : MasterRecords)
    if (m.defined) SubtractHeld(w, WEAPON_COUNT, m.weapons, WEAPON_SLOTS);
  // Weapons carried by generals are also out of stock. Each general's weapon is passed as a list
  // of one slot, and -1 is ignored.
  for (const GeneralRecord& g : GeneralRecords) SubtractHeld(w, WEAPON_COUNT, &g.weapon, 1);
  return PickWeighted(w, WEAPON_COUNT);
}

int32_t RandomBuilding(int32_t tierLimit) {
  int32_t w[BUILDING_COUNT];
  for (int i = 0; i < BUILDING_COUNT; ++i)
    w[i] = InTier(BuildingRecords[i].tier, tierLimit) ? BuildingRecords[i].stock : 0;
  // Only blueprints in masters' hands are subtracted; buildings already standing in cities do not
  // lower the weight.
  for (const MasterRecord& m : MasterRecords)
    if (m.defined) SubtractHeld(w, BUILDING_COUNT, m.blueprints, BLUEPRINT_SLOTS);
  return PickWeighted(w, BUILDING_COUNT);
}

int32_t RandomGeneralOf(int32_t owner, int32_t withLords) {
  int32_t list[GENERAL_COUNT];
  int count = 0;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    if (GeneralRecords[g].owner != owner || !Generals.IsActiveGeneral(g)) continue;
    // Lords are candidates only when withLords is nonzero.
    if (GeneralRecords[g].lord && !withLords) continue;
    list[count++] = g;
  }
  // Callers ask only for owners with a candidate; without one there is no general to give.
  if (count == 0) return -1;
  return list[RandomBelow(static_cast<uint32_t>(count))];
}

int32_t RandomCityOf(int32_t master) {
  const int owned = Masters.CountCities(master);
  if (owned <= 0) return -1;
  // Picks a position among the owned cities, then counts down to it in index order. With three
  // cities and n = 1, the second owned city is returned.
  int n = RandomBelow(static_cast<uint32_t>(owned));
  for (int c = 0; c < CITY_COUNT; ++c) {
    if (!CityRecords[c].exists || CityRecords[c].owner != master) continue;
    if (n-- == 0) return c;
  }
  return -1;
}

// ---- Rankings ------------------------------------------------------------------------------------

int32_t MostCitiesMaster() { return MostOf([](int m) { return Masters.CountCities(m); }); }
int32_t MostFameMaster() { return MostOf([](int m) { return Masters.GetFame(m); }); }
int32_t MostGeneralsMaster() { return MostOf([](int m) { return Masters.CountGenerals(m, 1); }); }
int32_t MostSoldiersMaster() { return MostOf([](int m) { return Masters.GetSoldiers(m); }); }
int32_t MostDepositMaster() { return MostOf([](int m) { return Masters.GetDeposit(m); }); }
int32_t MostCashMaster() { return MostOf([](int m) { return Masters.GetCash(m); }); }
int32_t LeastCashMaster() { return LeastOf([](int m) { return Masters.GetCash(m); }); }
int32_t LeastSoldiersMaster() { return LeastOf([](int m) { return Masters.GetSoldiers(m); }); }
int32_t LeastFameMaster() { return LeastOf([](int m) { return Masters.GetFame(m); }); }

// ---- Counts and tests ----------------------------------------------------------------------------

int32_t CountFreeCities() {
  int32_t n = 0;
  for (const CityRecord& c : CityRecords)
    if (c.exists && c.owner == -1) ++n;
  return n;
}

int32_t CountExistingCities() {
  int32_t n = 0;
  for (const CityRecord& c : CityRecords)
    if (c.exists) ++n;
  return n;
}

// Reads the plain stock, without the subtraction of held copies that RandomTrap makes.
int32_t AnyTrapAvailable() {
  for (const TrapRecord& r : TrapRecords)
    if (r.stock > 0) return 1;
  return 0;
}

int32_t AnyWeaponAvailable() {
  for (const WeaponRecord& r : WeaponRecords)
    if (r.stock > 0) return 1;
  return 0;
}

int32_t AnyBuildingAvailable() {
  for (const BuildingRecord& r : BuildingRecords)
    if (r.stock > 0) return 1;
  return 0;
}

// When several masters share the cell, the one in the earliest seat is returned; eliminated
// masters are passed over.
int32_t MasterOnCell(int32_t cell) {
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = SeatTable[s];
    if (IsSeated(m) && MasterRecords[m].cell == cell) return m;
  }
  return -1;
}

int32_t IsLocalHuman(int32_t master) {
  if (!IsMasterIndex(master) || Masters.IsComputer(master)) return 0;
  // Outside a network game every human is local; within one, only a master under CONTROL_LOCAL is.
  if (NetGameFlag && MasterRecords[master].controller != CONTROL_LOCAL) return 0;
  return 1;
}

int32_t MayFight(int32_t a, int32_t b) {
  const bool bothComputers = Masters.IsComputer(a) && Masters.IsComputer(b);
  // In a network game a human on automatic play is a human to every other machine, so he is one
  // here too: every machine offers the same choices.
  if (NetGameFlag) {
    const auto computer = [](int32_t m) {
      return Masters.IsComputer(m) && !(IsMasterIndex(m) && MasterRecords[m].controller == CONTROL_AUTO);
    };
    // In a network game the two battle options are not consulted: a fight is refused only when
    // both sides are true computers.
    return computer(a) && computer(b) ? 0 : 1;
  }
  // The computer option covers two computers; a single human on either side makes humanBattles
  // decide.
  const int32_t option = bothComputers ? GameState.computerBattles : GameState.humanBattles;
  return option != 0 ? 1 : 0;
}

int32_t CanUseMethod(int32_t general, int32_t card) {
  if (card < 0 || card >= METHOD_COUNT) return 0;
  // With no valid general own is -1, which cannot equal a card number that passed the range test.
  const int32_t own = IsGeneralIndex(general) ? GeneralRecords[general].ownMethod : -1;
  return CanUseCard(general, MethodRecords[card], own, card);
}

int32_t CanUseWarMethod(int32_t general, int32_t card) {
  if (card < 0 || card >= WAR_METHOD_COUNT) return 0;
  const int32_t own = IsGeneralIndex(general) ? GeneralRecords[general].ownWarMethod : -1;
  return CanUseCard(general, WarMethodRecords[card], own, card);
}

void MarkMethodUsers(int32_t master, int32_t card, int32_t flags[PARTY_SLOTS]) {
  for (int k = 0; k < PARTY_SLOTS; ++k) {
    // An invalid master is treated as an empty party, so every flag is still written, as 0.
    const int32_t g = IsMasterIndex(master) ? MasterRecords[master].party[k] : -1;
    flags[k] = g >= 0 ? CanUseMethod(g, card) : 0;
  }
}

void MarkWarMethodUsers(int32_t card, const int32_t generals[PARTY_SLOTS], int32_t flags[PARTY_SLOTS]) {
  // Takes the generals from the caller rather than from a master's party; negative entries get 0.
  for (int k = 0; k < PARTY_SLOTS; ++k) flags[k] = generals[k] >= 0 ? CanUseWarMethod(generals[k], card) : 0;
}

void ListExclusiveMethodUsers() {
  // Cleared first because the fill writes only the users it finds. Rows of ordinary cards, and
  // unused places in a row, stay -1.
  for (auto& row : ExclusiveMethodUsers) row[0] = row[1] = row[2] = -1;
  for (auto& row : ExclusiveWarMethodUsers) row[0] = row[1] = row[2] = -1;
  // The member pointer selects ownMethod or ownWarMethod, so one loop serves both card tables.
  const auto fill = [](const MethodRecord* cards, int count, int32_t (*users)[3], int32_t GeneralRecord::*own) {
    for (int c = 0; c < count; ++c) {
      if (!cards[c].exclusive) continue;
      int n = 0;
      // Stops at three users, the width of a row, taking the lowest general indices first.
      // Generals with owner -1 are left out.
      for (int g = 0; g < GENERAL_COUNT && n < 3; ++g)
        if (GeneralRecords[g].owner != -1 && GeneralRecords[g].*own == c) users[c][n++] = g;
    }
  };
  fill(MethodRecords, METHOD_COUNT, ExclusiveMethodUsers, &GeneralRecord::ownMethod);
  fill(WarMethodRecords, WAR_METHOD_COUNT, ExclusiveWarMethodUsers, &GeneralRecord::ownWarMethod);
}

int32_t ComputeToll(int32_t master, int32_t city) {
  if (!IsMasterIndex(master) || !IsCityIndex(city)) return 0;
  const int64_t base = static_cast<int64_t>(Cities.GetToll(city)) + Cities.GetTollBonus(city);
  // Reductions and the boost are added up before they are applied, not compounded. Two generals
  // with the skill and an active boost give 100 - 20 + 50 = 130, so a base of 1000 becomes 1300.
  int64_t percent = 100;
  for (int32_t g : MasterRecords[master].party)
    if (IsGeneralIndex(g) && Generals.GetSpecialSkill(g) == kTollSkill) percent -= 10;
  if (MasterRecords[master].tollBoostDays != 0) percent += 50;
  const int64_t toll = base * percent / 100;
  // Clamped to 0 through CASH_MAX while still 64 bits wide, so narrowing cannot wrap.
  return static_cast<int32_t>(toll < 0 ? 0 : (toll > CASH_MAX ? CASH_MAX : toll));
}

int32_t BestAffinityFollower(int32_t master) {
  if (!IsMasterIndex(master)) return -1;
  int32_t best = -1, bestScore = -1;
  // Starts at 1, leaving party slot 0 out of the choice. Since bestScore begins at -1, an affinity
  // of 0 still qualifies, and on a tie the earlier slot wins.
  for (int k = 1; k < PARTY_SLOTS; ++k) {
    const int32_t g = MasterRecords[master].party[k];
    if (!IsGeneralIndex(g)) continue;
    const int32_t score = Generals.GetAffinity(g, master);
    if (score > bestScore) best = g, bestScore = score;
  }
  return best;
}

void SplitTroopKinds(int32_t general, int32_t /*spare*/, int32_t city, int32_t blocks[3]) {
  // The city's type picks the favoured troop kind; an invalid city or a type outside 0 to 2 counts
  // as kind 0.
  int32_t kind = IsCityIndex(city) ? CitySiteRecords[city].cityType : 0;
  if (kind < 0 || kind > 2) kind = 0;
  int64_t s[3];
  for (int k = 0; k < 3; ++k) s[k] = IsGeneralIndex(general) ? Generals.GetTroopSkill(general, k, 1) : 0;
  const double cube = static_cast<double>(s[kind]) * static_cast<double>(s[kind]) * static_cast<double>(s[kind]);
  // The skill to the power 1.5, which makes high skill count more than proportionally: skill 100
  // gives 1000, while skill 25 gives 125.
  const int64_t x = static_cast<int64_t>(std::sqrt(cube));
  int64_t f = x / 120;
  // For x = 1000, f is 8 with a remainder of 40, so one time in three it becomes 9. A network game
  // takes the plain quotient, so every machine gets the same split.
  if (!NetGameFlag && RandomBelow(120) < x % 120) ++f;  // random rounding, never across machines
  if (f < 0) f = 0;
  if (f > 10) f = 10;
  // The two other kinds in ascending order: kind 0 leaves 1 and 2, kind 1 leaves 0 and 2, kind 2
  // leaves 0 and 1.
  const int first = kind == 0 ? 1 : 0;
  const int last = 3 - kind - first;
  blocks[kind] = static_cast<int32_t>(f);
  // The other two kinds share the remaining 10 - f blocks in proportion to their skill. With f = 7
  // and skills 50 and 30, the first gets 50 * 3 / 80 = 1 and the last 2.
  const int64_t others = s[first] + s[last];
  // Without skill in either other kind the rest is shared evenly instead of dividing by zero, the
  // lower kind taking an odd block.
  blocks[first] = static_cast<int32_t>(others > 0 ? s[first] * (10 - f) / others : (10 - f + 1) / 2);
  // Taken as the remainder instead of by its own division, so rounding loses no block and the
  // three always add up to 10.
  blocks[last] = static_cast<int32_t>(10 - f - blocks[first]);
}

void CheckCellKind10() {
  // Cleared before the test for a board, so the flag does not carry over from an earlier map.
  BankEventAvailable = 0;
  if (!CellStates) return;
  const int32_t n = BoardCellCount();
  for (int32_t c = 0; c < n; ++c)
    if (CellStates[c].kind == kCellBank) {
      BankEventAvailable = 1;
      return;
    }
}

void WalkQuietly(int32_t cell, int32_t facing, int32_t steps) {
  // Leaves the turns met along the way in WalkTurns, which the loop below reads, so it has to run
  // first.
  PredictWalk(cell, facing, steps);
  for (int i = 0; i < WalkTurns.count; ++i) {
    // The cell's direction and its sign object are changed together; updating only one would make
    // the sign disagree with the way the cell leads. The master's piece is not moved here.
    SetCellDirection(WalkTurns.cell[i], WalkTurns.newDirection[i]);
    TurnSignObject(WalkTurns.cell[i], WalkTurns.newDirection[i]);
  }
  FullRedraw = 1;
}
