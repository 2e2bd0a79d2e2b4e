// The stratagem-card store's rules: two card groups that never mix, stock per group, leaving, the
// computer's visit, the waiting view and message 3403.
#include <cstring>
#include <vector>

#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/stores/item_stores.h"

// Runs a visit to the store that trades method cards and war method cards. The screen route works
// on copies of both lists in MethodStore, from InitMethodStoreVisit to FinishMethodStoreVisit,
// while MethodStoreAi changes the master's record directly. Both draw their offers with
// ChooseMethodOffer, which needs the visitor already set. In a network game the outcome leaves as
// cash and both lists, and a received one passes CheckMethodStoreResult before
// ApplyMethodStoreResult stores it.
const StoreSpec MethodStoreSpec = {
    METHOD_STORE_GROUP,
    103,
    8,
    {METHOD_STORE_RESULT, 5, 3, 4, {43, -1}},
    73,
    0,
    "talk\\mstoretalk.txt",
    {"welcome", "buy", "sell", "other", "nomoney", "go", "full"},
    kStoreWelcome, kStoreBuy, kStoreSell, kStoreGo, kStoreNoMoney, kStoreOther, kStoreFull,
};

MethodStoreState MethodStore;

namespace {

constexpr int32_t kGroupRows = 6;

int32_t CardCount(int32_t group) { return group == 0 ? METHOD_COUNT : WAR_METHOD_COUNT; }
bool IsCard(int32_t group, int32_t card) { return card >= 0 && card < CardCount(group); }

void SendMethodStoreResult(int32_t visitor) {
  const MethodStoreResult r = MakeMethodStoreResult(visitor);
  SendNetMessage3(METHOD_STORE_RESULT, &r.cash, 4, r.methods, sizeof r.methods, r.warMethods, sizeof r.warMethods);
}

void ComputerSaid(int32_t line, int32_t visitor, int32_t amount) {
  BuildVenueCashLine(line, visitor, amount);
  Masters.AddCash(visitor, line == 3 ? amount : -amount);
  if (NetGameFlag) SendMethodStoreResult(visitor);
  ShowVenueAnnouncement();
}

}  // namespace

const MethodRecord& CardRecord(int32_t group, int32_t card) {
  // One empty record answers for every card outside its group, so callers read a price, stock and
  // aiChance of 0 instead of running past a table.
  static const MethodRecord none{};
  if (!IsCard(group, card)) return none;
  return group == 0 ? MethodRecords[card] : WarMethodRecords[card];
}

int32_t CardSaleValue(int32_t group, int32_t card) { return CardRecord(group, card).price / 2; }

void ChooseMethodOffer() {
  StoreHand& hand = MethodStore.hand;
  for (int i = 0; i < METHOD_OFFERS; ++i) {
    hand.offers[i] = -1;
    hand.offerGroup[i] = i < kGroupRows ? 0 : 1;
  }
  for (int group = 0; group < 2; ++group) {
    const int32_t count = CardCount(group);
    // Sized by METHOD_COUNT for both groups, so WAR_METHOD_COUNT must not be larger.
    int32_t weights[METHOD_COUNT] = {};
    for (int c = 0; c < count; ++c) weights[c] = CardRecord(group, c).stock;
    // Every defined master's cards count, an eliminated master's too.
    for (int m = 0; m < MASTER_COUNT; ++m)
      if (MasterRecords[m].defined)
        LowerWeightsBy(weights, count, group == 0 ? MasterRecords[m].methods : MasterRecords[m].warMethods,
                       METHOD_SLOTS);
    // Group 0 fills rows 0 to 5 and group 1 rows 6 to 11, matching the offerGroup values set
    // above.
    DrawWeightedOffers(weights, count, 6, hand.offers + kGroupRows * group, kGroupRows);
  }
  const int32_t percent = StoreDiscountPercent(MethodStore.visitor);
  for (int i = 0; i < METHOD_OFFERS; ++i)
    hand.prices[i] =
        hand.offers[i] >= 0 ? DiscountedPrice(CardRecord(hand.offerGroup[i], hand.offers[i]).price, percent) : 0;
}

