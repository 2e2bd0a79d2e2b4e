// The store visit frame and the weapon store without a screen: who plays a visit, prices, the stock
// draw, the special offer, the hand model as action sequences, leaving, the computer's rule at its
// boundaries and the result message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/textwriter.h"
#include "netplay/net_layer.h"
#include "venues/store_fixture.h"
#include "venues/stores/weapon_store.h"

namespace {

using storetest::NetCalls;
using storetest::StoreTest;

class WeaponStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (int w = 0; w < WEAPON_COUNT; ++w) {
      WeaponRecord& r = WeaponRecords[w];
      std::snprintf(r.name, sizeof r.name, "W%d", w);
      r.price = 100 * (w + 1);
      r.stock = 2;
    }
    WeaponStore = WeaponStoreState{};
  }
  // The visitor's generals: g in the party slot or the reserve, with force f.
  void Armed(int g, int place, int32_t force, int32_t weapon = -1) {
    GeneralRecord& r = General(g, kVisitor, place);
    NegatedSet(r.force, force, STAT_MAX);
    r.weapon = weapon;
  }
  void Begin() {
    WeaponStore.Begin();
    InitWeaponStoreVisit();
  }
  StoreHand& Hand() { return WeaponStore.hand; }
  void Offer(int row, int32_t weapon, int32_t price) {
    Hand().offers[row] = weapon;
    Hand().prices[row] = price;
  }
};

// ---- Who plays the visit -----------------------------------------------------------------------------

TEST_F(WeaponStoreTest, OneMachineDecidesTheVisit) {
  struct Case {
    int net, controller, local, server;
    VisitRole role;
  } cases[] = {
      {0, CONTROL_LOCAL, 1, 0, VisitRole::Screen},    {0, CONTROL_COMPUTER, 0, 0, VisitRole::Computer},
      {0, CONTROL_AUTO, 1, 0, VisitRole::Computer},   {1, CONTROL_LOCAL, 1, 0, VisitRole::Screen},
      {1, CONTROL_REMOTE, 0, 1, VisitRole::Wait},     {1, CONTROL_COMPUTER, 0, 1, VisitRole::Computer},
      {1, CONTROL_COMPUTER, 0, 0, VisitRole::Wait},
  };
  for (const Case& c : cases) {
    NetGameFlag = c.net;
    MasterRecords[kVisitor].controller = c.controller;
    LocalMaster = c.local ? kVisitor : kRival;
    IsNetServer.store(c.server);
    EXPECT_EQ(DecideVisitRole(kVisitor), c.role) << c.net << " " << c.controller << " " << c.local << " " << c.server;
  }
  IsNetServer.store(0);
}

TEST_F(WeaponStoreTest, EntryMeetsTheOthersThenWaitsForTheDecidingMachine) {
  NetGameFlag = 1;
  MasterRecords[kVisitor].controller = CONTROL_REMOTE;
  LocalMaster = kRival;
  SetCash(kVisitor, 1000);
  RunWeaponStore();
  EXPECT_EQ(NetCalls, (std::vector<std::string>{"SyncBarrier 102", "WaitForRemoteAction 1"}));
  EXPECT_EQ(std::string(PopupMessage.full).rfind("N1 M2", 0), 0u) << PopupMessage.full;  // the waiting text
  EXPECT_TRUE(Sent().empty());
}

