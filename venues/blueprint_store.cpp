// The building store's rules: stock, leaving, the computer's visit (never a third blueprint of one
// group), the waiting view and message 3603.
#include <cstring>

#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/item_stores.h"

// Handles a visit to the building store, where a master trades cash for blueprints.
// RunBlueprintStore gives RunStoreVisit the spec, the shared BlueprintStore state and three
// routines: the player's screen, the computer's visit and the waiting view. The player works on
// copies of his cash and slots, which FinishBlueprintStoreVisit writes back; the computer's visit
// changes the master's records directly. In a net game both end by sending the new cash and the
// full blueprint list, which CheckBlueprintStoreResult tests and ApplyBlueprintStoreResult stores.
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

// The message goes out as two pieces, cash and then the array, but is read back as one
// BlueprintStoreResult, so order and sizes must match that struct.
void SendBlueprintStoreResult(int32_t visitor) {
  const BlueprintStoreResult r = MakeBlueprintStoreResult(visitor);
  SendNetMessage2(BLUEPRINT_STORE_RESULT, &r.cash, 4, r.blueprints, sizeof r.blueprints);
}

void ComputerSaid(int32_t line, int32_t visitor, int32_t amount) {
  BuildVenueCashLine(line, visitor, amount);
  Masters.AddCash(visitor, line == 5 ? amount : -amount);
  if (NetGameFlag) SendBlueprintStoreResult(visitor);
  ShowVenueAnnouncement();
}

}  // namespace

// Half the price, rounded down: 1501 gives 750. An empty slot (-1) is worth 0.
int32_t BlueprintSaleValue(int32_t kind) { return IsBuildingIndex(kind) ? BuildingRecords[kind].price / 2 : 0; }

void ChooseBlueprintOffer() {
  StoreHand& hand = BlueprintStore.hand;
  int32_t weights[BUILDING_COUNT];
  for (int b = 0; b < BUILDING_COUNT; ++b) weights[b] = BuildingRecords[b].stock;
  // Blueprints held by masters still in play lower the chance of their kind being offered.
  for (int m = 0; m < MASTER_COUNT; ++m)
    if (MasterRecords[m].defined && !Masters.IsEliminated(m))
      LowerWeightsBy(weights, BUILDING_COUNT, MasterRecords[m].blueprints, BLUEPRINT_SLOTS);
  DrawWeightedOffers(weights, BUILDING_COUNT, BLUEPRINT_OFFERS, hand.offers, BLUEPRINT_OFFERS);
  // The discount depends on the visitor, so BlueprintStore.visitor must be set before offers are
  // chosen. An offer of -1 gets price 0.
  const int32_t percent = StoreDiscountPercent(BlueprintStore.visitor);
  for (int i = 0; i < BLUEPRINT_OFFERS; ++i)
    hand.prices[i] = hand.offers[i] >= 0 ? DiscountedPrice(BuildingRecords[hand.offers[i]].price, percent) : 0;
}

void InitBlueprintStoreVisit() {
  BlueprintStoreState& s = BlueprintStore;
  s.talk.talking = 0;
  s.hand.Reset(BLUEPRINT_OFFERS);
  s.hand.cash = Masters.GetCash(s.visitor);
  std::memcpy(s.slots, MasterRecords[s.visitor].blueprints, sizeof s.slots);
  StoreList slots;
  // The hand gets pointers into s.slots, so its moves change this copy and not the master's
  // record.
  for (int32_t& b : s.slots) slots.cells.push_back(&b);
  s.hand.AddList(slots);
  ChooseBlueprintOffer();
  s.talk.file = BlueprintStoreSpec.talkFile;
  for (int k = 0; k < 7; ++k) s.talk.keys[k] = BlueprintStoreSpec.talkKeys[k];
  s.talk.CountLines();
}

void FinishBlueprintStoreVisit() {
  BlueprintStoreState& s = BlueprintStore;
  // Must come before the copy below, or what it still changes in the slots would be lost.
  s.hand.PutDownAtEnd();
  std::memcpy(MasterRecords[s.visitor].blueprints, s.slots, sizeof s.slots);
  Masters.SetCash(s.visitor, s.hand.cash);
  Masters.PackBlueprints(s.visitor);
  if (NetGameFlag) {
    // Sent last because the message is built from the stored records, not from the visit's copies.
    SendBlueprintStoreResult(s.visitor);
    StopStoreCountdown();
  }
}

void BlueprintStoreAi() {
  BlueprintStoreState& s = BlueprintStore;
  const int32_t v = s.visitor;
  s.hand.Reset(BLUEPRINT_OFFERS);
  ChooseBlueprintOffer();
  const int32_t cash = Masters.GetCash(v);
  const int32_t n = Masters.CountBlueprintsUpTo(v, -1);
  // Below 1000 the computer sells, above 5000 it may buy, and in between it does nothing.
  if (cash < 1000 && n > 0) {
    // Slots are drawn from the first n, so the list is packed before it is copied.
    Masters.PackBlueprints(v);
    int32_t copy[BLUEPRINT_SLOTS];
    std::memcpy(copy, MasterRecords[v].blueprints, sizeof copy);
    int32_t proceeds = 0;
    // Drawing a slot already sold uses up a try, so the tries are bounded: 3 blueprints allow 13.
    // Selling stops once proceeds pass 1000.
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
    // 90000 cash gives a budget of 30000, while 20000 gives 2500.
    int32_t budget = cash > 60000 ? cash / 3 : cash / 10 + 500;
    int32_t held = n, spent = 0;
    for (int tries = 0; tries < 31 && budget != 0 && held < 20; ++tries) {
      const int32_t r = RandomBelow(BLUEPRINT_OFFERS);
      const int32_t b = s.hand.offers[r];
      if (b == -1) continue;
      // x is 2 to 4, so aiPower 5 or more passes each time, 3 passes only when x is 2, and 2 or
      // less never does.
      const int32_t x = 2 + RandomBelow(3);
      // Compared as signed: a negative choice value never makes a blueprint wanted.
      if (BuildingRuleRecords[b].aiPower <= x || s.hand.prices[r] > budget || Masters.CountBlueprintsInGroup(v, b) >= 2)
        continue;
      // Added at once so that the group count in later tries includes it; the cash is taken in one
      // sum by ComputerSaid.
      Masters.AddBlueprint(v, b);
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
  // Reached when nothing was sold or bought.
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

// Returns 1 only for the exact struct size, cash within 0 to CASH_MAX, and slots holding -1 or a
// building index.
int CheckBlueprintStoreResult(const char* p, int32_t size) {
  if (size != static_cast<int32_t>(sizeof(BlueprintStoreResult))) return 0;
  BlueprintStoreResult r;
  std::memcpy(&r, p, sizeof r);
  if (!InRange(r.cash, 0, CASH_MAX)) return 0;
  for (int32_t b : r.blueprints)
    if (!InRange(b, -1, BUILDING_COUNT - 1)) return 0;
  return 1;
}

// The message names no visitor, so it applies to BlueprintStore.visitor and is dropped if that is
// no master index. Ranges are tested in CheckBlueprintStoreResult, not here.
void ApplyBlueprintStoreResult(const char* p, int32_t) {
  const int32_t v = BlueprintStore.visitor;
  if (!IsMasterIndex(v)) return;
  BlueprintStoreResult r;
  std::memcpy(&r, p, sizeof r);
  std::memcpy(MasterRecords[v].blueprints, r.blueprints, sizeof r.blueprints);
  Masters.PackBlueprints(v);
  Masters.SetCash(v, r.cash);
}
