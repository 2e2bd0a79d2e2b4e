#include "battles/siege/siege_run.h"

#include "battles/battle_records.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_setup.h"
#include "board/board_globals.h"

namespace siege {

int32_t SiegePhase = 2;
int32_t SiegeTick = 0;
int32_t SiegeUnitSize = 100;
int32_t LocalSiegeSide = -1;
uint8_t SiegeSideComputer[2] = {0, 0};
int32_t SiegeLockStep = 0;

int32_t RunSiegeBattle(int32_t /*map*/, int32_t city, int32_t* defence, int32_t maxDefence, int32_t lockStep) {
  SiegeLockStep = lockStep;
  LocalSiegeSide = -1;
  for (int32_t s = 0; s < 2; ++s) {
    const int32_t controller = SiegeSetup.sides[s].controller;
    if (controller == 0) LocalSiegeSide = s;  // both 0: the later side
    SiegeSideComputer[s] = controller == 2 ? 1 : 0;
  }
  const int32_t wall = defence != nullptr ? *defence : 0;
  SiegeModel model(GameDraw());
  const bool shown = ShowBattles != 0;
  model.SetUp(SiegeInputFromSetup(SiegeSetup, city, wall, maxDefence), shown);
  SiegeUnitSize = model.unitSize;
  if (!shown) {
    SiegeSideComputer[0] = SiegeSideComputer[1] = 1;
    model.AutoResolve();
  } else {
    // At most 12 rounds of 20 ticks: the bound is never reached by a siege that ends as it should.
    RunSiegeOnVirtualClock(model, kTickMs + 1, 20 * kLastRound + 20, [](const SiegeModel& m) {
      SiegePhase = m.phase;
      SiegeTick = m.tick;
    });
    if (!model.Over()) model.EndSiege(false);
  }
  SiegePhase = 0;
  SiegeTick = model.tick;
  for (int32_t s = 0; s < 2; ++s) SiegeSetup.sides[s].soldiers = model.soldiers[s];
  if (defence != nullptr) *defence = model.wall;
  return model.result;
}

}  // namespace siege
