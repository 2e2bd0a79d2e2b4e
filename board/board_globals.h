// Game-wide state of the board engine that several of its parts read and write: the turn's phase,
// the stage-end flags, the dice, the stratagem use in progress and the flags the network layer
// raises for the board loop. Set-up's own state (GameState, seats, masters to move) is in
// game_state.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/picture_helpers.h"

namespace plat {
struct Window;
}

// 0 waiting for the roll or a choice, 2 walking and then arrival, 4 a stratagem target is picked.
extern int32_t TurnPhase;
extern int32_t StageEndFlag, StageWon, StageLost, StageWinner;
extern int32_t EliminatedMaster;  // the master the stage-end check puts out next; -1 nobody
// Marks a master put out this turn. One aftermath can put out several (both lords of a duel, an
// attacker who cannot pay): each is handled in turn, none overwrites another.
void MarkEliminated(int32_t master);
// The next master marked after the one handled (-1 none); it leaves the list.
int32_t NextEliminated();
// Forgets every mark (a new board loop).
void ClearEliminated();
extern int32_t StepsLeft, DieFace1, DieFace2;
// -1 none; the kind of a remote player's action waiting to be replayed by the board loop.
extern std::atomic<int32_t> RemoteActionKind;
extern int32_t MethodPickMode;  // -1 none; the target kind shown while a stratagem target is picked
extern int32_t NetEndScreenFlag;
extern int32_t WalkByTimedOut;  // the local player let a walk-by decision run out
// 1: a battle or mini-game is played on screen; 0: it is resolved at once. Set by each battle entry
// and by the mini-game gathering before the contest runs.
extern int32_t ShowBattles;

// The stratagem use in progress; the words keep this order (they travel in game messages).
struct MethodUseRecord {
  int32_t targetCity;
  int32_t unusedWord;
  int32_t targetVenue;
  int32_t targetCell;
  int32_t targetMaster;
  int32_t skipWalk;
  int32_t card;
  int32_t userGeneral;
  int32_t value1, value2, value3, value4;
};
static_assert(sizeof(MethodUseRecord) == 48);
extern MethodUseRecord MethodUseState;
extern int32_t SelectedMethodSlot;

// Forgets the targets of a stratagem use (target city, the two words after it, cell and master).
void ResetMethodTargets();

// The program's shared pieces every screen uses: the cursor picture set (loaded at start-up; every
// screen presents with it), the board's music track and the game's one window (movies play in it).
extern PictureSet CursorPictures;
extern int32_t BoardMusicTrack;
extern plat::Window* MainWindow;