TEST_F(WeaponStoreTest, WaitingViewSpeaksOnlyWhenTheCashChanged) {
  NetGameFlag = 1;
  MasterRecords[kVisitor].controller = CONTROL_REMOTE;
  SetCash(kVisitor, 1000);
  // Only items moved: the waiting text stays the last message.
  RunVenueWaitingView(kVisitor, 1000, WeaponStoreSpec.wait);
  EXPECT_EQ(std::string(PopupMessage.full).rfind("N1 M2", 0), 0u) << PopupMessage.full;
  // A purchase of 250 and a sale of 40: the spent and the gained line with the difference.
  auto said = [] {
    std::string s = PopupMessage.full;  // the arguments are set apart by blanks
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  RunVenueWaitingView(kVisitor, 1250, WeaponStoreSpec.wait);
  EXPECT_EQ(said(), "A2M2250");
  RunVenueWaitingView(kVisitor, 960, WeaponStoreSpec.wait);
  EXPECT_EQ(said(), "A1M240");
  // A computer visitor's machines show no waiting text.
  MasterRecords[kVisitor].controller = CONTROL_COMPUTER;
  RunVenueWaitingView(kVisitor, 1000, WeaponStoreSpec.wait);
  EXPECT_STREQ(PopupMessage.full, "");
}

// ---- Prices --------------------------------------------------------------------------------------------

TEST_F(WeaponStoreTest, DiscountCountsUsableSkillTenGeneralsWithAFloor) {
  for (int n = 0; n <= 7; ++n) {
    for (int slot = 0; slot < PARTY_SLOTS; ++slot) {
      InParty(kVisitor, slot, 10 + slot);
      GeneralRecords[10 + slot].specialSkill = slot < n ? 10 : 3;
      GeneralRecords[10 + slot].skillLevel = 1;
    }
    EXPECT_EQ(StoreDiscountPercent(kVisitor), 100 - 10 * n) << n;
    EXPECT_EQ(DiscountedPrice(999, StoreDiscountPercent(kVisitor)), (100 - 10 * n) * 999 / 100) << n;
  }
  // A general below his skill's level does not count.
  GeneralRecords[10].level = 2;
  GeneralRecords[10].skillLevel = 3;
  EXPECT_EQ(StoreDiscountPercent(kVisitor), 40);
  for (auto [n, percent] : std::map<int, int>{{8, 20}, {9, 10}, {10, 10}, {15, 10}})
    EXPECT_EQ(DiscountPercentFor(n), percent) << n;
  EXPECT_EQ(DiscountedPrice(1000, 90), 900);
  EXPECT_EQ(DiscountedPrice(1005, 90), 904);  // truncated
}

// ---- Stock -------------------------------------------------------------------------------------------

TEST_F(WeaponStoreTest, StockCountsDefinedLiveMastersAndEveryEquippedWeapon) {
  for (WeaponRecord& r : WeaponRecords) r.stock = 0;
  // Exactly 8 of weapon 3 on the shelf: every row shows it.
  WeaponRecords[3].stock = 9;
  MasterRecords[kRival].weapons[0] = 3;  // a live rival's copy counts
  Begin();
  for (int i = 0; i < WEAPON_OFFERS; ++i) EXPECT_EQ(Hand().offers[i], 3) << i;
  // One equipped copy more leaves 7: below the minimum, nothing is offered.
  GeneralRecords[40].weapon = 3;
  Begin();
  for (int i = 0; i < WEAPON_OFFERS; ++i) EXPECT_EQ(Hand().offers[i], -1) << i;
  // An eliminated master's and an undefined master's copies do not count.
  MasterRecords[kRival].eliminated = 1;
  MasterRecords[9].weapons[0] = 3;
  Begin();
  EXPECT_EQ(Hand().offers[0], 3);
  // The rare weapons never come from the stock.
  for (WeaponRecord& r : WeaponRecords) r.stock = 0;
  for (int w = 36; w < 42; ++w) WeaponRecords[w].stock = 50;
  Begin();
  EXPECT_EQ(Hand().offers[0], -1);
}

TEST_F(WeaponStoreTest, AScriptedDrawNeverPicksPastAnItemsWeight) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    int32_t weights[6] = {0, 3, 1, 0, 2, 4};  // exactly ten: every copy is drawn once
    const int32_t start[6] = {0, 3, 1, 0, 2, 4};
    int32_t rows[10];
    ASSERT_EQ(DrawWeightedOffers(weights, 6, 10, rows, 10), 10);
    int32_t seen[6] = {};
    for (int32_t r : rows) ++seen[r];
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(seen[i], start[i]) << "seed " << seed << " item " << i;
      EXPECT_EQ(weights[i], 0);
    }
  }
  // Below the minimum nothing is drawn and nothing is consumed.
  SeedRandom(5);
  int32_t weights[3] = {4, 4, 1};
  int32_t rows[10];
  EXPECT_EQ(DrawWeightedOffers(weights, 3, 10, rows, 10), 0);
  for (int32_t r : rows) EXPECT_EQ(r, -1);
}

