// The battles' stand-ins: see battle_standins.h.
#include "board/turn/battle_standins.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"

// Stands in for the battles through the BattleEntry table. Duel and siege each record their call,
// then answer from StandinAnswers, falling back to 1 so that the walk-by ends.
std::vector<std::string> StandinCallLog;
std::vector<int> StandinAnswers;

void NoteStandinCall(const char* name, int a, int b) {
  std::string line = name;
  if (a != -1 || b != -1) line += " " + std::to_string(a);
  if (b != -1) line += " " + std::to_string(b);
  StandinCallLog.push_back(line);
}

namespace {

// Answers are used up from the front, so a test must queue them in the order the calls will come.
int NextAnswer(int otherwise) {
  if (StandinAnswers.empty()) return otherwise;
  const int a = StandinAnswers.front();
  StandinAnswers.erase(StandinAnswers.begin());
  return a;
}

}  // namespace

int DuelStandin(int master, int city) {
  NoteStandinCall("RunDuel", master, city);
  return NextAnswer(1);
}
int EnterSiegeStandin(int master, int city) {
  NoteStandinCall("EnterSiege", master, city);
  return NextAnswer(1);
}

void LevelUpWithoutPanel(int32_t general) {
  // The index is checked before the table lookup, so an invalid general gains nothing. Indexes 3
  // to 5 of the row are the gains of troop skills 0 to 2.
  if (!IsGeneralIndex(general)) return;
  const int32_t* gain = LevelGainTable[general];
  Generals.AddMaxHp(general, gain[0]);
  Generals.AddForce(general, gain[1]);
  Generals.AddIntelligence(general, gain[2]);
  for (int k = 0; k < 3; ++k) Generals.AddTroopSkill(general, gain[3 + k], k);
}

BattleEntries BattleEntry = {DuelStandin, FieldWarEntry, EnterSiegeStandin, LevelUpWithoutPanel};
SiegeTallyCounts SiegeTally = {};
