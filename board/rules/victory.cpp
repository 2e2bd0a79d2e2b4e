// Toll payment, a general's death, abandoned cities, elimination and the stage's victory check.
#include "board/rules/victory.h"

#include <cstring>

#include "board/board_text.h"
#include "board/board_globals.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "netplay/net_game.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"

namespace {

constexpr int32_t kSoundTollPaid = 43;
constexpr int32_t kSoundFollowerLeaves = 49;
constexpr int32_t kSoundCityAbandoned = 231;

bool IsSeatedAlive(int32_t m) { return IsMasterIndex(m) && !MasterRecords[m].eliminated; }

// Seated and not eliminated and not a computer master: played by a person here or elsewhere, or
// handed to automatic play by its player, who has not left the game for that. Only such a master
// can win by fame, cities, cash, soldiers or buildings; every machine of a network game finds the
// same ones, whichever of them plays automatically on its own machine.
bool IsHumanContender(int32_t m) {
  if (!IsSeatedAlive(m) || !MasterRecords[m].inPlay) return false;
  const int32_t c = MasterRecords[m].controller;
  return c == CONTROL_LOCAL || c == CONTROL_REMOTE || c == CONTROL_AUTO;
}

// The first human contender in seat order (shared by every machine) for whom the value reaches the
// goal, else -1.
template <typename Value>
int32_t FirstReaching(int64_t goal, Value value) {
  int32_t order[kSeatCount];
  SharedSeatOrder(order);
  for (int s : order) {
    const int32_t m = SeatTable[s];
    if (IsHumanContender(m) && value(m) >= goal) return m;
  }
  return -1;
}

bool HoldsSeat(int32_t m) {
  for (int32_t s : SeatTable)
    if (s == m) return true;
  return false;
}

// Victory kind 0: 1 won, 0 not yet, -1 the goal master is unseated but holds a city (no story check).
int KindZero(int32_t p) {
  if (!IsMasterIndex(p)) return 0;
  if (HoldsSeat(p)) return MasterRecords[p].eliminated ? 1 : 0;
  return Masters.CountCities(p) == 0 ? 1 : -1;
}

int32_t Win(int32_t winner) {
  StageWon = 1;
  StageWinner = winner;
  return 1;
}

}  // namespace

const char* MasterName(int32_t master) {
  static char name[sizeof MasterRecords[0].name + 1];
  name[0] = '\0';
  if (IsMasterIndex(master)) {
    std::memcpy(name, MasterRecords[master].name, sizeof MasterRecords[master].name);
    name[sizeof name - 1] = '\0';
  }
  return name;
}


void PayToll(int32_t master, int32_t city) {
  if (!IsMasterIndex(master) || !IsCityIndex(city)) return;
  const int32_t toll = ComputeToll(master, city);
  const int32_t owner = CityRecords[city].owner;
  char payer[sizeof MasterRecords[0].name + 1];
  std::strcpy(payer, MasterName(master));
  if (Masters.GetCash(master) >= toll) {
    SoundManager.PlaySoundEffect(kSoundTollPaid, 0);
    Masters.AddCash(master, -toll);
    if (IsMasterIndex(owner)) Masters.AddCash(owner, toll);
    char amount[24];
    TextFileReader::FormatEvenNumber(toll, amount, sizeof amount);
    ShowMessageLinePopup("msg\\hx6v.msg", 27, payer, amount);
    if (IsMasterIndex(owner) && MasterRecords[owner].inPlay) Masters.AddRelation(owner, master, 10);
    return;
  }
  // Short of the toll: everything goes, the owner receives nothing, and the most attached follower
  // walks away; without one the master is out at the stage-end check.
  Masters.SetCash(master, 0);
  LoseFollowerOrGame(master);
}

void LoseFollowerOrGame(int32_t master) {
  if (!IsMasterIndex(master)) return;
  char payer[sizeof MasterRecords[0].name + 1];
  std::strcpy(payer, MasterName(master));
  const int32_t follower = BestAffinityFollower(master);
  if (follower < 0) {
    MarkEliminated(master);
    return;
  }
  char followerName[sizeof GeneralRecords[0].name + 1] = {};
  std::memcpy(followerName, GeneralRecords[follower].name, sizeof GeneralRecords[follower].name);
  BuildMessageFromLine("msg\\fight.msg", 15, payer, followerName);
  SoundManager.PlaySoundEffect(kSoundFollowerLeaves, 0);
  ShowMessagePopup(0, 1);
  MasterRecord& r = MasterRecords[master];
  const int slot = FindInSlots(r.party, PARTY_SLOTS, follower);
  if (slot >= 0) RemoveSlotAt(r.party, PARTY_SLOTS, slot);
  GeneralRecord& g = GeneralRecords[follower];
  g.place = PLACE_RESERVE;
  g.owner = OWNER_FREE;
  g.freedCount += 1;
}