// Stock weights near the top of 32 bits (a table filled past its reader) are held to the stock
// limit before they are summed, so the draw's total never overflows and every copy drawn exists.
TEST_F(WeaponStoreTest, StockNearTheTopOf32BitsIsHeldToTheLimitBeforeTheDraw) {
  const struct {
    int32_t weights[3];
    int32_t filled;
  } rows[] = {{{2147483647, 2147483647, 5}, 10}, {{2147483647, -2147483647 - 1, 0}, 10}, {{1073741824, 1073741824, 1}, 10}};
  for (const auto& row : rows) {
    SeedRandom(9);
    int32_t weights[3] = {row.weights[0], row.weights[1], row.weights[2]};
    int32_t offers[10];
    EXPECT_EQ(DrawWeightedOffers(weights, 3, 10, offers, 10), row.filled) << row.weights[0];
    for (int i = 0; i < 3; ++i) EXPECT_GE(weights[i], 0) << row.weights[0];
    for (int32_t o : offers) {
      ASSERT_TRUE(o >= 0 && o < 3) << row.weights[0];
      EXPECT_GT(row.weights[o], 0) << row.weights[0];
    }
  }
}

TEST_F(WeaponStoreTest, PricesFollowTheDiscountWhenTheOffersAreChosen) {
  InParty(kVisitor, 0, 10);
  GeneralRecords[10].specialSkill = 10;
  Begin();
  for (int i = 0; i < WEAPON_OFFERS; ++i) {
    ASSERT_NE(Hand().offers[i], -1);
    EXPECT_EQ(Hand().prices[i], WeaponRecords[Hand().offers[i]].price * 90 / 100);
  }
}

TEST_F(WeaponStoreTest, SpecialOfferOnlyForAnEmptyStoreAndEmptyHandsOnOneMachine) {
  for (WeaponRecord& r : WeaponRecords) r.stock = 0;  // nothing in stock: the rows stay empty
  struct Case {
    const char* name;
    int net, held, made, rowFilled, slotFilled, onGeneral;
    bool offered;
  } cases[] = {
      {"empty store, empty slots", 0, 0, 0, 0, 0, 0, true},
      {"a weapon on a general does not prevent it", 0, 0, 0, 0, 0, 1, true},
      {"network game", 1, 0, 0, 0, 0, 0, false},
      {"something in hand", 0, 1, 0, 0, 0, 0, false},
      {"made already this visit", 0, 0, 1, 0, 0, 0, false},
      {"an offer row left", 0, 0, 0, 1, 0, 0, false},
      {"a slot filled", 0, 0, 0, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Armed(20, PLACE_PARTY, 50, c.onGeneral ? 4 : -1);
    MasterRecords[kVisitor].weapons[0] = c.slotFilled ? 4 : -1;
    Begin();
    NetGameFlag = c.net;
    Hand().held = c.held ? 4 : -1;
    WeaponStore.specialOfferMade = c.made;
    if (c.rowFilled) Offer(2, 4, 10);
    EXPECT_EQ(RestockSpecialWeapons(), c.offered ? 1 : 0);
    if (c.offered) {
      EXPECT_EQ(WeaponStore.specialOfferMade, 1);
      for (int i = 0; i < WEAPON_OFFERS; ++i) {
        EXPECT_GE(Hand().offers[i], 36);
        EXPECT_LE(Hand().offers[i], 41);
        EXPECT_EQ(Hand().prices[i], WeaponRecords[Hand().offers[i]].price);
      }
      EXPECT_EQ(RestockSpecialWeapons(), 0);  // once a visit
    }
    NetGameFlag = 0;
  }
}

// ---- The hand ------------------------------------------------------------------------------------------

TEST_F(WeaponStoreTest, BuyingPaysWhenTakenAndNeedsTheWholePrice) {
  SetCash(kVisitor, 500);
  Begin();
  Offer(0, 7, 500);
  Offer(1, 8, 501);
  EXPECT_EQ(Hand().Buy(1), BuyResult::NoMoney);  // one short
  EXPECT_EQ(Hand().cash, 500);
  EXPECT_EQ(Hand().offers[1], 8);
  EXPECT_EQ(Hand().Buy(0), BuyResult::Taken);  // exactly enough
  EXPECT_EQ(Hand().cash, 0);
  EXPECT_EQ(Hand().held, 7);
  EXPECT_EQ(Hand().offers[0], -1);
  EXPECT_EQ(Hand().Buy(1), BuyResult::Nothing);  // one thing in hand at a time
  // Dropped into a slot it is his; right click then does nothing more.
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 3), PlaceResult::Dropped);
  EXPECT_EQ(WeaponStore.slots[3], 7);
  EXPECT_EQ(Hand().ReturnHeld(), 0);
  // The weapon store has no "full": with ten filled slots an offer can still be taken in hand.
  for (int32_t& s : WeaponStore.slots) s = 1;
  Offer(2, 9, 0);
  EXPECT_EQ(Hand().Buy(2), BuyResult::Taken);
}

