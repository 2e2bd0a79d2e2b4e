// The item stores' visit entry.
#include "venues/stores/store_visit.h"

#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"

// Starts a visit and sends it to one of three handlers, keeping counts per message group on the
// side. RunStoreVisit calls Begin first, since the visitor it sets decides the role and is passed
// to the net visit. Groups 30 to 39 map to counter slots 0 to 9; other groups are not counted and
// read as 0.
void StoreVisitState::Begin() {
  visitor = CurrentMaster;
  cashAtEntry = Masters.GetCash(visitor);
  leaveFlag = 0;
}

namespace {
int32_t Visits[10] = {};
int32_t ComputerUses[10] = {};
}  // namespace

int32_t StoreVisitCount(int32_t group) { return group >= 30 && group < 40 ? Visits[group - 30] : 0; }

void NoteVenueVisit(int32_t group) {
  if (group >= 30 && group < 40) ++Visits[group - 30];
}

void NoteComputerVenueUse(int32_t group) {
  if (group >= 30 && group < 40) ++ComputerUses[group - 30];
}

int32_t ComputerVenueUseCount(int32_t group) { return group >= 30 && group < 40 ? ComputerUses[group - 30] : 0; }

void RunStoreVisit(const StoreSpec& spec, StoreVisitState& state, void (*screen)(), void (*computer)(),
                   void (*waiting)()) {
  state.Begin();
  // Leaves before the count, the net visit and the barrier, so an invalid visitor touches none of
  // them.
  if (!IsMasterIndex(state.visitor)) return;
  if (spec.group >= 30 && spec.group < 40) ++Visits[spec.group - 30];
  OpenNetVisit(spec.group, state.visitor);
  SyncBarrier(spec.syncPoint, -1);
  switch (DecideVisitRole(state.visitor)) {
    case VisitRole::Wait: waiting(); break;
    case VisitRole::Computer: computer(); break;
    case VisitRole::Screen: screen(); break;
  }
}

void StopStoreCountdown() { DecisionTimerActive = 0; }
