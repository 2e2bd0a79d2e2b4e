// Money and soldiers at their caps: a store sale past the cash cap is refused with the item kept,
// a city given up returns what its master has room for and keeps the rest, and the computer's
// garrison rule takes out of a city only what its master can hold. Nothing is ever lost to a cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/computer/computer_player.h"
#include "board/rules_fixture.h"
#include "foundation/record_tables.h"
#include "venues/city/city_visit.h"
#include "venues/services/bank.h"
#include "venues/stores/store_hand.h"

namespace {

constexpr int kMaster = 1, kCity = 3;

class MoneyLimitsTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    for (int s = 0; s < 4; ++s) Seat(s, s, s == kMaster ? CONTROL_LOCAL : CONTROL_COMPUTER);
    CurrentMaster = kMaster;
  }
  // The master's city, developed so that its garrison holds up to its full capacity.
  static void OwnCity() {
    City(kCity, kMaster);
    for (int32_t& g : CityRecords[kCity].garrison) g = -1;
    Cities.SetDevelopment(kCity, DEVELOPMENT_MAX);
    CityRecords[kCity].garrisonCap = Cities.GetCapacity(kCity);
  }
  // The soldiers the city's record holds, also while it has no owner (who takes it finds them).
  static int32_t StoredCitySoldiers() { return NegatedGet(CityRecords[kCity].soldiers, CITY_SOLDIERS_MAX); }
};

TEST_F(MoneyLimitsTest, TakingCashOrSoldiersAddsOnlyWhatTheCapLeavesRoomFor) {
  struct Case {
    int32_t have, offered, taken;
  };
  const std::vector<Case> cash = {{0, 500, 500},
                                  {CASH_MAX - 1000, 999, 999},
                                  {CASH_MAX - 1000, 1000, 1000},
                                  {CASH_MAX - 1000, 900001, 1000},
                                  {CASH_MAX, 5, 0},
                                  {100, -50, 0}};
  for (const Case& c : cash) {
    Masters.SetCash(kMaster, c.have);
    EXPECT_EQ(Masters.TakeCash(kMaster, c.offered), c.taken) << c.have << " + " << c.offered;
    EXPECT_EQ(Masters.GetCash(kMaster), c.have + c.taken);
  }
  const std::vector<Case> soldiers = {{SOLDIERS_MAX - 10, 4, 4}, {SOLDIERS_MAX - 10, 11, 10}, {SOLDIERS_MAX, 1, 0}};
  for (const Case& c : soldiers) {
    Masters.SetSoldiers(kMaster, c.have);
    EXPECT_EQ(Masters.TakeSoldiers(kMaster, c.offered), c.taken) << c.have << " + " << c.offered;
    EXPECT_EQ(Masters.GetSoldiers(kMaster), c.have + c.taken);
  }
  EXPECT_EQ(Masters.TakeCash(-1, 100), 0);  // no master, nothing taken
}

