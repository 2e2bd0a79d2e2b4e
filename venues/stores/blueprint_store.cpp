// The building store's rules: stock, leaving, the computer's visit (never a third blueprint of one
// group), the waiting view and message 3603.
#include <cstring>

#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/list_store.h"

// Runs a visit to the building store, where blueprints are bought and sold. RunBlueprintStore
// gives RunStoreVisit three routes. The screen shops on the copy in BlueprintStore.slots, which
// FinishBlueprintStoreVisit writes back, while the computer's visit changes the master's record
// directly. In a network game a result message then carries cash and list, and
// ApplyBlueprintStoreResult puts a received one into the visitor's record.
const StoreSpec BlueprintStoreSpec = {
    BLUEPRINT_STORE_GROUP,
    105,
    8,
    {BLUEPRINT_STORE_RESULT, 7, 5, 6, {43, 42}},
    74,
    0,
    "talk\\bstoretalk.txt",
    {"welcome", "buy", "sell", "other", "nomoney", "go", "full"},
    kStoreWelcome, kStoreBuy, kStoreSell, kStoreGo, kStoreNoMoney, kStoreOther, kStoreFull,
};

BlueprintStoreState BlueprintStore;

namespace {

void SendBlueprintStoreResult(int32_t visitor) {
  const BlueprintStoreResult r = MakeBlueprintStoreResult(visitor);
  SendNetMessage2(BLUEPRINT_STORE_RESULT, &r.cash, 4, r.blueprints, sizeof r.blueprints);
}

void PackBlueprints(int32_t m) { Masters.PackBlueprints(m); }

void ComputerSaid(int32_t line, int32_t visitor, int32_t amount) {
  BuildVenueCashLine(line, visitor, amount);
  Masters.AddCash(visitor, line == 5 ? amount : -amount);
  if (NetGameFlag) SendBlueprintStoreResult(visitor);
  ShowVenueAnnouncement();
}

}  // namespace

int32_t BlueprintSaleValue(int32_t kind) { return IsBuildingIndex(kind) ? BuildingRecords[kind].price / 2 : 0; }

void ChooseBlueprintOffer() {
  DrawListOffers(BlueprintStore.hand, BlueprintStore.visitor, BuildingRecords, &MasterRecord::blueprints,
                 BLUEPRINT_OFFERS);
}

void InitBlueprintStoreVisit() {
  StartListVisit(BlueprintStore, BlueprintStore.slots, &MasterRecord::blueprints, BlueprintStoreSpec, BLUEPRINT_OFFERS,
                 ChooseBlueprintOffer);
}

void FinishBlueprintStoreVisit() {
  FinishListVisit(BlueprintStore, BlueprintStore.slots, &MasterRecord::blueprints, PackBlueprints,
                  SendBlueprintStoreResult);
}

void BlueprintStoreAi() {
  BlueprintStoreState& s = BlueprintStore;
  const int32_t v = s.visitor;
  s.hand.Reset(BLUEPRINT_OFFERS);
  ChooseBlueprintOffer();
  const int32_t cash = Masters.GetCash(v);
  const int32_t n = Masters.CountBlueprintsUpTo(v, -1);
  if (cash < 1000 && n > 0) {
    // Packing first gathers the blueprints in the first n slots, the range the random slot is
    // drawn from.
    Masters.PackBlueprints(v);
    int32_t copy[BLUEPRINT_SLOTS];
    std::memcpy(copy, MasterRecords[v].blueprints, sizeof copy);
    int32_t proceeds = 0;
    // Sells until the proceeds pass 1000 or the tries run out: 3 blueprints give 13 tries, and a
    // try that lands on a sold or kept blueprint still uses one up.
    for (int32_t tries = 0; tries < 4 * n + 1 && proceeds <= 1000; ++tries) {
      const int32_t slot = RandomBelow(static_cast<uint32_t>(n));
      const int32_t b = copy[slot];
      // Counted on his own list, unchanged until the sale is over.
      if (b == -1 || (BuildingRuleRecords[b].aiPower >= 5 && Masters.CountBlueprintsInGroup(v, b) <= 1)) continue;
      proceeds += BlueprintSaleValue(b);
      copy[slot] = -1;
    }
    std::memcpy(MasterRecords[v].blueprints, copy, sizeof copy);
    Masters.PackBlueprints(v);
    if (proceeds > 0) {
      ComputerSaid(5, v, proceeds);
      return;
    }
  } else if (cash > 5000 && n < 20) {
    // Cash of 8000 gives a budget of 1300, and 90000 gives 30000.
    int32_t budget = cash > 60000 ? cash / 3 : cash / 10 + 500;
    int32_t held = n, spent = 0;
    for (int tries = 0; tries < 31 && budget != 0 && held < 20; ++tries) {
      const int32_t r = RandomBelow(BLUEPRINT_OFFERS);
      const int32_t b = s.hand.offers[r];
      if (b == -1) continue;
      // x is 2, 3 or 4, so a blueprint of aiPower 3 is wanted only when x is 2, and one of 5 or
      // more always passes this test.
      const int32_t x = 2 + RandomBelow(3);
      // Compared as signed: a negative choice value never makes a blueprint wanted.
      if (BuildingRuleRecords[b].aiPower <= x || s.hand.prices[r] > budget || Masters.CountBlueprintsInGroup(v, b) >= 2)
        continue;
      Masters.AddBlueprint(v, b);
      // A bought row is emptied so that a later try cannot buy it again; its price stays for the
      // sums below.
      s.hand.offers[r] = -1;
      budget -= s.hand.prices[r];
      spent += s.hand.prices[r];
      ++held;
    }
    if (spent > 0) {
      ComputerSaid(6, v, spent);
      return;
    }
  }
  // Reached only when no money changed hands, as both announcing branches return before this.
  SendVenueNoChange(BLUEPRINT_STORE_GROUP);
}

void BlueprintStoreRemote() {
  RunVenueWaitingView(BlueprintStore.visitor, BlueprintStore.cashAtEntry, BlueprintStoreSpec.wait);
}

void RunBlueprintStore() {
  RunStoreVisit(BlueprintStoreSpec, BlueprintStore, RunBlueprintStoreScreen, BlueprintStoreAi, BlueprintStoreRemote);
}

BlueprintStoreResult MakeBlueprintStoreResult(int32_t visitor) {
  BlueprintStoreResult r{};
  r.cash = Masters.GetCash(visitor);
  std::memcpy(r.blueprints, MasterRecords[visitor].blueprints, sizeof r.blueprints);
  return r;
}

static_assert(sizeof(BlueprintStoreResult) == sizeof(int32_t) * (1 + BLUEPRINT_SLOTS));

int CheckBlueprintStoreResult(const char* p, int32_t size) {
  return CheckListResult<BLUEPRINT_SLOTS>(p, size, BUILDING_COUNT - 1);
}

// The message names no visitor, so the list goes to the master whom Begin stored for this visit.
void ApplyBlueprintStoreResult(const char* p, int32_t) {
  ApplyListResult(p, BlueprintStore.visitor, &MasterRecord::blueprints, PackBlueprints);
}
