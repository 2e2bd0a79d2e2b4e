// MasterTable: guarded values, lists and queries of the master records.
#include <algorithm>
#include <utility>

#include "foundation/game_links.h"
#include "foundation/record_tables.h"

// Reads and changes the records of the masters, each addressed by its index m, and answers
// questions about what a master owns. The functions work directly on the global record tables, so
// a change made by one call is seen by the next. Capped values go through the Negated helpers and
// fixed lists through the slot helpers. Cities and generals are found by scanning their tables for
// a matching owner, so the owner field alone decides who has them. The sort keys and the worth
// figures are built from these getters and counts.
MasterTable Masters;

namespace {
// The one bounds check for a master index. Callers test the null and then return 0, -1 or another
// neutral value, or do nothing, so a bad index never reaches the array.
MasterRecord* M(int m) { return IsMasterIndex(m) ? &MasterRecords[m] : nullptr; }
}  // namespace

// ---- Guarded values ----------------------------------------------------------------------------

#define LR_MASTER_FIELD(Name, field, max)                                     \
  int32_t MasterTable::Get##Name(int m) {                                     \
    MasterRecord* r = M(m);                                                   \
    return r ? NegatedGet(r->field, max) : 0;                                 \
  }                                                                           \
  void MasterTable::Add##Name(int m, int32_t delta) {                         \
    if (MasterRecord* r = M(m)) NegatedAdd(r->field, delta, max);             \
  }                                                                           \
  void MasterTable::Set##Name(int m, int32_t value) {                         \
    if (MasterRecord* r = M(m)) NegatedSet(r->field, value, max);             \
  }

// Each line makes a Get, Add and Set that pass the same cap. A field and its cap must stay paired
// here and in the Take functions below, which name them again.
LR_MASTER_FIELD(Fame, fame, FAME_MAX)
LR_MASTER_FIELD(Cash, cash, CASH_MAX)
LR_MASTER_FIELD(Soldiers, soldiers, SOLDIERS_MAX)
LR_MASTER_FIELD(Deposit, bankDeposit, DEPOSIT_MAX)
#undef LR_MASTER_FIELD

namespace {
// Adds as much of a non-negative amount as the field's cap leaves room for; returns what was added.
int32_t TakeUpTo(MasterRecord* r, int32_t& field, int32_t amount, int32_t max) {
  // A negative amount is refused, so this cannot be used to take something away.
  if (!r || amount <= 0) return 0;
  // With room for 30 and an amount of 50, 30 is added and returned, and the caller can leave the
  // other 20 where it was. A value already above the cap gives negative room, which counts as 0.
  const int32_t room = max - NegatedGet(field, max);
  const int32_t taken = std::min(amount, std::max(room, 0));
  NegatedAdd(field, taken, max);
  return taken;
}
}  // namespace

int32_t MasterTable::TakeCash(int m, int32_t amount) {
  MasterRecord* r = M(m);
  return r ? TakeUpTo(r, r->cash, amount, CASH_MAX) : 0;
}

int32_t MasterTable::TakeSoldiers(int m, int32_t amount) {
  MasterRecord* r = M(m);
  return r ? TakeUpTo(r, r->soldiers, amount, SOLDIERS_MAX) : 0;
}

int32_t MasterTable::GetLuck(int m) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  int32_t luck = NegatedGet(r->luck, LUCK_MAX);
  // The party bonus is worked out at each read and never stored: two party generals with special
  // skill 6 add 20. AddLuck and SetLuck touch only the stored part, so writing back a value from
  // here would count the bonus twice.
  for (int32_t g : r->party) {
    if (g != -1 && Generals.GetSpecialSkill(g) == 6) luck += 10;
  }
  // Capped again, because the bonus is added after the stored value was limited.
  return std::min(luck, LUCK_MAX);
}

void MasterTable::AddLuck(int m, int32_t delta) {
  if (MasterRecord* r = M(m)) NegatedAdd(r->luck, delta, LUCK_MAX);
}

