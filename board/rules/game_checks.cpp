// The between-turns rules of a game's records: where every general is, packed lists, values in their
// ranges, nothing owned by an eliminated master, pieces on the road, the object list in draw order.
#include "board/rules/game_checks.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace {

// Tests the live record tables against each other and returns the first contradiction as a
// sentence; an empty string means every test passed. CheckGameInvariants runs the master, general,
// city and map-object checks in that order and stops at the first failure. Party and garrison
// membership is tested from both ends: the list must name a general whose place agrees, and his
// place must lead back to the list. Only the object check touches live data, sorting it and then
// restoring it. Messages and digest pieces are formatted in a 256-byte buffer, so longer text is
// cut rather than overrun.
std::string Say(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

// The value a negated word stands for, without normalising it; -1 when no value fits.
int64_t Magnitude(int32_t word) { return word == INT32_MIN ? -1 : (word < 0 ? -int64_t{word} : word); }

// Accepts a value in either sign form: with max 100, both 40 and -40 pass as 40. INT32_MIN becomes
// -1 in Magnitude and fails.
bool InRange(int32_t word, int32_t max) {
  const int64_t v = Magnitude(word);
  return v >= 0 && v <= max;
}

// Filled slots first, -1 in the rest; every filled slot below `limit`.
std::string CheckList(const char* what, int owner, const int32_t* slots, int count, int32_t limit) {
  // Set at the first -1; a filled slot after that breaks the packing. {4, -1, 7} is reported at
  // slot 2, while {4, 7, -1} passes.
  bool hole = false;
  for (int i = 0; i < count; ++i) {
    if (slots[i] == -1) {
      hole = true;
      continue;
    }
    if (hole) return Say("%s of %d: slot %d filled after an empty slot", what, owner, i);
    if (slots[i] < 0 || slots[i] >= limit) return Say("%s of %d: slot %d holds %d", what, owner, i, slots[i]);
  }
  return {};
}

// Looks only at the seat table, so an eliminated master still listed there counts as seated.
bool IsSeated(int m) {
  for (int s = 0; s < kSeatCount; ++s)
    if (SeatTable[s] == m) return true;
  return false;
}

std::string CheckMasters() {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = MasterRecords[m];
    // Undefined records are skipped whole; defined masters are checked even when they hold no
    // seat.
    if (!r.defined) continue;
    struct {
      const char* name;
      int32_t word, max;
    } values[] = {{"fame", r.fame, FAME_MAX},           {"cash", r.cash, CASH_MAX},
                  {"soldiers", r.soldiers, SOLDIERS_MAX}, {"deposit", r.bankDeposit, DEPOSIT_MAX},
                  {"luck", r.luck, LUCK_MAX}};
    for (const auto& v : values)
      if (!InRange(v.word, v.max)) return Say("master %d: %s word %d out of range", m, v.name, v.word);
    // Relations are compared as plain numbers, so unlike the values above a negated word fails
    // here.
    for (int i = 0; i < RELATION_SLOTS; ++i)
      if (r.relations[i] < 0 || r.relations[i] > RELATION_MAX)
        return Say("master %d: relation toward %d is %d", m, i, r.relations[i]);
    std::string e;
    // The lists are checked before the party loop below because that loop uses each slot as an
    // index into GeneralRecords. CheckList has by then limited the entries to -1 or a valid
    // general.
    if (!(e = CheckList("party", m, r.party, PARTY_SLOTS, GENERAL_COUNT)).empty()) return e;
    if (!(e = CheckList("blueprints", m, r.blueprints, BLUEPRINT_SLOTS, BUILDING_COUNT)).empty()) return e;
    if (!(e = CheckList("cards", m, r.methods, METHOD_SLOTS, METHOD_COUNT)).empty()) return e;
    if (!(e = CheckList("battle cards", m, r.warMethods, METHOD_SLOTS, WAR_METHOD_COUNT)).empty()) return e;
    if (!(e = CheckList("traps", m, r.traps, TRAP_SLOTS, TRAP_COUNT)).empty()) return e;
    if (!(e = CheckList("weapons", m, r.weapons, WEAPON_SLOTS, WEAPON_COUNT)).empty()) return e;
    for (int i = 0; i < PARTY_SLOTS; ++i) {
      const int32_t g = r.party[i];
      if (g == -1) continue;
      const GeneralRecord& gr = GeneralRecords[g];
      // A lord who dies keeps his party slot (his master is put out at the stage-end check).
      const bool deadLord = gr.lord && gr.place == PLACE_DEAD;
      if (gr.owner != m || (gr.place != PLACE_PARTY && !deadLord))
        return Say("master %d: party slot %d holds general %d of owner %d at place %d", m, i, g, gr.owner, gr.place);
      // CheckList does not look for duplicates, so each slot is compared with the ones before it.
      for (int j = 0; j < i; ++j)
        if (r.party[j] == g) return Say("master %d: general %d twice in the party", m, g);
    }
    if (r.eliminated) {
      for (int c = 0; c < CITY_COUNT; ++c)
        if (CityRecords[c].exists && CityRecords[c].owner == m) return Say("eliminated master %d owns city %d", m, c);
      // A general may keep the eliminated master as owner if he is a lord or if his place is below
      // PLACE_RESERVE; anyone else should have been released.
      for (int g = 0; g < GENERAL_COUNT; ++g)
        if (GeneralRecords[g].owner == m && GeneralRecords[g].place >= PLACE_RESERVE && !GeneralRecords[g].lord)
          return Say("eliminated master %d still leads general %d", m, g);
    } else if (IsSeated(m) && MapCells && !IsRoadCell(r.cell)) {
      // Reached only for a seated master still in play while a board is loaded. An eliminated
      // master takes the branch above, so his cell is not tested.
      return Say("master %d stands on cell %d, which is no road", m, r.cell);
    }
  }
  return {};
}

