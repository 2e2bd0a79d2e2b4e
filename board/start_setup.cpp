// A prepared start for headless test games: see start_setup.h.
#include "board/start_setup.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "board/map/board_map.h"
#include "board/map/influence.h"
#include "board/rules/walk_rules.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace {

// Reads the rest of the line as whole numbers. One bad word, such as "12x" or a value beyond a
// million either way, rejects the lot; no words at all is a success with an empty list.
bool ReadInts(std::istringstream& in, std::vector<int32_t>& out) {
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != 0 || v < -1000000 || v > 1000000) return false;
    out.push_back(static_cast<int32_t>(v));
  }
  return true;
}

// The index test comes first, so a number straight from the text never reaches MasterRecords out
// of range.
bool InPlay(int32_t m) { return IsMasterIndex(m) && MasterRecords[m].defined && MasterRecords[m].inPlay; }

// The city cell the master reaches in the fewest steps (a tie to the lower cell), -1 none.
int32_t NearestCityCell(int32_t master) {
  if (!CellStates || !BoardCellInMap(MasterRecords[master].cell)) return -1;
  const int32_t was = CurrentMaster;
  // FloodDistance is given only the target cell, so the master to measure for is set as
  // CurrentMaster during the search and put back afterwards.
  CurrentMaster = master;
  int32_t best = -1, bestSteps = 0;
  for (int32_t c = 0; c < BoardCellCount(); ++c) {
    const int32_t city = CellStates[c].kind - kCellCityBase;
    if (!IsCityIndex(city) || !CityRecords[city].exists) continue;
    const int steps = FloodDistance(c);
    // Cells less than two steps away are passed over, whatever city they hold.
    if (steps >= 2 && (best < 0 || steps < bestSteps)) {
      best = c;
      bestSteps = steps;
    }
  }
  CurrentMaster = was;
  return best;
}

// Puts the owner's generals and soldiers into the city nearest the attacker and points the
// attacker's walk at it. Every check that can refuse the line comes before the first change, so a
// refused line leaves the records as they were.
bool WalkBy(int32_t attacker, int32_t owner, int32_t generals, int32_t soldiers) {
  if (!InPlay(attacker) || !InPlay(owner) || attacker == owner || generals < 1 || generals > GARRISON_SLOTS ||
      soldiers < 0)
    return false;
  const int32_t cell = NearestCityCell(attacker);
  if (cell < 0) return false;
  const int32_t city = CellStates[cell].kind - kCellCityBase;
  int32_t reserve[GENERAL_COUNT];
  // Listed before the garrison is cleared, so generals that the clearing sends to the reserve are
  // not in this list. Having fewer than asked is accepted: 3 asked with 2 in reserve stations 2.
  const int count = Masters.ListReserveGenerals(owner, reserve);
  if (count < 1) return false;
  Cities.DisperseGarrison(city);
  // A general's place and the slot naming him change together, so nobody is left both in reserve
  // and in this garrison.
  for (int32_t& g : CityRecords[city].garrison) {
    if (IsGeneralIndex(g)) GeneralRecords[g].place = PLACE_RESERVE;
    g = -1;
  }
  CityRecords[city].owner = owner;
  for (int k = 0; k < generals && k < count; ++k) Cities.StationGeneral(city, reserve[k]);
  Cities.SetCitySoldiers(city, soldiers);
  Cities.LoadCityBuildingPictures(city);
  MasterRecord& r = MasterRecords[attacker];
  // No step is taken here; the walk is only left in the attacker's record as a forced target.
  r.forcedWalk = 1;
  r.walkTarget = cell;
  r.moveCancelled = 0;
  a_log("[setup] master %d walks to city %d (cell %d), held by master %d with %d generals", attacker, city, cell, owner,
        generals < count ? generals : count);
  return true;
}

