// The computer master at a city of his own or without owner: generals between garrison and party,
// soldiers between him and the city, keeping or leaving the city, and one building per visit.
#include <algorithm>
#include <vector>

#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "foundation/ui_utility.h"

namespace {

// True when the draw comes out as 0, so Chance(3) holds about one time in three and a larger n
// makes it rarer.
bool Chance(int32_t n) { return RandomBelow(static_cast<uint32_t>(n)) == 0; }

// The level UpdateCityLevel sets from development (0..3); it returns the level plus one.
int32_t CityLevel(int32_t city) { return Cities.UpdateCityLevel(city) - 1; }

// Lists the reserve afresh on each call, so callers that change a general's place between calls
// see the new state.
std::vector<int32_t> ReserveList(int32_t master) {
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListReserveGenerals(master, list);
  return std::vector<int32_t>(list, list + n);
}

// Works on a copy, so the caller's list keeps its order and can be sorted again by another key.
std::vector<int32_t> Sorted(std::vector<int32_t> list, int key) {
  Generals.SortGeneralsByKey(list.data(), static_cast<int>(list.size()), key, 1);
  return list;
}

int32_t Owned(int32_t master, int32_t kind) { return Masters.CountBuildingsOwned(master, kind); }

// A city without generals sends its soldiers back to its master, as many as he has room for; the
// city keeps the rest.
void ReturnCitySoldiers(int32_t master, int32_t city) {
  const int32_t soldiers = Cities.GetCitySoldiers(city);
  Cities.SetCitySoldiers(city, soldiers - Masters.TakeSoldiers(master, soldiers));
}

}  // namespace

// The order matters: the generals are placed first because the garrison count then decides both
// how soldiers are shared and whether the city is kept. A city left with no general loses its
// owner and gets no building.
void ComputerPlayer::AiVisitOwnCity(int32_t master, int32_t city) {
  ArrangeCityGeneralsAi(master, city);
  AdjustGarrisonSoldiersAi(master, city);
  CityRecord& c = CityRecords[city];
  if (Cities.CountGarrison(city) > 0) {
    c.owner = master;
    AiBuildInCity(master, city);
  } else {
    c.owner = -1;
    ReturnCitySoldiers(master, city);
  }
}

void AiVisitOwnCity(int32_t master, int32_t city) { Computer.AiVisitOwnCity(master, city); }

// Puts the garrison and the followers back into the reserve, picks the new garrison from that
// pool, then fills the party from whoever remains. Stationing therefore has first call on the
// generals, apart from the two held back below.
void ComputerPlayer::ArrangeCityGeneralsAi(int32_t master, int32_t city) {
  CityRecord& c = CityRecords[city];
  MasterRecord& m = MasterRecords[master];
  // Remembered so that the stations count rises only for generals who were not already in this
  // garrison.
  int32_t before[GARRISON_SLOTS];
  std::copy(std::begin(c.garrison), std::end(c.garrison), before);
  for (int32_t& g : c.garrison) {
    if (IsGeneralIndex(g)) GeneralRecords[g].place = PLACE_RESERVE;
    g = -1;
  }
  // Starts at 1: the general in party slot 0 never enters the pool and stays where he is.
  for (int slot = 1; slot < PARTY_SLOTS; ++slot) {
    if (IsGeneralIndex(m.party[slot])) GeneralRecords[m.party[slot]].place = PLACE_RESERVE;
    m.party[slot] = -1;
  }
  // With three or fewer generals in the pool the garrison stays empty, and AiVisitOwnCity then
  // gives the city up.
  if (Masters.CountReserveGenerals(master) > 3) {
    const int32_t level = CityLevel(city);
    const int troopKey = 14 + std::clamp(CitySiteRecords[city].cityType, 0, 2);
    std::vector<int32_t> list = ReserveList(master);
    // The first general by key 5 and the first by key 6 are kept out of the garrison; both may be
    // the same man. front() needs a list that is not empty, which the count tested above ensures.
    const int32_t keepForce = Sorted(list, 5).front();
    const int32_t keepInt = Sorted(list, 6).front();
    int garrison = 0;
    // Takes the best remaining reserve general for this city's troops into the next garrison slot.
    auto stationNext = [&]() {
      for (int32_t g : Sorted(ReserveList(master), troopKey)) {
        if (g == keepForce || g == keepInt) continue;
        c.garrison[garrison++] = g;
        GeneralRecords[g].place = city;
        if (std::find(before, before + GARRISON_SLOTS, g) == before + GARRISON_SLOTS) ++ComputerCounts.stations;
        return true;
      }
      return false;
    };
    bool more = stationNext();
    while (more && garrison < GARRISON_SLOTS) {
      // Counted again after each posting. With 9 in reserve, 5 free cities and level 1, the first
      // posting leaves 8 and allows a second, 7 allows a third, and at 6 the stricter test 6 > 5 +
      // 1 fails, so three are stationed.
      const int32_t n = Masters.CountReserveGenerals(master);
      bool want = false;
      if (n > 6)
        want = n > CountFreeCities() && garrison < level + 2;
      else if (n >= 4)
        want = n > CountFreeCities() + 1 && garrison < level + 1;
      if (!want) break;
      more = stationNext();
    }
  }
  // Includes the two held back. Those who find no party slot simply stay in the reserve.
  std::vector<int32_t> rest = Sorted(ReserveList(master), 13);
  for (int i = 0, slot = 1; i < static_cast<int>(rest.size()) && slot < PARTY_SLOTS; ++i, ++slot) {
    m.party[slot] = rest[i];
    GeneralRecords[rest[i]].place = PLACE_PARTY;
  }
  Masters.PackParty(master);
}