TEST_F(WeaponStoreTest, RightClickRefundsExactlyThePricePaidAndSaleGivesHalfTheCatalogue) {
  for (int slot = 0; slot < 3; ++slot) {
    InParty(kVisitor, slot, 10 + slot);
    GeneralRecords[10 + slot].specialSkill = 10;
  }
  WeaponRecords[5].price = 1000;
  SetCash(kVisitor, 5000);
  Begin();
  const int32_t price = DiscountedPrice(1000, StoreDiscountPercent(kVisitor));
  ASSERT_EQ(price, 700);
  Offer(0, 5, price);
  ASSERT_EQ(Hand().Buy(0), BuyResult::Taken);
  EXPECT_EQ(Hand().cash, 4300);
  EXPECT_EQ(Hand().ReturnHeld(), 1);
  EXPECT_EQ(Hand().cash, 5000);
  EXPECT_EQ(Hand().offers[0], 5);
  // Bought at 700 and sold at 500: 200 lost.
  ASSERT_EQ(Hand().Buy(0), BuyResult::Taken);
  Hand().SellHeld(WeaponSaleValue(Hand().held));
  EXPECT_EQ(Hand().cash, 4800);
  EXPECT_EQ(Hand().held, -1);
  EXPECT_EQ(Hand().offers[0], -1);
  EXPECT_EQ(WeaponSaleValue(0), 50);  // trunc(100 / 2)
  WeaponRecords[1].price = 301;
  EXPECT_EQ(WeaponSaleValue(1), 150);
}

