/*
 * Runs the daily step on hand-filled tables and checks healing, countdowns, settlement, garrison
 * experience, ranking and the network's master table messages. The tests write the global records
 * directly, call AdvanceDay or one of the steps, and read the results back through the same
 * globals. AdvanceDay raises DayCounter before it decides what is due, so a test sets the counter
 * to one less than the day it wants. The healing and ranking rows clear the tables and seat their
 * masters anew, because results of one row would otherwise carry over into the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "board/rules/day_step.h"
#include "foundation/game_clock.h"
#include "board/rules_fixture.h"
#include "netplay/net_layer.h"

namespace {

using rulestest::BoardRulesTest;

class DayStepTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    // Computer masters only: the ranking screen then closes by itself.
    Seat(0, 0, CONTROL_COMPUTER);
    Seat(1, 1, CONTROL_COMPUTER);
    GameState.DayCounter = 1;
  }
};

TEST_F(DayStepTest, HealingByPlaceSkillsAndCard22) {
  struct Row {
    int32_t place;
    int32_t ownSkill;     // the general's unlocked special skill (-1 none)
    bool partySkill31;    // another party general has skill 31
    int32_t card22Days;
    int32_t gain;
  } rows[] = {
      {PLACE_PARTY, -1, false, 0, 5},   {PLACE_RESERVE, -1, false, 0, 8},  {3, -1, false, 0, 7},
      {PLACE_PARTY, 0, false, 0, 10},   {PLACE_RESERVE, 0, false, 0, 16},  {3, 0, false, 0, 14},
      {PLACE_PARTY, -1, true, 0, 10},   {PLACE_RESERVE, -1, true, 0, 8},   {3, -1, true, 0, 7},
      {PLACE_PARTY, 31, false, 0, 10},  {PLACE_PARTY, -1, false, 2, 0},    {PLACE_PARTY, 0, true, 2, 0},
      {PLACE_RESERVE, 0, true, 2, 16},  {3, 31, false, 2, 7},
  };
  for (const Row& r : rows) {
    ClearTables();
    Seat(0, 0, CONTROL_COMPUTER);
    GameState.DayCounter = 1;
    City(3, 0);
    GeneralRecord& g = General(10, 0, r.place);
    // The general's place and the master's party list are separate records and have to agree.
    if (r.place == PLACE_PARTY) MasterRecords[0].party[1] = 10;
    g.specialSkill = r.ownSkill;
    NegatedSet(g.hp, 50, 100);
    if (r.partySkill31) {
      InParty(0, 2, 11);
      GeneralRecords[11].specialSkill = 31;
    }
    MasterRecords[0].card22Days = r.card22Days;
    AdvanceDay();
    EXPECT_EQ(Generals.GetHp(10, 1), 50 + r.gain) << r.place << " " << r.ownSkill << " " << r.partySkill31 << " "
                                                   << r.card22Days;
  }
  // A skill 0 not yet unlocked heals the plain amount; healing stops at the maximum.
  ClearTables();
  Seat(0, 0, CONTROL_COMPUTER);
  GameState.DayCounter = 1;
  GeneralRecord& g = General(12, 0);
  g.specialSkill = 0;
  // This level keeps skill 0 locked, so the gain is the reserve's 8 and not 16. From 97 the same 8
  // would reach 105 and is cut to 100.
  g.skillLevel = 4;
  NegatedSet(g.hp, 50, 100);
  AdvanceDay();
  EXPECT_EQ(Generals.GetHp(12, 1), 58);
  NegatedSet(g.hp, 97, 100);
  AdvanceDay();
  EXPECT_EQ(Generals.GetHp(12, 1), 100);
}

TEST_F(DayStepTest, CountdownsRunDownAndLuckDriftsOneStepTowardItsBase) {
  MasterRecord& m = MasterRecords[0];
  m.immunityDays = 2;
  m.passGainDays = 1;
  // A countdown already at 0 must stay there and not go to -1.
  m.passLossDays = 0;
  m.tollBoostDays = 3;
  m.card22Days = 1;
  m.cardSitOutTurns = 2;
  m.baseLuck = 40;
  // The drift compares luck as read, bonus included, with the base. Master 0 reads 40 + 10 = 50
  // against a base of 40, so the stored value drops to 39, below its base. Master 1 has no bonus
  // and climbs from 20 to 21 toward 30.
  NegatedSet(m.luck, 40, LUCK_MAX);
  InParty(0, 1, 20);
  GeneralRecords[20].specialSkill = 6;  // +10 luck while in the party: reads 50
  MasterRecords[1].baseLuck = 30;
  NegatedSet(MasterRecords[1].luck, 20, LUCK_MAX);
  AdvanceDay();
  EXPECT_EQ(GameState.DayCounter, 2);
  EXPECT_EQ(m.immunityDays, 1);
  EXPECT_EQ(m.passGainDays, 0);
  EXPECT_EQ(m.passLossDays, 0);
  EXPECT_EQ(m.tollBoostDays, 2);
  EXPECT_EQ(m.card22Days, 0);
  EXPECT_EQ(m.cardSitOutTurns, 2);  // counted by the turn order, not by days
  EXPECT_EQ(NegatedGet(m.luck, LUCK_MAX), 39);
  EXPECT_EQ(NegatedGet(MasterRecords[1].luck, LUCK_MAX), 21);
}

TEST_F(DayStepTest, SettlementOnlyOnMultiplesOfFifteen) {
  City(4, 0);
  NegatedSet(CityRecords[4].development, 20000, DEVELOPMENT_MAX);
  Masters.SetDeposit(1, 12345);
  GameState.interestRate = 3;
  // Days 1 to 31 take in two settlements, on 15 and 30, and the days on both sides of them.
  for (int day = 1; day <= 31; ++day) {
    GameState.DayCounter = day - 1;
    const int32_t deposit = Masters.GetDeposit(1);
    // -1 is a marker: any revenue written by a settlement replaces it.
    SeatRevenue[0] = -1;
    AdvanceDay();
    const bool settled = day % 15 == 0;
    EXPECT_EQ(SeatRevenue[0] != -1, settled) << day;
    EXPECT_EQ(Masters.GetDeposit(1) != deposit, settled) << day;
    if (day == 15) {
      // 3 percent of 12345 is 370.35, and the fraction is dropped. Seat 0 had no cash before this
      // first settlement, so its cash equals the revenue.
      EXPECT_EQ(Masters.GetDeposit(1), 12345 + 370);
      EXPECT_GT(SeatRevenue[0], 0);
      EXPECT_EQ(Masters.GetCash(0), SeatRevenue[0]);
    }
  }
}

TEST_F(DayStepTest, TheRankingScreenWaitsOnlyForALocalPlayerOffline) {
  // A network game: the screen closes by itself even with a human at this machine, and the leader
  // is ranked by the network scores.
  MasterRecords[0].controller = CONTROL_LOCAL;
  NetGameFlag = 1;
  // Only network seat 0 is in use, so the ranking counts one master although the fixture seated
  // two. Day 30 is a settlement day and brings up the screen.
  NetSeats[0] = NetSeat{1, 0, 0, 0, "me", 0, 0, 0, 0};
  GameState.DayCounter = 29;
  const uint32_t start = GameClock();
  AdvanceDay();
  EXPECT_EQ(RankCount, 1);
  EXPECT_EQ(std::vector<int32_t>(RankedMaster, RankedMaster + 4), (std::vector<int32_t>{0, -1, -1, -1}));
  EXPECT_GT(GameClock() - start, 3u * static_cast<uint32_t>(PopupDelay));  // one talk line, then 2 x the delay
  // Both are global and would make the offline half rank by network seats again; there both seated
  // masters count.
  NetSeats[0] = NetSeat{};
  NetGameFlag = 0;
  // Offline with computers only it closes too (the fixture's masters); a local player would click.
  GameState.DayCounter = 44;
  MasterRecords[0].controller = CONTROL_COMPUTER;
  AdvanceDay();
  EXPECT_EQ(RankCount, 2);
}

TEST_F(DayStepTest, GarrisonExperienceLevelsUpTheHeadWithHisGains) {
  City(4, 0);
  General(30, 0, 4);
  General(31, 0, 4);
  CityRecords[4].garrison[0] = 30;
  // Slot 1 stays empty between the two, so the settlement has to pass over a gap. Slot 0 is the
  // head, who earns 5, while the other general earns 3.
  CityRecords[4].garrison[2] = 31;
  NegatedSet(GeneralRecords[30].experience, 8, 100000);
  LevelGainTable[30][0] = 7;   // max HP
  LevelGainTable[30][1] = 3;   // force
  LevelGainTable[30][5] = 2;   // third troop skill
  // Called directly, so no healing or countdown of a full day mixes with the gains.
  SettleMonth();
  // 13 less the 10 spent on the level leaves 3. The gain table is then added once: 100 + 7 maximum
  // HP.
  EXPECT_EQ(Generals.GetExperience(30), 3);  // 8 + 5 passes the 10 of level 1
  EXPECT_EQ(GeneralRecords[30].level, 2);
  EXPECT_EQ(Generals.GetMaxHp(30, 0), 107);
  EXPECT_EQ(Generals.GetForce(30, 0), 3);
  EXPECT_EQ(Generals.GetTroopSkill(30, 2, 0), 2);
  EXPECT_EQ(Generals.GetExperience(31), 3);
  EXPECT_EQ(GeneralRecords[31].level, 1);
}

TEST_F(DayStepTest, RankingKeepsSeatOrderOnTiesAndPlacesTheLast) {
  struct Row {
    int32_t seats[4];  // master in the seat or -1
    int32_t cash[4];
    std::vector<int32_t> order;
    std::vector<int32_t> places;
    // order lists seats from richest to poorest, with empty seats behind. places is indexed by
    // seat: 0 for the first, 2 for the last counted one and 1 for all others, empty seats
    // included. In the second row seat 1 leads, seat 2 follows and seat 0 is last, which gives {2,
    // 0, 1, 1}. A master ranked alone is first, not last.
    int32_t leader;
  } rows[] = {
      {{0, 1, -1, -1}, {5000, 5000, 0, 0}, {0, 1, 2, 3}, {0, 2, 1, 1}, 0},
      {{0, 1, 2, -1}, {100, 9000, 5000, 0}, {1, 2, 0, 3}, {2, 0, 1, 1}, 1},
      {{0, 1, 2, 3}, {100, 200, 300, 400}, {3, 2, 1, 0}, {2, 1, 1, 0}, 3},
      // A counted master worth 0 never sorts behind an empty seat.
      {{-1, 1, -1, 3}, {0, 0, 0, 800}, {3, 1, 0, 2}, {1, 2, 1, 0}, 3},
      {{0, -1, -1, -1}, {0, 0, 0, 0}, {0, 1, 2, 3}, {0, 1, 1, 1}, 0},
  };
  for (const Row& r : rows) {
    ClearTables();
    for (int s = 0; s < 4; ++s)
      if (r.seats[s] >= 0) {
        Seat(s, r.seats[s], CONTROL_COMPUTER);
        Masters.SetCash(r.seats[s], r.cash[s]);
      }
    EXPECT_EQ(ComputeRanking(0, 0), r.leader);
    EXPECT_EQ(std::vector<int32_t>(RankOrder, RankOrder + 4), r.order);
    EXPECT_EQ(std::vector<int32_t>(RankPlace, RankPlace + 4), r.places);
    // Fame starts at 0 in each row, so the leader's 3 is exactly what one ranking pays.
    for (int s = 0; s < 4; ++s)
      if (r.seats[s] >= 0) { EXPECT_EQ(Masters.GetFame(r.seats[s]), r.seats[s] == r.leader ? 3 : 0); }
  }
  // noFame leaves fame alone; nobody counted gives no leader.
  ClearTables();
  Seat(0, 0, CONTROL_COMPUTER);
  EXPECT_EQ(ComputeRanking(0, 1), 0);
  EXPECT_EQ(Masters.GetFame(0), 0);
  // An eliminated master still sits in his seat but is no longer counted.
  MasterRecords[0].eliminated = 1;
  EXPECT_EQ(ComputeRanking(0, 0), -1);
  EXPECT_EQ(RankCount, 0);
}

TEST_F(DayStepTest, NetworkRankingScoresLeaversZeroAndLiftsTheLowestToTen) {
  ClearTables();
  for (int s = 0; s < 4; ++s) Seat(s, s, s == 3 ? CONTROL_COMPUTER : CONTROL_REMOTE);
  for (int s = 0; s < 4; ++s) {
    NetSeats[s] = NetSeat{};
    NetSeats[s].inUse = 1;
    NetSeats[s].master = s;
  }
  // A score is the worth plus 1, less the start value. Seat 0 therefore comes to -25, and 35 is
  // added to bring this lowest score to 10. Seat 1 gets the same 35 on top of its own. The leaver
  // is fixed at 0 without the lift, and the computer's seat is not ranked and keeps -1.
  // RankedMaster stays in seat order, not in order of score.
  const int32_t worth0 = Masters.MasterWorth(0, 1) + 1;
  NetSeats[0].startValue = worth0 + 25;  // fell 25 below his start
  NetSeats[1].startValue = 0;
  NetSeats[2].state = 2;                 // left the game
  ComputeNetRanking();
  EXPECT_EQ(RankCount, 3);
  EXPECT_EQ(std::vector<int32_t>(RankedMaster, RankedMaster + 4), (std::vector<int32_t>{0, 1, 2, -1}));
  EXPECT_EQ(RankScore[0], 10);
  EXPECT_EQ(RankScore[1], Masters.MasterWorth(1, 1) + 1 + 35);
  EXPECT_EQ(RankScore[2], 0);
  EXPECT_EQ(RankScore[3], -1);
  for (NetSeat& n : NetSeats) n = NetSeat{};
}

// A group-10 message: the 52-byte header (type, sender seat at 44), the seat, and for 1000 the
// four network seats and the sixteen masters.
std::vector<unsigned char> MasterTableMessage(int32_t type, int32_t sender, int32_t seat, const NetSeat* seats,
                                              const MasterRecord* masters) {
  // The vector starts zeroed, so header fields not set here are 0. Both tables are appended when
  // seats is given, so masters must then be given too.
  std::vector<unsigned char> p(52 + 4);
  std::memcpy(&p[0], &type, 4);
  std::memcpy(&p[44], &sender, 4);
  std::memcpy(&p[52], &seat, 4);
  if (seats) {
    const auto* sb = reinterpret_cast<const unsigned char*>(seats);
    p.insert(p.end(), sb, sb + 4 * sizeof(NetSeat));
    const auto* mb = reinterpret_cast<const unsigned char*>(masters);
    p.insert(p.end(), mb, mb + MASTER_COUNT * sizeof(MasterRecord));
  }
  return p;
}

TEST_F(DayStepTest, MasterTableMessagesAreCheckedWholeAndKeepOurOwnControllers) {
  OwnSeat = 0;
  NetSeats[0] = NetSeat{1, 0, 0, 0, "me", 0, 2, 0, 0};
  NetSeat seats[4] = {{1, 0, 0, 0, "them", 0, 5, 0, 0}, {1, 0, 0, 0, "peer", 1, 3, 7, 0}, {}, {}};
  static MasterRecord masters[MASTER_COUNT];
  std::memcpy(masters, MasterRecords, sizeof masters);
  // Every machine marks its own player as local. Taking this value over would turn the sender's
  // master into a local player here, so the controller must survive the copy.
  masters[1].controller = CONTROL_LOCAL;  // the sender's own view of his master
  // Cash is 0 here and 4321 in the message, which shows whether the table was taken over.
  Masters.SetCash(1, 0);
  NegatedSet(masters[1].cash, 4321, CASH_MAX);
  const auto good = MasterTableMessage(1000, 1, 1, seats, masters);
  struct Row {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> spoil;
  } rows[] = {
      {"one byte short", [](auto& p) { p.pop_back(); }},
      {"one byte long", [](auto& p) { p.push_back(0); }},
      {"from our own seat", [](auto& p) { p[44] = 0; }},
      {"seat out of range", [](auto& p) { p[52] = 4; }},
      {"a party general out of range",
       [](auto& p) { std::memcpy(&p[56 + 192 + 424 * 2 + 76], "\xAF\0\0\0", 4); }},
      {"an unterminated seat name", [](auto& p) { std::memset(&p[56 + 48 + 16], 'x', 16); }},
      {"an unknown type of the group (1007)", [](auto& p) { p[0] = 0xEF; p[1] = 0x03; }},
  };
  for (const Row& r : rows) {
    // Each row spoils a fresh copy, so only one thing is wrong at a time. The unchanged cash
    // proves that a refused message leaves nothing half applied, which holds only while the good
    // message has not yet been handled.
    auto p = good;
    r.spoil(p);
    EXPECT_EQ(HandleMasterTableMessage(p.data(), static_cast<int32_t>(p.size())), 0) << r.what;
    EXPECT_EQ(Masters.GetCash(1), 0) << r.what;
  }
  EXPECT_EQ(HandleMasterTableMessage(good.data(), static_cast<int32_t>(good.size())), 1);
  EXPECT_EQ(Masters.GetCash(1), 4321);
  EXPECT_EQ(MasterRecords[1].controller, CONTROL_COMPUTER);  // kept
  EXPECT_STREQ(NetSeats[0].name, "me");                     // our own seat kept
  EXPECT_EQ(NetSeats[1].startValue, 7);
  // The short form carries a seat and no tables. The flag set belongs to seat 3, named in the
  // body, not to the sender in seat 2.
  const auto ready = MasterTableMessage(1001, 2, 3, nullptr, nullptr);
  SeatReadyFlags[3] = 0;
  EXPECT_EQ(HandleMasterTableMessage(ready.data(), static_cast<int32_t>(ready.size())), 1);
  EXPECT_EQ(SeatReadyFlags[3], 1);
  for (NetSeat& n : NetSeats) n = NetSeat{};
}

}  // namespace
