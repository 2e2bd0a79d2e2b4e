// Shared by the fuzz targets that play rules over what they read: a headless window and back
// buffer (popups and screens can run), empty record tables and four seated masters with a little
// of everything, the same at the start of every input.
#pragma once

#include <cstdio>

#include "board/board_links.h"
#include "board/clear_records.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace lrfuzz {

inline void board_window() {
  static const bool ready = [] {
    plat::create_window("fuzz", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
    BackSurface.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16);
    ScreenCopy.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16);
    InstallBoardLinks();
    return true;
  }();
  (void)ready;
}

// Masters 0-3 seated (0 at the controls, the others computers), each with cash, soldiers, a
// general in his party and a city; every other record empty. The random draws start from `seed`.
inline void board_scene(uint32_t seed) {
  board_window();
  rulestest::ClearRecordTables();
  GameState.stage = 3;
  GameState.interestRate = 5;
  for (int s = 0; s < 4; ++s) {
    SeatTable[s] = s;
    MasterRecord& m = MasterRecords[s];
    m.defined = m.inPlay = 1;
    m.walkTarget = -1;
    m.controller = s == 0 ? CONTROL_LOCAL : CONTROL_COMPUTER;
    std::snprintf(m.name, sizeof m.name, "M%d", s);
    Masters.AddCash(s, 20000);
    Masters.AddSoldiers(s, 3000);
    GeneralRecord& g = GeneralRecords[10 + s];
    g.owner = s;
    g.place = PLACE_PARTY;
    std::snprintf(g.name, sizeof g.name, "G%d", 10 + s);
    NegatedSet(g.maxHp, 100, STAT_MAX);
    NegatedSet(g.hp, 100, 100);
    m.party[0] = 10 + s;
    CityRecords[s].owner = s;
    std::snprintf(CityRecords[s].name, sizeof CityRecords[s].name, "C%d", s);
  }
  PopupDelay = 1;
  SeedRandom(seed);
}

}  // namespace lrfuzz
