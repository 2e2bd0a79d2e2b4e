// The trap store's rules: stock, leaving, the computer's visit, the waiting view and message 3503.
#include <cstring>

#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/item_stores.h"

// Holds the trap store's rules: what is offered, how a player's visit is opened and closed, how a
// computer master trades, and how the outcome travels to other machines. RunTrapStore hands these
// parts to the common store visit, and they share TrapStore, whose visitor must be set before they
// run. A player trades on copies of his cash and traps, which FinishTrapStoreVisit writes back,
// while the computer changes the master records directly. The result message is built from those
// records, so they must be final before it is sent.
const StoreSpec TrapStoreSpec = {
    TRAP_STORE_GROUP,
    104,
    8,
    {TRAP_STORE_RESULT, 6, 8, 7, {43, 42}},
    76,
    0,
    "talk\\tstoretalk.txt",
    {"welcome", "buy", "sell", "other", "nomoney", "go", "full"},
    kStoreWelcome, kStoreBuy, kStoreSell, kStoreGo, kStoreNoMoney, kStoreOther, kStoreFull,
};

TrapStoreState TrapStore;

namespace {

void SendTrapStoreResult(int32_t visitor) {
  const TrapStoreResult r = MakeTrapStoreResult(visitor);
  // Cash goes first, then the traps, in the order of TrapStoreResult; the receiving check demands
  // exactly that struct's size.
  SendNetMessage2(TRAP_STORE_RESULT, &r.cash, 4, r.traps, sizeof r.traps);
}

void ComputerSaid(int32_t line, int32_t visitor, int32_t amount) {
  BuildVenueCashLine(line, visitor, amount);
  Masters.AddCash(visitor, line == 8 ? amount : -amount);
  if (NetGameFlag) SendTrapStoreResult(visitor);
  ShowVenueAnnouncement();
}

}  // namespace

// Half the price, rounded down: 125 gives 62. An invalid index, such as an empty slot, is worth 0.
int32_t TrapSaleValue(int32_t trap) { return IsTrapIndex(trap) ? TrapRecords[trap].price / 2 : 0; }

void DrawTrapStoreStock() {
  StoreHand& hand = TrapStore.hand;
  int32_t weights[TRAP_COUNT];
  for (int t = 0; t < TRAP_COUNT; ++t) weights[t] = TrapRecords[t].stock;
  // Traps held by masters still in the game come off the stock, so they are not offered again.
  for (int m = 0; m < MASTER_COUNT; ++m)
    if (MasterRecords[m].defined && !Masters.IsEliminated(m))
      LowerWeightsBy(weights, TRAP_COUNT, MasterRecords[m].traps, TRAP_SLOTS);
  // The first TRAP_OFFERS is the least total stock needed, the last the number of rows. With less
  // stock every row stays -1 and gets price 0 below.
  DrawWeightedOffers(weights, TRAP_COUNT, TRAP_OFFERS, hand.offers, TRAP_OFFERS);
  const int32_t percent = StoreDiscountPercent(TrapStore.visitor);
  for (int i = 0; i < TRAP_OFFERS; ++i)
    hand.prices[i] = hand.offers[i] >= 0 ? DiscountedPrice(TrapRecords[hand.offers[i]].price, percent) : 0;
}

void InitTrapStoreVisit() {
  TrapStoreState& s = TrapStore;
  s.talk.talking = 0;
  s.hand.Reset(TRAP_OFFERS);
  s.hand.cash = Masters.GetCash(s.visitor);
  std::memcpy(s.slots, MasterRecords[s.visitor].traps, sizeof s.slots);
  StoreList slots;
  // The hand receives pointers into the copied slots, so its moves change the copy and not the
  // master's record.
  for (int32_t& t : s.slots) slots.cells.push_back(&t);
  s.hand.AddList(slots);
  DrawTrapStoreStock();
  s.talk.file = TrapStoreSpec.talkFile;
  for (int k = 0; k < 7; ++k) s.talk.keys[k] = TrapStoreSpec.talkKeys[k];
  s.talk.CountLines();
}

void FinishTrapStoreVisit() {
  TrapStoreState& s = TrapStore;
  // Comes before the copy so that whatever it still changes in the slots reaches the record.
  s.hand.PutDownAtEnd();
  std::memcpy(MasterRecords[s.visitor].traps, s.slots, sizeof s.slots);
  Masters.SetCash(s.visitor, s.hand.cash);
  Masters.PackTraps(s.visitor);
  if (NetGameFlag) {
    SendTrapStoreResult(s.visitor);
    StopStoreCountdown();
  }
}