TEST_F(WeaponStoreTest, PickDropAndSwapKeepOrLoseTheOrigin) {
  Armed(20, PLACE_PARTY, 90, 11);
  Armed(21, PLACE_RESERVE, 50, -1);
  Armed(22, 4, 30, 12);  // stationed in a city: equipped like the others
  MasterRecords[kVisitor].weapons[0] = 13;
  MasterRecords[kVisitor].weapons[1] = 14;
  Begin();
  ASSERT_EQ(WeaponStore.generalCount, 3);
  EXPECT_EQ(WeaponStore.generals[0], 20);  // strongest first
  EXPECT_EQ(WeaponStore.generals[2], 22);
  // Slot to slot: the first origin stays, the second item goes back to it.
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 0), PlaceResult::PickedUp);
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 1), PlaceResult::Swapped);
  EXPECT_EQ(Hand().held, 14);
  EXPECT_EQ(Hand().originIndex, 0);
  EXPECT_EQ(Hand().ReturnHeld(), 1);
  EXPECT_EQ(WeaponStore.slots[0], 14);
  EXPECT_EQ(WeaponStore.slots[1], 13);
  // Slot to general: another kind of place, so the origin is lost; the general's record changes at once.
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 0), PlaceResult::PickedUp);
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_GENERAL, 0), PlaceResult::Swapped);
  EXPECT_EQ(GeneralRecords[20].weapon, 14);
  EXPECT_EQ(Hand().held, 11);
  EXPECT_EQ(Hand().originIndex, -1);
  EXPECT_EQ(Hand().ReturnHeld(), 0);  // nowhere to go back to
  // Dropped on the unarmed general.
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_GENERAL, 1), PlaceResult::Dropped);
  EXPECT_EQ(GeneralRecords[21].weapon, 11);
  // A general without a weapon gives nothing.
  GeneralRecords[21].weapon = -1;
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_GENERAL, 1), PlaceResult::Nothing);
  // An offer swapped with a slotted weapon: the weapon now in hand has no origin.
  SetCash(kVisitor, 1000);
  Hand().cash = 1000;
  Offer(0, 30, 100);
  ASSERT_EQ(Hand().Buy(0), BuyResult::Taken);
  EXPECT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 1), PlaceResult::Swapped);
  EXPECT_EQ(Hand().held, 13);
  EXPECT_EQ(Hand().originIndex, -1);
  EXPECT_EQ(Hand().ReturnHeld(), 0);
}

TEST_F(WeaponStoreTest, TimeUpPutsEveryItemSomewhereAndListsAreWrittenPacked) {
  SetCash(kVisitor, 1000);
  MasterRecords[kVisitor].weapons[0] = 13;
  MasterRecords[kVisitor].weapons[1] = 14;
  // Known origin: back to its offer row with the refund.
  Begin();
  Offer(0, 30, 100);
  ASSERT_EQ(Hand().Buy(0), BuyResult::Taken);
  FinishWeaponStoreVisit();
  EXPECT_EQ(Masters.GetCash(kVisitor), 1000);
  EXPECT_EQ(MasterRecords[kVisitor].weapons[0], 13);
  EXPECT_EQ(MasterRecords[kVisitor].weapons[2], -1);
  // Unknown origin with a free slot: the first free slot, packed to the front on leaving.
  Begin();
  Offer(0, 30, 100);
  ASSERT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 0), PlaceResult::PickedUp);  // slot 0 now empty
  ASSERT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 5), PlaceResult::Dropped);
  ASSERT_EQ(Hand().Buy(0), BuyResult::Taken);
  ASSERT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 5), PlaceResult::Swapped);  // 13 in hand, origin unknown
  FinishWeaponStoreVisit();
  EXPECT_EQ(Masters.GetCash(kVisitor), 900);
  const int32_t expected[WEAPON_SLOTS] = {13, 14, 30, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(std::memcmp(MasterRecords[kVisitor].weapons, expected, sizeof expected), 0);
  // Unknown origin and no free slot: the swap is undone and the offer refunded.
  for (int j = 0; j < WEAPON_SLOTS; ++j) MasterRecords[kVisitor].weapons[j] = j;
  SetCash(kVisitor, 1000);
  Begin();
  Offer(0, 30, 100);
  ASSERT_EQ(Hand().Buy(0), BuyResult::Taken);
  ASSERT_EQ(Hand().Press(WEAPON_PLACE_SLOT, 4), PlaceResult::Swapped);
  FinishWeaponStoreVisit();
  EXPECT_EQ(Masters.GetCash(kVisitor), 1000);
  for (int j = 0; j < WEAPON_SLOTS; ++j) EXPECT_EQ(MasterRecords[kVisitor].weapons[j], j);
}

TEST_F(WeaponStoreTest, LeavingInANetworkGameSendsOneResultAndStopsTheCountdown) {
  NetGameFlag = 1;
  DecisionTimerActive = 1;
  Begin();
  FinishWeaponStoreVisit();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage3 3103 744"}));
  EXPECT_EQ(DecisionTimerActive, 0);
}

