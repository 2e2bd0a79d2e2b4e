// The trap, stratagem-card and building stores without a screen: stock thresholds, slot limits,
// the card groups, the computer's rules at their boundaries and the result layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "netplay/net_layer.h"
#include "venues/store_fixture.h"
#include "venues/stores/item_stores.h"

namespace {

using storetest::NetCalls;
using storetest::StoreTest;

// Every item kind starts with the same price, stock and computer value, so a test changes only the
// records it is about, and the amounts it expects follow from the flat prices set here.
class ItemStoresTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (int t = 0; t < TRAP_COUNT; ++t) {
      // Traps sell back at half price, so 600 gives the 300 a trap that the selling test counts
      // on.
      TrapRecords[t].price = 600;
      TrapRecords[t].stock = 3;
    }
    for (int c = 0; c < METHOD_COUNT; ++c) MethodRecords[c] = CardRow(c);
    for (int c = 0; c < WAR_METHOD_COUNT; ++c) WarMethodRecords[c] = CardRow(c);
    for (int b = 0; b < BUILDING_COUNT; ++b) {
      BuildingRecords[b].price = 1000;
      BuildingRecords[b].stock = 2;
      // Integer division pairs neighbours: kinds 10 and 11 both fall in group 5, while kind 20 is
      // in group 10.
      BuildingRuleRecords[b].group = b / 2;  // two kinds a group
      BuildingRuleRecords[b].aiPower = 9;
    }
    // The store states are globals that outlive a test, so they are replaced whole; otherwise a
    // hand or visitor left by one test would leak into the next.
    TrapStore = TrapStoreState{};
    MethodStore = MethodStoreState{};
    BlueprintStore = BlueprintStoreState{};
  }
  static MethodRecord CardRow(int c) {
    MethodRecord r{};
    r.price = 400;
    r.stock = 2;
    // 9 is a value at which a poor computer master keeps a card and a rich one may buy it; tests
    // that need another outcome lower it.
    r.aiChance = 9;
    std::snprintf(r.name, sizeof r.name, "C%d", c);
    return r;
  }
  // Makes the visitor a computer master and, with network true, this machine the deciding server.
  // It clears the recorded calls last, so Sent() afterwards shows just the run that follows; call
  // it again before every run whose messages are checked.
  void Computer(bool network) {
    MasterRecords[kVisitor].controller = CONTROL_COMPUTER;
    NetGameFlag = network;
    IsNetServer.store(network ? 1 : 0);
    NetCalls.clear();
  }
  void TearDown() override {
    IsNetServer.store(0);
    StoreTest::TearDown();
  }
  // Counts used slots wherever they are, so a gap does not change the result; Packed checks the
  // gaps.
  static int Filled(const int32_t* list, int n) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += list[i] != -1;
    return k;
  }
  // True when no item follows an empty slot: {3, 5, -1} passes and {3, -1, 5} fails at i = 2. An
  // empty list counts as packed.
  static bool Packed(const int32_t* list, int n) {
    for (int i = 1; i < n; ++i)
      if (list[i] != -1 && list[i - 1] == -1) return false;
    return true;
  }
};

// ---- Stock thresholds ------------------------------------------------------------------------------

