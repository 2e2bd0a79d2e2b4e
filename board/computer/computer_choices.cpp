// The computer's yes/no answers and its per-card checks for board stratagems. Tests run left to
// right and a draw is made only when a test reaches it, so the order of the draws is part of the rule.
#include <algorithm>
#include <vector>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/map/map_area.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/ui_utility.h"

// AiUseMethod calls HasMethodCheck, RunMethodCheck and IsWantCheck on this shared object for each
// card it draws from the hand. The checks mostly read game records and answer by return value, but
// two of them also write globals: cards 0 and 5 may set AiSiegeIntent, and card 14 stores a cell
// in MethodUseState.targetCell.
ComputerChoices ComputerChoice;

namespace {

constexpr int32_t kCardProtect = 35;
// Venue kinds as cell kinds.
constexpr int32_t kWeaponStore = 2, kCardStore = 3, kTrapStore = 4, kHospital = 6, kHotel = 9, kBank = 10,
                  kDraftOffice = 13;

// True once in n draws on average, so Chance(3) is one in three. The argument is cast to unsigned,
// so a computed n must stay positive.
bool Chance(int32_t n) { return RandomBelow(static_cast<uint32_t>(n)) == 0; }
int32_t Draw(int32_t n) { return RandomBelow(static_cast<uint32_t>(n)); }

// Gate of every board card check except those of cards 0 and 5, which may be wanted even by a
// master whose party fails it.
bool StrongParty(int32_t m) { return Masters.CountPartyByHp(m, 80, 1) > 0; }
int32_t Rel(int32_t m, int32_t other) { return Masters.GetRelation(m, other); }
// Tests the index before the record, so an owner value that is no master gives false instead of a
// read outside MasterRecords.
bool InPlay(int32_t m) { return IsMasterIndex(m) && MasterRecords[m].inPlay != 0; }
bool HoldsProtection(int32_t m) { return Masters.FindMethod(m, kCardProtect) >= 0; }
// A cell off the map, or cell states not yet allocated, counts as plain, so callers can compare
// the result without checking first. A city cell is encoded as kCellCityBase plus the city index.
int32_t CellKindOf(int32_t cell) { return BoardCellInMap(cell) && CellStates ? CellStates[cell].kind : kCellPlain; }
int32_t CardsHeld(int32_t m) { return Masters.CountMethods(m) + Masters.CountWarMethods(m); }

// Cards 12, 13 and 14 pass over a master with one of these four still running, so that their
// effect is not spent on a turn that is already disturbed.
bool NoCountdowns(int32_t m) {
  const MasterRecord& r = MasterRecords[m];
  return r.eventSitOutTurns == 0 && r.cardSitOutTurns == 0 && r.moveCancelled == 0 && r.forcedWalk == 0;
}

// The order given by CollectObjectsAround is kept. It matters, because several checks return the
// first city that passes.
std::vector<int32_t> NearbyCities(int32_t m) {
  int32_t out[CITY_COUNT];
  const int n = CollectObjectsAround(m, out);
  return std::vector<int32_t>(out, out + n);
}

std::vector<int32_t> NearbyOwnCities(int32_t m) {
  std::vector<int32_t> list;
  for (int32_t c : NearbyCities(m))
    if (CityRecords[c].owner == m) list.push_back(c);
  return list;
}

std::vector<int32_t> NearbyMasters(int32_t m) {
  int32_t out[MASTER_COUNT];
  const int n = CollectMastersAround(m, out);
  return std::vector<int32_t>(out, out + n);
}

// The shuffle uses up random numbers before the caller tests anything, so moving this call changes
// the later draws.
std::vector<int32_t> ShuffledMasters(int32_t m) {
  std::vector<int32_t> list = NearbyMasters(m);
  UiUtility.Shuffle(list.data(), static_cast<int32_t>(list.size()));
  return list;
}

// A city of another master than m (and than `also`, when given).
bool RivalCity(int32_t city, int32_t m, int32_t also = -1) {
  // A city without a valid owner is not a rival city. The default -1 for `also` excludes nobody,
  // since the owner has already proved to be a valid index.
  const int32_t o = CityRecords[city].owner;
  return IsMasterIndex(o) && o != m && o != also;
}

// Gives -1 when the city has no valid building.
int32_t HighestTier(int32_t city) {
  int32_t best = -1;
  for (int32_t b : CityRecords[city].buildings)
    if (IsBuildingIndex(b)) best = std::max(best, BuildingRecords[b].tier);
  return best;
}

// ---- Want checks -------------------------------------------------------------------------------------

int32_t WantsCard0(int32_t m) {
  // Everything here depends on the cell the master is standing on: a useful building in his own
  // city, a venue worth his money, or the city the computer has picked as its target.
  const int32_t k = CellKindOf(MasterRecords[m].cell);
  if (k >= kCellCityBase && IsCityIndex(k - kCellCityBase) && CityRecords[k - kCellCityBase].owner == m) {
    const int32_t c = k - kCellCityBase;
    if ((Masters.CountPartyByHp(m, 50, 0) > 2 && (Cities.HasBuilding(c, 14) || Cities.HasBuilding(c, 15))) ||
        (Cities.HasBuilding(c, 36) && Masters.CountTraps(m) < 5) ||
        (Cities.HasBuilding(c, 37) && Masters.CountWeapons(m) == 0 && Masters.CountUnarmedGenerals(m) > 2) ||
        (Cities.HasBuilding(c, 35) && (Masters.CountWarMethods(m) < 5 || Masters.CountMethods(m) < 5)))
      return 1;
  }
  // Inside this branch cash is above 15000, so WantsWeaponStoreAi can only agree through its rule
  // for cash above 20000. Chance(5) stands before the weapon count, so the draw is made even when
  // the master already owns weapons.
  if (Masters.GetCash(m) > 15000) {
    if (k == kWeaponStore && ComputerChoice.WantsWeaponStoreAi(m) && Chance(5) && Masters.CountWeapons(m) == 0) return 1;
    if (k == kCardStore && Masters.CountMethods(m) > 0 && Chance(2)) return 1;
    if (k == kHotel && Masters.CountParty(m) < 5) return 1;
    if (k == kHospital && Masters.CountPartyByHp(m, 60, 0) > 0) return 1;
  }
  // Standing on the target city's cell is enough for a yes, but AiSiegeIntent is set only when the
  // city belongs to a rival. It is set during the check, before AiUseMethod has looked for a
  // general to play the card.
  const int32_t t = Computer.ChooseCityTargetAi(m);
  if (t != -1 && k == kCellCityBase + t) {
    if (RivalCity(t, m)) AiSiegeIntent = 1;
    return 1;
  }
  return 0;
}

int32_t WantsCard4(int32_t m) {
  if (!StrongParty(m) || MasterRecords[m].immunityDays != 0) return 0;
  int32_t cities[CITY_COUNT];
  const int count = CollectCitiesInArea(m, cities, 20, 40);
  int32_t n = 0;
  for (int i = 0; i < count; ++i) {
    if (!RivalCity(cities[i], m)) continue;
    // The count is of buildings, not cities: one rival city with three matching buildings adds
    // three. Five or more settle the answer without a draw.
    for (int32_t b : CityRecords[cities[i]].buildings)
      if (IsBuildingIndex(b) && (BuildingRuleRecords[b].affects & 2) && BuildingRuleRecords[b].area != 2) ++n;
  }
  return n >= 5 || (n > 0 && Chance(20 - 5 * n));
}

// Cards 38 and 39: bring the master's cash (or soldiers) up to the mean of the masters in the game.
template <typename Value>
int32_t WantsAverage(int32_t m, Value value, int32_t far, int32_t near, int32_t base) {
  if (!StrongParty(m)) return 0;
  int64_t sum = 0, n = 0;
  // The mean covers the seated masters who are not eliminated, m included. The sum is 64-bit so
  // that large holdings cannot overflow it.
  for (int32_t s : SeatTable)
    if (IsMasterIndex(s) && !MasterRecords[s].eliminated) sum += value(s), ++n;
  if (n == 0) return 0;
  const int64_t avg = sum / n, own = value(m);
  if (own + far < avg) return 1;
  // The further below the mean, the likelier the yes. For card 38 (base 13), a gap of 4000 gives
  // Chance(9) and a gap of 10000 gives Chance(3); anything above 10000 has already returned 1.
  if (own + near < avg) return Chance(static_cast<int32_t>(base - (avg - own) / 1000));
  return 0;
}

// ---- Target checks -----------------------------------------------------------------------------------

int32_t TargetCard5(int32_t m) {
  // Returns a cell, taking needs in a fixed order: money from the bank, generals, soldiers,
  // reserves at the hotel, shopping with spare cash, and last a siege. The first need with a
  // reachable cell wins, so moving a block changes the priorities.
  const int32_t cash = Masters.GetCash(m), soldiers = Masters.GetSoldiers(m), party = Masters.CountParty(m);
  if (cash < 5000 && Masters.GetDeposit(m) > 1000) {
    const int32_t bank = FindVenueCellNear(m, kBank);
    if (bank != -1) return bank;
  }
  if (soldiers < 5000 || party < 3) {
    const std::vector<int32_t> own = NearbyOwnCities(m);
    if (party < 3) {
      int32_t best = 0, cell = -1;
      for (int32_t c : own) {
        // Starting from best = 0 skips empty garrisons, and ties keep the earlier city. A larger
        // garrison replaces the best only if its city has a cell near the master; otherwise the
        // smaller reachable one stays.
        const int32_t n = Cities.CountGarrison(c);
        if (n <= best) continue;
        const int32_t near = FindCityCellNear(m, c);
        if (near != -1) best = n, cell = near;
      }
      if (cell != -1) return cell;
    }
    if (soldiers < 5000) {
      int32_t best = 0, cell = -1;
      for (int32_t c : own) {
        const int32_t n = Cities.GetCitySoldiers(c);
        if (n <= best) continue;
        const int32_t near = FindCityCellNear(m, c);
        if (near != -1) best = n, cell = near;
      }
      // With city soldiers of 9000 (no near cell) and 4000 (near cell), best is 4000 and that cell
      // is returned. A best of 3000 or less is not worth the trip, and the search goes on to the
      // hotel.
      if (cell != -1 && best > 3000) return cell;
    }
    if (party < 3 && Masters.CountReserveGenerals(m) > 0) {
      const int32_t hotel = FindVenueCellNear(m, kHotel);
      if (hotel != -1) return hotel;
    }
  }
  if (cash > 15000) {
    // Each LocateVenueCellNear call may overwrite `cell`, so each line returns it only straight
    // after its own lookup succeeded. Keep lookup and return in one statement.
    int32_t cell = -1;
    if (cash > 20000 && LocateVenueCellNear(m, kWeaponStore, &cell) && ComputerChoice.WantsWeaponStoreAi(m)) return cell;
    if (LocateVenueCellNear(m, kCardStore, &cell) && CardsHeld(m) < 6) return cell;
    if (cash > 20000 && LocateVenueCellNear(m, kDraftOffice, &cell) && ComputerChoice.WantsSoldierDraftAi(m)) return cell;
    if (Masters.CountReserveGenerals(m) > 0 && LocateVenueCellNear(m, kHotel, &cell) && party < 4 && Chance(5)) return cell;
    if (LocateVenueCellNear(m, kHospital, &cell) && Masters.CountPartyByHp(m, 40, 0) > 0 && Chance(3)) return cell;
    if (cash > 50000 && LocateVenueCellNear(m, kTrapStore, &cell) && Masters.CountTraps(m) == 0 && Chance(3)) return cell;
  }
  // A siege is considered only above 7000 soldiers. The flag is set only once a cell near the
  // rival city is found, so a failed search leaves it alone.
  if (soldiers > 7000) {
    const int32_t t = Computer.ChooseCityTargetAi(m);
    if (t != -1 && RivalCity(t, m)) {
      const int32_t cell = FindCityCellNear(m, t);
      if (cell != -1) {
        AiSiegeIntent = 1;
        return cell;
      }
    }
  }
  return -1;
}

int32_t TargetCard7(int32_t m) {
  const MasterRecord& r = MasterRecords[m];
  if (!StrongParty(m) || r.immunityDays != 0 || r.passGainDays != 0) return -1;
  // The target is the master himself. One own city nearby gives Chance(16), two Chance(12), three
  // Chance(8), four Chance(4), and five or more always pass.
  const int32_t i = static_cast<int32_t>(NearbyOwnCities(m).size());
  return (i > 4 || (i > 0 && Chance(20 - 4 * i))) ? m : -1;
}

// The nearby master (optionally only those passing `allowed`) with the lowest relation below 100.
template <typename Allowed>
int32_t LowestRelation(int32_t m, Allowed allowed) {
  // Starting at 100 leaves out masters with a relation of 100 or more. The strict comparison keeps
  // the first of equals, and no random draw is made.
  int32_t best = -1, bestRel = 100;
  for (int32_t x : NearbyMasters(m)) {
    if (!allowed(x)) continue;
    const int32_t rel = Rel(m, x);
    if (rel < bestRel) best = x, bestRel = rel;
  }
  return best;
}

int32_t TargetCard8(int32_t m) {
  if (!StrongParty(m)) return -1;
  const int32_t x = LowestRelation(m, [](int32_t) { return true; });
  // Only the master with the lowest relation is considered. If he fails here or below, the check
  // gives up rather than trying the next one.
  if (x == -1 || MasterRecords[x].passLossDays != 0) return -1;
  const std::vector<int32_t> around = NearbyCities(x);
  if (around.empty()) return -1;
  // Counts how many cities around the target belong to m himself; three or more reject the card.
  int mine = 0;
  for (int32_t c : around) mine += CityRecords[c].owner == m;
  return mine >= 3 ? -1 : x;
}

int32_t TargetCard9(int32_t m) {
  if (!StrongParty(m)) return -1;
  // The draw is reached only when the count at 60 is zero and the count at 70 is not.
  if (!(Masters.CountPartyByHp(m, 60, 0) > 0 || (Masters.CountPartyByHp(m, 70, 0) > 0 && Chance(5)))) return -1;
  int32_t best = -1, lowest = 200;
  for (int32_t g : MasterRecords[m].party) {
    if (!IsGeneralIndex(g)) continue;
    const int32_t hp = Generals.GetHp(g, 1);
    if (hp < lowest) best = g, lowest = hp;
  }
  // This is a general's index, not a master or city. MarkTarget therefore handles card 9 apart and
  // stores it in MethodUseState.value1.
  return best;
}

int32_t TargetCard10(int32_t m) {
  if (!StrongParty(m)) return -1;
  for (int32_t c : NearbyOwnCities(m))
    if (Cities.GetDevelopment(c) <= 9999 || Draw(5) == 0) return c;
  return -1;
}

int32_t TargetCard11(int32_t m) {
  if (!StrongParty(m)) return -1;
  for (int32_t c : NearbyOwnCities(m)) {
    const int32_t s = Cities.GetCitySoldiers(c);
    // Needs room for more than 2000 soldiers: with 5000 inside, a cap of 7000 fails and 7001
    // passes. Each city that gets this far has its own draw.
    if (s + 2000 < Cities.GetGarrisonCap(c) && s > 100 && Chance(3)) return c;
  }
  return -1;
}

int32_t TargetCard12(int32_t m) {
  if (!StrongParty(m)) return -1;
  // The relation limit is drawn anew for each master and lies between 50 and 59. A relation of 55
  // passes on draws 6 to 9, four times in ten, while 59 or more never passes.
  for (int32_t x : NearbyMasters(m))
    if (NoCountdowns(x) && Rel(m, x) < Draw(10) + 50 && !HoldsProtection(x) && Chance(2)) return x;
  return -1;
}

int32_t TargetCard13(int32_t m) {
  if (!StrongParty(m)) return -1;
  for (int32_t x : NearbyMasters(m)) {
    if (!NoCountdowns(x) || Rel(m, x) >= 40) continue;
    const int32_t k = CellKindOf(MasterRecords[x].cell);
    if (k < kCellCityBase || !IsCityIndex(k - kCellCityBase)) continue;
    const int32_t city = k - kCellCityBase, owner = CityRecords[city].owner;
    if (!IsMasterIndex(owner) || owner == x) continue;
    // On a third master's city the target is accepted at once. On m's own city, a fifth of his
    // army must be weaker than the city: an army of 10000 needs a city strength above 2000.
    if (owner != m || Masters.GetArmyStrength(x) / 5 < Cities.GetCityStrength(city)) return x;
  }
  return -1;
}

int32_t TargetCard14(int32_t m) {
  if (!StrongParty(m)) return -1;
  for (int32_t x : ShuffledMasters(m)) {
    if (!(NoCountdowns(x) && Rel(m, x) < 40 && Chance(3))) continue;
    std::vector<int32_t> cities = NearbyCities(x);
    Cities.SortCitiesByKey(cities.data(), static_cast<int>(cities.size()), 10);
    for (int32_t c : cities) {
      // The city must belong to neither m nor the target, so passing x as `also` drops the
      // target's own cities.
      if (!RivalCity(c, m, x)) continue;
      const int32_t cell = FindCityCellNear(m, c);
      if (cell == -1) continue;
      // A cell to which another master is already being forced to walk is not used a second time.
      bool taken = false;
      for (int32_t s : SeatTable)
        if (IsMasterIndex(s) && !MasterRecords[s].eliminated && MasterRecords[s].forcedWalk &&
            MasterRecords[s].walkTarget == cell)
          taken = true;
      if (taken) continue;
      // This card needs two targets: the master is returned and the cell is left here. MarkTarget
      // writes targetCell only for target kind 0, so for a master target the value survives until
      // use.
      MethodUseState.targetCell = cell;
      return x;
    }
  }
  return -1;
}

int32_t TargetCard15(int32_t m, bool limits) {
  if (!StrongParty(m)) return -1;
  // Card 15 passes limits = true and card 16 false; that is their only difference here. With
  // limits, ten cards of either type already in hand reject the card.
  if (limits && (Masters.CountWarMethods(m) >= 10 || Masters.CountMethods(m) >= 10)) return -1;
  const std::vector<int32_t> list = ShuffledMasters(m);
  if (list.empty()) return -1;
  const int32_t x = list.front();
  return (CardsHeld(x) > 0 && Rel(m, x) < Draw(10) + 60 && !HoldsProtection(x) && Draw(2) != 0) ? x : -1;
}

int32_t TargetCard17(int32_t m) {
  if (!StrongParty(m)) return -1;
  std::vector<int32_t> list = NearbyMasters(m);
  Masters.SortMastersByKey(list.data(), static_cast<int>(list.size()), 0);
  const int32_t own = Masters.GetCash(m);
  for (int32_t x : list) {
    const int32_t theirs = Masters.GetCash(x);
    // The draws multiply. With 60000 in hand against a protected master's 40000, all three are
    // needed: 1/3 times 1/5 times 1/3, or 1 in 45, before the relation test. With 10000 in hand
    // against an unprotected 40000, none of them is made.
    if (theirs > 5000 && (own < 50000 || Chance(3)) && (own < theirs + 500 || Chance(5)) &&
        (!HoldsProtection(x) || Chance(3)) && Rel(m, x) < Draw(10) + 50)
      return x;
  }
  return -1;
}

// Cards 18, 19 and 24: take something the first shuffled nearby master holds.
template <typename Holds>
int32_t TakeFromFirst(int32_t m, Holds holds) {
  const std::vector<int32_t> list = ShuffledMasters(m);
  if (list.empty()) return -1;
  const int32_t x = list.front();
  // A holder of protection is still tried one time in three. Only the first shuffled master is
  // looked at, so a refusal ends the check.
  if (!holds(x) || (HoldsProtection(x) && Draw(3) != 0)) return -1;
  return Rel(m, x) < Draw(10) + 50 ? x : -1;
}

int32_t TargetCard20(int32_t m) {
  if (!StrongParty(m)) return -1;
  return LowestRelation(m, [](int32_t x) { return Masters.GetFame(x) > 70; });
}

// Cards 21, 22, 23 and 31: the first shuffled nearby master, by a relation draw and a condition.
template <typename Condition>
int32_t FirstShuffledBy(int32_t m, int32_t base, Condition condition) {
  if (!StrongParty(m)) return -1;
  const std::vector<int32_t> list = ShuffledMasters(m);
  if (list.empty()) return -1;
  const int32_t x = list.front();
  // The limit runs from base to base + 19, drawn before the condition is tested, so the draw is
  // used up even when the condition then fails.
  return (Rel(m, x) < Draw(20) + base && condition(x)) ? x : -1;
}

// Cards 25 and 26: the rival city with the highest building tier among those that pass.
template <typename Passes>
int32_t BestBuildingCity(int32_t m, Passes passes) {
  if (!StrongParty(m)) return -1;
  int32_t best = -1, bestTier = -1;
  for (int32_t c : NearbyCities(m)) {
    if (!RivalCity(c, m) || Cities.CountCityBuildings(c) == 0) continue;
    // Each city has a one-in-three draw before the owner is judged, so the result is the highest
    // tier among the cities drawn, not among all nearby.
    if (!(Chance(3) && passes(CityRecords[c].owner))) continue;
    const int32_t tier = HighestTier(c);
    if (best == -1 || tier > bestTier) best = c, bestTier = tier;
  }
  return best;
}

// Cards 27-29: the first rival city passing `fits` and a draw, then the owner's relation test.
template <typename Fits>
int32_t RivalCityBy(int32_t m, std::vector<int32_t> cities, int32_t base, Fits fits) {
  for (int32_t c : cities) {
    if (!RivalCity(c, m) || !fits(c) || !Chance(3)) continue;
    const int32_t owner = CityRecords[c].owner;
    // An owner who is no longer in play has no relation to respect, so his city is taken without
    // the second draw. A failed relation test moves on to the next city.
    if (!InPlay(owner) || Rel(m, owner) < Draw(20) + base) return c;
  }
  return -1;
}

int32_t SoldierCities(int32_t m, int32_t base) {
  if (!StrongParty(m)) return -1;
  std::vector<int32_t> cities = NearbyCities(m);
  // RivalCityBy takes the first city that passes, so this sort decides which cities are preferred.
  Cities.SortCitiesByKey(cities.data(), static_cast<int>(cities.size()), 10);
  return RivalCityBy(m, cities, base, [](int32_t c) { return Cities.GetCitySoldiers(c) > 1000; });
}

}  // namespace

