// The battle entries of a board without the battles: see battle_entries.h.
#include "board/turn/battle_entries.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"

// Lets the walk-by run without real battles. The duel and siege entries log their call and then
// return the next queued answer, or 1, which ends the walk-by, when none is queued.
std::vector<std::string> BoardCallLog;
std::vector<int> BoardCallAnswers;

// An argument of -1 counts as absent: RunDuel with 2 and 5 logs "RunDuel 2 5". If only b is given,
// a is still written, so b stays second.
void NoteBoardCall(const char* name, int a, int b) {
  std::string line = name;
  if (a != -1 || b != -1) line += " " + std::to_string(a);
  if (b != -1) line += " " + std::to_string(b);
  BoardCallLog.push_back(line);
}

namespace {

int NextAnswer(int otherwise) {
  if (BoardCallAnswers.empty()) return otherwise;
  const int a = BoardCallAnswers.front();
  BoardCallAnswers.erase(BoardCallAnswers.begin());
  return a;
}

}  // namespace

int DuelWithoutBattles(int master, int city) {
  NoteBoardCall("RunDuel", master, city);
  return NextAnswer(1);
}
int SiegeWithoutBattles(int master, int city) {
  NoteBoardCall("EnterSiege", master, city);
  return NextAnswer(1);
}

void LevelUpWithoutPanel(int32_t general) {
  if (!IsGeneralIndex(general)) return;
  // A row holds maximum HP, force and intelligence, then troop skills 0 to 2 at indexes 3 to 5.
  const int32_t* gain = LevelGainTable[general];
  Generals.AddMaxHp(general, gain[0]);
  Generals.AddForce(general, gain[1]);
  Generals.AddIntelligence(general, gain[2]);
  for (int k = 0; k < 3; ++k) Generals.AddTroopSkill(general, gain[3 + k], k);
}

BattleEntries BattleEntry = {DuelWithoutBattles, FieldWarEntry, SiegeWithoutBattles, LevelUpWithoutPanel};
SiegeTallyCounts SiegeTally = {};
