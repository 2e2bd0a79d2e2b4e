// CityTable: guarded city values, the economy, building slots, the garrison and neighbourhoods.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/game_links.h"
#include "foundation/record_tables.h"

// Derives a city's figures from its record, its site data and the generals in its garrison, and
// changes the building slots and the garrison. Development is the root of the economy: capacity,
// level, revenue and toll are worked out from it at the time of the call. Some getters also write,
// because they store a level or garrison cap that no longer fits. A general's station is kept on
// two sides, the city's garrison slot and the general's place, and both must change together. A
// bad city index gets a neutral answer such as 0, 1 or -1.
CityTable Cities;

namespace {
// Null for a bad index, so a method can test the pointer instead of the range before it touches
// the record.
CityRecord* C(int c) { return IsCityIndex(c) ? &CityRecords[c] : nullptr; }

// Sums run in 64 bits and saturate here, so an oversized result ends at the int32 limit instead of
// wrapping.
int32_t ToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

// Clamped to the size of the record's arrays, so loops bounded by it stay inside them even when
// the site data holds a larger count.
int CityTable::SlotCount(int c) { return IsCityIndex(c) ? std::clamp(CitySiteRecords[c].slotCount, 0, BUILDING_SLOTS) : 0; }

// Slot order decides, not strength: with kinds 12, 7, 11 in the slots, the range 11..13 gives 12
// and the 11 is ignored.
int32_t CityTable::FirstInfluenceIn(int c, int32_t lo, int32_t hi) {
  if (!IsCityIndex(c)) return -1;
  const CitySiteRecord& s = CitySiteRecords[c];
  int n = std::clamp(s.influenceCount, 0, CITY_INFLUENCE_SLOTS);
  for (int i = 0; i < n; ++i) {
    if (s.influenceKind[i] >= lo && s.influenceKind[i] <= hi) return s.influenceKind[i];
  }
  return -1;
}

int CityTable::CountGarrisonWithSkill(int c, int32_t skill) {
  CityRecord* r = C(c);
  if (!r) return 0;
  int n = 0;
  for (int32_t g : r->garrison) {
    // GetSpecialSkill answers -1 while a general is below his skill level, so a skill he has not
    // reached yet does not count.
    if (IsGeneralIndex(g) && Generals.GetSpecialSkill(g) == skill) ++n;
  }
  return n;
}

// ---- Guarded values ----------------------------------------------------------------------------

int32_t CityTable::GetDevelopment(int c) {
  CityRecord* r = C(c);
  return r ? NegatedGet(r->development, DEVELOPMENT_MAX) : 0;
}

void CityTable::AddDevelopment(int c, int32_t delta) {
  if (CityRecord* r = C(c)) NegatedAdd(r->development, delta, DEVELOPMENT_MAX);
}

void CityTable::SetDevelopment(int c, int32_t value) {
  if (CityRecord* r = C(c)) NegatedSet(r->development, value, DEVELOPMENT_MAX);
}

int32_t CityTable::GetCapacity(int c) { return GetDevelopment(c) / 5; }

int32_t CityTable::GetGarrisonCap(int c) {
  CityRecord* r = C(c);
  if (!r) return 0;
  int32_t cap = std::clamp(r->garrisonCap, 0, GetCapacity(c));
  // The lowered cap is stored, so it does not rise again by itself when development recovers.
  // Development 50000 gives capacity 10000, and a stored cap of 12000 becomes 10000.
  if (r->garrisonCap != cap) r->garrisonCap = cap;
  return cap;
}

int32_t CityTable::GetCitySoldiers(int c) {
  CityRecord* r = C(c);
  if (!r || r->owner == -1) return 0;
  int32_t cap = GetGarrisonCap(c);
  return NegatedGet(r->soldiers, std::min(cap, CITY_SOLDIERS_MAX));
}

void CityTable::SetCitySoldiers(int c, int32_t value) {
  if (CityRecord* r = C(c)) NegatedSet(r->soldiers, value, CITY_SOLDIERS_MAX);
}

void CityTable::AddCitySoldiers(int c, int32_t delta) {
  CityRecord* r = C(c);
  if (!r) return;
  int32_t cap = std::min(GetGarrisonCap(c), CITY_SOLDIERS_MAX);
  // Read through a copy, so that the call below adjusts the local word and leaves the record
  // alone.
  int32_t now = r->soldiers;
  NegatedGet(now, CITY_SOLDIERS_MAX);  // the stored value, uncapped by the garrison cap
  // The word is kept negated, so -now is the real count. With 900 soldiers, delta 300 and a cap of
  // 1000, the sum 1200 is stored as 1000.
  int64_t sum = static_cast<int64_t>(-now) + delta;
  NegatedSet(r->soldiers, ToInt32(std::clamp<int64_t>(sum, 0, cap)), cap);
}

// Stores the level as 0..3 but returns it as 1..4: development 50000 is stored as 2 and returned
// as 3.
int32_t CityTable::UpdateCityLevel(int c) {
  CityRecord* r = C(c);
  if (!r) return 1;
  int32_t d = GetDevelopment(c);
  int32_t level = d < 20000 ? 0 : d < 50000 ? 1 : d < 80000 ? 2 : 3;
  if (r->level != level) r->level = level;
  return level + 1;
}

int32_t CityTable::GetMaxDefence(int c) {
  int32_t max = 50 * UpdateCityLevel(c);
  // Kinds 9 and 10 do not add up, as one kind is returned. Development 50000 with kind 10 gives
  // 150 + 100 = 250.
  int32_t kind = FirstInfluenceIn(c, 9, 10);
  if (kind == 9) max += 50;
  if (kind == 10) max += 100;
  return max;
}

int32_t CityTable::GetDefence(int c) {
  CityRecord* r = C(c);
  return r ? NegatedGet(r->defence, GetMaxDefence(c)) : 0;
}

void CityTable::AddDefence(int c, int32_t delta) {
  if (CityRecord* r = C(c)) NegatedAdd(r->defence, delta, GetMaxDefence(c));
}

int32_t CityTable::GetCityStrength(int c) { return GetCitySoldiers(c) + 5 * GetDefence(c); }

// ---- Economy -----------------------------------------------------------------------------------

int32_t CityTable::GetDevelopmentGrowth(int c) {
  CityRecord* r = C(c);
  if (!r) return 0;
  int64_t head = IsGeneralIndex(r->garrison[0]) ? Generals.GetIntelligence(r->garrison[0], 1) : 0;
  // Uses the stored level without refreshing it. A head with intelligence 100 at level 2 gives 250
  // * 6 * 2 / 25 = 120; with no head it is 72.
  return ToInt32((head + 150) * (static_cast<int64_t>(r->level) + 4) * 2 / 25);
}

int32_t CityTable::GetDevelopmentBonus(int c) {
  // One holder of skill 33 is enough; more of them add nothing. The sum can go below zero, and
  // then the bonus is a loss.
  int64_t p = CountGarrisonWithSkill(c, 33) ? 100 : 0;
  switch (FirstInfluenceIn(c, 0, 3)) {
    case 0: p += 50; break;
    case 1: p += 100; break;
    case 2: p -= 50; break;
    case 3: p -= 100; break;
    default: break;
  }
  return ToInt32(GetDevelopmentGrowth(c) * p / 100);
}

int32_t CityTable::GetSoldierGrowth(int c) {
  int32_t kind = FirstInfluenceIn(c, 4, 5);
  int64_t f = kind == 4 ? 120 : kind == 5 ? 140 : 100;
  // Whole thousands are taken first: development 20999 counts as 20, and kind 4 makes that 24.
  return ToInt32(GetDevelopment(c) / 1000 * f / 100);
}

int32_t CityTable::GetRevenue(int c) {
  CityRecord* r = C(c);
  if (!r || r->owner == -1) return 0;
  int64_t income = static_cast<int64_t>(GetDevelopment(c)) * 3 / 100;
  int64_t headForce = IsGeneralIndex(r->garrison[0]) ? Generals.GetForce(r->garrison[0], 1) : 0;
  // The head's force lowers the upkeep. 8000 soldiers under a head of force 100 cost 8000 * 700 /
  // 10 * 6 / 8000 = 420.
  int64_t upkeep = static_cast<int64_t>(GetCitySoldiers(c)) * (800 - headForce) / 10 * 6 / 8000;
  int64_t p = 100 - 10 * static_cast<int64_t>(CountGarrisonWithSkill(c, 5));
  switch (FirstInfluenceIn(c, 11, 13)) {
    case 11: p -= 15; break;
    case 12: p -= 30; break;
    case 13: p -= 50; break;
    default: break;
  }
  // Enough holders of skill 5 would push the share below zero and turn upkeep into income, so it
  // stops at 0.
  p = std::max<int64_t>(p, 0);
  // With income 1500, upkeep 420 and a share of 75 the revenue is 1500 - 315 = 1185. A city that
  // costs more than it earns yields 0, not a debt.
  return ToInt32(std::max<int64_t>(income - upkeep * p / 100, 0));
}

int32_t CityTable::GetRevenueBonus(int c) {
  // Skill 4 adds 20 for each holder, while skill 33 below adds its 100 once.
  int64_t q = 20 * static_cast<int64_t>(CountGarrisonWithSkill(c, 4));
  if (CountGarrisonWithSkill(c, 33)) q += 100;
  switch (FirstInfluenceIn(c, 6, 8)) {
    case 6: q += 15; break;
    case 7: q += 30; break;
    case 8: q += 50; break;
    default: break;
  }
  return ToInt32(GetRevenue(c) * q / 100);
}

int32_t CityTable::GetToll(int c) {
  int64_t toll = static_cast<int64_t>(GetDevelopment(c)) * 6 / 100;
  // In a network game the toll grows with the days: 3000 becomes 4000 on day 0 and 8000 on day 45.
  if (GameLinks.netGame()) toll = (toll + 1000) * (static_cast<int64_t>(GameLinks.dayCounter()) + 45) / 45;
  return ToInt32(toll);
}

int32_t CityTable::GetTollBonus(int c) {
  int64_t t = 20 * static_cast<int64_t>(CountGarrisonWithSkill(c, 3));
  int32_t kind = FirstInfluenceIn(c, 17, 18);
  if (kind == 17) t += 10;
  if (kind == 18) t += 20;
  return ToInt32(GetToll(c) * t / 100);
}

// ---- Building slots ----------------------------------------------------------------------------

int32_t BuildingFirstFrame(int kind, int cityKind) {
  if (!IsBuildingIndex(kind) || cityKind < 0 || cityKind >= CITY_KINDS) return 0;
  int64_t first = 0;
  // Each building kind takes four blocks, one per city kind, of frameCount * 8 + 1 frames. After
  // one kind with frameCount 2 (4 * 17 = 68), city kind 1 of a kind with frameCount 3 starts at 68
  // + 25 = 93.
  for (int k = 0; k < kind; ++k) first += 4 * (static_cast<int64_t>(BuildingPictureRecords[k].frameCount) * 8 + 1);
  first += cityKind * (static_cast<int64_t>(BuildingPictureRecords[kind].frameCount) * 8 + 1);
  return ToInt32(first);
}

void LoadBuildingPicture(int kind, int cityKind) {
  if (!IsBuildingIndex(kind) || cityKind < 0 || cityKind >= CITY_KINDS) return;
  BuildingPictureRecord& p = BuildingPictureRecords[kind];
  // Pictures are shared by all cities of one city kind, so a second city with the same building
  // loads nothing.
  if (p.loaded[cityKind]) return;
  int32_t count = p.frameCount ? 9 : 1;
  p.pictures[cityKind] = GameLinks.loadBuildingPictures(kind, cityKind, p.firstFrame[cityKind], count);
  p.loaded[cityKind] = 1;
}

int CityTable::BuildInSlot(int c, int32_t kind, int slot) {
  CityRecord* r = C(c);
  if (!r || slot < 0 || slot >= SlotCount(c)) return 0;
  r->buildings[slot] = kind;
  r->buildDays[slot] = GameLinks.dayCounter();
  LoadBuildingPicture(kind, CitySiteRecords[c].cityKind);
  return 1;
}

int CityTable::BuildInFreeSlot(int c, int32_t kind) {
  CityRecord* r = C(c);
  if (!r) return -1;
  for (int s = 0; s < SlotCount(c); ++s) {
    if (r->buildings[s] == -1) {
      BuildInSlot(c, kind, s);
      return s;
    }
  }
  return -1;
}

void CityTable::RemoveBuildingAt(int c, int slot) {
  CityRecord* r = C(c);
  if (!r || slot < 0 || slot >= BUILDING_SLOTS) return;
  r->buildings[slot] = -1;
  // Closes the gap in order and moves each build day with its building: 3, 5, 7 without slot 1
  // becomes 3, 7, -1. It walks the whole array, not just the city's own slots.
  int to = 0;
  for (int s = 0; s < BUILDING_SLOTS; ++s) {
    if (r->buildings[s] == -1) continue;
    r->buildings[to] = r->buildings[s];
    r->buildDays[to] = r->buildDays[s];
    ++to;
  }
  for (; to < BUILDING_SLOTS; ++to) {
    r->buildings[to] = -1;
    r->buildDays[to] = 0;
  }
}

void CityTable::ClearBuildings(int c) {
  CityRecord* r = C(c);
  if (!r) return;
  // The build days stay behind; BuildInSlot writes a new one when the slot is used again.
  for (int s = 0; s < SlotCount(c); ++s) r->buildings[s] = -1;
}

int CityTable::HasBuilding(int c, int32_t kind) {
  CityRecord* r = C(c);
  if (!r) return 0;
  for (int s = 0; s < SlotCount(c); ++s) {
    if (r->buildings[s] == kind) return 1;
  }
  return 0;
}

int CityTable::CountCityBuildings(int c) {
  CityRecord* r = C(c);
  if (!r) return 0;
  int n = 0;
  for (int s = 0; s < SlotCount(c); ++s) n += r->buildings[s] != -1;
  return n;
}

void CityTable::LoadCityBuildingPictures(int c) {
  CityRecord* r = C(c);
  if (!r) return;
  for (int s = 0; s < SlotCount(c); ++s) {
    if (r->buildings[s] != -1) LoadBuildingPicture(r->buildings[s], CitySiteRecords[c].cityKind);
  }
}

// ---- Garrison ----------------------------------------------------------------------------------

int CityTable::CountGarrison(int c) {
  CityRecord* r = C(c);
  return r ? CountSlots(r->garrison, GARRISON_SLOTS) : 0;
}

void CityTable::PackGarrison(int c) {
  if (CityRecord* r = C(c)) PackSlots(r->garrison, GARRISON_SLOTS);
}

// Puts the general at the head, sorts the others by force behind him and returns the one who no
// longer fits, or -1. That one is left in reserve, so the caller must find him a place. The new
// general is not taken out of any list he stood in before.
int32_t CityTable::StationGeneral(int c, int32_t general) {
  CityRecord* r = C(c);
  if (!r || !IsGeneralIndex(general)) return -1;
  int32_t list[GARRISON_SLOTS];
  int n = 0;
  for (int32_t& g : r->garrison) {
    // The new general may already stand here; he is taken as the head, never listed twice.
    if (IsGeneralIndex(g) && g != general) {
      list[n++] = g;
      GeneralRecords[g].place = PLACE_RESERVE;
    }
    g = -1;
  }
  r->garrison[0] = general;
  GeneralRecords[general].place = c;
  Generals.SortGeneralsByKey(list, n, 5, 1);
  for (int i = 0; i < n && i < GARRISON_SLOTS - 1; ++i) {
    r->garrison[i + 1] = list[i];
    GeneralRecords[list[i]].place = c;
  }
  // When every slot held another general, the last of the sorted list, the one with the least
  // force, has no slot left.
  return n == GARRISON_SLOTS ? list[GARRISON_SLOTS - 1] : -1;
}

// Empties the garrison. With an owner in play the strongest fill his party and the others stay in
// reserve. Otherwise lords go to the owner's other city with the most soldiers, and the remaining
// generals move elsewhere or become free.
void CityTable::DisperseGarrison(int c) {
  CityRecord* r = C(c);
  if (!r) return;
  int32_t o = r->owner;
  if (IsMasterIndex(o) && MasterRecords[o].inPlay) {
    int32_t list[GARRISON_SLOTS];
    int n = 0;
    for (int32_t& g : r->garrison) {
      if (IsGeneralIndex(g)) {
        list[n++] = g;
        GeneralRecords[g].place = PLACE_RESERVE;
      }
      g = -1;
    }
    Generals.SortGeneralsByKey(list, n, 5, 1);
    // The party is packed first, so that CountParty is also the index of its first free slot in
    // the loop below.
    Masters.PackParty(o);
    for (int i = 0; i < n && Masters.CountParty(o) < PARTY_SLOTS; ++i) {
      MasterRecords[o].party[Masters.CountParty(o)] = list[i];
      GeneralRecords[list[i]].place = PLACE_PARTY;
    }
    return;
  }
  int32_t cities[CITY_COUNT];
  int count = IsMasterIndex(o) ? Masters.ListCities(o, cities) : 0;
  SortCitiesByKey(cities, count, 10);
  int32_t target = -1;
  for (int i = 0; i < count && target == -1; ++i) {
    if (cities[i] != c) target = cities[i];
  }
  // Lords go first and leave their slots, so the second loop, which can set a general free, does
  // not meet them.
  for (int32_t& g : r->garrison) {
    if (!IsGeneralIndex(g) || !GeneralRecords[g].lord) continue;
    int32_t lord = g;
    g = -1;
    GeneralRecords[lord].place = PLACE_RESERVE;
    // With no other city the lord stays in reserve and keeps his owner.
    if (target == -1) continue;
    int32_t pushed = StationGeneral(target, lord);
    // The general displaced by the lord needs a city too; if none takes him he loses his owner.
    if (pushed != -1 && !GameLinks.moveGeneralToOtherCityAi(pushed, target)) {
      GeneralRecords[pushed].place = PLACE_RESERVE;
      GeneralRecords[pushed].owner = OWNER_FREE;
    }
  }
  for (int32_t& g : r->garrison) {
    if (!IsGeneralIndex(g)) {
      g = -1;
      continue;
    }
    int32_t general = g;
    g = -1;
    GeneralRecords[general].place = PLACE_RESERVE;
    if (!GameLinks.moveGeneralToOtherCityAi(general, c)) GeneralRecords[general].owner = OWNER_FREE;
  }
}

// ---- Neighbourhood and sorting -----------------------------------------------------------------

namespace {
// Two square tests, the second shifted by 2 right and down. At distance 3 an offset of (5, 5) is
// near through the second, but (-5, -5) is not, so the order of the cells matters.
bool Near(int32_t cellA, int32_t cellB, int32_t distance) {
  int32_t w = GameLinks.mapWidth();
  // Avoids a division by zero while no map is set.
  if (w <= 0) w = 1;
  int32_t dx = cellB % w - cellA % w;
  int32_t dy = cellB / w - cellA / w;
  return (std::abs(dx) <= distance && std::abs(dy) <= distance) ||
         (std::abs(dx - 2) <= distance && std::abs(dy - 2) <= distance);
}
}  // namespace

int CityTable::CountOwnCitiesNear(int c, int32_t distance) {
  CityRecord* r = C(c);
  if (!r) return 0;
  int n = 0;
  for (int o = 0; o < CITY_COUNT; ++o) {
    // For a city without an owner this counts the other ownerless cities, since -1 equals -1.
    if (o == c || !CityRecords[o].exists || CityRecords[o].owner != r->owner) continue;
    n += Near(CitySiteRecords[c].cell, CitySiteRecords[o].cell, distance);
  }
  return n;
}

int CityTable::CountRivalCitiesNear(int c, int32_t distance) {
  CityRecord* r = C(c);
  if (!r) return 0;
  int n = 0;
  for (int o = 0; o < CITY_COUNT; ++o) {
    const CityRecord& other = CityRecords[o];
    if (o == c || !other.exists || other.owner == -1 || other.owner == r->owner) continue;
    n += Near(CitySiteRecords[c].cell, CitySiteRecords[o].cell, distance);
  }
  return n;
}

// The keys read through the normal getters, so sorting can also store a refreshed level or cap.
int32_t CityTable::SortKey(int c, int key) {
  CityRecord* r = C(c);
  if (!r) return 0;
  switch (key) {
    case 0: return r->owner;
    case 1: return c;
    case 2: return UpdateCityLevel(c);
    case 3: return CitySiteRecords[c].cityType;
    case 4: return GetDevelopment(c);
    case 5: return GetRevenue(c) + GetRevenueBonus(c);
    case 6: return GetToll(c) + GetTollBonus(c);
    case 7: return GetDefence(c);
    case 8: return r->garrison[0];
    case 9: return CountGarrison(c);
    case 10: return GetCitySoldiers(c);
    case 11: return CountCityBuildings(c);
    default: return 0;
  }
}

// Largest first. Equal keys may change their order, and a key is worked out again at each
// comparison.
void CityTable::SortCitiesByKey(int32_t* list, int count, int key) {
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (SortKey(list[i], key) < SortKey(list[j], key)) std::swap(list[i], list[j]);
    }
  }
}
