// The trap store's rules: stock, leaving, the computer's visit, the waiting view and message 3503.
#include <cstring>

#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/list_store.h"

// Sells and buys traps for a visitor, and carries the outcome to other machines as the cash and
// the trap list. RunTrapStore offers the screen, the computer's rule and the waiting view as the
// visit's handlers. The computer changes Masters directly and then sends; a received result is
// applied to TrapStore.visitor, so Begin must have set it first.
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
  SendNetMessage2(TRAP_STORE_RESULT, &r.cash, 4, r.traps, sizeof r.traps);
}

void PackTraps(int32_t m) { Masters.PackTraps(m); }

void ComputerSaid(int32_t line, int32_t visitor, int32_t amount) {
  BuildVenueCashLine(line, visitor, amount);
  // The cash moves before the send because MakeTrapStoreResult reads it back from Masters; for the
  // same reason callers update the trap list first.
  Masters.AddCash(visitor, line == 8 ? amount : -amount);
  if (NetGameFlag) SendTrapStoreResult(visitor);
  ShowVenueAnnouncement();
}

}  // namespace

// Half the price, rounded down: 301 gives 150. An invalid index is worth 0.
int32_t TrapSaleValue(int32_t trap) { return IsTrapIndex(trap) ? TrapRecords[trap].price / 2 : 0; }

void DrawTrapStoreStock() {
  DrawListOffers(TrapStore.hand, TrapStore.visitor, TrapRecords, &MasterRecord::traps, TRAP_OFFERS);
}

void InitTrapStoreVisit() {
  StartListVisit(TrapStore, TrapStore.slots, &MasterRecord::traps, TrapStoreSpec, TRAP_OFFERS, DrawTrapStoreStock);
}

void FinishTrapStoreVisit() {
  FinishListVisit(TrapStore, TrapStore.slots, &MasterRecord::traps, PackTraps, SendTrapStoreResult);
}

void TrapStoreAi() {
  TrapStoreState& s = TrapStore;
  const int32_t v = s.visitor;
  s.hand.Reset(TRAP_OFFERS);
  DrawTrapStoreStock();
  const int32_t cash = Masters.GetCash(v);
  const int32_t n = Masters.CountTraps(v);
  if (cash < 1000 && n > 0) {
    // Packed first, so the n traps fill slots 0 to n - 1 and a random slot below n can hit each of
    // them.
    Masters.PackTraps(v);
    int32_t copy[TRAP_SLOTS];
    std::memcpy(copy, MasterRecords[v].traps, sizeof copy);
    int32_t proceeds = 0;
    // Selling stops once the proceeds pass 1000. Sold slots can be drawn again and cost a try, so
    // the count is capped: 3 traps allow 13 draws.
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
    // With 80000 in cash the budget is 20000, with 30000 it is 3000; exactly 60000 still takes the
    // tenth, 6000.
    int32_t budget = cash > 60000 ? cash / 4 : cash / 10;
    int32_t held = n, spent = 0;
    for (int tries = 0; tries < 31 && budget != 0 && held < 10; ++tries) {
      const int32_t r = RandomBelow(TRAP_OFFERS);
      const int32_t t = s.hand.offers[r];
      if (t == -1 || s.hand.prices[r] > budget) continue;
      Masters.AddTrap(v, t);
      // Emptied so the row cannot be bought twice; its price stays for the two sums below.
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
  // Reached when nothing was traded; the trading branches return after ComputerSaid.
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

// The send joins cash and traps as two blocks, so the struct must have no padding between or after
// them.
static_assert(sizeof(TrapStoreResult) == sizeof(int32_t) * (1 + TRAP_SLOTS));

int CheckTrapStoreResult(const char* p, int32_t size) { return CheckListResult<TRAP_SLOTS>(p, size, TRAP_COUNT - 1); }

void ApplyTrapStoreResult(const char* p, int32_t) {
  ApplyListResult(p, TrapStore.visitor, &MasterRecord::traps, PackTraps);
}