void ComputerPlayer::AdjustGarrisonSoldiersAi(int32_t master, int32_t city) {
  if (Cities.CountGarrison(city) == 0) {
    ReturnCitySoldiers(master, city);
    return;
  }
  const int64_t cap = Cities.GetCapacity(city);
  // Refreshed before any soldiers move, because adding to the city is limited by this cap.
  CityRecords[city].garrisonCap = static_cast<int32_t>(cap);
  const int64_t R = StrongestRivalSoldiers(master);
  const int64_t L = CityLevel(city);
  const int64_t C = Masters.CountCities(master), E = CountExistingCities();
  // Soldiers to move into the city; a negative number moves them out to the master. The tests
  // below choose it and the end of the method carries it out.
  int64_t delta = 0;
  auto CS = [city]() -> int64_t { return Cities.GetCitySoldiers(city); };
  auto S = [master]() -> int64_t { return Masters.GetSoldiers(master); };
  // After day 300, a master with fewer than a quarter of the cities strips them less and feeds
  // them more: a thirteenth is withdrawn instead of a tenth, and the share sent in is divided by C
  // + 8 instead of C + 10.
  if (GameState.DayCounter > 300 && C < E / 4) {
    if (CS() > S()) {
      const int64_t g = 2 * (CS() + S()) / 3;
      const int32_t taken = Masters.TakeSoldiers(master, static_cast<int32_t>(CS() - g));
      Cities.SetCitySoldiers(city, static_cast<int32_t>(CS() - taken));
    } else if ((L + 4) * S() / 6 < CS()) {
      delta = CS() / -13;
    } else if (CS() < (L + 3) * S() / 8) {
      delta = std::min((L + 2) * S() / (C + 8), cap - CS());
    } else if (CS() < S() / 3) {
      delta = std::min(S() / 4, cap - CS());
    }
  } else {
    // With S = 9000, L = 1 and C = 5, a city above 7500 soldiers gives up a tenth, one below 4500
    // gains up to 1800, and one in between is left alone. A city already over its capacity gets a
    // negative cap - CS and so sheds the surplus.
    if (CS() > S())
      delta = (CS() + S()) / -3;
    else if ((L + 4) * S() / 6 < CS())
      delta = CS() / -10;
    else if (CS() < (L + 3) * S() / 8)
      delta = std::min((L + 2) * S() / (C + 10), cap - CS());
    else if (CS() < S() / 3)
      delta = std::min(S() / 5, cap - CS());
  }
  // Overrides the choice above: a city holding more than half of the strongest rival's soldiers is
  // cut to that half. With R = 6000 and 5000 in the city, delta becomes -2000.
  if (CS() > R / 2) delta = R / 2 - CS();
  // Tested last, so it replaces even the rival rule: 10000 soldiers give a delta of -2000.
  if (CS() > 8000) delta = CS() / -5;
  if (delta > 0) {
    // The city keeps what its garrison cap allows; the master gives the whole amount.
    Cities.AddCitySoldiers(city, static_cast<int32_t>(delta));
    Masters.AddSoldiers(master, static_cast<int32_t>(-delta));
  } else if (delta < 0) {
    // Soldiers taken out of the city: as many as the master has room for.
    const int32_t taken = Masters.TakeSoldiers(master, static_cast<int32_t>(-delta));
    Cities.AddCitySoldiers(city, -taken);
  }
}