TEST_F(ItemStoresTest, StockThresholdsPerStore) {
  struct Case {
    const char* store;
    int32_t total;
    bool offered;
  } cases[] = {{"trap", 9, false}, {"trap", 10, true}, {"building", 9, false}, {"building", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.store) + " " + std::to_string(c.total));
    // With all other stock at zero, kind 4 alone makes up the total, and leftovers of the previous
    // case cannot lift it over the threshold.
    for (TrapRecord& r : TrapRecords) r.stock = 0;
    for (BuildingRecord& r : BuildingRecords) r.stock = 0;
    // One copy more in stock, held by a live rival: the weight left is the total.
    if (c.store[0] == 't') {
      // For a total of 10 the stock is 11 and the rival holds one, which leaves 10. Had his copy
      // been ignored, the case of 9 would reach 10 and wrongly give offers.
      TrapRecords[4].stock = c.total + 1;
      MasterRecords[kRival].traps[0] = 4;
      TrapStore.Begin();
      InitTrapStoreVisit();
      // The first and the last of the ten offers are both checked, because the threshold decides
      // over the whole table: at 9 it stays empty, at 10 it is filled to the end.
      EXPECT_EQ(TrapStore.hand.offers[0] != -1, c.offered);
      EXPECT_EQ(TrapStore.hand.offers[9] != -1, c.offered);
    } else {
      BuildingRecords[4].stock = c.total + 1;
      MasterRecords[kRival].blueprints[0] = 4;
      BlueprintStore.Begin();
      InitBlueprintStoreVisit();
      EXPECT_EQ(BlueprintStore.hand.offers[0] != -1, c.offered);
      EXPECT_EQ(BlueprintStore.hand.offers[9] != -1, c.offered);
    }
  }
  // An eliminated rival's traps do not count.
  for (TrapRecord& r : TrapRecords) r.stock = 0;
  // The stock is exactly at the threshold here. If the eliminated rival's copy were subtracted, 9
  // would be left and the last offer would be -1.
  TrapRecords[4].stock = 10;
  MasterRecords[kRival].traps[0] = 4;
  MasterRecords[kRival].eliminated = 1;
  TrapStore.Begin();
  InitTrapStoreVisit();
  EXPECT_EQ(TrapStore.hand.offers[9], 4);
}

// Cards differ from traps in two ways: each group needs six copies left for its own six offers,
// and copies held by eliminated masters still reduce the stock.
TEST_F(ItemStoresTest, CardStockIsJudgedPerGroupAndCountsEliminatedMasters) {
  for (MethodRecord& r : MethodRecords) r.stock = 0;
  for (MethodRecord& r : WarMethodRecords) r.stock = 0;
  struct Case {
    int32_t methodTotal, warTotal;
    bool methods, wars;
  } cases[] = {{5, 6, false, true}, {6, 5, true, false}, {6, 6, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.methodTotal) + " " + std::to_string(c.warTotal));
    // One copy more of each, held by an eliminated rival: his cards still count.
    MethodRecords[3].stock = c.methodTotal + 1;
    WarMethodRecords[7].stock = c.warTotal + 1;
    MasterRecords[kRival].methods[0] = 3;
    MasterRecords[kRival].warMethods[0] = 7;
    MasterRecords[kRival].eliminated = 1;
    MethodStore.Begin();
    InitMethodStoreVisit();
    // Offers 0 to 5 belong to the method cards and 6 to 11 to the war cards. The group number is
    // set even where the offer itself is -1.
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(MethodStore.hand.offers[i], c.methods ? 3 : -1);
      EXPECT_EQ(MethodStore.hand.offerGroup[i], 0);
      EXPECT_EQ(MethodStore.hand.offers[6 + i], c.wars ? 7 : -1);
      EXPECT_EQ(MethodStore.hand.offerGroup[6 + i], 1);
    }
  }
}

// ---- Slot limits and the groups --------------------------------------------------------------------

TEST_F(ItemStoresTest, FullListsRefuseAPurchaseWithoutCharging) {
  SetCash(kVisitor, 10000);
  for (int j = 0; j < TRAP_SLOTS; ++j) MasterRecords[kVisitor].traps[j] = j;
  TrapStore.Begin();
  InitTrapStoreVisit();
  // Stops the test if there is nothing to buy, since Full is meaningful just for an offer that
  // exists.
  ASSERT_NE(TrapStore.hand.offers[0], -1);
  EXPECT_EQ(TrapStore.hand.Buy(0), BuyResult::Full);
  EXPECT_EQ(TrapStore.hand.cash, 10000);
  for (int j = 0; j < BLUEPRINT_SLOTS; ++j) MasterRecords[kVisitor].blueprints[j] = j;
  BlueprintStore.Begin();
  InitBlueprintStoreVisit();
  ASSERT_NE(BlueprintStore.hand.offers[0], -1);
  EXPECT_EQ(BlueprintStore.hand.Buy(0), BuyResult::Full);
  // Nineteen blueprints: the twentieth fits.
  MasterRecords[kVisitor].blueprints[19] = -1;
  // The record was changed after the hand had been set up, so the visit is begun and initialised
  // again before the next purchase.
  BlueprintStore.Begin();
  InitBlueprintStoreVisit();
  EXPECT_EQ(BlueprintStore.hand.Buy(0), BuyResult::Taken);
  // Place 1 is the store's own list, and slot 19 is the one that was just emptied.
  EXPECT_EQ(BlueprintStore.hand.Press(1, 19), PlaceResult::Dropped);
}