std::string CheckGenerals() {
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    GeneralRecord& r = GeneralRecords[g];
    // Must come before the HP test, whose upper limit from GetMaxHp includes the weapon's bonus
    // and so depends on a valid weapon index.
    if (r.weapon != -1 && !IsWeaponIndex(r.weapon)) return Say("general %d: weapon %d", g, r.weapon);
    // HP is kept up to the maximum with the weapon's bonus.
    if (!InRange(r.maxHp, STAT_MAX) || Magnitude(r.hp) < 0 || Magnitude(r.hp) > Generals.GetMaxHp(g, 1))
      return Say("general %d: HP %d of %d out of range", g, r.hp, r.maxHp);
    const int32_t stats[] = {r.force, r.intelligence, r.troopSkill[0], r.troopSkill[1], r.troopSkill[2]};
    for (int32_t s : stats)
      if (!InRange(s, STAT_MAX)) return Say("general %d: a stat word %d out of range", g, s);
    if (r.level < 1 || r.level > LEVEL_MAX) return Say("general %d: level %d", g, r.level);
    if (r.weapon != -1 && !IsWeaponIndex(r.weapon)) return Say("general %d: weapon %d", g, r.weapon);
    if (r.owner != OWNER_NONE && r.owner != OWNER_FREE && !IsMasterIndex(r.owner))
      return Say("general %d: owner %d", g, r.owner);
    // Place does two jobs: values from 0 up are city indices, negative ones are states such as
    // dead or in a party. The bounds here make the CityRecords lookup below valid.
    if (r.place < PLACE_DEAD || r.place >= CITY_COUNT) return Say("general %d: place %d", g, r.place);
    // The reverse of the party test in CheckMasters. IsMasterIndex is evaluated first so that
    // OWNER_NONE or OWNER_FREE never indexes MasterRecords.
    if (r.place == PLACE_PARTY) {
      if (!IsMasterIndex(r.owner) || FindInSlots(MasterRecords[r.owner].party, PARTY_SLOTS, g) < 0)
        return Say("general %d: in a party by his place, but not in the party of his owner %d", g, r.owner);
    } else if (r.place >= 0) {
      const CityRecord& c = CityRecords[r.place];
      if (!c.exists) return Say("general %d: stationed in city %d, which does not exist", g, r.place);
      if (FindInSlots(c.garrison, GARRISON_SLOTS, g) < 0)
        return Say("general %d: stationed in city %d but not in its garrison", g, r.place);
      // Applies only when the city has a master; in an unowned city the general's owner is not
      // compared.
      if (c.owner >= 0 && r.owner != c.owner)
        return Say("general %d of owner %d: stationed in city %d of master %d", g, r.owner, r.place, c.owner);
    }
  }
  return {};
}

std::string CheckCities() {
  for (int c = 0; c < CITY_COUNT; ++c) {
    CityRecord& r = CityRecords[c];
    if (!r.exists) continue;
    if (r.owner != -1 && !IsMasterIndex(r.owner)) return Say("city %d: owner %d", c, r.owner);
    if (r.level < 0 || r.level > 3) return Say("city %d: level %d", c, r.level);
    if (!InRange(r.development, DEVELOPMENT_MAX) || !InRange(r.soldiers, CITY_SOLDIERS_MAX))
      return Say("city %d: development %d or soldiers %d out of range", c, r.development, r.soldiers);
    // Runs before the loop below, which indexes GeneralRecords with the garrison entries.
    std::string e = CheckList("garrison", c, r.garrison, GARRISON_SLOTS, GENERAL_COUNT);
    if (!e.empty()) return e;
    for (int i = 0; i < GARRISON_SLOTS; ++i) {
      // A general has one place, so if two cities list him, at least one of them fails here.
      const int32_t g = r.garrison[i];
      if (g != -1 && GeneralRecords[g].place != c)
        return Say("city %d: garrison slot %d holds general %d whose place is %d", c, i, g, GeneralRecords[g].place);
    }
    const int slots = CitySiteRecords[c].slotCount;
    // Buildings may have gaps between them, so CheckList is not used. A building must lie below
    // the site's slotCount: with 3 slots, index 2 passes and index 3 fails.
    for (int i = 0; i < BUILDING_SLOTS; ++i) {
      const int32_t b = r.buildings[i];
      if (b == -1) continue;
      if (!IsBuildingIndex(b)) return Say("city %d: building slot %d holds %d", c, i, b);
      if (i >= slots) return Say("city %d: a building in slot %d of a city with %d slots", c, i, slots);
    }
  }
  return {};
}