// Gives 0 when no other master is left in the seats; half of that is 0, so
// AdjustGarrisonSoldiersAi then tries to empty the city.
int32_t ComputerPlayer::StrongestRivalSoldiers(int32_t master) {
  int32_t best = 0;
  for (int32_t m : SeatTable)
    if (IsMasterIndex(m) && m != master && !MasterRecords[m].eliminated) best = std::max(best, Masters.GetSoldiers(m));
  return best;
}

void ComputerPlayer::AiBuildInCity(int32_t master, int32_t city) {
  MasterRecord& m = MasterRecords[master];
  Masters.PackBlueprints(master);
  std::vector<int32_t> list;
  for (int32_t b : m.blueprints)
    if (IsBuildingIndex(b)) list.push_back(b);
  int32_t chosen = -1;
  if (!list.empty()) {
    for (int pass = 0; pass < 5; ++pass) {
      // A pass stops at the first wanted kind, so a new order each time keeps the blueprint slots
      // from deciding which kind is asked first.
      UiUtility.Shuffle(list.data(), static_cast<int32_t>(list.size()));
      for (int32_t kind : list) {
        if (WantsBuildingAi(master, city, kind)) {
          chosen = kind;
          break;
        }
      }
    }
  }
  // Asked even when nothing was chosen, since kinds 2 and 3 can be torn down for their own
  // reasons. It must come before the slot and group checks, which would otherwise refuse an
  // upgrade in a full city.
  const int32_t slot = ChooseBuildingToReplaceAi(city, chosen);
  if (slot != -1) {
    Cities.RemoveBuildingAt(city, slot);
    SoundManager.PlaySoundEffect(31, 0);
  }
  if (chosen == -1) return;
  if (Cities.CountCityBuildings(city) >= CitySiteRecords[city].slotCount) return;
  if (CityHasBuildingGroup(city, chosen)) return;
  Cities.BuildInFreeSlot(city, chosen);
  ++ComputerCounts.builds;
  SoundManager.PlaySoundEffect(30, 0);
  if (chosen == 19) Masters.AddFame(master, 20);
  // The list above was a shuffled copy, so the blueprint's real slot has to be looked up before it
  // is used up.
  const int at = FindInSlots(m.blueprints, BLUEPRINT_SLOTS, chosen);
  if (at >= 0) Masters.RemoveBlueprintAt(master, at);
  Masters.PackBlueprints(master);
}