TEST_F(ItemStoresTest, CardGroupsNeverMix) {
  SetCash(kVisitor, 10000);
  for (int j = 0; j < METHOD_SLOTS; ++j) MasterRecords[kVisitor].methods[j] = j;  // method cards full
  MasterRecords[kVisitor].warMethods[0] = 5;
  MethodStore.Begin();
  InitMethodStoreVisit();
  StoreHand& hand = MethodStore.hand;
  EXPECT_EQ(hand.Buy(0), BuyResult::Full);  // "full" is judged per group
  // Offer 6 is the first war card, so this purchase goes through although the ten method slots are
  // full.
  ASSERT_EQ(hand.Buy(6), BuyResult::Taken);
  EXPECT_EQ(hand.heldGroup, 1);
  EXPECT_EQ(hand.Press(METHOD_PLACE_CARDS, 0), PlaceResult::Refused);  // stays in hand
  // War slot 0 held card 5. The bought card takes the slot and 5 comes into the hand, still as a
  // card of group 1.
  EXPECT_EQ(hand.Press(METHOD_PLACE_WAR, 0), PlaceResult::Swapped);  // swapped within its own group
  EXPECT_EQ(hand.held, 5);
  EXPECT_EQ(hand.heldGroup, 1);
  // Dropping card 5 in slot 4 leaves slots 1 to 3 empty on purpose, so that finishing the visit
  // has a gap to close.
  EXPECT_EQ(hand.Press(METHOD_PLACE_WAR, 4), PlaceResult::Dropped);
  // A method card picked up keeps its group until it is put down.
  EXPECT_EQ(hand.Press(METHOD_PLACE_CARDS, 2), PlaceResult::PickedUp);
  EXPECT_EQ(hand.heldGroup, 0);
  EXPECT_EQ(hand.Press(METHOD_PLACE_WAR, 5), PlaceResult::Refused);
  // The method card came from slot 2 and no purchase is involved, so it goes back to its list and
  // the count below is still ten.
  EXPECT_EQ(hand.ReturnHeld(), 1);
  FinishMethodStoreVisit();
  const MasterRecord& m = MasterRecords[kVisitor];
  EXPECT_EQ(Filled(m.methods, METHOD_SLOTS), 10);
  EXPECT_EQ(Filled(m.warMethods, METHOD_SLOTS), 2);
  EXPECT_TRUE(Packed(m.warMethods, METHOD_SLOTS));
  // Just the one purchase is charged; the swap, the drops and the returned card cost nothing.
  EXPECT_EQ(Masters.GetCash(kVisitor), 10000 - hand.prices[6]);
  // Group comes first, then the card: war card 3 costs 400 and sells for half.
  EXPECT_EQ(CardSaleValue(1, 3), 200);
}

// ---- Computer rules --------------------------------------------------------------------------------

TEST_F(ItemStoresTest, PoorTrapMasterSellsUntilMoreThanAThousandAndKeepsHisListPacked) {
  for (int j = 0; j < 6; ++j) MasterRecords[kVisitor].traps[j] = j;
  SetCash(kVisitor, 999);
  Computer(true);
  RunTrapStore();
  // Each trap sells for 300: four make 1200 > 1000, unless the 25 tries ran out first.
  const int left = Filled(MasterRecords[kVisitor].traps, TRAP_SLOTS);
  // The number sold depends on chance, so the cash is checked against the traps that are left:
  // with two left, four were sold and the cash is 999 + 1200 = 2199.
  EXPECT_EQ(Masters.GetCash(kVisitor), 999 + 300 * (6 - left));
  EXPECT_GE(left, 2);
  EXPECT_LT(left, 6);
  EXPECT_TRUE(Packed(MasterRecords[kVisitor].traps, TRAP_SLOTS));
  // 44 bytes are the cash and ten trap slots of four bytes each. Type 3503 carries a changed
  // result, 3502 a four-byte notice that nothing changed.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage2 3503 44"}));
  // Without traps a poor master changes nothing.
  for (int32_t& t : MasterRecords[kVisitor].traps) t = -1;
  Computer(true);
  RunTrapStore();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage 3502 4"}));
}

