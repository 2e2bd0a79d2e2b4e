// The running game's state as text for headless runs: LR_STATE_DUMP names the file; nothing is
// written when it is not set.
#pragma once

// Appends one block for a game as it is set up: seats, stage, map, marked cells, object order.
void DumpGameState(const char* label);
// Appends what the game reached when its board loop ended: turns played, day, seat to move and
// the seated masters' cells.
void DumpGameProgress();