// The draws sit behind && and ||, so they are made only when reached. Reordering a condition
// changes how many are drawn and with that the course of a seeded game.
int32_t ComputerPlayer::WantsBuildingAi(int32_t master, int32_t city, int32_t kind) {
  const int32_t L = CityLevel(city);
  const int32_t B = Cities.CountCityBuildings(city);
  const int32_t P = BuildingRuleRecords[kind].aiPower;
  const int32_t G = Masters.CountBlueprintsInGroup(master, kind);
  // A fuller city lowers the odds and a higher aiPower raises them: 3 buildings and a power of 6
  // give one chance in 7.
  auto generic = [&] { return Chance(B - P + 10); };
  auto own = [city](int32_t r) { return Cities.CountOwnCitiesNear(city, r); };
  auto rival = [city](int32_t r) { return Cities.CountRivalCitiesNear(city, r); };
  switch (kind) {
    case 0:
    case 1:
      return (L == 0 && Chance(5 - own(4))) || (L <= 1 && G > 2 && Chance(3));
    case 2:
    case 3:
      // The drawn limit is 1 to 3, so one rival city nearby never suffices, two pass a third of
      // the time and four always do. These conditions mirror the ones under which
      // ChooseBuildingToReplaceAi tears kinds 2 and 3 down.
      return own(5) <= 0 && L == 3 && RandomBelow(3) + 1 < rival(4) && Chance(3);
    case 4:
    case 5:
      if (Cities.GetGarrisonCap(city) < Cities.GetCitySoldiers(city) - 1000) return 0;
      return (L <= 1 && G > 2 && Chance(3)) || generic();
    case 6:
    case 7:
    case 8: {
      const int32_t n = Owned(master, 8) + Owned(master, 7) + Owned(master, 6);
      return (L == 0 && (G > 2 || generic())) || n == 0 || (L >= 1 && n < 2) || generic();
    }
    case 9:
    case 10:
      return (L >= 2 && Chance(5)) || generic();
    case 11:
    case 12:
    case 13: {
      const int32_t n = Owned(master, 13) + Owned(master, 12) + Owned(master, 11);
      return (L == 0 && (G > 2 || Chance(5))) || n == 0 || (n == 1 && L >= 1) || generic();
    }
    case 17:
    case 18:
      return (own(4) > 1 && Chance(3)) || generic();
    case 19:
    case 20:
    case 30:
    case 31:
    case 32:
    case 33: {
      // Any other kind of blueprint in hand rules these out, so they wait until nothing else is
      // left to build.
      for (int32_t b : MasterRecords[master].blueprints)
        if (IsBuildingIndex(b) && b != kind) return 0;
      return generic();
    }
    case 42:
      return Cities.GetCapacity(city) / 3 < Cities.GetCitySoldiers(city) && generic();
    case 38:
    case 39:
    case 40:
      return 0;
    default:
      if ((kind >= 14 && kind <= 16) || (kind >= 21 && kind <= 29) || (kind >= 34 && kind <= 37) || kind == 41 ||
          (kind >= 43 && kind <= 46))
        return generic();
      return 0;
  }
}

int32_t ComputerPlayer::ChooseBuildingToReplaceAi(int32_t city, int32_t kind) {
  const CityRecord& c = CityRecords[city];
  const int slots = std::clamp(CitySiteRecords[city].slotCount, 0, BUILDING_SLOTS);
  const int32_t L = CityLevel(city);
  for (int s = 0; s < slots; ++s) {
    if (c.buildings[s] != 2 && c.buildings[s] != 3) continue;
    // Kinds 2 and 3 stay only at level 2 or above, with a rival city and no city of the same owner
    // within 5. Only the first such slot is examined.
    if (Cities.CountOwnCitiesNear(city, 5) > 0 || Cities.CountRivalCitiesNear(city, 5) < 1 || L <= 1) return s;
    break;
  }
  if (kind == -1) return -1;
  // A free slot means nothing has to go, so upgrades are considered only in a full city.
  for (int s = 0; s < slots; ++s)
    if (c.buildings[s] == -1) return -1;
  for (int s = 0; s < slots; ++s) {
    const int32_t b = c.buildings[s];
    // Only a lower tier of the same group gives way. An equal or higher one stays, and
    // CityHasBuildingGroup then stops the new building.
    if (IsBuildingIndex(b) && BuildingRuleRecords[b].group == BuildingRuleRecords[kind].group &&
        BuildingRecords[b].tier < BuildingRecords[kind].tier)
      return s;
  }
  return -1;
}

int32_t ComputerPlayer::CityHasBuildingGroup(int32_t city, int32_t kind) {
  const int slots = std::clamp(CitySiteRecords[city].slotCount, 0, BUILDING_SLOTS);
  for (int s = 0; s < slots; ++s) {
    const int32_t b = CityRecords[city].buildings[s];
    if (IsBuildingIndex(b) && BuildingRuleRecords[b].group == BuildingRuleRecords[kind].group) return 1;
  }
  return 0;
}