int32_t CheckGeneralDeath(int32_t general, int32_t cause) {
  if (!IsGeneralIndex(general)) return 0;
  if (Generals.GetHp(general, 1) > 0) return 0;
  GeneralRecord& g = GeneralRecords[general];
  const int32_t owner = g.owner;
  if (IsMasterIndex(owner) && MasterRecords[owner].inPlay && !g.lord && g.place == PLACE_PARTY) {
    const int slot = FindInSlots(MasterRecords[owner].party, PARTY_SLOTS, general);
    if (slot >= 0) RemoveSlotAt(MasterRecords[owner].party, PARTY_SLOTS, slot);
  }
  if (IsCityIndex(g.place)) {
    int32_t* garrison = CityRecords[g.place].garrison;
    for (int k = 0; k < GARRISON_SLOTS; ++k)
      if (garrison[k] == general) garrison[k] = -1;  // packed by whoever looks at the city next
  }
  g.place = PLACE_DEAD;
  ShowGeneralDeath(general, cause);
  return 1;
}

int32_t AbandonEmptyCity(int32_t city) {
  if (!IsCityIndex(city)) return 0;
  CityRecord& c = CityRecords[city];
  int32_t kept[GARRISON_SLOTS];
  int n = 0;
  for (int32_t g : c.garrison)
    if (IsGeneralIndex(g) && GeneralRecords[g].place == city) kept[n++] = g;
  for (int k = 0; k < GARRISON_SLOTS; ++k) c.garrison[k] = k < n ? kept[k] : -1;
  if (n > 0) return 0;
  const int32_t soldiers = Cities.GetCitySoldiers(city);
  if (IsMasterIndex(c.owner)) Masters.AddSoldiers(c.owner, soldiers / 2);
  Cities.SetCitySoldiers(city, 0);
  c.owner = -1;
  Cities.ClearBuildings(city);
  char name[sizeof c.name + 1] = {};
  std::memcpy(name, c.name, sizeof c.name);
  BuildMessageFromLine("msg\\fight.msg", 16, name, nullptr);
  SoundManager.PlaySoundEffect(kSoundCityAbandoned, 0);
  ShowMessagePopup(0, 1);
  return 1;
}

void EliminateMaster(int32_t master) {
  if (!IsMasterIndex(master)) return;
  MasterRecord& r = MasterRecords[master];
  for (int c = 0; c < CITY_COUNT; ++c) {
    CityRecord& city = CityRecords[c];
    if (!city.exists || city.owner != master) continue;
    for (int32_t& g : city.garrison) {
      if (IsGeneralIndex(g)) GeneralRecords[g].place = PLACE_RESERVE;
      g = -1;
    }
    Cities.SetCitySoldiers(c, 0);
    city.owner = -1;
    Cities.ClearBuildings(c);
  }
  for (int k = 1; k < PARTY_SLOTS; ++k) {
    const int32_t g = r.party[k];
    if (IsGeneralIndex(g)) GeneralRecords[g].place = PLACE_RESERVE;
    r.party[k] = -1;
  }
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListReserveGenerals(master, list);
  for (int i = 0; i < n; ++i) {
    GeneralRecord& g = GeneralRecords[list[i]];
    if (r.inPlay) {
      // Generals bound to him (affinity 0) stay his; the others are free to be hired again.
      if (Generals.GetAffinity(list[i], master) != 0) {
        g.owner = OWNER_FREE;
        g.freedCount = 0;
      }
    } else if (!g.lord) {
      g.owner = OWNER_FREE;
    }
  }
  r.eliminated = 1;
}

int32_t CheckVictory() {
  int computers = 0, humans = 0;
  for (int32_t m : SeatTable) {
    if (!IsSeatedAlive(m)) continue;
    if (Masters.IsComputer(m) && MasterRecords[m].controller != CONTROL_AUTO)
      ++computers;
    else
      ++humans;
  }
  if (computers + humans <= 1) {
    if (computers == 1) {
      StageLost = 1;
      return 1;
    }
    int32_t winner = -1;
    for (int32_t m : SeatTable)
      if (IsSeatedAlive(m)) {
        winner = m;
        break;
      }
    return Win(winner);  // with nobody left the stage is won without a winner (-1)
  }
  if (humans == 0) {
    StageLost = 1;
    return 1;
  }
  const int32_t chosen = GameState.chosenMaster;
  const int32_t p = GameState.victoryParam;
  int32_t winner = -1;
  switch (GameState.victoryKind) {
    case 0: {
      const int k = KindZero(p);
      if (k < 0) return 0;
      if (k > 0) return Win(chosen);
      break;
    }
    case 1:
      if (IsCityIndex(p) && IsMasterIndex(chosen) && CityRecords[p].owner == chosen) return Win(chosen);
      break;
    case 2:
      winner = FirstReaching(p, [](int m) { return Masters.GetFame(m); });
      break;
    case 3:
      winner = FirstReaching(p, [](int m) { return Masters.CountCities(m); });
      break;
    case 4:
      winner = FirstReaching(p, [](int m) { return Masters.GetCash(m); });
      break;
    case 5:
      if (GameState.DayCounter >= p) return Win(ComputeRanking(NetGameFlag, 0));
      break;
    case 6:
      winner = FirstReaching(p, [](int m) { return Masters.GetSoldiers(m); });
      break;
    case 7:
      winner = FirstReaching(p, [](int m) { return Masters.CountBuildingsOwned(m, -1); });
      break;
    default:
      break;
  }
  if (winner >= 0) return Win(winner);
  if (GameState.storyGame && IsMasterIndex(chosen) && Masters.CountCities(chosen) >= CountExistingCities())
    return Win(chosen);
  return 0;
}
