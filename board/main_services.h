// Small services of the program's spine that every part of the board engine uses.
#pragma once

#include "foundation/game_clock.h"  // GameClock

#include <cstdint>

// Allocates through the accounted allocator under the source name "main"; while that fails it
// shows "malloc error" and tries again, so it never returns null.
void* AllocRetry(int32_t size);
// Frees a block of AllocRetry (null is ignored).
void FreeRetry(void* p);
