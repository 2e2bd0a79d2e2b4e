// The bank, hospital, soldier draft and hotel rules without a screen: the worked examples of the
// computer rules, the bank's limit, the draft's prices and a property run of its sliders, the
// hospital's list and computer rule, the hotel's fee table and guest filter, and each venue's
// result message byte for byte, with hostile payloads dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "board/rules_fixture.h"
#include "netplay/net_fixture.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_messages.h"
#include "venues/services/bank.h"
#include "venues/services/hospital.h"
#include "venues/services/hotel.h"
#include "venues/services/soldier_draft.h"
#include "venues/venue_visit.h"

namespace {

// The visiting master in every test. The same number is also the index of his lord's general
// record, because SetUp puts general kMaster in party slot 0 and marks him as lord.
constexpr int kMaster = 1;

// Base fixture of all venue rules: four seated masters, of whom only kMaster is local, and a
// visitor whose party holds nobody but his lord. The draft, hospital and message fixtures call
// this SetUp first and add their own generals or network state on top.
class VenueRulesTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    for (int s = 0; s < 4; ++s) Seat(s, s, s == kMaster ? CONTROL_LOCAL : CONTROL_COMPUTER);
    InParty(kMaster, 0, kMaster);
    GeneralRecords[kMaster].lord = 1;
    CurrentMaster = kMaster;
  }
  // Sets HP to full, with the general's own maximum as its cap, so a test that needs a wounded
  // general must lower hp after this call. Affinity, place and freedCount stay as they were.
  static void Stats(int g, int32_t hp, int32_t force, int32_t intel, int32_t t0, int32_t t1, int32_t t2) {
    NegatedSet(GeneralRecords[g].maxHp, hp, STAT_MAX);
    NegatedSet(GeneralRecords[g].hp, hp, hp);
    NegatedSet(GeneralRecords[g].force, force, STAT_MAX);
    NegatedSet(GeneralRecords[g].intelligence, intel, STAT_MAX);
    NegatedSet(GeneralRecords[g].troopSkill[0], t0, STAT_MAX);
    NegatedSet(GeneralRecords[g].troopSkill[1], t1, STAT_MAX);
    NegatedSet(GeneralRecords[g].troopSkill[2], t2, STAT_MAX);
  }
};

// ---- Bank --------------------------------------------------------------------------------------------