// ---- The computer's visit ----------------------------------------------------------------------------

class WeaponStoreAiTest : public WeaponStoreTest {
 protected:
  void SetUp() override {
    WeaponStoreTest::SetUp();
    MasterRecords[kVisitor].controller = CONTROL_COMPUTER;
  }
  void Visit(bool network = false) {
    NetGameFlag = network;
    IsNetServer.store(network ? 1 : 0);
    NetCalls.clear();
    RunWeaponStore();
    IsNetServer.store(0);
  }
  void Bonus(int32_t w, int32_t sum, int32_t price) {
    WeaponRecords[w].forceBonus = sum;
    WeaponRecords[w].price = price;
  }
};

TEST_F(WeaponStoreAiTest, PoorSellsWeakestFirstUntilMoreThanAThousand) {
  // Bonus sums: 5, 10, 15 are for sale; 25 is kept. Each sells for 600 / 2 = 300.
  for (int w = 0; w < 4; ++w) Bonus(w, (w + 1) * 5, 600);
  Bonus(3, 25, 600);
  Bonus(4, 0, 1000);  // sum 0: the weakest of all, sold first
  int32_t* slots = MasterRecords[kVisitor].weapons;
  slots[0] = 0, slots[1] = 1, slots[2] = 2, slots[3] = 3, slots[4] = 4, slots[5] = 1;
  SetCash(kVisitor, 399);
  Visit(true);
  // Sold: 4 (500), then one 0 (300), then a 1 (300): 1100 > 1000, stop.
  EXPECT_EQ(Masters.GetCash(kVisitor), 399 + 1100);
  std::map<int32_t, int> left;
  for (int j = 0; j < WEAPON_SLOTS; ++j)
    if (slots[j] != -1) ++left[slots[j]];
  EXPECT_EQ(left, (std::map<int32_t, int>{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage3 3103 744"}));
  EXPECT_EQ(std::string(PopupMessage.full).rfind("A1 M2", 0), 0u) << PopupMessage.full;
}

TEST_F(WeaponStoreAiTest, AtFourHundredHeNeitherSellsNorBuys) {
  Bonus(0, 5, 600);
  MasterRecords[kVisitor].weapons[0] = 0;
  SetCash(kVisitor, 400);
  Visit(true);
  EXPECT_EQ(Masters.GetCash(kVisitor), 400);
  EXPECT_EQ(MasterRecords[kVisitor].weapons[0], 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage 3102 4"}));
  // Without weapons the poor master's visit changes nothing either.
  MasterRecords[kVisitor].weapons[0] = -1;
  SetCash(kVisitor, 10);
  Visit(true);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage 3102 4"}));
}

TEST_F(WeaponStoreAiTest, BudgetIsAThirdAboveSixtyThousandElseATenthPlusAThousand) {
  for (int g = 0; g < 5; ++g) Armed(20 + g, PLACE_PARTY, 50);
  for (WeaponRecord& r : WeaponRecords) {
    r.stock = 10;
    r.price = 7000;
  }
  struct Case {
    int32_t cash, spent;
  } cases[] = {{60000, 7000}, {60001, 14000}, {4001, 0}, {4000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    for (int g = 0; g < 5; ++g) GeneralRecords[20 + g].weapon = -1;
    SetCash(kVisitor, c.cash);
    Visit(true);
    EXPECT_EQ(c.cash - Masters.GetCash(kVisitor), c.spent);
    EXPECT_EQ(Sent(), (std::vector<std::string>{c.spent ? "SendNetMessage3 3103 744" : "SendNetMessage 3102 4"}));
  }
}

TEST_F(WeaponStoreAiTest, AsManyWeaponsAsGeneralsBuysNothingButRearranges) {
  Armed(20, PLACE_PARTY, 90, -1);
  Armed(21, PLACE_PARTY, 20, 6);
  WeaponRecords[6].forceBonus = 1;
  WeaponRecords[7].forceBonus = 30;
  MasterRecords[kVisitor].weapons[0] = 7;
  SetCash(kVisitor, 100000);
  Visit(true);
  EXPECT_EQ(Masters.GetCash(kVisitor), 100000);
  EXPECT_EQ(GeneralRecords[20].weapon, 7);  // the best weapon to the strongest general
  EXPECT_EQ(GeneralRecords[21].weapon, 6);
  EXPECT_EQ(MasterRecords[kVisitor].weapons[0], -1);
  // The weapons moved: the other machines must see them (not a no-change).
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SendNetMessage3 3103 744"}));
}

TEST_F(WeaponStoreAiTest, RichBuysOnlyAffordableOffersAndArmsHisGenerals) {
  for (int g = 0; g < 3; ++g) Armed(20 + g, PLACE_PARTY, 50 + g);
  for (WeaponRecord& r : WeaponRecords) {
    r.stock = 1;
    r.price = 100000;
  }
  for (int w = 0; w < 8; ++w) WeaponRecords[w].price = 300;  // the cheap ones fit a 1500 budget
  for (int w = 0; w < 8; ++w) WeaponRecords[w].stock = 10;
  SetCash(kVisitor, 5000);
  Visit(false);
  const int32_t spent = 5000 - Masters.GetCash(kVisitor);
  EXPECT_GT(spent, 0);
  EXPECT_LE(spent, 5000 / 10 + 1000);
  int armed = 0;
  for (int g = 0; g < 3; ++g) armed += GeneralRecords[20 + g].weapon != -1;
  EXPECT_EQ(armed * 300, spent);
  EXPECT_TRUE(Sent().empty());  // one machine: nothing sent
}

// ---- Message 3103 ------------------------------------------------------------------------------------

TEST_F(WeaponStoreTest, ResultIsCashSlotsThenEveryGeneralsWeapon) {
  SetCash(kVisitor, 123456);
  MasterRecords[kVisitor].weapons[0] = 41;
  MasterRecords[kVisitor].weapons[9] = 2;
  GeneralRecords[0].weapon = 7;
  GeneralRecords[174].weapon = 40;
  const WeaponStoreResult r = MakeWeaponStoreResult(kVisitor);
  unsigned char bytes[744];
  std::memcpy(bytes, &r, sizeof bytes);
  auto word = [&](int at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  EXPECT_EQ(word(0), 123456);
  EXPECT_EQ(word(4), 41);
  EXPECT_EQ(word(8), -1);
  EXPECT_EQ(word(40), 2);
  EXPECT_EQ(word(44), 7);
  EXPECT_EQ(word(48), -1);
  EXPECT_EQ(word(44 + 4 * 174), 40);
  EXPECT_EQ(CheckWeaponStoreResult(reinterpret_cast<const char*>(bytes), 744), 1);
  // Hostile: wrong sizes and ids outside their tables.
  EXPECT_EQ(CheckWeaponStoreResult(reinterpret_cast<const char*>(bytes), 743), 0);
  struct Bad {
    int at;
    int32_t value;
  } bad[] = {{0, -1}, {0, CASH_MAX + 1}, {4, 42}, {40, -2}, {44, 42}, {44 + 4 * 174, -5}};
  for (const Bad& b : bad) {
    unsigned char copy[744];
    std::memcpy(copy, bytes, sizeof copy);
    std::memcpy(copy + b.at, &b.value, 4);
    EXPECT_EQ(CheckWeaponStoreResult(reinterpret_cast<const char*>(copy), 744), 0) << b.at << " " << b.value;
  }
  // Applied to the store's visitor on another machine.
  WeaponStore.visitor = kRival;
  ApplyWeaponStoreResult(reinterpret_cast<const char*>(bytes), 744);
  EXPECT_EQ(Masters.GetCash(kRival), 123456);
  EXPECT_EQ(MasterRecords[kRival].weapons[0], 41);
  EXPECT_EQ(GeneralRecords[174].weapon, 40);
}

}  // namespace