void MasterTable::SetLuck(int m, int32_t value) {
  if (MasterRecord* r = M(m)) NegatedSet(r->luck, value, LUCK_MAX);
}

// ---- Lists -------------------------------------------------------------------------------------

#define LR_MASTER_LIST(Name, field, slots)                                                   \
  void MasterTable::Remove##Name##At(int m, int slot) {                                      \
    if (MasterRecord* r = M(m)) RemoveSlotAt(r->field, slots, slot);                         \
  }                                                                                          \
  void MasterTable::Pack##Name##s(int m) {                                                   \
    if (MasterRecord* r = M(m)) PackSlots(r->field, slots);                                  \
  }

// Each line makes a remove-by-slot and a pack function for one list. Adding, finding and counting
// are written out below because they differ from list to list.
LR_MASTER_LIST(Method, methods, METHOD_SLOTS)
LR_MASTER_LIST(WarMethod, warMethods, METHOD_SLOTS)
LR_MASTER_LIST(Trap, traps, TRAP_SLOTS)
LR_MASTER_LIST(Weapon, weapons, WEAPON_SLOTS)
LR_MASTER_LIST(Blueprint, blueprints, BLUEPRINT_SLOTS)
#undef LR_MASTER_LIST

int MasterTable::AddMethod(int m, int32_t card) {
  MasterRecord* r = M(m);
  return r ? AddToSlots(r->methods, METHOD_SLOTS, card) : 0;
}

int MasterTable::FindMethod(int m, int32_t card) {
  MasterRecord* r = M(m);
  return r ? FindInSlots(r->methods, METHOD_SLOTS, card) : -1;
}

int MasterTable::CountMethods(int m) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  // Counting packs the list first and so writes to the record: slot numbers taken before the call
  // may no longer fit. CountTraps and CountWeapons count without packing.
  PackSlots(r->methods, METHOD_SLOTS);
  return CountSlots(r->methods, METHOD_SLOTS);
}

int MasterTable::AddWarMethod(int m, int32_t card) {
  MasterRecord* r = M(m);
  return r ? AddToSlots(r->warMethods, METHOD_SLOTS, card) : 0;
}

int MasterTable::FindWarMethod(int m, int32_t card) {
  MasterRecord* r = M(m);
  return r ? FindInSlots(r->warMethods, METHOD_SLOTS, card) : -1;
}

int MasterTable::CountWarMethods(int m) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  PackSlots(r->warMethods, METHOD_SLOTS);
  return CountSlots(r->warMethods, METHOD_SLOTS);
}

void MasterTable::AddTrap(int m, int32_t trap) {
  if (MasterRecord* r = M(m)) AddToSlots(r->traps, TRAP_SLOTS, trap);
}

void MasterTable::RemoveTrap(int m, int32_t trap) {
  MasterRecord* r = M(m);
  if (!r) return;
  int slot = FindInSlots(r->traps, TRAP_SLOTS, trap);
  RemoveSlotAt(r->traps, TRAP_SLOTS, slot);
}

int MasterTable::CountTraps(int m) {
  MasterRecord* r = M(m);
  return r ? CountSlots(r->traps, TRAP_SLOTS) : 0;
}

void MasterTable::AddWeapon(int m, int32_t weapon) {
  if (MasterRecord* r = M(m)) AddToSlots(r->weapons, WEAPON_SLOTS, weapon);
}

int MasterTable::CountWeapons(int m) {
  MasterRecord* r = M(m);
  return r ? CountSlots(r->weapons, WEAPON_SLOTS) : 0;
}

void MasterTable::AddBlueprint(int m, int32_t kind) {
  if (MasterRecord* r = M(m)) AddToSlots(r->blueprints, BLUEPRINT_SLOTS, kind);
}

void MasterTable::PackParty(int m) {
  if (MasterRecord* r = M(m)) PackSlots(r->party, PARTY_SLOTS);
}