// ---- Yes/no questions ----------------------------------------------------------------------------------

int32_t ComputerChoices::AiPlayForcePayCard(int32_t passer, int32_t city) {
  // Strengths are 64-bit so that the multiples cannot overflow. With a city strength of 1000, an
  // army of 4500 settles the answer at once, while 3500 only earns an extra one-in-four draw. If
  // nothing else agrees, a one-in-three draw remains.
  const int64_t A = Masters.GetArmyStrength(passer), B = Cities.GetCityStrength(city);
  const int32_t owner = CityRecords[city].owner;
  return 4 * B < A || Masters.GetCash(passer) < ComputeToll(passer, city) || (3 * B < A && Chance(4)) ||
         (IsMasterIndex(owner) && Masters.GetCash(owner) <= 2999) || Chance(3);
}

int32_t ComputerChoices::AiPlaySiegeBlockCard(int32_t attackingStrength, int32_t city) {
  const int64_t s = Cities.GetCitySoldiers(city);
  // With 1000 soldiers in the city, an attacker of 6000 gives an even chance from the first
  // clause, and one of 16000 is blocked for certain by the third. The first clause still makes its
  // draw in that second case.
  return (5 * s < attackingStrength && Draw(2) != 0) || (Cities.GetDefence(city) < 50 && Draw(2) != 0) ||
         15 * s < attackingStrength || Chance(7);
}