TEST_F(ItemStoresTest, RichTrapMasterWithFewTrapsSpendsATenthAndFiveTrapsBuyNothing) {
  for (TrapRecord& r : TrapRecords) r.price = 500;
  for (int j = 0; j < 4; ++j) MasterRecords[kVisitor].traps[j] = j;
  SetCash(kVisitor, 20001);
  Computer(true);
  RunTrapStore();
  const int32_t spent = 20001 - Masters.GetCash(kVisitor);
  EXPECT_GT(spent, 0);
  // A tenth of 20001 is 2000, which pays for four traps at 500 at the most.
  EXPECT_LE(spent, 2000);
  // Ties the list to the money: 1500 spent must show as three new traps, seven in all.
  EXPECT_EQ(Filled(MasterRecords[kVisitor].traps, TRAP_SLOTS), 4 + spent / 500);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage2 3503 44"}));
  MasterRecords[kVisitor].traps[4] = 4;
  // Removes what the first run bought, so the second starts with exactly five traps, the count at
  // which a rich master stops buying.
  for (int j = 5; j < TRAP_SLOTS; ++j) MasterRecords[kVisitor].traps[j] = -1;
  SetCash(kVisitor, 20001);
  Computer(true);
  RunTrapStore();
  EXPECT_EQ(Masters.GetCash(kVisitor), 20001);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage 3502 4"}));
}

TEST_F(ItemStoresTest, PoorCardMasterSellsOnlyLowValueCards) {
  MasterRecords[kVisitor].methods[0] = 1;
  MasterRecords[kVisitor].methods[1] = 2;
  MasterRecords[kVisitor].warMethods[0] = 3;
  SetCash(kVisitor, 999);
  Computer(true);
  RunMethodStore();  // every card has value 9: nothing sold
  EXPECT_EQ(Masters.GetCash(kVisitor), 999);
  EXPECT_EQ(MasterRecords[kVisitor].methods[0], 1);
  EXPECT_EQ(MasterRecords[kVisitor].methods[1], 2);
  EXPECT_EQ(MasterRecords[kVisitor].warMethods[0], 3);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage 3402 4"}));
  // Value 4 sells: the war card goes, the others stay where they were.
  WarMethodRecords[3].aiChance = 4;
  Computer(true);
  RunMethodStore();
  EXPECT_EQ(Masters.GetCash(kVisitor), 999 + 200);
  EXPECT_EQ(MasterRecords[kVisitor].warMethods[0], -1);
  EXPECT_EQ(MasterRecords[kVisitor].methods[1], 2);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage3 3403 84"}));
}