TEST_F(VenueRulesTest, BankComputerRuleFollowsItsWorkedExamples) {
  // delta is seen from the deposit: positive moves cash into the bank, negative takes money out.
  // cities belong to the visitor and leaderCities to master 2.
  struct Case {
    const char* name;
    int32_t cash, deposit, cities, leaderCities, day, delta;
  };
  // In the names c is the cash and p the deposit. Divisions drop the remainder: 35,000 / 15 gives
  // 2,333, and 9,001 - 9,001 / 2 is 9,001 - 4,500 = 4,501. Several rows sit on a boundary: day 120
  // against 121 with the same money, and a deposit of exactly 2,000, which is not yet above 2,000
  // and so moves nothing.
  const std::vector<Case> cases = {
      {"rich, small deposit: deposits c / 15", 35000, 1500, 2, 2, 10, 2333},
      {"rich, large deposit: withdraws p / 5", 35000, 12000, 2, 2, 10, -2400},
      {"behind after day 120: withdraws p - p / 2", 25000, 9001, 3, 8, 121, -4501},
      {"behind after day 120, poor: withdraws all", 15000, 9001, 3, 8, 121, -9001},
      {"behind before day 121: the usual rule", 25000, 9001, 3, 8, 120, 0},
      {"middle cash, p > 10,000: withdraws p / 3", 25000, 12000, 2, 2, 10, -4000},
      {"middle cash, tiny deposit: deposits c / 20", 25000, 500, 2, 2, 10, 1250},
      {"poor, large deposit: withdraws 9 p / 10", 5000, 40000, 2, 2, 10, -36000},
      {"poor: withdraws all", 5000, 300, 2, 2, 10, -300},
      {"lower middle, p > 10,000: withdraws 4 p / 5", 15000, 20000, 2, 2, 10, -16000},
      {"lower middle, p > 2,000: withdraws half", 15000, 3000, 2, 2, 10, -1500},
      {"lower middle, small deposit: nothing", 15000, 2000, 2, 2, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cities add up over the loop, so each case starts from empty tables; otherwise the eight
    // leader cities of one row would still count in the next. The seats have to be made again
    // afterwards.
    ClearTables();
    for (int s = 0; s < 4; ++s) Seat(s, s, CONTROL_COMPUTER);
    Masters.SetCash(kMaster, c.cash);
    Masters.SetDeposit(kMaster, c.deposit);
    for (int i = 0; i < c.cities; ++i) City(i, kMaster);
    // The leader's cities are numbered from 20 so that they cannot take over the visitor's, which
    // start at 0.
    for (int i = 0; i < c.leaderCities; ++i) City(20 + i, 2);
    GameState.DayCounter = c.day;
    EXPECT_EQ(BankAiDelta(kMaster), c.delta);
  }
}

TEST_F(VenueRulesTest, BankSliderKeepsTheTotalAndTheLimits) {
  // value is the deposit the slider asks for, not the amount moved. In the last row the total is
  // 11,000,000, so a full deposit leaves 1,000,001 in cash. In the row before, the cash is already
  // at its limit, so nothing can come out and the deposit stays.
  struct Case {
    int32_t cash, deposit, value, newCash, newDeposit, key;
  };
  const std::vector<Case> cases = {
      {1000, 500, 0, 1500, 0, 4},           // everything taken out: "takeall"
      {1000, 0, 0, 1000, 0, 1},             // nothing there, nothing moved: "leave"
      {1000, 500, 1200, 300, 1200, 3},      // money put in: "withdraw"
      {1000, 500, 200, 1300, 200, 2},       // money taken out: "deposit"
      {1000, 500, 5000, 0, 1500, 3},        // never more than the total
      {CASH_MAX, CASH_MAX, 0, CASH_MAX, CASH_MAX, 1},  // the cash cannot take it all
      {9000000, 2000000, DEPOSIT_MAX, 1000001, DEPOSIT_MAX, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cash << " " << c.deposit << " " << c.value);
    Masters.SetCash(kMaster, c.cash);
    Masters.SetDeposit(kMaster, c.deposit);
    BankVisit b;
    BeginBankVisit(b, kMaster);
    SetBankDeposit(b, c.value);
    EXPECT_EQ(b.cash, c.newCash);
    EXPECT_EQ(b.deposit, c.newDeposit);
    EXPECT_EQ(b.cash + b.deposit, c.cash + c.deposit);
    // The key compares the deposit at entry with the present one: 1 unchanged, 2 lower, 3 higher,
    // 4 emptied. An account that was empty all along gives 1, not 4.
    EXPECT_EQ(BankTalkKey(b.entryDeposit, b.deposit), c.key);
    CommitBankVisit(b);
    EXPECT_EQ(Masters.GetCash(kMaster) + Masters.GetDeposit(kMaster), c.cash + c.deposit);
  }
}

// ---- Soldier draft -----------------------------------------------------------------------------------

class DraftTest : public VenueRulesTest {
 protected:
  // Sorted by force, the draft list becomes 10, lord, 11, 12, 13, so index 1 in the tests below is
  // the lord and index 4 the general with force 3.
  void SetUp() override {
    VenueRulesTest::SetUp();
    // Four party generals of force 100, 60, 30 and 3 after the lord of force 80.
    Stats(kMaster, 100, 80, 50, 50, 50, 50);
    const int32_t forces[4] = {100, 60, 30, 3};
    for (int i = 0; i < 4; ++i) {
      InParty(kMaster, 1 + i, 10 + i);
      Stats(10 + i, 100, forces[i], 50, 50, 50, 50);
    }
    Masters.SetCash(kMaster, 50000);
    Masters.SetSoldiers(kMaster, 1000);
    // The rivals' soldiers matter because the base price comes from the visitor's share of all
    // soldiers. With 1,000 each he holds a quarter, and 6 / 4 rounds down to a base of 1.
    for (int s = 0; s < 4; ++s)
      if (s != kMaster) Masters.SetSoldiers(s, 1000);
  }
};

TEST_F(DraftTest, BasePriceFollowsTheVisitorsShare) {
  // others is the number for each of the three rivals, not their sum. So {1000, 200} is 1,000 of
  // 1,600, times 6 is 3.75, and the base is 3. With {0, 1000} the product is 0 and the lower bound
  // of 1 applies.
  struct Case {
    int32_t own, others, base;
  };
  // Share x 6 of all soldiers in play, 1 to 10; 10 with no soldiers at all.
  for (const Case& c : std::vector<Case>{{0, 0, 10}, {1000, 0, 6}, {1000, 1000, 1}, {3000, 1000, 3}, {1000, 200, 3},
                                         {0, 1000, 1}}) {
    SCOPED_TRACE(testing::Message() << c.own << " " << c.others);
    Masters.SetSoldiers(kMaster, c.own);
    for (int s = 0; s < 4; ++s)
      if (s != kMaster) Masters.SetSoldiers(s, c.others);
    EXPECT_EQ(DraftBasePrice(kMaster), c.base);
  }
}

TEST_F(DraftTest, CapsPricesAndLimitsAtEntryAndAfterEachRecruiter) {
  Masters.SetSoldiers(kMaster, 1000);
  for (int s = 0; s < 4; ++s)
    if (s != kMaster) Masters.SetSoldiers(s, 3000);  // share 1,000 / 10,000: base 1... x6 = 0.6 -> 1
  DraftVisit d;
  BeginDraftVisit(d, kMaster);
  ASSERT_EQ(d.count, 5);
  EXPECT_EQ(d.list[0], 10);  // force descending
  EXPECT_EQ(d.list[4], 13);
  EXPECT_EQ(d.base, 1);
  EXPECT_EQ(d.cap[0], 1000);  // 100 x 100 / 10
  EXPECT_EQ(d.cap[4], 1);     // force 3 still recruits one
  // At a price of 1 the cash of 50,000 would pay for far more, so the cap is what limits the first
  // recruiter here.
  EXPECT_EQ(d.limit[0], 1000);
  // The first recruiter pays the base, the second base + 1, the third base + 2.
  SetDraftRecruits(d, 0, 500);
  // Prices, limits and totals are brought up to date by this call, not by the slider, so it has to
  // follow each finished move before they are read.
  RecomputeDraftLimits(d);
  EXPECT_EQ(d.price[0], 1);
  EXPECT_EQ(d.price[1], 2);
  SetDraftRecruits(d, 1, 100);
  RecomputeDraftLimits(d);
  // A recruiter who has chosen soldiers keeps his price: the second stays at 2 after his own
  // purchase, and only those still without recruits move up to 3.
  EXPECT_EQ(d.price[1], 2);
  EXPECT_EQ(d.price[2], 3);
  EXPECT_EQ(d.totalCost, 500 * 1 + 100 * 2);
  EXPECT_EQ(d.cashLeft, 50000 - 700);
  // Prices never pass 10.
  DraftVisit e;
  // The visitor now owns every soldier in play, so the share is 1 and the base 6. Four recruiters
  // with one soldier each then raise the fifth one's price to 6 + 4 = 10.
  Masters.SetSoldiers(kMaster, 3000);
  for (int s = 0; s < 4; ++s)
    if (s != kMaster) Masters.SetSoldiers(s, 0);
  BeginDraftVisit(e, kMaster);
  EXPECT_EQ(e.base, 6);
  for (int i = 0; i < 4; ++i) {
    SetDraftRecruits(e, i, 1);
    RecomputeDraftLimits(e);
  }
  EXPECT_EQ(e.price[4], 10);
}

TEST_F(DraftTest, RandomSliderMovesNeverSpendMoreThanTheCash) {
  // A fixed seed repeats the same moves on every run, so a failing round and move can be
  // reproduced.
  SeedRandom(99);
  for (int round = 0; round < 200; ++round) {
    // Cash runs from 100 to 30,099, so some rounds are bound by the money and others by the caps.
    Masters.SetCash(kMaster, 100 + RandomBelow(30000));
    DraftVisit d;
    BeginDraftVisit(d, kMaster);
    for (int move = 0; move < 30; ++move) {
      const int i = RandomBelow(static_cast<uint32_t>(d.count));
      // A drag: several values, then the release.
      for (int k = 0; k < 3; ++k) SetDraftRecruits(d, i, RandomBelow(static_cast<uint32_t>(d.limit[i] + 2)));
      // The drag asks for values from 0 to limit + 1, so the slider also has to cut off a request
      // just past the limit. The three values share one set of limits, and the totals are checked
      // only after the release has recomputed them.
      RecomputeDraftLimits(d);
      ASSERT_LE(d.totalCost, Masters.GetCash(kMaster)) << "round " << round << " move " << move;
      ASSERT_GE(d.cashLeft, 0);
      for (int j = 0; j < d.count; ++j) ASSERT_LE(d.recruits[j], d.cap[j]);
    }
  }
}

TEST_F(DraftTest, PurchaseCostsEachRecruiterTenHpAndAnEmptyOneNobody) {
  DraftVisit d;
  BeginDraftVisit(d, kMaster);
  SetDraftRecruits(d, 0, 10);
  RecomputeDraftLimits(d);
  // The cost is kept before the purchase, so that the cash check does not depend on what applying
  // does to the visit.
  const int32_t cost = d.totalCost;
  ApplyDraftPurchase(d);
  EXPECT_EQ(Masters.GetSoldiers(kMaster), 1010);
  EXPECT_EQ(Masters.GetCash(kMaster), 50000 - cost);
  EXPECT_EQ(Generals.GetHp(d.list[0], 1), 90);
  EXPECT_EQ(Generals.GetHp(d.list[1], 1), 100);
  // A visit with no recruits must cost nobody HP. The check reads the second in the list, because
  // the first is still at 90 from the purchase above.
  DraftVisit none;
  BeginDraftVisit(none, kMaster);
  ApplyDraftPurchase(none);
  EXPECT_EQ(Generals.GetHp(none.list[1], 1), 100);
}

TEST_F(DraftTest, RecruitsStopAtTheRecordsLimit) {
  // There is room for only 50 more soldiers, and the cash is set high so that money is not the
  // limit. The request for 1,000 is cut to 50, which leaves a limit of 0 for the next recruiter.
  Masters.SetSoldiers(kMaster, SOLDIERS_MAX - 50);
  Masters.SetCash(kMaster, 1000000);
  DraftVisit d;
  BeginDraftVisit(d, kMaster);
  SetDraftRecruits(d, 0, 1000);
  EXPECT_EQ(d.recruits[0], 50);
  RecomputeDraftLimits(d);
  EXPECT_EQ(d.limit[1], 0);
}

TEST_F(DraftTest, ComputerThresholdsAndBudget) {
  struct Case {
    int32_t soldiers, cash;
    bool wants;
    int32_t budget;
  };
  // The budget depends on cash alone and is computed even where the rule wants nothing. For large
  // sums it is a quarter plus 5,000: 1,800,004 / 4 + 5,000 = 455,001. Rows in pairs mark the
  // edges: with 8,001 cash, 3,999 soldiers want more and 4,000 do not; at 600,000 soldiers,
  // 1,800,000 cash is not enough.
  const std::vector<Case> cases = {
      {9500, 12000, true, 2200},      // fourth row; c / 10 + 1,000
      {3999, 8001, true, 1800},       {4000, 8001, false, 1800},   {7000, 9999, false, 1999},
      {6999, 20001, true, 5500},      {199999, 400001, true, 105000}, {600000, 1800004, true, 455001},
      {600000, 1800000, false, 455000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.soldiers << " " << c.cash);
    EXPECT_EQ(DraftAiWants(c.soldiers, c.cash), c.wants);
    EXPECT_EQ(DraftAiBudget(c.cash), c.budget);
  }
}

// ---- Hospital ----------------------------------------------------------------------------------------

class HospitalTest : public VenueRulesTest {
 protected:
  // One general for each way on or off the patient list: a redeemable captive, two wounded at
  // different HP and in different places, a captive whose affinity rules him out, and a healthy
  // follower.
  void SetUp() override {
    VenueRulesTest::SetUp();
    Stats(kMaster, 100, 50, 50, 50, 50, 50);
    InParty(kMaster, 1, 20);  // wounded: 40 of 100
    Stats(20, 100, 50, 50, 50, 50, 50);
    NegatedSet(GeneralRecords[20].hp, 40, 100);
    General(21, kMaster);  // wounded in the reserve: 70 of 100
    Stats(21, 100, 50, 50, 50, 50, 50);
    NegatedSet(GeneralRecords[21].hp, 70, 100);
    General(22, 2, PLACE_DEAD);  // captured, affinity 1 toward the visitor: redeemable
    Stats(22, 100, 80, 70, 50, 50, 50);
    GeneralRecords[22].affinity[kMaster] = 1;
    General(23, 2, PLACE_DEAD);  // affinity 3: never listed
    GeneralRecords[23].affinity[kMaster] = 3;
    General(24, kMaster);  // healthy
    Stats(24, 100, 50, 50, 50, 50, 50);
  }
};

TEST_F(HospitalTest, ListHoldsRedeemableThenWoundedByHp) {
  HospitalVisit h;
  h.visitor = kMaster;
  // Of the five generals besides the lord, 23 is left out for his affinity and 24 because his HP
  // is full. The wounded follow the captive from lowest HP up, 40 before 70.
  ASSERT_EQ(BuildHospitalList(h), 3);
  EXPECT_EQ(h.list[0], 22);
  EXPECT_EQ(h.list[1], 20);
  EXPECT_EQ(h.list[2], 21);
  EXPECT_EQ(GeneralRecords[22].hp, 0);  // listing sets a redeemable general's HP to 0
  // Selecting a row also decides the service from the patient: 1 redeems a captive, 0 heals. The
  // affordability checks below therefore test the heal price of 100, where having exactly 100 is
  // enough.
  SelectPatient(h, 0);
  EXPECT_EQ(h.service, 1);
  SelectPatient(h, 2);
  EXPECT_EQ(h.service, 0);
  h.cash = 99;
  EXPECT_FALSE(ServiceAffordable(h));
  h.cash = 100;
  EXPECT_TRUE(ServiceAffordable(h));
}

TEST_F(HospitalTest, ServicesHealToTheMaxAndRedeemJoinsTheVisitor) {
  Masters.SetCash(kMaster, 5000);
  // The service is applied straight to the records, and the price comes off the visitor's cash:
  // 5,000 - 100 = 4,900 for the heal, then 4,900 - 3,000 = 1,900 for the redemption.
  ApplyHospitalService(kMaster, 20, 0);
  EXPECT_EQ(Generals.GetHp(20, 1), 100);
  EXPECT_EQ(Masters.GetCash(kMaster), 4900);
  ApplyHospitalService(kMaster, 22, 1);
  EXPECT_EQ(GeneralRecords[22].owner, kMaster);
  EXPECT_NE(GeneralRecords[22].place, PLACE_DEAD);
  EXPECT_EQ(Generals.GetHp(22, 1), 100);
  EXPECT_EQ(Masters.GetCash(kMaster), 1900);
}

TEST_F(HospitalTest, ComputerRedeemsAStrongCaptiveFirstAndHealsOtherwise) {
  struct Case {
    const char* name;
    int32_t cash, force;
    int32_t general, service;
  };
  // Score = max HP + force + intelligence: 100 + 80 + 70 = 250, or 100 + 0 + 50 = 150.
  const std::vector<Case> cases = {
      {"25,000 and score 250: redeem", 25000, 80, 22, 1},
      {"25,000 and score 150: heal the wounded follower", 25000, 0, 20, 0},
      {"1,000 or less: nothing", 1000, 80, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NegatedSet(GeneralRecords[22].force, c.force, STAT_MAX);
    // Force and intelligence change together, to 80 and 70 or to 0 and 50, which makes the
    // captive's score 250 or 150 with his maximum HP of 100.
    NegatedSet(GeneralRecords[22].intelligence, c.force == 80 ? 70 : 50, STAT_MAX);
    HospitalVisit h;
    h.visitor = kMaster;
    h.cash = c.cash;
    // Starts at a value no case expects, so the -1 of the last row must have been written by the
    // rule.
    int32_t service = -2;
    EXPECT_EQ(ChooseHospitalServiceAi(h, &service), c.general);
    EXPECT_EQ(service, c.service);
  }
}

// ---- Hotel -------------------------------------------------------------------------------------------

TEST_F(VenueRulesTest, HotelFeeTable) {
  struct Case {
    const char* name;
    int32_t stat;  // every stat
    uint8_t affinity;
    int32_t freed;
    int32_t percent;
    int32_t fee;
  };
  // S = 10 hp e + 12 f e + 10 i e + 5 (3 t e), e = stat - 60 (at least 1); A = S / 1000; C = A^3 / 150.
  const std::vector<Case> cases = {
      {"weak: A cubed below 150 costs nothing", 30, 2, 0, 100, 0},
      {"weak, released 4 times: 500 x 2", 30, 2, 4, 100, 1000},
      {"weak, released 4 times, two skill-11 followers", 30, 2, 4, 80, 800},
      {"stats 100, affinity 2", 100, 2, 0, 100, 44297},  // S 188,000, A 188
      {"stats 100, affinity 0: an eighth", 100, 0, 0, 100, 5537},
      {"stats 100, affinity 1: a quarter", 100, 1, 0, 100, 11074},
      {"stats 100, affinity 3: twice", 100, 3, 0, 100, 88594},
      {"stats 190 pass the limit", 190, 2, 0, 100, CASH_MAX},
      {"stats 190, affinity 0", 190, 0, 0, 100, 1300746},
      {"stats 200 overflow 32 bits: clamped", 200, 3, 0, 100, CASH_MAX},
      {"stats 200, affinity 0, percent 10", 200, 0, 0, 10, 189926},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    General(50, OWNER_FREE);
    Stats(50, c.stat, c.stat, c.stat, c.stat, c.stat, c.stat);
    GeneralRecords[50].affinity[kMaster] = c.affinity;
    GeneralRecords[50].freedCount = c.freed;
    // The percent is handed in by the caller and applied last: 1,000 at 80 percent is 800, and
    // 1,899,268 at 10 percent is 189,926.
    EXPECT_EQ(HireFee(50, kMaster, c.percent), c.fee);
  }
}

TEST_F(VenueRulesTest, HotelGuestsAreFreeLivingAndNotHostile) {
  // Only 60 and 64 qualify: 61 is dead, 62 has affinity 4 and 63 has an owner. Affinity 3 still
  // passes here, although it keeps a captive off the hospital's list.
  General(60, OWNER_FREE);
  General(61, OWNER_FREE, PLACE_DEAD);
  General(62, OWNER_FREE);
  GeneralRecords[62].affinity[kMaster] = 4;
  General(63, 2);
  General(64, OWNER_FREE);
  GeneralRecords[64].affinity[kMaster] = 3;
  int32_t list[GENERAL_COUNT];
  // Only the first n entries are written, so the comparison stops there and does not read the rest
  // of the array.
  const int n = ListHotelCandidates(kMaster, list);
  EXPECT_EQ(std::vector<int32_t>(list, list + n), (std::vector<int32_t>{60, 64}));
}

TEST_F(VenueRulesTest, HotelDrawsAtMostFourGuestsAndHealsThemOnOneMachine) {
  for (int g = 70; g < 76; ++g) {
    General(g, OWNER_FREE);
    Stats(g, 100, 50, 50, 50, 50, 50);
    NegatedSet(GeneralRecords[g].hp, 10, 100);
  }
  HotelVisit h;
  BeginHotelVisit(h, kMaster);
  ChooseHotelGuests(h);
  for (int i = 0; i < kHotelGuests; ++i) {
    // An assertion rather than an expectation, because the guest is used as a record index on the
    // next line and an empty slot must not get that far.
    ASSERT_GE(h.guests[i], 70);
    EXPECT_EQ(Generals.GetHp(h.guests[i], 1), 100);
  }
  // In a network game every machine takes the same four without a draw, and heals none.
  for (int g = 70; g < 76; ++g) NegatedSet(GeneralRecords[g].hp, 10, 100);
  NetGameFlag = 1;
  GameState.DayCounter = 7;
  // The two visits start from different seeds but the same day and records. Equal guests therefore
  // show that the choice does not use the random generator, whose state may differ between
  // machines.
  SeedRandom(1);
  HotelVisit a;
  BeginHotelVisit(a, kMaster);
  ChooseHotelGuests(a);
  SeedRandom(2);
  HotelVisit b;
  BeginHotelVisit(b, kMaster);
  ChooseHotelGuests(b);
  // The flag is global, so it is cleared again before later tests run the rules for a single
  // machine.
  NetGameFlag = 0;
  EXPECT_EQ(std::vector<int32_t>(a.guests, a.guests + 4), std::vector<int32_t>(b.guests, b.guests + 4));
  EXPECT_EQ(Generals.GetHp(a.guests[0], 1), 10);
}

TEST_F(VenueRulesTest, OneHirePerVisitAndOnlyWhenTheCashPays) {
  for (int g = 80; g < 82; ++g) {
    General(g, OWNER_FREE);
    Stats(g, 100, 100, 100, 100, 100, 100);
  }
  Masters.SetCash(kMaster, 10000);
  HotelVisit h;
  BeginHotelVisit(h, kMaster);
  // The guests are set by hand in place of a draw, and the fees must be computed afterwards
  // because they belong to the guests in the slots.
  h.guests[0] = 80;
  h.guests[1] = 81;
  ComputeHireFees(h);
  ASSERT_GT(h.fees[0], 0);
  // The price is checked against the cash at entry: one below the fee refuses, exactly the fee is
  // enough. The payment itself comes off the master's record, which still holds 10,000.
  h.entryCash = h.fees[0] - 1;
  EXPECT_EQ(HireGuest(h, 0), 0);
  h.entryCash = h.fees[0];
  EXPECT_EQ(HireGuest(h, 0), 1);
  EXPECT_EQ(GeneralRecords[80].owner, kMaster);
  EXPECT_EQ(Masters.GetCash(kMaster), 10000 - h.fees[0]);
  EXPECT_EQ(HireGuest(h, 1), 0);
}

TEST_F(VenueRulesTest, ComputerHiresOnlyBelowAFifthOfHisCash) {
  General(90, OWNER_FREE);
  Stats(90, 100, 100, 100, 100, 100, 100);
  HotelVisit h;
  Masters.SetCash(kMaster, 100000);
  BeginHotelVisit(h, kMaster);
  for (int32_t& g : h.guests) g = 90;  // every draw finds him
  ComputeHireFees(h);
  // With fee f, a fifth of 5f is f, which is not above the fee, so nobody is hired. With 5f + 5 a
  // fifth is f + 1 and the hire goes through.
  h.entryCash = 5 * h.fees[0];  // the fee is not strictly below a fifth
  EXPECT_EQ(HotelAiHire(h), -1);
  h.entryCash = 5 * h.fees[0] + 5;
  // The return value is a guest slot, or -1 for no hire; the general himself is read from hired.
  EXPECT_GE(HotelAiHire(h), 0);
  EXPECT_EQ(h.hired, 90);
}

// ---- Result messages ---------------------------------------------------------------------------------

class VenueMessageTest : public VenueRulesTest {
 protected:
  void SetUp() override {
    VenueRulesTest::SetUp();
    lrtest::SeatFourMachines(0);
    RegisterVenueMessages();
  }
  // The network state goes first, while the base fixture is still in place, so that no test
  // inherits the flag or queued messages.
  void TearDown() override {
    NetGameFlag = 0;
    FreeNetBuffers();
    VenueRulesTest::TearDown();
  }
  // Sends one result as if it came from kMaster and reports whether it was accepted. Dispatch may
  // refuse it, or no result may be waiting after the pump; both count as dropped. The flag is on
  // only during delivery, so the tests' own calls run as in a local game. Taking the result also
  // removes it, so it cannot make the next delivery look accepted.
  bool Deliver(int32_t type, const std::vector<char>& payload) {
    const std::vector<char> b = lrtest::NetPacket(type, kMaster, payload.data(), payload.size());
    NetGameFlag = 1;
    OpenNetVisit(type / 100, kMaster);  // every machine opens the visit before its meeting
    const int ok = DispatchNetMessage(-1, b.data(), static_cast<int32_t>(b.size()));
    PumpNetMessages();
    NetGameFlag = 0;
    return ok == 1 && TakeNetResult(type) == 1;
  }
  // Packs 32-bit words in the machine's own byte order; a list with too few or too many words
  // makes a payload of the wrong length.
  static std::vector<char> Words(std::initializer_list<int32_t> w) {
    std::vector<char> b(4 * w.size());
    std::memcpy(b.data(), w.begin(), b.size());
    return b;
  }
};

TEST_F(VenueMessageTest, BankResultSetsCashAndDeposit) {
  Masters.SetCash(kMaster, 2000);
  Masters.SetDeposit(kMaster, 5000);
  // The visit is opened in the global Bank because the receiver checks a result against it. The
  // 6,912 of the good message is accepted, being no more than the 7,000 at entry.
  BeginBankVisit(Bank, kMaster);
  EXPECT_TRUE(Deliver(kBankResult, Words({1234, 5678})));
  EXPECT_EQ(Masters.GetCash(kMaster), 1234);
  EXPECT_EQ(Masters.GetDeposit(kMaster), 5678);
  // The last row makes money: more than the 7,000 he brought.
  for (auto bad : {Words({-1, 0}), Words({0, DEPOSIT_MAX + 1}), Words({5}), Words({1, 2, 3}), Words({2000, 5001})})
    EXPECT_FALSE(Deliver(kBankResult, bad));
  EXPECT_EQ(Masters.GetCash(kMaster), 1234);
}

TEST_F(VenueMessageTest, HospitalResultHealsOrRedeems) {
  General(30, 2, PLACE_DEAD);
  Stats(30, 100, 50, 50, 50, 50, 50);
  GeneralRecords[30].hp = 0;
  Hospital.visitor = kMaster;
  Hospital.cash = 1000;
  Hospital.count = 1;  // the visit's list: general 30 alone
  Hospital.list[0] = 30;
  // The words are cash left, general and service. The cash is taken over as sent rather than
  // charged again: 700 is stored, although a redemption costs 3,000. With general -1 nothing was
  // bought and the service word is ignored, even a 7.
  EXPECT_TRUE(Deliver(kHospitalResult, Words({700, 30, 1})));
  EXPECT_EQ(Masters.GetCash(kMaster), 700);
  EXPECT_EQ(GeneralRecords[30].owner, kMaster);
  EXPECT_EQ(Generals.GetHp(30, 1), 100);
  EXPECT_TRUE(Deliver(kHospitalResult, Words({600, -1, 7})));  // nothing bought
  EXPECT_EQ(Masters.GetCash(kMaster), 600);
  // The last two rows: a general not on the visit's list, and more cash than he came with.
  for (auto bad : {Words({600, 175, 0}), Words({600, 30, 2}), Words({-5, -1, -1}), Words({600, 30}),
                   Words({600, 31, 0}), Words({1001, -1, -1})})
    EXPECT_FALSE(Deliver(kHospitalResult, bad));
}

TEST_F(VenueMessageTest, DraftResultIsCashSoldiersAndEveryHpWord) {
  Draft.visitor = kMaster;
  Draft.entryCash = 4000;
  Draft.count = 1;  // the visit's list: general 40 alone
  Draft.list[0] = 40;
  Masters.SetCash(kMaster, 4000);
  Masters.SetSoldiers(kMaster, 300);
  General(40, kMaster, PLACE_PARTY);
  NegatedSet(GeneralRecords[40].hp, 55, 100);
  uint8_t payload[kDraftResultBytes];
  // The payload holds cash at byte 0, soldiers at byte 4 and the HP word of general g at 8 + 4g.
  BuildDraftResult(kMaster, payload);
  int32_t w;
  std::memcpy(&w, payload, 4);
  EXPECT_EQ(w, 4000);
  std::memcpy(&w, payload + 4, 4);
  EXPECT_EQ(w, 300);
  std::memcpy(&w, payload + 8 + 4 * 40, 4);
  // The HP travels as the record stores it, so it is compared with the field itself and not with
  // the plain 55.
  EXPECT_EQ(w, GeneralRecords[40].hp);
  const std::vector<char> good(payload, payload + kDraftResultBytes);
  // HP and cash are changed after the payload was built, so the checks below pass only if the
  // delivery puts the sent values back.
  NegatedSet(GeneralRecords[40].hp, 100, 100);
  Masters.SetCash(kMaster, 0);
  EXPECT_TRUE(Deliver(kDraftResult, good));
  EXPECT_EQ(Generals.GetHp(40, 1), 55);
  EXPECT_EQ(Masters.GetCash(kMaster), 4000);
  std::vector<char> bad = good;
  bad.pop_back();
  EXPECT_FALSE(Deliver(kDraftResult, bad));
  bad = good;
  // Written into the HP word of general 0, far above any HP these tests use.
  const int32_t huge = 100000;
  std::memcpy(bad.data() + 8, &huge, 4);
  EXPECT_FALSE(Deliver(kDraftResult, bad));
  // The HP word of a general not on the visit's list.
  bad = good;
  // One more than this machine's own word. The good payload carries a word for this general too
  // and is accepted, because it agrees with the record.
  const int32_t hp = GeneralRecords[41].hp + 1;
  std::memcpy(bad.data() + 8 + 4 * 41, &hp, 4);
  EXPECT_FALSE(Deliver(kDraftResult, bad));
}

TEST_F(VenueMessageTest, HotelResultMovesPlacesPartyAndTheHired) {
  General(45, OWNER_FREE);
  HotelVisit h;
  BeginHotelVisit(h, kMaster);
  h.guests[0] = 45;
  // Copied before hired is set, so the global visit looks as it does on a receiving machine: it
  // knows general 45 as a guest but not yet that he was hired.
  Hotel = h;
  MasterRecords[kMaster].party[1] = 45;
  GeneralRecords[45].place = PLACE_PARTY;
  h.hired = 45;
  uint8_t payload[kHotelResultBytes];
  BuildHotelResult(h, payload);
  int32_t w;
  // Party slots start at byte 4, so this is slot 1. Places start at byte 32, one word for each
  // general, and the hired general is at 732 = 32 + 4 x 175.
  std::memcpy(&w, payload + 4 + 4, 4);
  EXPECT_EQ(w, 45);
  std::memcpy(&w, payload + 732, 4);
  EXPECT_EQ(w, 45);
  const std::vector<char> good(payload, payload + kHotelResultBytes);
  // Slot and place are undone on this machine, and the owner is still free, so the hire, the party
  // slot and the place must all come from the message.
  MasterRecords[kMaster].party[1] = -1;
  GeneralRecords[45].place = PLACE_RESERVE;
  EXPECT_TRUE(Deliver(kHotelResult, good));
  EXPECT_EQ(GeneralRecords[45].owner, kMaster);
  EXPECT_EQ(MasterRecords[kMaster].party[1], 45);
  EXPECT_EQ(GeneralRecords[45].place, PLACE_PARTY);
  struct Bad {
    int offset;
    int32_t value;
  };
  // The last rows: a hired general who was not a guest, a rival's general moved, a party slot
  // holding a rival's general.
  General(46, kMaster + 1, PLACE_PARTY);
  // The value 175 is one past the last general, tried as the hired one and in party slot 1. The
  // third row gives general 3 the place 64, and the fourth puts -1 in the first word.
  for (Bad b : {Bad{732, 175}, Bad{8, 175}, Bad{32 + 4 * 3, 64}, Bad{0, -1}, Bad{732, 46},
                Bad{32 + 4 * 46, PLACE_RESERVE}, Bad{4 + 4 * 2, 46}}) {
    // Each row starts from a fresh copy of the accepted payload and changes a single word, so the
    // bad values do not add up.
    std::vector<char> p = good;
    std::memcpy(p.data() + b.offset, &b.value, 4);
    EXPECT_FALSE(Deliver(kHotelResult, p)) << b.offset;
  }
}

}  // namespace