int MasterTable::CountParty(int m) {
  MasterRecord* r = M(m);
  return r ? CountSlots(r->party, PARTY_SLOTS) : 0;
}

// ---- Queries -----------------------------------------------------------------------------------

int MasterTable::IsComputer(int m) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  // A master that is not in play counts as a computer whatever its controller says, while an
  // invalid index gives 0.
  return (r->inPlay == 0 || r->controller == CONTROL_COMPUTER || r->controller == CONTROL_AUTO) ? 1 : 0;
}

int MasterTable::IsEliminated(int m) {
  MasterRecord* r = M(m);
  return r && r->eliminated != 0 ? 1 : 0;
}

int MasterTable::ListCities(int m, int32_t* out) {
  int n = 0;
  for (int c = 0; c < CITY_COUNT; ++c) {
    // The index check keeps a value such as -1 from matching cities that hold it as their owner.
    if (CityRecords[c].exists && CityRecords[c].owner == m && IsMasterIndex(m)) {
      // A null out only counts, which is how CountCities uses it. Otherwise out needs room for
      // CITY_COUNT entries.
      if (out) out[n] = c;
      ++n;
    }
  }
  return n;
}

int MasterTable::CountCities(int m) { return ListCities(m, nullptr); }

int MasterTable::ListGenerals(int m, int32_t* out, int withLords) {
  int n = 0;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const GeneralRecord& r = GeneralRecords[g];
    // Here m is compared as it stands, without the index check that ListCities makes.
    if (r.owner != m || !Generals.IsActiveGeneral(g)) continue;
    if (!withLords && r.lord) continue;
    if (out) out[n] = g;
    ++n;
  }
  return n;
}

int MasterTable::CountGenerals(int m, int withLords) { return ListGenerals(m, nullptr, withLords); }

int MasterTable::ListReserveGenerals(int m, int32_t* out) {
  int n = 0;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    const GeneralRecord& r = GeneralRecords[g];
    // Lords are left out here without a switch, unlike in ListGenerals.
    if (r.owner != m || r.lord || r.place != PLACE_RESERVE || !Generals.IsActiveGeneral(g)) continue;
    if (out) out[n] = g;
    ++n;
  }
  return n;
}

int MasterTable::CountReserveGenerals(int m) { return ListReserveGenerals(m, nullptr); }

int MasterTable::CountBlueprintsUpTo(int m, int32_t limit) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  int n = 0;
  for (int32_t b : r->blueprints) {
    // Skips empty slots, and must come before the value is used as an index into BuildingRecords.
    if (!IsBuildingIndex(b)) continue;
    // A limit of -1 means no limit. With blueprints of tiers 1, 2 and 4, limit 2 counts two and
    // limit -1 counts three.
    if (limit == -1 || BuildingRecords[b].tier <= limit) ++n;
  }
  return n;
}

// Groups come from one source, the rule records (the frame file's group column must agree).
int MasterTable::CountBlueprintsInGroup(int m, int32_t kind) {
  MasterRecord* r = M(m);
  if (!r || !IsBuildingIndex(kind)) return 0;
  int n = 0;
  for (int32_t b : r->blueprints) {
    // The kind asked about is itself counted if it is on the list, since it shares its own group.
    if (IsBuildingIndex(b) && BuildingRuleRecords[b].group == BuildingRuleRecords[kind].group) ++n;
  }
  return n;
}

int MasterTable::CountBuildingsOwned(int m, int32_t kind) {
  if (!IsMasterIndex(m)) return 0;
  int n = 0;
  for (int c = 0; c < CITY_COUNT; ++c) {
    const CityRecord& city = CityRecords[c];
    if (!city.exists || city.owner != m) continue;
    // The site's slot count is data from another table, so it is held between 0 and BUILDING_SLOTS
    // before it bounds the loop.
    int slots = std::clamp(CitySiteRecords[c].slotCount, 0, BUILDING_SLOTS);
    for (int s = 0; s < slots; ++s) {
      int32_t b = city.buildings[s];
      // Kind -1 counts every occupied slot. Any other kind counts each of its buildings, several
      // in one city included.
      if (b != -1 && (kind == -1 || b == kind)) ++n;
    }
  }
  return n;
}