int32_t ComputerChoices::AiPlayFreePassCard(int32_t passer, int32_t city) {
  const int64_t A = Masters.GetArmyStrength(passer), B = Cities.GetCityStrength(city);
  // An army over ten times the city's strength declines half the time. Otherwise the toll is
  // weighed: with cash 10000 and toll 1500, the card is played if the army is also below six times
  // the city's strength.
  if (10 * B < A && Draw(2) != 0) return 0;
  const int32_t cash = Masters.GetCash(passer), toll = ComputeToll(passer, city);
  if (cash / 10 < toll && A < 6 * B) return 1;
  return Masters.CountParty(passer) < 4 || cash / 5 < toll || Chance(5);
}

int32_t ComputerChoices::AiProtectAgainstMasterMethod(int32_t, int32_t card) {
  // In a net game cards 13 and 14 are answered yes without a draw; the rest use the shared rule,
  // which ignores its first argument, hence the -1.
  if (NetGameFlag && (card == 13 || card == 14)) return 1;
  return AiProtectAgainstCityMethod(-1, card);
}

int32_t ComputerChoices::AiProtectAgainstCityMethod(int32_t, int32_t card) {
  if (card < 0 || card >= METHOD_COUNT) return 0;
  const int32_t c = MethodRecords[card].aiChance;
  // An aiChance of 3 blocks half the time and 5 three times in four. Below 3 the answer is no and
  // no draw is made.
  return c >= 3 && Draw(c - 1) != 0;
}

