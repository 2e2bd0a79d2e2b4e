// The item stores' visit entry.
#include "venues/store_visit.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"

// Starts a store visit and sends it down one route. Begin records the current master and his cash
// first; RunStoreVisit then syncs and chooses the screen, the computer or the waiting view. An
// invalid visitor ends the visit before the sync.
void StoreVisitState::Begin() {
  visitor = CurrentMaster;
  cashAtEntry = Masters.GetCash(visitor);
  leaveFlag = 0;
}

void RunStoreVisit(const StoreSpec& spec, StoreVisitState& state, void (*screen)(), void (*computer)(),
                   void (*waiting)()) {
  state.Begin();
  if (!IsMasterIndex(state.visitor)) return;
  SyncBarrier(spec.syncPoint, -1);
  switch (DecideVisitRole(state.visitor)) {
    case VisitRole::Wait: waiting(); break;
    case VisitRole::Computer: computer(); break;
    case VisitRole::Screen: screen(); break;
  }
}

void StopStoreCountdown() { DecisionTimerActive = 0; }
