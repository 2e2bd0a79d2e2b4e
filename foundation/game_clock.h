// The game's millisecond clock.
#pragma once

#include <cstdint>

// Milliseconds since the first call (unsigned; compare two readings by their difference).
uint32_t GameClock();
