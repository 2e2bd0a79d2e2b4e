// A headless run's prepared start (see start_setup.h).
#include "board/start_setup.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "a_lib/a_util.h"
#include "board/game_state.h"
#include "board/map/board_map.h"
#include "board/rules/walk_rules.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

namespace {

struct Command {
  std::string word;
  std::vector<long> args;
};

struct Shape {
  const char* word;
  size_t count;
};
constexpr Shape kShapes[] = {{"soldiers", 2}, {"cash", 2},   {"hp", 2},    {"clearcards", 1},
                             {"warcard", 2},  {"city", 4},   {"walkto", 2}, {"first", 1}};

bool InRange(long v, long lo, long hi) { return v >= lo && v <= hi; }

// The reason a command cannot apply to the game as it stands; empty when it can.
std::string Check(const Command& c) {
  const std::vector<long>& a = c.args;
  if (!InRange(a[0], 0, c.word == "city" ? CITY_COUNT - 1 : MASTER_COUNT - 1)) return "index out of range";
  if (c.word == "soldiers") return InRange(a[1], 0, SOLDIERS_MAX) ? "" : "soldiers out of range";
  if (c.word == "cash") return InRange(a[1], 0, CASH_MAX) ? "" : "cash out of range";
  if (c.word == "hp") return InRange(a[1], 1, 9999) ? "" : "HP out of range";
  if (c.word == "warcard") return InRange(a[1], 0, WAR_METHOD_COUNT - 1) ? "" : "card out of range";
  if (c.word == "walkto") return InRange(a[1], 0, CITY_COUNT - 1) && CityRecords[a[1]].exists ? "" : "no such city";
  if (c.word == "city") {
    if (!CityRecords[a[0]].exists) return "no such city";
    if (!InRange(a[1], 0, MASTER_COUNT - 1) || !InRange(a[2], 0, PARTY_SLOTS - 1) || !InRange(a[3], 0, SOLDIERS_MAX))
      return "value out of range";
    if (Masters.CountParty(static_cast<int>(a[1])) - 1 < a[2]) return "not so many followers";
  }
  return "";
}

// The cell of city `city` the master reaches by the shortest way (-1 none). The way is found from
// the master's cell as a forced walk finds it.
int32_t NearestCityCell(int master, int city) {
  const int32_t saved = CurrentMaster;
  CurrentMaster = master;
  int32_t best = -1, bestSteps = 0;
  for (int32_t cell = 0; cell < BoardCellCount(); ++cell) {
    if (!CellStates || CellStates[cell].kind != kCellCityBase + city) continue;
    const int steps = FloodDistance(cell);
    if (steps >= 2 && (best < 0 || steps < bestSteps)) {
      best = cell;
      bestSteps = steps;
    }
  }
  CurrentMaster = saved;
  return best;
}

int SeatOf(int master) {
  for (int s = 0; s < kSeatCount; ++s)
    if (SeatTable[s] == master) return s;
  return -1;
}

std::string Apply(const Command& c) {
  const int i = static_cast<int>(c.args[0]);
  const auto v = [&](size_t k) { return static_cast<int32_t>(c.args[k]); };
  if (c.word == "soldiers") {
    Masters.SetSoldiers(i, v(1));
  } else if (c.word == "cash") {
    Masters.SetCash(i, v(1));
  } else if (c.word == "hp") {
    for (int32_t g : MasterRecords[i].party)
      if (IsGeneralIndex(g)) Generals.SetHp(g, v(1), 1);
  } else if (c.word == "clearcards") {
    for (int32_t& card : MasterRecords[i].methods) card = -1;
    for (int32_t& card : MasterRecords[i].warMethods) card = -1;
  } else if (c.word == "warcard") {
    if (!Masters.AddWarMethod(i, v(1))) return "no room for the card";
  } else if (c.word == "city") {
    const int m = v(1);
    Cities.DisperseGarrison(i);
    CityRecords[i].owner = m;
    int32_t* party = MasterRecords[m].party;
    for (int s = 1, left = v(2); s < PARTY_SLOTS && left > 0; ++s) {
      if (!IsGeneralIndex(party[s])) continue;
      GeneralRecords[party[s]].owner = m;
      Cities.StationGeneral(i, party[s]);
      party[s] = -1;
      --left;
    }
    Masters.PackParty(m);
    Cities.SetCitySoldiers(i, v(3));
  } else if (c.word == "walkto") {
    const int32_t cell = NearestCityCell(i, v(1));
    if (cell < 0) return "the city cannot be reached";
    MasterRecords[i].walkTarget = cell;
    MasterRecords[i].forcedWalk = 1;
  } else if (c.word == "first") {
    const int seat = SeatOf(i);
    if (seat < 0) return "the master has no seat";
    GameState.turnSeat = seat;
    CurrentMaster = i;
  }
  return "";
}

bool StartSetupApplied = false;

}  // namespace

std::string ApplyStartSetupText(const std::string& text) {
  std::vector<Command> commands;
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    Command c;
    if (!(words >> c.word)) continue;
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
      if (c.word == s.word) shape = &s;
    if (!shape) return "line " + std::to_string(n) + ": unknown command \"" + c.word + "\"";
    std::string word;
    while (words >> word) {
      char* end = nullptr;
      const long value = std::strtol(word.c_str(), &end, 10);
      if (end == word.c_str() || *end) return "line " + std::to_string(n) + ": bad number";
      c.args.push_back(value);
    }
    if (c.args.size() != shape->count) return "line " + std::to_string(n) + ": expected " + std::to_string(shape->count) + " numbers";
    if (std::string why = Check(c); !why.empty()) return "line " + std::to_string(n) + ": " + why;
    commands.push_back(c);
  }
  // Checked whole before anything changes; a command refused on the way still leaves the earlier
  // ones applied (the game is not taken back), and says so.
  for (const Command& c : commands)
    if (std::string why = Apply(c); !why.empty()) return c.word + " " + std::to_string(c.args[0]) + ": " + why;
  return "";
}

int ApplyStartSetup() {
  const char* path = std::getenv("LR_START_SETUP");
  if (!path || !*path || StartSetupApplied) return 0;
  StartSetupApplied = true;
  std::string text;
  if (FILE* f = std::fopen(path, "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "LR_START_SETUP: cannot read %s\n", path);
    a_log("[start set-up] cannot read %s\n", path);
    return -1;
  }
  const std::string why = ApplyStartSetupText(text);
  if (!why.empty()) {
    std::fprintf(stderr, "LR_START_SETUP %s: %s\n", path, why.c_str());
    a_log("[start set-up] %s: %s\n", path, why.c_str());
    return -1;
  }
  a_log("[start set-up] %s applied\n", path);
  return 1;
}