void TrapStoreAi() {
  TrapStoreState& s = TrapStore;
  const int32_t v = s.visitor;
  s.hand.Reset(TRAP_OFFERS);
  DrawTrapStoreStock();
  const int32_t cash = Masters.GetCash(v);
  const int32_t n = Masters.CountTraps(v);
  if (cash < 1000 && n > 0) {
    // Packing puts the n traps into the first n slots, the range the random draw below covers.
    Masters.PackTraps(v);
    int32_t copy[TRAP_SLOTS];
    std::memcpy(copy, MasterRecords[v].traps, sizeof copy);
    int32_t proceeds = 0;
    // Sells until the proceeds pass 1000. Slots already sold can be drawn again and cost a try, so
    // the limit of 4n + 1 (13 for three traps) guarantees an end.
    for (int32_t tries = 0; tries < 4 * n + 1 && proceeds <= 1000; ++tries) {
      const int32_t slot = RandomBelow(static_cast<uint32_t>(n));
      if (copy[slot] == -1) continue;
      proceeds += TrapSaleValue(copy[slot]);
      copy[slot] = -1;
    }
    std::memcpy(MasterRecords[v].traps, copy, sizeof copy);
    Masters.PackTraps(v);  // the list stays packed, as the siege numbers traps by slot
    if (proceeds > 0) {
      ComputerSaid(8, v, proceeds);
      return;
    }
  } else if (cash > 20000 && n < 5) {
    // 40000 cash gives a budget of 4000, and 80000 gives 20000.
    int32_t budget = cash > 60000 ? cash / 4 : cash / 10;
    int32_t held = n, spent = 0;
    for (int tries = 0; tries < 31 && budget != 0 && held < 10; ++tries) {
      const int32_t r = RandomBelow(TRAP_OFFERS);
      const int32_t t = s.hand.offers[r];
      if (t == -1 || s.hand.prices[r] > budget) continue;
      Masters.AddTrap(v, t);
      // Marks the offer as taken so it cannot be bought twice; its price stays readable for the
      // sums below.
      s.hand.offers[r] = -1;
      budget -= s.hand.prices[r];
      spent += s.hand.prices[r];
      ++held;
    }
    if (spent > 0) {
      ComputerSaid(7, v, spent);
      return;
    }
  }
  // Reached when nothing was traded. In a net game this ends the other machines' wait, as a result
  // would.
  SendVenueNoChange(TRAP_STORE_GROUP);
}

void TrapStoreRemote() { RunVenueWaitingView(TrapStore.visitor, TrapStore.cashAtEntry, TrapStoreSpec.wait); }

void RunTrapStore() { RunStoreVisit(TrapStoreSpec, TrapStore, RunTrapStoreScreen, TrapStoreAi, TrapStoreRemote); }

TrapStoreResult MakeTrapStoreResult(int32_t visitor) {
  TrapStoreResult r{};
  r.cash = Masters.GetCash(visitor);
  std::memcpy(r.traps, MasterRecords[visitor].traps, sizeof r.traps);
  return r;
}

int CheckTrapStoreResult(const char* p, int32_t size) {
  if (size != static_cast<int32_t>(sizeof(TrapStoreResult))) return 0;
  TrapStoreResult r;
  std::memcpy(&r, p, sizeof r);
  // Cash and trap numbers are checked before anything is applied; -1 is accepted as an empty slot.
  if (!InRange(r.cash, 0, CASH_MAX)) return 0;
  for (int32_t t : r.traps)
    if (!InRange(t, -1, TRAP_COUNT - 1)) return 0;
  return 1;
}

void ApplyTrapStoreResult(const char* p, int32_t) {
  // The master comes from this machine's own visit state, as the message does not name one.
  const int32_t v = TrapStore.visitor;
  if (!IsMasterIndex(v)) return;
  TrapStoreResult r;
  std::memcpy(&r, p, sizeof r);
  std::memcpy(MasterRecords[v].traps, r.traps, sizeof r.traps);
  Masters.PackTraps(v);
  Masters.SetCash(v, r.cash);
}