int32_t ComputerChoices::AiPlayEventBlockCard(int32_t master) {
  return Masters.GetCash(master) < 10000 || Masters.GetSoldiers(master) < 5000 || Chance(3);
}

// ---- Board cards -----------------------------------------------------------------------------------------

int32_t ComputerChoices::IsWantCheck(int32_t card) { return (card >= 0 && card <= 4) || card == 38 || card == 39; }

// Must list the same cards as the switch in RunMethodCheck. A new yes/no card must also go into
// IsWantCheck, or AiUseMethod would take its 0 for target 0.
int32_t ComputerChoices::HasMethodCheck(int32_t card) {
  return IsWantCheck(card) || card == 5 || (card >= 7 && card <= 29) || card == 31;
}

// The meaning of the answer depends on the card. Want checks give 1 for yes; the others give a
// target or -1: a cell for 5, a general for 9, a city for 10, 11 and 25 to 29, a master for the
// rest.
int32_t ComputerChoices::RunMethodCheck(int32_t card, int32_t m) {
  switch (card) {
    case 0: return WantsCard0(m);
    case 1: return StrongParty(m) && Chance(3);
    case 2: return StrongParty(m) && CardsHeld(m) < 16 && Chance(5);
    case 3: return StrongParty(m);
    case 4: return WantsCard4(m);
    case 38: return WantsAverage(m, [](int32_t x) { return Masters.GetCash(x); }, 10000, 3000, 13);
    case 39: return WantsAverage(m, [](int32_t x) { return Masters.GetSoldiers(x); }, 5000, 2000, 10);
    case 5: return TargetCard5(m);
    case 7: return TargetCard7(m);
    case 8: return TargetCard8(m);
    case 9: return TargetCard9(m);
    case 10: return TargetCard10(m);
    case 11: return TargetCard11(m);
    case 12: return TargetCard12(m);
    case 13: return TargetCard13(m);
    case 14: return TargetCard14(m);
    case 15: return TargetCard15(m, true);
    case 16: return TargetCard15(m, false);
    case 17: return TargetCard17(m);
    case 18:
      // Cards 18, 19 and 24 first test m's own stock, so a master who already holds plenty does
      // not take more.
      if (Masters.CountTraps(m) >= 10 || !StrongParty(m)) return -1;
      return TakeFromFirst(m, [](int32_t x) { return Masters.CountTraps(x) > 0; });
    case 19:
      if (Masters.CountBlueprintsUpTo(m, -1) >= 20 || !StrongParty(m)) return -1;
      return TakeFromFirst(m, [](int32_t x) { return Masters.CountBlueprintsUpTo(x, -1) > 0; });
    case 20: return TargetCard20(m);
    case 21: return FirstShuffledBy(m, 50, [](int32_t x) { return MasterRecords[x].tollBoostDays == 0; });
    case 22: return FirstShuffledBy(m, 30, [](int32_t x) { return MasterRecords[x].card22Days == 0; });
    case 23: return FirstShuffledBy(m, 40, [](int32_t x) { return Masters.CountParty(x) > 1; });
    case 24:
      if (Masters.CountWeapons(m) >= 10 || !StrongParty(m)) return -1;
      return TakeFromFirst(
          m, [](int32_t x) { return Masters.CountWeapons(x) > 0 || Masters.CountArmedPartyGenerals(x) > 0; });
    case 31: return FirstShuffledBy(m, 50, [](int32_t x) { return Masters.CountParty(x) > 1; });
    case 25: return BestBuildingCity(m, [m](int32_t o) { return !InPlay(o) || Rel(m, o) < 60; });
    case 26: return BestBuildingCity(m, [m](int32_t o) { return !InPlay(o) || Rel(m, o) < Draw(20) + 40; });
    case 27: return SoldierCities(m, 50);
    case 28: return SoldierCities(m, 40);
    case 29:
      if (!StrongParty(m)) return -1;
      return RivalCityBy(m, NearbyCities(m), 50, [](int32_t c) { return Cities.GetDevelopment(c) > 5000; });
    default: return -1;
  }
}

int32_t ComputerChoices::WantsWeaponStoreAi(int32_t m) {
  const int32_t cash = Masters.GetCash(m), owned = Masters.CountWeaponsOwned(m);
  // Two reasons for a visit: nearly no cash but more than five weapons, or plenty of cash and over
  // three weapons fewer than generals. With 15 generals, 11 weapons still pass and 12 do not.
  return (cash < 800 && owned > 5) || (cash > 20000 && owned + 3 < Masters.CountGenerals(m, 1));
}

int32_t ComputerChoices::WantsSoldierDraftAi(int32_t m) {
  const int64_t s = Masters.GetSoldiers(m), c = Masters.GetCash(m);
  // Soldiers above a quarter of the cash, or cash below 12000, rule out drafting. With 60000 cash
  // and 10000 soldiers this test is passed, no sure case below applies, and the final one-in-three
  // draw decides.
  if (s > c / 4 || c < 12000) return 0;
  if (s < 2000 || (c > 100000 && s < 30000) || (s < 50000 && c > 250000) || (s < 100000 && c > 400000)) return 1;
  return s < c / 3 && Chance(3);
}