// The count is how many generals to add, not the size to reach: a party of 1 given 2 becomes 3 if
// slots and reserve allow. Running out of either still counts as success.
bool FillParty(int32_t master, int32_t count) {
  if (!InPlay(master) || count < 0) return false;
  int32_t reserve[GENERAL_COUNT];
  const int n = Masters.ListReserveGenerals(master, reserve);
  int taken = 0;
  for (int32_t& slot : MasterRecords[master].party) {
    if (taken >= count || taken >= n) break;
    if (IsGeneralIndex(slot)) continue;
    slot = reserve[taken++];
    GeneralRecords[slot].place = PLACE_PARTY;
  }
  return true;
}

// One of the master's two card hands: the board's cards (methods) or the battle cards.
bool SetCards(int32_t master, int32_t (&hand)[METHOD_SLOTS], int32_t limit, const std::vector<int32_t>& cards) {
  if (!InPlay(master) || cards.size() > METHOD_SLOTS) return false;
  // All cards are checked before the hand is touched, so one bad card keeps the old hand whole.
  for (int32_t c : cards)
    if (c < 0 || c >= limit) return false;
  // The whole hand is replaced, with -1 in the unused slots; an empty list therefore clears it.
  for (int k = 0; k < METHOD_SLOTS; ++k) hand[k] = k < static_cast<int>(cards.size()) ? cards[k] : -1;
  return true;
}

bool SetSoldiers(int32_t master, int32_t soldiers) {
  if (!InPlay(master) || soldiers < 0 || soldiers > SOLDIERS_MAX) return false;
  Masters.SetSoldiers(master, soldiers);
  return true;
}

// The master moves first: the turn is his seat's.
bool MoveFirst(int32_t master) {
  if (!InPlay(master)) return false;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    if (SeatTable[seat] != master) continue;
    // The seat and the current master are set together so that both name the same player.
    GameState.turnSeat = seat;
    CurrentMaster = master;
    return true;
  }
  return false;
}

bool ApplyLine(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::vector<int32_t> v;
  if (!ReadInts(in, v)) return false;
  // A command counts only with its exact number of values; anything else falls through to the
  // false at the end.
  if (command == "walkby" && v.size() == 4) return WalkBy(v[0], v[1], v[2], v[3]);
  if (command == "party" && v.size() == 2) return FillParty(v[0], v[1]);
  if (command == "soldiers" && v.size() == 2) return SetSoldiers(v[0], v[1]);
  if (command == "first" && v.size() == 1) return MoveFirst(v[0]);
  // The master is checked here already because his record is taken by reference before SetCards
  // makes its own test.
  if ((command == "cards" || command == "methods") && !v.empty() && IsMasterIndex(v[0])) {
    const std::vector<int32_t> cards(v.begin() + 1, v.end());
    MasterRecord& r = MasterRecords[v[0]];
    return command == "cards" ? SetCards(v[0], r.warMethods, WAR_METHOD_COUNT, cards)
                              : SetCards(v[0], r.methods, METHOD_COUNT, cards);
  }
  return false;
}

}  // namespace

int ApplyStartSetupText(const std::string& text, const char* source) {
  std::istringstream lines(text);
  std::string line;
  int applied = 0, number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number in the log matches the line in the
    // source text.
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    // The file is read in binary, so a line may end in a carriage return; without it in this set,
    // an empty line would be reported as skipped.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (ApplyLine(line)) {
      ++applied;
    } else {
      a_log("[setup] %s line %d skipped: %s", source, number, line.c_str());
    }
  }
  // Done once after all lines, since any of them may have given a city a new owner.
  RecomputeAllBuildingInfluence();
  PanelRedrawFlag = 1;
  return applied;
}

// Returns 0 without touching the board when the variable is unset or empty or the file cannot be
// opened; a file whose lines are all refused also gives 0.
int ApplyStartSetup() {
  const char* path = std::getenv("LR_START_SETUP");
  if (!path || !*path) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    a_log("[setup] %s cannot be read", path);
    return 0;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ApplyStartSetupText(text.str(), path);
}