TEST_F(ItemStoresTest, CardChoiceValuesDecideWhatTheComputerBuys) {
  // Only card 0 of each group is in stock (six copies each); its choice value varies.
  for (MethodRecord& r : MethodRecords) r.stock = 0;
  for (MethodRecord& r : WarMethodRecords) r.stock = 0;
  // Six copies are the least for which a group is offered at all, so whether a card is bought
  // depends on its choice value alone.
  MethodRecords[0].stock = WarMethodRecords[0].stock = 6;
  struct Case {
    int32_t value;
    // The values tried leave out 3 and 4, so the exact point between refusing and buying is not
    // pinned down here.
    bool bought;
  } cases[] = {{-1, false}, {0, false}, {2, false}, {5, true}, {9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    MethodRecords[0].aiChance = WarMethodRecords[0].aiChance = c.value;
    // Both lists are emptied for each case, because a card bought at one value would otherwise
    // still be held at the next.
    for (int32_t& x : MasterRecords[kVisitor].methods) x = -1;
    for (int32_t& x : MasterRecords[kVisitor].warMethods) x = -1;
    SetCash(kVisitor, 100000);
    Computer(false);
    RunMethodStore();
    // Never more than one copy of a card.
    EXPECT_EQ(Filled(MasterRecords[kVisitor].methods, METHOD_SLOTS), c.bought ? 1 : 0);
    EXPECT_EQ(Filled(MasterRecords[kVisitor].warMethods, METHOD_SLOTS), c.bought ? 1 : 0);
  }
  // Ten method cards and three war cards: only war cards are bought.
  for (MethodRecord& r : WarMethodRecords) r.stock = 2;
  // Cards 10 to 19 fill the method list and 30 to 32 start the war list; the ids are in range and
  // no card appears twice.
  for (int j = 0; j < METHOD_SLOTS; ++j) MasterRecords[kVisitor].methods[j] = 10 + j;
  for (int j = 0; j < METHOD_SLOTS; ++j) MasterRecords[kVisitor].warMethods[j] = j < 3 ? 30 + j : -1;
  SetCash(kVisitor, 100000);
  Computer(true);
  RunMethodStore();
  EXPECT_EQ(Filled(MasterRecords[kVisitor].methods, METHOD_SLOTS), 10);
  EXPECT_GT(Filled(MasterRecords[kVisitor].warMethods, METHOD_SLOTS), 3);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage3 3403 84"}));
}

TEST_F(ItemStoresTest, ComputerNeverBuysAThirdBlueprintOfAGroupAndSellsDoubles) {
  for (BuildingRecord& r : BuildingRecords) r.stock = 0;
  BuildingRecords[10].stock = BuildingRecords[11].stock = 10;  // both of group 5
  MasterRecords[kVisitor].blueprints[0] = 10;
  SetCash(kVisitor, 200000);
  Computer(false);
  RunBlueprintStore();
  // The count takes a building kind and looks up its group: 10 stands for group 5, so kinds 10 and
  // 11 are counted together.
  EXPECT_EQ(Masters.CountBlueprintsInGroup(kVisitor, 10), 2);
  EXPECT_EQ(Filled(MasterRecords[kVisitor].blueprints, BLUEPRINT_SLOTS), 2);
  // Poor: a blueprint of a group held twice sells whatever its value; a single one of value 9 stays.
  MasterRecords[kVisitor].blueprints[2] = 20;
  SetCash(kVisitor, 500);
  Computer(true);
  RunBlueprintStore();
  const int32_t* b = MasterRecords[kVisitor].blueprints;
  // Both of the pair are sold, not just the surplus one: two at half of 1000 bring the 1000
  // checked below, and kind 20 moves up from slot 2 to slot 0.
  EXPECT_EQ(Masters.CountBlueprintsInGroup(kVisitor, 10), 0);
  EXPECT_EQ(b[0], 20);
  EXPECT_EQ(Masters.GetCash(kVisitor), 500 + 1000);
  EXPECT_TRUE(Packed(b, BLUEPRINT_SLOTS));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage2 3603 84"}));
}

TEST_F(ItemStoresTest, BlueprintMasterAtFiveThousandAndOneBuysOneAtMostAndNoneWhenFull) {
  for (BuildingRecord& r : BuildingRecords) r.price = 900;  // budget 1000: one at most
  // Kinds 20 to 38 fill all slots but the last, so there is room for exactly one purchase.
  for (int j = 0; j < 19; ++j) MasterRecords[kVisitor].blueprints[j] = 20 + j;
  SetCash(kVisitor, 5001);
  Computer(true);
  RunBlueprintStore();
  const int32_t spent = 5001 - Masters.GetCash(kVisitor);
  // Chance may leave the master without a purchase, so both outcomes are accepted and the list is
  // then compared with the money spent.
  EXPECT_TRUE(spent == 0 || spent == 900) << spent;
  EXPECT_EQ(Filled(MasterRecords[kVisitor].blueprints, BLUEPRINT_SLOTS), 19 + spent / 900);
  MasterRecords[kVisitor].blueprints[19] = 45;
  SetCash(kVisitor, 5001);
  Computer(true);
  RunBlueprintStore();
  EXPECT_EQ(Masters.GetCash(kVisitor), 5001);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage 3602 4"}));
}

// ---- Results ----------------------------------------------------------------------------------------

TEST_F(ItemStoresTest, ResultLayoutsAndChecks) {
  SetCash(kVisitor, 4321);
  // These are the highest valid ids: 23 for traps, 39 and 38 for the two card groups, 46 for
  // blueprints. The table of bad results below uses the next number up for each.
  MasterRecords[kVisitor].traps[0] = 23;
  MasterRecords[kVisitor].methods[9] = 39;
  MasterRecords[kVisitor].warMethods[0] = 38;
  MasterRecords[kVisitor].blueprints[19] = 46;
  // Reads four bytes at a fixed offset, so the test checks the layout that is sent rather than the
  // field names.
  auto word = [](const void* p, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 4);
    return v;
  };
  const TrapStoreResult t = MakeTrapStoreResult(kVisitor);
  EXPECT_EQ(word(&t, 0), 4321);
  EXPECT_EQ(word(&t, 4), 23);
  // The last of ten trap slots lies at 4 + 9 * 4 = 40. In the card result the war list therefore
  // starts at 44, and blueprint slot 19 lies at 80.
  EXPECT_EQ(word(&t, 40), -1);
  const MethodStoreResult m = MakeMethodStoreResult(kVisitor);
  EXPECT_EQ(word(&m, 0), 4321);
  EXPECT_EQ(word(&m, 40), 39);
  EXPECT_EQ(word(&m, 44), 38);
  const BlueprintStoreResult b = MakeBlueprintStoreResult(kVisitor);
  EXPECT_EQ(word(&b, 80), 46);
  const char* tp = reinterpret_cast<const char*>(&t);
  const char* mp = reinterpret_cast<const char*>(&m);
  const char* bp = reinterpret_cast<const char*>(&b);
  EXPECT_EQ(CheckTrapStoreResult(tp, 44), 1);
  // The size must match exactly: one slot short fails, and so does a single byte too many in the
  // card check below.
  EXPECT_EQ(CheckTrapStoreResult(tp, 40), 0);
  EXPECT_EQ(CheckMethodStoreResult(mp, 84), 1);
  EXPECT_EQ(CheckMethodStoreResult(mp, 85), 0);
  EXPECT_EQ(CheckBlueprintStoreResult(bp, 84), 1);
  EXPECT_EQ(CheckBlueprintStoreResult(bp, 80), 0);
  // Each entry takes a valid result and overwrites one word at offset `at`, so a refusal can come
  // from that value alone.
  struct Bad {
    int (*check)(const char*, int32_t);
    const void* base;
    int32_t size, at, value;
  } bad[] = {
      {CheckTrapStoreResult, &t, 44, 4, 24},         {CheckTrapStoreResult, &t, 44, 40, -2},
      {CheckTrapStoreResult, &t, 44, 0, -5},         {CheckMethodStoreResult, &m, 84, 4, 40},
      {CheckMethodStoreResult, &m, 84, 44, 39},      {CheckMethodStoreResult, &m, 84, 80, -3},
      {CheckBlueprintStoreResult, &b, 84, 4, 47},    {CheckBlueprintStoreResult, &b, 84, 80, -2},
      {CheckBlueprintStoreResult, &b, 84, 0, CASH_MAX + 1},
  };
  for (const Bad& x : bad) {
    // 84 bytes hold the largest of the three results; the trap result uses the first 44.
    char copy[84];
    std::memcpy(copy, x.base, x.size);
    std::memcpy(copy + x.at, &x.value, 4);
    EXPECT_EQ(x.check(copy, x.size), 0) << x.at << " " << x.value;
  }
  // A received trap list is applied packed.
  TrapStoreResult gap = t;
  gap.traps[0] = -1;
  gap.traps[3] = 9;
  // Applying a result writes to the master named as the store's visitor, so this must be set
  // before the call.
  TrapStore.visitor = kRival;
  ApplyTrapStoreResult(reinterpret_cast<const char*>(&gap), 44);
  EXPECT_EQ(MasterRecords[kRival].traps[0], 9);
  EXPECT_EQ(Masters.GetCash(kRival), 4321);
}

}  // namespace
