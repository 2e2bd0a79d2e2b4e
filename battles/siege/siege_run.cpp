#include "battles/siege/siege_run.h"

#include "battles/battle_records.h"
#include "battles/siege/siege_cards.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_screen.h"
#include "battles/siege/siege_net.h"
#include "battles/siege/siege_setup.h"
#include "board/board_globals.h"
#include "foundation/picture_helpers.h"

namespace siege {

int32_t SiegePhase = 2;
int32_t SiegeTick = 0;
int32_t SiegeUnitSize = 100;
int32_t LocalSiegeSide = -1;
uint8_t SiegeSideComputer[2] = {0, 0};
int32_t SiegeLockStep = 0;

namespace {

// What the battle leaves in the set-up record: the survivors, the cards left in the slots, the
// lane traps still standing and the gains of the card users' pool slots.
void WriteBack(const SiegeModel& model, bool shown) {
  for (int32_t s = 0; s < 2; ++s) {
    SiegeSide& side = SiegeSetup.sides[s];
    side.soldiers = model.soldiers[s];
    if (!shown) continue;
    const SiegeCardSide& cs = model.cardSide[s];
    for (int32_t k = 0; k < kCardSlots && k < METHOD_SLOTS; ++k) {
      if (cs.cards[k] < 0) side.warCards[k] = -1;
    }
    for (int32_t k = 0; k < kPoolSlots && k < PARTY_SLOTS; ++k) side.gains[k] = cs.gains[k];
    for (int32_t l = 0; l < kLanes; ++l) {
      if (model.traps[s].traps[l] == kNoTrap) side.laneTraps[l] = -1;
    }
  }
}

}  // namespace

int32_t RunSiegeBattle(int32_t map, int32_t city, int32_t* defence, int32_t maxDefence, int32_t lockStep) {
  SiegeLockStep = lockStep;
  LocalSiegeSide = SiegeLocalSide(SiegeSetup);
  for (int32_t s = 0; s < 2; ++s) SiegeSideComputer[s] = SiegeSetup.sides[s].controller == CONTROL_COMPUTER ? 1 : 0;
  const int32_t wall = defence != nullptr ? *defence : 0;
  SiegeModel model(GameDraw());
  const bool shown = ShowBattles != 0;
  // A shown siege draws into the back buffer; without one (a run with no screen) it is ticked on a
  // virtual clock without drawing and plays the same rules.
  const bool screen = shown && BackSurface.width == SCREEN_WIDTH && BackSurface.height == SCREEN_HEIGHT;
  if (shown) model.view = &RecordGeneralsView();
  SiegeInput input = SiegeInputFromSetup(SiegeSetup, city, wall, maxDefence);
  if (!shown) {
    model.SetUp(input, false);
    SiegeUnitSize = model.unitSize;
    SiegeSideComputer[0] = SiegeSideComputer[1] = 1;
    model.AutoResolve();
  } else if (screen) {
    SiegeScreen view(model, map, city);
    model.SetUp(input, true);
    SiegeUnitSize = model.unitSize;
    view.Prepare();
    if (SiegeScreenOpened) SiegeScreenOpened(view);
    // A network game: the exchange with the other player's machine and the watchers' counts.
    SetUpSiegeNetRoles();
    AttachSiegeNet(model);
    SiegeWaitFrame = [&view](bool panel) { view.DrawWaitFrame(panel); };
    RunSiegeOpening();
    view.Run();
    SiegeWaitFrame = nullptr;
    EndSiegeNet();
    // A network game that ended mid-battle leaves the result as it stood (0 unless the end came).
  } else {
    model.SetUp(input, true);
    SiegeUnitSize = model.unitSize;
    model.OpeningMarch();
    SetUpSiegeNetRoles();
    AttachSiegeNet(model);
    RunSiegeOpening();
    // At most 12 rounds of 20 ticks: the bound is never reached by a siege that ends as it should.
    RunSiegeOnVirtualClock(model, kTickMs + 1, 20 * kLastRound + 20, [](const SiegeModel& m) {
      SiegePhase = m.phase;
      SiegeTick = m.tick;
      MarkSiegeSidesDropped();
    });
    EndSiegeNet();
    if (!model.Over()) model.EndSiege(false);
  }
  SiegePhase = 0;
  SiegeTick = model.tick;
  WriteBack(model, shown);
  if (defence != nullptr) *defence = model.wall;
  return model.result;
}

}  // namespace siege
