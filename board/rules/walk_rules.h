// The board engine's rules of turns and roads: who moves next, the calendar, one step of a piece on
// the road grid (junction signs, links, corners), a piece's facing, the quiet prediction of a walk
// and the shortest path of a forced walk. Nothing here draws; moving the piece on screen is walk.h.
#pragma once

#include <cstdint>

#include "board/game_state.h"

// ---- Turn order and calendar -------------------------------------------------------------------

// Passes the turn to the next seat whose master may move (sit-out counters, skipped turns) and
// advances the day when the seat order wraps. Every seat empty or eliminated ends the stage as lost.
void NextTurn();
// A network game's day ends when the turn leaves the master of its highest seat in use. That master
// is noted once, as the seats stand when the game's board starts (the same on every machine): a seat
// whose player leaves later keeps its master in play under the computer, and the machines learn of
// the leave at different turns, so a seat table read at each turn would count the days apart.
void NoteNetDayMaster();
extern int32_t NetDayMaster;
void ComputeGameDate(GameDateRecord* date, int32_t dayCount);
void DateFromDayCount(GameDateRecord* date, int32_t startYear, int32_t startDayOffset, int32_t dayCount);

// ---- Walking rules -----------------------------------------------------------------------------

// Junction turns noted by a quiet walk: cell, the direction the piece came in, the direction taken.
constexpr int kMaxWalkTurns = 256;
struct WalkTurnList {
  int32_t cell[kMaxWalkTurns];
  int32_t oldDirection[kMaxWalkTurns];
  int32_t newDirection[kMaxWalkTurns];
  int32_t count;
};
extern WalkTurnList WalkTurns;

// Set while a walk (predicted or real) enters an event square (cell kinds 11 and 12) from outside.
extern int32_t PassedEventCellFlag;

// A forced walk's path: the start cell and up to 99 further cells, with the direction of each step
// (-1 for a step through a link or a warp, walked as a slide).
constexpr int kMaxPathCells = 100;
struct WalkPathRecord {
  int32_t cells[kMaxPathCells];
  int32_t directions[kMaxPathCells];
  int32_t count;
};
extern WalkPathRecord ForcedWalkPath;

// One step of a piece from (x, y) in direction d; all three are updated. quiet: a prediction (no
// slide, no sign object turned, junction turns recorded in WalkTurns).
void WalkStep(int32_t* x, int32_t* y, int32_t* d, int quiet);
void UpdateFacing(int master);
void TurnSignObject(int32_t cell, int direction);
// The landing cell of a walk of `steps` counted steps; leaves every road code as it was, sets the
// cities' passed flags and PassedEventCellFlag as the walk would.
int32_t PredictWalk(int32_t cell, int direction, int steps);
// The shortest road path from the current master's cell to target into ForcedWalkPath; returns
// its number of entries, 0 when the target is not reached within 99 steps.
int FloodDistance(int32_t target);
int IsOpenOffRoad(int32_t cell, int direction);
// The direction of a step from a to the side-by-side cell b, -1 when they are not side by side.
int StepDirection(int32_t a, int32_t b);
