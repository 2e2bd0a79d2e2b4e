/*
 * Holds the turn, dice and stratagem state the board's parts share, and keeps the masters put out
 * of play in order. The first mark goes straight into EliminatedMaster; later ones queue in
 * PendingOut until NextEliminated takes them out, oldest first. ClearEliminated empties both.
 */
#include "board/board_globals.h"

#include "foundation/records.h"

int32_t TurnPhase = 0;
int32_t StageEndFlag = 0, StageWon = 0, StageLost = 0, StageWinner = -1;
int32_t EliminatedMaster = -1;
namespace {
// Marked after EliminatedMaster, in order.
int32_t PendingOut[MASTER_COUNT];
int32_t PendingCount = 0;
}  // namespace

void MarkEliminated(int32_t master) {
  if (!IsMasterIndex(master) || master == EliminatedMaster) return;
  if (EliminatedMaster == -1) {
    EliminatedMaster = master;
    return;
  }
  for (int i = 0; i < PendingCount; ++i)
    if (PendingOut[i] == master) return;
  // The duplicate checks above keep each master queued at most once.
  if (PendingCount < MASTER_COUNT) PendingOut[PendingCount++] = master;
}

// EliminatedMaster is not changed here; the caller gets the next master as the return value.
int32_t NextEliminated() {
  if (PendingCount == 0) return -1;
  const int32_t next = PendingOut[0];
  for (int i = 1; i < PendingCount; ++i) PendingOut[i - 1] = PendingOut[i];
  --PendingCount;
  return next;
}

void ClearEliminated() {
  EliminatedMaster = -1;
  PendingCount = 0;
}
int32_t StepsLeft = 0, DieFace1 = 0, DieFace2 = 0;
std::atomic<int32_t> RemoteActionKind{-1};
int32_t MethodPickMode = -1;
int32_t NetEndScreenFlag = 0;
int32_t WalkByTimedOut = 0;
int32_t ShowBattles = 1;
MethodUseRecord MethodUseState = {-1, -1, -1, -1, -1, 0, -1, -1, 0, 0, 0, 0};
int32_t SelectedMethodSlot = -1;

// The card, its user, skipWalk and the four values survive.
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
