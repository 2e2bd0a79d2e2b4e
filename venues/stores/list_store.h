// What the trap store and the building store share: the visitor's one slot list, kept as a copy
// while he shops; offers drawn from the stock, lowered by what the masters in the game hold; and
// the result message, his cash followed by the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_messages.h"
#include "venues/stores/store_visit.h"
#include "venues/venue_visit.h"

template <size_t Slots>
using MasterList = int32_t (MasterRecord::*)[Slots];

// The offers and their prices for the visitor, weighted by the records' stock.
template <class Record, size_t Count, size_t Slots>
void DrawListOffers(StoreHand& hand, int32_t visitor, const Record (&records)[Count], MasterList<Slots> list,
                    int32_t offers) {
  int32_t weights[Count];
  for (size_t k = 0; k < Count; ++k) weights[k] = records[k].stock;
  for (int m = 0; m < MASTER_COUNT; ++m)
    if (MasterRecords[m].defined && !Masters.IsEliminated(m))
      LowerWeightsBy(weights, Count, MasterRecords[m].*list, Slots);
  DrawWeightedOffers(weights, Count, offers, hand.offers, offers);
  const int32_t percent = StoreDiscountPercent(visitor);
  for (int i = 0; i < offers; ++i)
    hand.prices[i] = hand.offers[i] >= 0 ? DiscountedPrice(records[hand.offers[i]].price, percent) : 0;
}

// The screen's start: the hand with the visitor's cash and a copy of his list, the offers
// (chooseOffers), the clerk's talk.
template <size_t Slots>
void StartListVisit(StoreVisitState& s, int32_t (&copy)[Slots], MasterList<Slots> list, const StoreSpec& spec,
                    int32_t offers, void (*chooseOffers)()) {
  s.talk.talking = 0;
  s.hand.Reset(offers);
  s.hand.cash = Masters.GetCash(s.visitor);
  std::memcpy(copy, MasterRecords[s.visitor].*list, sizeof copy);
  StoreList slots;
  for (int32_t& c : copy) slots.cells.push_back(&c);
  s.hand.AddList(slots);
  chooseOffers();
  s.talk.file = spec.talkFile;
  for (int k = 0; k < 7; ++k) s.talk.keys[k] = spec.talkKeys[k];
  s.talk.CountLines();
}

// The screen's end: what is in hand put down, the list and the cash written back and the list
// packed; in a network game the result sent and the countdown stopped.
template <size_t Slots>
void FinishListVisit(StoreVisitState& s, const int32_t (&copy)[Slots], MasterList<Slots> list, void (*pack)(int32_t),
                     void (*sendResult)(int32_t)) {
  s.hand.PutDownAtEnd();
  std::memcpy(MasterRecords[s.visitor].*list, copy, sizeof copy);
  Masters.SetCash(s.visitor, s.hand.cash);
  pack(s.visitor);
  if (NetGameFlag) {
    sendResult(s.visitor);
    StopStoreCountdown();
  }
}

// The result message: exactly the cash (0 to the maximum) and Slots ids of -1 to lastId.
template <size_t Slots>
int CheckListResult(const char* p, int32_t size, int32_t lastId) {
  int32_t v[1 + Slots];
  if (size != static_cast<int32_t>(sizeof v)) return 0;
  std::memcpy(v, p, sizeof v);
  if (!InRange(v[0], 0, CASH_MAX)) return 0;
  for (size_t i = 1; i <= Slots; ++i)
    if (!InRange(v[i], -1, lastId)) return 0;
  return 1;
}

// A checked result applied to the visitor: his list (packed), then his cash.
template <size_t Slots>
void ApplyListResult(const char* p, int32_t visitor, MasterList<Slots> list, void (*pack)(int32_t)) {
  if (!IsMasterIndex(visitor)) return;
  int32_t v[1 + Slots];
  std::memcpy(v, p, sizeof v);
  std::memcpy(MasterRecords[visitor].*list, v + 1, sizeof(int32_t) * Slots);
  pack(visitor);
  Masters.SetCash(visitor, v[0]);
}