// The list must already be in the order a fresh sort gives; the check sorts a copy of the live state
// and puts everything back.
std::string CheckObjectOrder() {
  if (!MapCells) return {};
  const int n = CountMapObjects();
  // Returning here is harmless because nothing has been sorted yet.
  for (int i = n; i < kMaxMapObjects; ++i)
    if (MapObjects[i].kind != kObjEnd) return Say("object slot %d is used after the end of the list", i);
  // Static keeps these full-size copies off the stack, but it also means the check cannot run
  // twice at once.
  static MapObjectRecord saved[kMaxMapObjects];
  static ObjectCityEntry savedCities[kMaxMapObjects];
  std::memcpy(saved, MapObjects, sizeof saved);
  std::memcpy(savedCities, ObjectCityTable, sizeof savedCities);
  // From here to the restore below, failures are only stored in e. An early return would leave the
  // game with the sorted tables.
  SortMapObjects();
  std::string e;
  // Objects sharing a cell (an eliminated master's piece stays where he fell, and others may stop
  // there) trade places at every sort, so within a run of one cell any order of the same objects
  // passes; the runs themselves must be where a fresh sort puts them.
  for (int i = 0, end = 0; i < n && e.empty(); i = end) {
    // Takes one run of equal cells at a time. For saved cells 5, 5, 9 the first run is slots 0 and
    // 1, and the next starts at slot 2.
    const int32_t cell = saved[i].cell;
    end = i;
    while (end < n && saved[end].cell == cell) ++end;
    // If the sorted list still has this cell just past the run, the saved list had split objects
    // of one cell apart, which is a wrong order.
    bool same = end == n || MapObjects[end].cell != cell;
    bool used[kMaxMapObjects] = {};
    for (int k = i; k < end && same; ++k) {
      same = false;
      // Each saved record must equal, byte for byte, a sorted record of the same run not yet
      // matched. The used marks keep two identical saved records from both matching a single
      // sorted one.
      for (int f = i; f < end && !same; ++f)
        if (!used[f] && std::memcmp(&saved[k], &MapObjects[f], sizeof saved[k]) == 0) same = used[f] = true;
    }
    if (!same) e = Say("object %d (kind %d on cell %d) is out of draw order", i, saved[i].kind, saved[i].cell);
  }
  if (e.empty() && CountMapObjects() != n) e = Say("a sort keeps %d of %d objects", CountMapObjects(), n);
  std::memcpy(MapObjects, saved, sizeof saved);
  std::memcpy(ObjectCityTable, savedCities, sizeof savedCities);
  // Done after both tables are back, so the cells' object words match the restored list and not
  // the sorted one.
  RebuildCellObjectWords();
  return e;
}

}  // namespace

// The order decides which fault is named when several exist, since later checks are skipped after
// a failure.
std::string CheckGameInvariants() {
  std::string e = CheckMasters();
  if (e.empty()) e = CheckGenerals();
  if (e.empty()) e = CheckCities();
  if (e.empty()) e = CheckObjectOrder();
  return e;
}

std::string GameDigestLine() {
  std::string line = Say("day %d:", GameState.DayCounter);
  for (int s = 0; s < kSeatCount; ++s) {
    const int m = SeatTable[s];
    // An empty seat adds nothing, so the line can hold fewer entries than there are seats.
    if (!IsMasterIndex(m)) continue;
    const MasterRecord& r = MasterRecords[m];
    int cities = 0;
    for (int c = 0; c < CITY_COUNT; ++c) cities += CityRecords[c].exists && CityRecords[c].owner == m;
    // Negated words are printed as their magnitude. An eliminated master gets an x after his
    // number: master 3 with no cash, soldiers or cities and fame 120 gives " 3x 0 0 0 120;".
    line += Say(" %d%s %lld %lld %d %lld;", m, r.eliminated ? "x" : "", static_cast<long long>(Magnitude(r.cash)),
                static_cast<long long>(Magnitude(r.soldiers)), cities, static_cast<long long>(Magnitude(r.fame)));
  }
  return line;
}