TEST_F(MoneyLimitsTest, AStoreSalePastTheCashCapIsRefusedAndTheItemStaysInHand) {
  struct Case {
    const char* name;
    int32_t cash, value;
    bool sold;
  };
  const std::vector<Case> cases = {
      {"well below the cap", 20000, 700, true},
      {"up to the cap exactly", CASH_MAX - 500, 500, true},
      {"one over the cap", CASH_MAX - 500, 501, false},
      {"at the cap", CASH_MAX, 1, false},
      {"a worthless item at the cap", CASH_MAX, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t slot = 7;
    StoreHand hand;
    hand.Reset(1);
    hand.AddList(StoreList{{&slot}, 0});
    hand.cash = c.cash;
    ASSERT_EQ(hand.Press(1, 0), PlaceResult::PickedUp);
    EXPECT_EQ(hand.CanSell(c.value), c.sold ? 1 : 0);
    EXPECT_EQ(hand.SellHeld(c.value), c.sold ? 1 : 0);
    EXPECT_LE(hand.cash, CASH_MAX);
    if (c.sold) {
      EXPECT_EQ(hand.cash, c.cash + c.value);
      EXPECT_EQ(hand.held, -1);
    } else {
      EXPECT_EQ(hand.cash, c.cash);
      EXPECT_EQ(hand.held, 7);  // still in hand: it can go back to its place
      EXPECT_EQ(hand.ReturnHeld(), 1);
      EXPECT_EQ(slot, 7);
    }
  }
}

// The computer at the bank, his cash x below the cap and a large deposit: his rule takes out a fifth
// of the deposit; only what the cash can hold leaves it.
TEST_F(MoneyLimitsTest, TheComputersWithdrawalStopsWhereHisCashIsFull) {
  Seat(0, kMaster, CONTROL_COMPUTER);
  for (const int32_t x : {0, 1, 900001, 999999, 1000000, 2000000}) {
    SCOPED_TRACE(x);
    Masters.SetCash(kMaster, CASH_MAX - x);
    Masters.SetDeposit(kMaster, 5000000);
    ASSERT_EQ(BankAiDelta(kMaster), -1000000);
    EXPECT_EQ(BankAiMove(kMaster), -std::min(x, 1000000));
    RunBank(kMaster);
    EXPECT_EQ(Masters.GetCash(kMaster), CASH_MAX - x + std::min(x, 1000000));
    EXPECT_EQ(int64_t{Masters.GetCash(kMaster)} + Masters.GetDeposit(kMaster), int64_t{CASH_MAX} - x + 5000000);
  }
  // Away from the caps the rule's amount moves whole: a rich master with a small deposit puts in c / 15.
  Masters.SetCash(kMaster, 45000);
  Masters.SetDeposit(kMaster, 1500);
  EXPECT_EQ(BankAiMove(kMaster), 3000);
}

// The visitor leaves his city without a general: it is given up and its soldiers come back to him
// as far as his own cap allows; the city keeps the rest.
TEST_F(MoneyLimitsTest, AGivenUpCityReturnsWhatItsMasterCanHoldAndKeepsTheRest) {
  struct Case {
    int32_t masterSoldiers, citySoldiers;
  };
  const std::vector<Case> cases = {{1000, 5000},
                                   {SOLDIERS_MAX - 5000, 5000},
                                   {SOLDIERS_MAX - 4999, 5000},
                                   {SOLDIERS_MAX - 1, 20000},
                                   {SOLDIERS_MAX, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masterSoldiers);
    OwnCity();
    ASSERT_GE(Cities.GetGarrisonCap(kCity), c.citySoldiers);
    Masters.SetSoldiers(kMaster, c.masterSoldiers);
    Cities.SetCitySoldiers(kCity, c.citySoldiers);
    CityVisit v;
    v.city = kCity;
    v.arrival = 1;
    v.visitor = v.owner = kMaster;
    FinishCityVisit(v);
    EXPECT_EQ(CityRecords[kCity].owner, -1);
    EXPECT_LE(Masters.GetSoldiers(kMaster), SOLDIERS_MAX);
    EXPECT_EQ(Masters.GetSoldiers(kMaster) + StoredCitySoldiers(), c.masterSoldiers + c.citySoldiers);
    EXPECT_EQ(Masters.GetSoldiers(kMaster), std::min(SOLDIERS_MAX, c.masterSoldiers + c.citySoldiers));
  }
}

// The computer gives up a city without generals, and draws soldiers out of a garrisoned city that
// holds more than he does: either way no soldier is lost to his cap.
TEST_F(MoneyLimitsTest, TheComputersCitySoldiersNeverVanishAtItsCap) {
  Seat(0, kMaster, CONTROL_COMPUTER);
  for (const bool garrisoned : {false, true}) {
    SCOPED_TRACE(garrisoned ? "garrisoned, drawing soldiers out" : "given up");
    OwnCity();
    if (garrisoned) {
      General(40, kMaster, kCity);
      CityRecords[kCity].garrison[0] = 40;
    }
    Masters.SetSoldiers(kMaster, SOLDIERS_MAX - 100);
    Cities.SetCitySoldiers(kCity, 20000);
    ASSERT_EQ(Cities.GetCitySoldiers(kCity), 20000);
    const int64_t before = int64_t{Masters.GetSoldiers(kMaster)} + StoredCitySoldiers();
    Computer.AdjustGarrisonSoldiersAi(kMaster, kCity);
    EXPECT_EQ(Masters.GetSoldiers(kMaster), SOLDIERS_MAX);
    EXPECT_EQ(int64_t{Masters.GetSoldiers(kMaster)} + StoredCitySoldiers(), before);
  }
}

}  // namespace