int MasterTable::CountPartyByHp(int m, int32_t percent, int above) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  int n = 0;
  for (int32_t g : r->party) {
    if (!IsGeneralIndex(g)) continue;
    int32_t p = Generals.GetHpPercent(g, 1);
    // Both comparisons are strict: for 50 percent, a general at exactly 50 is counted neither
    // above nor below.
    if (above ? p > percent : p < percent) ++n;
  }
  return n;
}

int MasterTable::CountPartyWithSkill(int m, int32_t skill) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  int n = 0;
  for (int32_t g : r->party) {
    if (IsGeneralIndex(g) && Generals.GetSpecialSkill(g) == skill) ++n;
  }
  return n;
}

int MasterTable::CountArmedPartyGenerals(int m) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  int n = 0;
  for (int32_t g : r->party) {
    if (IsGeneralIndex(g) && GeneralRecords[g].weapon != -1) ++n;
  }
  return n;
}

int MasterTable::CountUnarmedGenerals(int m) {
  // One entry per general is enough, as ListGenerals writes each at most once.
  int32_t list[GENERAL_COUNT];
  int count = ListGenerals(m, list, 1);
  int n = 0;
  for (int i = 0; i < count; ++i) n += GeneralRecords[list[i]].weapon == -1;
  return n;
}

int MasterTable::CountWeaponsOwned(int m) {
  int32_t list[GENERAL_COUNT];
  int count = ListGenerals(m, list, 1);
  // Starts from the weapons in the master's list, then adds one for each general, lords included,
  // who carries one.
  int n = CountWeapons(m);
  for (int i = 0; i < count; ++i) n += GeneralRecords[list[i]].weapon != -1;
  return n;
}

// Only the soldiers with the master himself; GetTotalSoldiers adds those in his cities.
int32_t MasterTable::GetArmyStrength(int m) { return GetSoldiers(m); }

int32_t MasterTable::GetTotalSoldiers(int m) {
  int32_t cities[CITY_COUNT];
  int count = ListCities(m, cities);
  // Summed in 64 bits so that adding many cities cannot overflow on the way; only the result is
  // narrowed.
  int64_t total = GetSoldiers(m);
  for (int i = 0; i < count; ++i) total += Cities.GetCitySoldiers(cities[i]);
  return static_cast<int32_t>(total);
}

void MasterTable::AddGeneral(int m, int32_t general) {
  MasterRecord* r = M(m);
  if (!r || !IsGeneralIndex(general)) return;
  GeneralRecord& g = GeneralRecords[general];
  g.owner = m;
  // A full party does not refuse the general: he becomes the master's all the same and goes to the
  // reserve. The party list of a former owner is not touched here.
  g.place = AddToSlots(r->party, PARTY_SLOTS, general) ? PLACE_PARTY : PLACE_RESERVE;
}

int MasterTable::GetParty(int m, int32_t* out, int withLeader) {
  // Filled before the index check, so out, which needs PARTY_SLOTS entries, holds only -1 after
  // the part in use, or throughout for an invalid master.
  for (int i = 0; i < PARTY_SLOTS; ++i) out[i] = -1;
  MasterRecord* r = M(m);
  if (!r) return 0;
  PackSlots(r->party, PARTY_SLOTS);
  int n = 0;
  // The leader is known only by his place in slot 0 of the packed list, so leaving him out means
  // starting at slot 1.
  for (int i = withLeader ? 0 : 1; i < PARTY_SLOTS; ++i) {
    if (r->party[i] != -1) out[n++] = r->party[i];
  }
  return n;
}

