/*
 * Computes a level from experience, counting a negative one as 0: 400 gives the root 287, and (287
 * + 50) / 100 is level 3.
 */
#include "netplay/net_standins.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "foundation/game_clock.h"
#include "netplay/net_game.h"



int32_t LevelFromExperience(int32_t experience) {
  const int64_t e = experience < 0 ? 0 : experience;
  const int64_t root = static_cast<int64_t>(std::sqrt(static_cast<double>(200 * e + 2500)));
  return static_cast<int32_t>((root + 50) / 100);
}
