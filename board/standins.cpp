#include "board/standins.h"

#include <cstdio>
#include <cstdlib>

#include "a_lib/a_util.h"
#include "board/board_map.h"
#include "board/board_pictures.h"
#include "board/game_state.h"
#include "board/loop_standins.h"
#include "board/map_objects.h"
#include "board/screens.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

int32_t ViewOriginX = 0, ViewOriginY = 0, CameraColumn = 0, CameraRow = 0;
void* HostedGameRecord = nullptr;
void* JoinedGameRecord = nullptr;

// ---- Map view ------------------------------------------------------------------------------------

void CenterViewOnCell(int32_t cell) {
  if (cell < 0 || BoardMap.width <= 0) return;
  BoardMap.cameraCell = cell;
  RecenterView();
}

void RecenterView() {
  const int32_t cell = BoardMap.cameraCell;
  CameraColumn = cell & (BoardMap.width - 1);
  CameraRow = cell >> BoardMap.widthShift;
  ViewOriginX = (CameraColumn - CameraRow) * BoardMap.cellHeight;
  ViewOriginY = (((CameraColumn + CameraRow + 1000) * BoardMap.cellHeight) >> 1) - 500 * BoardMap.cellHeight;
}

// ---- Calendar and turns ------------------------------------------------------------------------

void ComputeGameDate(GameDateRecord* date, int32_t dayCount) {
  const int32_t n = dayCount + GameState.startDayOffset;
  date->day = n % 30 + 1;
  date->month = (n / 30) % 12 + 1;
  date->year = GameState.startYear + n / 360;
}

void NextTurn() {
  for (int tries = 0; tries < kSeatCount; ++tries) {
    GameState.turnSeat = (GameState.turnSeat + 1) % kSeatCount;
    if (GameState.turnSeat == 0 && !NetGameFlag) AdvanceDay();  // a day passes as the order wraps
    const int m = SeatTable[GameState.turnSeat];
    if (m >= 0 && !MasterRecords[m].eliminated) break;
  }
  CurrentMaster = SeatTable[GameState.turnSeat];
}

void PlayMusicTrack(int track, int loop) {
  char path[32];
  std::snprintf(path, sizeof path, "bgm\\%03d.mp3", track);
  SoundManager.PlayMusic(path, loop);
}

// ---- Not in the program yet: nothing to do -----------------------------------------------------

void ShowStageIntro(int) {}
void RefreshBuildingPictures() {}
void CheckCellKind10() {}
void ListExclusiveMethodUsers() {}
void RecomputeAllBuildingInfluence() {}
void RecomputeBuildingInfluence(int) {}
void LoadKongfuData(int) {}
void LoadBookTable(int) {}
int LoadMenu(int) { return -1; }
void ShowScoreBoard(int, int) {}
void RunLobby() {}
int StartOnlineSession() { return 0; }
void EndOnlineSession() {}
void PrepareNetGameData() {}
void FreeNetBuffers() {}
void ShowNetGameEnd() {}

int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam) {
  // Until the free-game screen exists: the first four kings on map 0, with the stage's own goal.
  for (int s = 0; s < 4; ++s) seats[s] = s;
  *king = 0;
  *map = 0;
  char value[64];
  Stage.GetStageKey(value, sizeof value, kFreeStageBase, "Condition");
  int32_t condition[2] = {0, -1};
  TextFileReader::BracketInts(value, '[', condition, 2, 0);
  *victoryKind = condition[0];
  *victoryParam = condition[1];
  return 1;
}

// From the board the system menu's one entry is quit: the game ends and the start menu comes back.
void RunSystemMenu(int fromStartMenu) {
  if (!fromStartMenu) GameOverFlag = 1;
}