void InitMethodStoreVisit() {
  MethodStoreState& s = MethodStore;
  s.talk.talking = 0;
  s.hand.Reset(METHOD_OFFERS);
  s.hand.cash = Masters.GetCash(s.visitor);
  std::memcpy(s.methods, MasterRecords[s.visitor].methods, sizeof s.methods);
  std::memcpy(s.warMethods, MasterRecords[s.visitor].warMethods, sizeof s.warMethods);
  // The hand gets pointers to the cells of the copies, not to the visitor's record, so the record
  // stays unchanged until the finish.
  StoreList methods, wars;
  for (int32_t& c : s.methods) methods.cells.push_back(&c);
  for (int32_t& c : s.warMethods) wars.cells.push_back(&c);
  methods.group = 0;
  wars.group = 1;
  // The order of these two calls makes the method cards list 1 and the war cards list 2, as
  // homeList and the screen's grids expect.
  s.hand.AddList(methods);
  s.hand.AddList(wars);
  s.hand.homeList[0] = METHOD_PLACE_CARDS;
  s.hand.homeList[1] = METHOD_PLACE_WAR;
  ChooseMethodOffer();
  s.talk.file = MethodStoreSpec.talkFile;
  for (int k = 0; k < 7; ++k) s.talk.keys[k] = MethodStoreSpec.talkKeys[k];
  s.talk.CountLines();
}

void FinishMethodStoreVisit() {
  MethodStoreState& s = MethodStore;
  // A card still in hand has to be put down before the copies and the cash are written back, or
  // the record would miss it.
  s.hand.PutDownAtEnd();
  std::memcpy(MasterRecords[s.visitor].methods, s.methods, sizeof s.methods);
  std::memcpy(MasterRecords[s.visitor].warMethods, s.warMethods, sizeof s.warMethods);
  Masters.SetCash(s.visitor, s.hand.cash);
  // Packing comes before the send, because the message is read from the record.
  Masters.PackMethods(s.visitor);
  Masters.PackWarMethods(s.visitor);
  if (NetGameFlag) {
    SendMethodStoreResult(s.visitor);
    StopStoreCountdown();
  }
}

