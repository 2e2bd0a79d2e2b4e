// One-machine stand-ins for what the board loop, screen and chat call and the program does not
// have yet (see loop_standins.h). Each is replaced by its real version as that arrives.
#include "board/loop_standins.h"

#include "board/board_globals.h"
#include "board/board_map.h"
#include "board/board_pictures.h"
#include "board/game_state.h"
#include "board/map_objects.h"
#include "board/standins.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"

NetSeat NetSeats[4] = {};
int32_t OwnSeat = 0;
char QuickPhrases[12][16] = {};
int32_t NetResultCityTotal = 0;
uint32_t LastScrollTime = 0;
int32_t AiChoiceFlag = 0;

// ---- Network game: none on one machine -------------------------------------------------------------

int CheckNetLink() { return 0; }
void ReplayRemoteAction() { RemoteActionKind = -1; }
void ExchangeDataChecksums() {}
void DistributeStartItems() {}
void ReportNetGameResult() {}
void DrawDecisionTimer(int32_t) {}
int IsDecisionTimeUp() { return 0; }
void RelayToClients(const void*, size_t) {}

// ---- Map view ----------------------------------------------------------------------------------

void DrawBoardMapTargets(int32_t cell) { DrawBoardMap(cell); }

int ScrollViewByKey(int32_t cell, int direction) {
  if (BoardMap.width <= 0 || cell < 0) return 0;
  // A held key scrolls one cell every 40 ms.
  if (GameClock() - LastScrollTime <= 40) return 0;
  LastScrollTime = GameClock();
  const int32_t col = cell & (BoardMap.width - 1), row = cell >> BoardMap.widthShift;
  int32_t c = col, r = row;
  // Up and down move along the screen's vertical, left and right along its horizontal.
  if (direction == 0) --c, --r;
  else if (direction == 4) ++c, ++r;
  else if (direction == 2) ++c, --r;
  else if (direction == 6) --c, ++r;
  else return 0;
  if (c < 0 || r < 0 || c >= BoardMap.columns || r >= BoardMap.rows) return 0;
  CenterViewOnCell(c + (r << BoardMap.widthShift));
  return 1;
}

int32_t ScreenToCell(int32_t, int32_t) { return -1; }

void PickMapObjectAtCursor(int32_t, int32_t) {
  MethodUseState.targetCity = MethodUseState.targetVenue = MethodUseState.targetCell = -1;
}

// ---- Rules and end screens ---------------------------------------------------------------------

int CheckVictory() { return 0; }
void EliminateMaster(int master) {
  if (master >= 0 && master < MASTER_COUNT) MasterRecords[master].eliminated = 1;
}
int CountExistingCities() {
  int n = 0;
  for (const CityRecord& c : CityRecords) n += c.exists ? 1 : 0;
  return n;
}
void ShowMasterDefeated() {}
void ShowMasterVictory() {}
int ShowStoryScore() { return 0; }
void PlayEndingMovie() {}
void PlayLoseMovie() {}
void ShowStageEnding(int) {}

// ---- Computer player, stratagems and the board's screens ---------------------------------------

void DistributeWeaponsAi(int) {}
void AiUseMethod(int) {}
void UseRescueMoneyCard(int) {}
void UseMethod() { TurnPhase = 0; }
void ShowMission() {}
void SlideCardStrip() {}
void RunInfoScreens(int) {}
void RunCheatConsole() {}
