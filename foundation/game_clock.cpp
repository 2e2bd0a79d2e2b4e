/*
 * Subtracts the tick of its first call from the current one.
 */
#include "foundation/game_clock.h"

#include "platform/platform.h"

uint32_t GameClock() {
  static const uint32_t first = plat::ticks();
  return plat::ticks() - first;
}