void MethodStoreAi() {
  MethodStoreState& s = MethodStore;
  const int32_t v = s.visitor;
  s.hand.Reset(METHOD_OFFERS);
  ChooseMethodOffer();
  MasterRecord& r = MasterRecords[v];
  const int32_t cash = Masters.GetCash(v);
  int32_t m = Masters.CountMethods(v), w = Masters.CountWarMethods(v);
  if (cash < 1000 && m + w > 0) {
    struct Entry {
      int32_t card, group;
    };
    std::vector<Entry> entries;
    // Both lists are emptied into entries, so one random draw can pick from either group; what is
    // not sold goes back below.
    for (int32_t& c : r.methods) {
      if (IsCard(0, c)) entries.push_back({c, 0});
      c = -1;
    }
    for (int32_t& c : r.warMethods) {
      if (IsCard(1, c)) entries.push_back({c, 1});
      c = -1;
    }
    const int32_t count = static_cast<int32_t>(entries.size());
    int32_t proceeds = 0;
    // Sells until the proceeds pass 1000 or the tries run out: 3 cards give 13 tries, and a draw
    // of a sold or kept card uses one up.
    for (int32_t tries = 0; tries < 4 * count + 1 && proceeds <= 1000; ++tries) {
      Entry& e = entries[RandomBelow(static_cast<uint32_t>(count))];
      // Cards with an aiChance of 5 or more are never sold, however low the cash.
      if (e.card == -1 || CardRecord(e.group, e.card).aiChance >= 5) continue;
      proceeds += CardSaleValue(e.group, e.card);
      e.card = -1;
    }
    // Runs even when nothing was sold, since the record's lists were emptied above.
    for (const Entry& e : entries) {
      if (e.card == -1) continue;
      if (e.group == 0)
        Masters.AddMethod(v, e.card);
      else
        Masters.AddWarMethod(v, e.card);
    }
    if (proceeds > 0) {
      ComputerSaid(3, v, proceeds);
      return;
    }
  } else if (cash > 5000 && (m < 10 || w < 10)) {
    // Cash of 8000 gives a budget of 1300, and 90000 gives 30000.
    int32_t budget = cash > 60000 ? cash / 3 : cash / 10 + 500;
    int32_t spent = 0;
    for (int tries = 0; tries < 37 && budget != 0 && (w < 10 || m < 10); ++tries) {
      const int32_t row = RandomBelow(METHOD_OFFERS);
      const int32_t card = s.hand.offers[row], group = s.hand.offerGroup[row];
      if (card == -1) continue;
      // x is 2, 3 or 4: a card of aiChance 4 is wanted when x is 2 or 3, one of 5 or more with
      // each x.
      const int32_t x = 2 + RandomBelow(3);
      // Compared as signed: a negative choice value never makes a card wanted.
      const int32_t value = CardRecord(group, card).aiChance;
      // Unlike blueprints, a card he already holds is never bought again.
      const bool held = group == 0 ? Masters.FindMethod(v, card) != -1 : Masters.FindWarMethod(v, card) != -1;
      // A reference, so the increment at the end of the loop updates m or w, which the loop
      // condition and the limit of ten read.
      int32_t& have = group == 0 ? m : w;
      if (value <= x || s.hand.prices[row] > budget || held || have >= 10) continue;
      if (group == 0)
        Masters.AddMethod(v, card);
      else
        Masters.AddWarMethod(v, card);
      // Empties the row so that a later try passes over it; the price is still needed for the two
      // sums.
      s.hand.offers[row] = -1;
      budget -= s.hand.prices[row];
      spent += s.hand.prices[row];
      ++have;
    }
    if (spent > 0) {
      ComputerSaid(4, v, spent);
      return;
    }
  }
  // Reached when no card was sold or bought, whether for lack of a fitting one or because the cash
  // lay between the two limits.
  SendVenueNoChange(METHOD_STORE_GROUP);
}

void MethodStoreRemote() { RunVenueWaitingView(MethodStore.visitor, MethodStore.cashAtEntry, MethodStoreSpec.wait); }

void RunMethodStore() {
  RunStoreVisit(MethodStoreSpec, MethodStore, RunMethodStoreScreen, MethodStoreAi, MethodStoreRemote);
}

MethodStoreResult MakeMethodStoreResult(int32_t visitor) {
  MethodStoreResult r{};
  r.cash = Masters.GetCash(visitor);
  std::memcpy(r.methods, MasterRecords[visitor].methods, sizeof r.methods);
  std::memcpy(r.warMethods, MasterRecords[visitor].warMethods, sizeof r.warMethods);
  return r;
}

int CheckMethodStoreResult(const char* p, int32_t size) {
  if (size != static_cast<int32_t>(sizeof(MethodStoreResult))) return 0;
  MethodStoreResult r;
  std::memcpy(&r, p, sizeof r);
  if (!InRange(r.cash, 0, CASH_MAX)) return 0;
  // -1 is an empty slot, and each list is held to the card count of its own group.
  for (int i = 0; i < METHOD_SLOTS; ++i)
    if (!InRange(r.methods[i], -1, METHOD_COUNT - 1) || !InRange(r.warMethods[i], -1, WAR_METHOD_COUNT - 1)) return 0;
  return 1;
}

void ApplyMethodStoreResult(const char* p, int32_t) {
  // The visitor comes from the local visit state, since the message does not name him; without a
  // valid one nothing is changed.
  const int32_t v = MethodStore.visitor;
  if (!IsMasterIndex(v)) return;
  MethodStoreResult r;
  std::memcpy(&r, p, sizeof r);
  std::memcpy(MasterRecords[v].methods, r.methods, sizeof r.methods);
  std::memcpy(MasterRecords[v].warMethods, r.warMethods, sizeof r.warMethods);
  Masters.SetCash(v, r.cash);
}
