// Services the day step, the toll and the end screens call whose own parts are not in the program
// yet: the level-up screen of the battles, the board chat and the network seats. Each
// does what a game on one machine needs of it and no more.
#pragma once

#include <cstdint>

// ---- Battles -------------------------------------------------------------------------------------
// After a general reached a new level: adds his row of the per-level gains (no screen yet).
void LevelUpScreen(int32_t general);

// ---- Board chat ----------------------------------------------------------------------------------

// ---- Network seats (no network game runs yet) ----------------------------------------------------
struct NetSeatRecord {
  int32_t inUse;
  int32_t spare[3];
  char name[16];
  int32_t master;
  int32_t speedChoice;  // 0..5, 5 no time limit
  int32_t startValue;   // the worth the ranking subtracts
  int32_t state;        // 0 in play, 1 out, 2 left
};
static_assert(sizeof(NetSeatRecord) == 48);
extern NetSeatRecord NetSeats[4];
extern int32_t OwnSeat;