void MasterTable::AddRelation(int m, int other, int32_t delta) {
  MasterRecord* r = M(m);
  // A change towards a master who is not in play is dropped. Only m's view of other changes; the
  // opposite direction needs its own call.
  if (!r || other < 0 || other >= RELATION_SLOTS || !MasterRecords[other].inPlay) return;
  // Added in 64 bits so that a large delta cannot wrap before the clamp: 5 with a delta of -20
  // gives -15, stored as 0.
  int64_t v = static_cast<int64_t>(r->relations[other]) + delta;
  r->relations[other] = static_cast<int32_t>(std::clamp<int64_t>(v, 0, RELATION_MAX));
}

int32_t MasterTable::GetRelation(int m, int other) {
  MasterRecord* r = M(m);
  // An invalid pair reads as 50, not as 0, which is the lowest relation.
  if (!r || other < 0 || other >= RELATION_SLOTS) return 50;
  return std::clamp(r->relations[other], 0, RELATION_MAX);
}

int32_t MasterTable::HasDoubleDice(int m) {
  MasterRecord* r = M(m);
  if (!r) return 0;
  // With the flag clear the answer is 0. While immunity days remain, the stored flag is returned
  // as it is and the cell is not asked; otherwise influence 33 on the master's cell suppresses the
  // double dice.
  if (r->doubleDice == 0 || r->immunityDays != 0) return r->doubleDice;
  return GameLinks.cellHasInfluence(r->cell, 33) ? 0 : 1;
}

int32_t MasterTable::SortKey(int m, int key) {
  switch (key) {
    case 0: return GetCash(m);
    case 1: return GetSoldiers(m);
    case 2: return GetFame(m);
    case 3: return CountCities(m);
    // An unknown key makes all masters equal, so the sort leaves the list as it was.
    default: return 0;
  }
}

void MasterTable::SortMastersByKey(int32_t* list, int count, int key) {
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      // Sorts from highest to lowest: 10, 30, 20 becomes 30, 10, 20 and then 30, 20, 10. Equal
      // masters may change places: with keys 5, 5, 9 the first is swapped to the end. The keys are
      // worked out anew for each comparison.
      if (SortKey(list[i], key) < SortKey(list[j], key)) std::swap(list[i], list[j]);
    }
  }
}

int32_t MasterTable::MasterWorth(int m, int mode) {
  if (!IsMasterIndex(m)) return 0;
  int64_t cities = CountCities(m);
  if (mode == 1) {
    int64_t party = CountParty(m);
    int64_t generals = CountGenerals(m, 1);
    // Party members weigh 200 and the other generals 100. The 10 added to the cities avoids a
    // division by zero and makes soldiers count for less as cities grow. With 2 cities, 3 of 5
    // generals in the party, cash 3000, 1200 soldiers and fame 40: 1000 + 600 + 200 + 100 + 100 +
    // 400 = 2400.
    return static_cast<int32_t>(cities * 500 + party * 200 + (generals - party) * 100 + GetCash(m) / 30 +
                                GetSoldiers(m) / (cities + 10) + static_cast<int64_t>(GetFame(m)) * 10);
  }
  int32_t list[GENERAL_COUNT];
  int count = ListGenerals(m, list, 1);
  int64_t levels = 0;
  for (int i = 0; i < count; ++i) levels += GeneralRecords[list[i]].level;
  // Any mode but 1 comes here. With cash 5000, deposit 1000, fame 10, 500 soldiers in all, levels
  // adding up to 20 and 1 city: 5000 + 1000 + 2000 + 1500 + 20 + 10000 = 19520, which gives 390
  // after the division by 50.
  int64_t worth = static_cast<int64_t>(GetCash(m)) + GetDeposit(m) + static_cast<int64_t>(GetFame(m)) * 200 +
                  3 * static_cast<int64_t>(GetTotalSoldiers(m)) + levels + cities * 10000;
  return static_cast<int32_t>(worth / 50);
}
