// The free-game set-up screen: the player drags up to four of the seven kings into the seats (the
// first seat is his own), picks one of the 13 maps and one of its victory conditions.
#pragma once

#include <cstdint>

#include "board/screens/free_map_info.h"

constexpr int kFreeSeats = 4;

// What the screen hands back to the start menu.
struct FreeGameChoice {
  int32_t seats[kFreeSeats];  // king per seat; an empty seat keeps the caller's value
  int32_t humanKing;
  int32_t map;
  int32_t victoryKind;
  int32_t victoryParam;
};

// The screen's state while it runs (the map choice and the map-button latch persist between
// visits, see FreeSetupMemory).
struct FreeSetupState {
  int32_t kingFree[kFreeKingCount];  // 1 on the list
  int32_t kingSeat[kFreeKingCount];  // 0 none, else seat 1 to 4
  int32_t dragged = -1;              // king being dragged, -1 none
  int32_t mapPressed = 0;
  int32_t winLine = 0;               // chosen win line 1 to 5, 0 none
  int32_t humanSeatFilled = 0;
  int32_t humanKing = 0;
  int32_t victoryKind = 0;
  int32_t victoryParam = -1;
  int32_t mapUsable = 0;             // the chosen map's board file could be read
  int32_t cancel = 0;
  int32_t start = 0;
  // The press being tracked began on a king, a seat or a win line.
  int32_t interactive = 0;
};
struct FreeSetupMemory {
  int32_t chosenMap = 0;
  int32_t buttonLatch = 15;
  int32_t lastPressedMap = 20;
};
extern FreeSetupMemory FreeSetupMemo;

// ---- The rules of the screen, without drawing (the screen calls these; tests drive them) ----

void FreeSetupReset(FreeSetupState* s);
// The king seated in seat k (0 to 3), -1 none.
int32_t FreeSeatKing(const FreeSetupState* s, int seat);
// A left press begins on king K of the list (pick it up when free and nothing is dragged); returns
// 1 when it picked the king.
int FreeSetupPressKing(FreeSetupState* s, int king);
// A left press begins on seat k's drop box: with nothing dragged, its king is picked up (the
// press then counts as not interactive for its release); returns the king picked, -1 none.
int FreeSetupPressSeat(FreeSetupState* s, int seat);
// The left button is released over seat k (-1: over no seat): a dragged king from an interactive
// press is seated (the seat's former king goes back to the list); returns 1 when it was seated.
int FreeSetupReleaseOverSeat(FreeSetupState* s, int seat);
// The right button released: a dragged king goes back to the list.
void FreeSetupRightRelease(FreeSetupState* s);
// Map button m pressed, then clicked.
void FreeSetupPressMap(FreeSetupState* s, int map);
// Win line n (0 to 4) chosen; only a row the map file filled can be chosen. 1 when chosen.
int FreeSetupChooseWinLine(FreeSetupState* s, int n);
// Seat 1 and another seat hold a king and a map (whose board file was read) was pressed.
int FreeSetupCanStart(const FreeSetupState* s);
// The choice from the seated kings; the caller's values stay in empty seats.
void FreeSetupFillChoice(const FreeSetupState* s, FreeGameChoice* choice);

// Reads the chosen map's header and the stage's generals, cities and masters (stage map + 39);
// 1 when the map file's header was read and passed its checks.
int LoadFreeMapStage(int map);

int FreeGameSetup(int32_t seats[4], int32_t* king, int32_t* map, int32_t* victoryKind, int32_t* victoryParam);
