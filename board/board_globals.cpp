#include "board/board_globals.h"

int32_t TurnPhase = 0;
int32_t StageEndFlag = 0, StageWon = 0, StageLost = 0, StageWinner = -1;
int32_t EliminatedMaster = -1;
int32_t StepsLeft = 0, DieFace1 = 0, DieFace2 = 0;
std::atomic<int32_t> RemoteActionKind{-1};
int32_t MethodPickMode = -1;
int32_t NetEndScreenFlag = 0;
int32_t WalkByTimedOut = 0;
int32_t ShowBattles = 1;
MethodUseRecord MethodUseState = {-1, -1, -1, -1, -1, 0, -1, -1, 0, 0, 0, 0};
int32_t SelectedMethodSlot = -1;

void ResetMethodTargets() {
  MethodUseState.targetCity = -1;
  MethodUseState.unusedWord = -1;
  MethodUseState.targetVenue = -1;
  MethodUseState.targetCell = -1;
  MethodUseState.targetMaster = -1;
}

PictureSet CursorPictures;
int32_t BoardMusicTrack = 40;
plat::Window* MainWindow = nullptr;
