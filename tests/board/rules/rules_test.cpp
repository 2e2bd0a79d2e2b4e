#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "board/map/board_map.h"
#include "board/rules/rules.h"
#include "board/rules_fixture.h"
#include "board/board_globals.h"
#include "foundation/popup_links.h"

namespace {

using rulestest::BoardRulesTest;

std::set<int32_t> Draws(int32_t (*pick)(int32_t), int32_t arg, int n = 300) {
  std::set<int32_t> seen;
  for (int i = 0; i < n; ++i) seen.insert(pick(arg));
  return seen;
}

TEST_F(BoardRulesTest, WeightedPicksCountOnlyRemainingStock) {
  // Every copy of the only stocked card is held: nothing is left, and the pick is kind 0.
  MethodRecords[5].stock = 2;
  Seat(0, 0).methods[0] = 5;
  Seat(1, 1).methods[3] = 5;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomMethod(), 0);
  // A copy held by an undefined master takes nothing from the stock.
  MasterRecords[1].defined = 0;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomMethod(), 5);

  // Weights 3 and 1 with one copy of 3's kind held: both kinds remain and nothing else.
  WarMethodRecords[2].stock = 3;
  WarMethodRecords[7].stock = 1;
  MasterRecords[0].warMethods[0] = 2;
  std::set<int32_t> war;
  for (int i = 0; i < 300; ++i) war.insert(RandomWarMethod());
  EXPECT_EQ(war, (std::set<int32_t>{2, 7}));

  TrapRecords[4].stock = 1;
  MasterRecords[0].traps[2] = 4;
  TrapRecords[9].stock = 1;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomTrap(), 9);
}

TEST_F(BoardRulesTest, WeaponAndBuildingPicksKeepToTheirTier) {
  WeaponRecords[3] = WeaponRecord{};
  WeaponRecords[3].stock = 2, WeaponRecords[3].tier = 0;
  WeaponRecords[8].stock = 5, WeaponRecords[8].tier = 2;
  WeaponRecords[11].stock = 1, WeaponRecords[11].tier = 1;
  Seat(0, 0);
  General(20, 0).weapon = 11;  // the only copy of weapon 11 is in a general's hand
  EXPECT_EQ(Draws(RandomWeapon, 1), (std::set<int32_t>{3}));
  EXPECT_EQ(Draws(RandomWeapon, -1), (std::set<int32_t>{3, 8}));
  MasterRecords[0].weapons[0] = 3;
  MasterRecords[0].weapons[1] = 3;
  EXPECT_EQ(Draws(RandomWeapon, 0), (std::set<int32_t>{0}));  // tier 0 all held

  BuildingRecords[6].stock = 1, BuildingRecords[6].tier = 3;
  BuildingRecords[12].stock = 4, BuildingRecords[12].tier = 1;
  EXPECT_EQ(Draws(RandomBuilding, 2), (std::set<int32_t>{12}));
  EXPECT_EQ(Draws(RandomBuilding, -1), (std::set<int32_t>{6, 12}));
  MasterRecords[0].blueprints[0] = 6;
  EXPECT_EQ(Draws(RandomBuilding, -1), (std::set<int32_t>{12}));
}

TEST_F(BoardRulesTest, RandomGeneralAndCityKeepToTheOwner) {
  Seat(0, 2);
  General(10, 2).lord = 1;
  General(11, 2);
  General(12, 3);
  GeneralRecords[13] = GeneralRecords[11];
  GeneralRecords[13].place = PLACE_DEAD;  // dead or captured: not active
  std::set<int32_t> withLords, without;
  for (int i = 0; i < 200; ++i) withLords.insert(RandomGeneralOf(2, 1)), without.insert(RandomGeneralOf(2, 0));
  EXPECT_EQ(withLords, (std::set<int32_t>{10, 11}));
  EXPECT_EQ(without, (std::set<int32_t>{11}));
  EXPECT_EQ(RandomGeneralOf(5, 1), -1);

  City(4, 2);
  City(9, 2);
  City(20, 2).exists = 0;
  City(30, 1);
  std::set<int32_t> cities;
  for (int i = 0; i < 200; ++i) cities.insert(RandomCityOf(2));
  EXPECT_EQ(cities, (std::set<int32_t>{4, 9}));
  EXPECT_EQ(RandomCityOf(7), -1);
}

TEST_F(BoardRulesTest, RankingsBreakTiesBySeatAndFallBackToTheCurrentMaster) {
  Seat(0, 4);
  Seat(1, 5);
  Seat(2, 6);
  Seat(3, 7);
  CurrentMaster = 6;
  // Nobody has anything: the current master.
  EXPECT_EQ(MostCashMaster(), 6);
  EXPECT_EQ(MostFameMaster(), 6);
  EXPECT_EQ(MostCitiesMaster(), 6);
  struct Row {
    int32_t cash[4];
    int32_t most, least;
  } rows[] = {
      {{100, 300, 300, 50}, 5, 7},  // equal best: the earlier seat
      {{0, 0, 0, 0}, 6, 6},         // nobody above 0; nobody below the current master
      {{10, 20, 5, 5}, 5, 6},       // the current master is the poorest: he stays (ties never take)
      {{10, 20, 6, 1}, 5, 7},
  };
  for (const Row& r : rows) {
    for (int s = 0; s < 4; ++s) Masters.SetCash(SeatTable[s], r.cash[s]);
    EXPECT_EQ(MostCashMaster(), r.most);
    EXPECT_EQ(LeastCashMaster(), r.least);
  }
  // An eliminated master takes no part.
  Masters.SetCash(7, 0);
  MasterRecords[7].eliminated = 1;
  EXPECT_EQ(LeastCashMaster(), 6);
  Masters.SetSoldiers(4, 9);
  Masters.SetSoldiers(5, 3);
  Masters.SetSoldiers(6, 4);
  EXPECT_EQ(MostSoldiersMaster(), 4);
  EXPECT_EQ(LeastSoldiersMaster(), 5);
  Masters.SetFame(5, 1);
  Masters.SetFame(6, 2);
  EXPECT_EQ(LeastFameMaster(), 4);
  Masters.SetDeposit(6, 1);
  EXPECT_EQ(MostDepositMaster(), 6);
  General(30, 5);
  EXPECT_EQ(MostGeneralsMaster(), 5);
}

TEST_F(BoardRulesTest, CardUseAtItsBoundaries) {
  MethodRecords[3].hpCost = 30;
  MethodRecords[3].minIntelligence = 50;
  MethodRecords[4].exclusive = 1;
  WarMethodRecords[2].hpCost = 10;
  WarMethodRecords[2].exclusive = 1;
  struct Row {
    int32_t hp, intelligence, ownMethod, card;
    int32_t expected;
  } rows[] = {
      {30, 50, -1, 3, 0},  // HP equal to the cost: not enough
      {31, 50, -1, 3, 1},
      {31, 49, -1, 3, 0},  // intelligence one short
      {100, 0, -1, 4, 0},  // exclusive card of another general
      {100, 0, 4, 4, 1},   // his own exclusive card
      {100, 200, -1, 40, 0},  // no such card
  };
  Seat(0, 0);
  for (const Row& r : rows) {
    GeneralRecord& g = General(40, 0);
    NegatedSet(g.hp, r.hp, 100);
    NegatedSet(g.intelligence, r.intelligence, STAT_MAX);
    g.ownMethod = r.ownMethod;
    EXPECT_EQ(CanUseMethod(40, r.card), r.expected) << r.hp << " " << r.intelligence << " " << r.card;
  }
  GeneralRecords[40].ownWarMethod = 2;
  EXPECT_EQ(CanUseWarMethod(40, 2), 1);
  GeneralRecords[40].ownWarMethod = 3;
  EXPECT_EQ(CanUseWarMethod(40, 2), 0);

  InParty(0, 0, 40);
  InParty(0, 2, 41);
  NegatedSet(GeneralRecords[40].intelligence, 10, STAT_MAX);
  NegatedSet(GeneralRecords[41].hp, 5, 100);
  int32_t flags[PARTY_SLOTS];
  MarkMethodUsers(0, 3, flags);
  EXPECT_EQ(std::vector<int32_t>(flags, flags + PARTY_SLOTS), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0}));
  NegatedSet(GeneralRecords[40].intelligence, 60, STAT_MAX);
  MarkMethodUsers(0, 3, flags);
  EXPECT_EQ(std::vector<int32_t>(flags, flags + PARTY_SLOTS), (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0}));
  const int32_t generals[PARTY_SLOTS] = {-1, 40, -1, -1, -1, -1, -1};
  GeneralRecords[40].ownWarMethod = 2;
  MarkWarMethodUsers(2, generals, flags);
  EXPECT_EQ(std::vector<int32_t>(flags, flags + PARTY_SLOTS), (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(BoardRulesTest, ExclusiveUsersTakeTheFirstThreeOwnedGenerals) {
  MethodRecords[6].exclusive = 1;
  MethodRecords[7].exclusive = 0;
  WarMethodRecords[1].exclusive = 1;
  for (int g : {3, 8, 9, 15, 20}) General(g, 1).ownMethod = 6;
  GeneralRecords[8].owner = -1;  // nobody's general: not listed
  General(30, 2).ownMethod = 7;  // the card is not exclusive
  General(31, OWNER_FREE).ownWarMethod = 1;
  ListExclusiveMethodUsers();
  EXPECT_EQ(std::vector<int32_t>(ExclusiveMethodUsers[6], ExclusiveMethodUsers[6] + 3), (std::vector<int32_t>{3, 9, 15}));
  EXPECT_EQ(std::vector<int32_t>(ExclusiveMethodUsers[7], ExclusiveMethodUsers[7] + 3), (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(std::vector<int32_t>(ExclusiveWarMethodUsers[1], ExclusiveWarMethodUsers[1] + 3),
            (std::vector<int32_t>{31, -1, -1}));
  // The cards' popups name them (the board's links, installed by the fixture as by the program).
  struct Case {
    int32_t group, card;
    std::vector<int32_t> users;
  } cases[] = {{0, 6, {3, 9, 15}}, {0, 7, {-1, -1, -1}}, {1, 1, {31, -1, -1}}, {1, WAR_METHOD_COUNT, {-1, -1, -1}},
               {0, -1, {-1, -1, -1}}};
  for (const Case& c : cases) {
    int32_t users[3] = {7, 7, 7};
    PopupLinks.exclusiveUsers(c.group, c.card, users);
    EXPECT_EQ(std::vector<int32_t>(users, users + 3), c.users) << c.group << " " << c.card;
  }
  // The general list of a card in use marks the general the card was played on.
  MethodUseState.value1 = 9;
  EXPECT_EQ(PopupLinks.methodUseGeneral(), 9);
}

TEST_F(BoardRulesTest, TollFallsTenPercentPerSkillNineGeneralAndRisesHalfWhileBoosted) {
  Seat(0, 0);
  City(5, 1);
  NegatedSet(CityRecords[5].development, 10000, DEVELOPMENT_MAX);
  const int64_t base = static_cast<int64_t>(Cities.GetToll(5)) + Cities.GetTollBonus(5);
  ASSERT_GT(base, 0);
  struct Row {
    int skilled;
    int32_t boostDays;
    int64_t percent;
  } rows[] = {{0, 0, 100}, {1, 0, 90}, {2, 0, 80}, {3, 0, 70}, {0, 4, 150}, {3, 1, 120}};
  for (const Row& r : rows) {
    for (int k = 0; k < PARTY_SLOTS; ++k) MasterRecords[0].party[k] = -1;
    for (int k = 0; k < r.skilled; ++k) {
      InParty(0, k + 1, 50 + k);
      GeneralRecords[50 + k].specialSkill = 9;
    }
    InParty(0, 5, 60);  // another skill does nothing
    GeneralRecords[60].specialSkill = 3;
    MasterRecords[0].tollBoostDays = r.boostDays;
    EXPECT_EQ(ComputeToll(0, 5), base * r.percent / 100) << r.skilled << " " << r.boostDays;
  }
  // A skill-9 general below his skill level has not unlocked it yet.
  for (int k = 0; k < PARTY_SLOTS; ++k) MasterRecords[0].party[k] = -1;
  MasterRecords[0].tollBoostDays = 0;
  InParty(0, 1, 50);
  GeneralRecords[50].skillLevel = 5;
  EXPECT_EQ(ComputeToll(0, 5), base);
}

TEST_F(BoardRulesTest, TroopBlocksAlwaysSumToTenAndNeverDivideByZero) {
  Seat(0, 0);
  General(70, 0);
  const int32_t skills[] = {0, 1, 50, 120, 200};
  for (int net = 0; net <= 1; ++net) {
    NetGameFlag = net;
    for (int kind = 0; kind < 3; ++kind) {
      City(8, 1);
      CitySiteRecords[8].cityType = kind;
      for (int32_t a : skills)
        for (int32_t b : skills)
          for (int32_t c : skills) {
            NegatedSet(GeneralRecords[70].troopSkill[0], a, STAT_MAX);
            NegatedSet(GeneralRecords[70].troopSkill[1], b, STAT_MAX);
            NegatedSet(GeneralRecords[70].troopSkill[2], c, STAT_MAX);
            int32_t blocks[3] = {-9, -9, -9};
            SplitTroopKinds(70, 123, 8, blocks);
            EXPECT_EQ(blocks[0] + blocks[1] + blocks[2], 10);
            for (int32_t v : blocks) {
              EXPECT_GE(v, 0);
              EXPECT_LE(v, 10);
            }
          }
    }
  }
  // Skill 50 in the city's kind: the cube root share is 353 / 120 = 2 rest 113. A network game never
  // rounds up; otherwise it rounds up 113 times in 120.
  CitySiteRecords[8].cityType = 1;
  NegatedSet(GeneralRecords[70].troopSkill[0], 30, STAT_MAX);
  NegatedSet(GeneralRecords[70].troopSkill[1], 50, STAT_MAX);
  NegatedSet(GeneralRecords[70].troopSkill[2], 10, STAT_MAX);
  NetGameFlag = 1;
  int32_t blocks[3];
  SplitTroopKinds(70, 0, 8, blocks);
  EXPECT_EQ(blocks[1], 2);
  EXPECT_EQ(blocks[0], 30 * 8 / 40);  // the first other kind by its share of the two other skills
  EXPECT_EQ(blocks[2], 10 - 2 - 6);
  // No skill in either other kind: the rest is shared evenly, the lower kind taking the odd block
  // (skill 50 in kind 2 gives 2 blocks there, 8 shared; skill 100 in kind 0 gives 8, 2 shared; skill
  // 60 in kind 1 gives 3, and kind 0 gets 4 of the other 7).
  const struct {
    int kind;
    int32_t skill;
    int32_t expected[3];
  } even[] = {{2, 50, {4, 4, 2}}, {0, 100, {8, 1, 1}}, {1, 60, {4, 3, 3}}};
  for (const auto& e : even) {
    CitySiteRecords[8].cityType = e.kind;
    for (int k = 0; k < 3; ++k) NegatedSet(GeneralRecords[70].troopSkill[k], k == e.kind ? e.skill : 0, STAT_MAX);
    SplitTroopKinds(70, 0, 8, blocks);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(blocks[k], e.expected[k]) << e.kind << " " << k;
  }
  CitySiteRecords[8].cityType = 1;
  NegatedSet(GeneralRecords[70].troopSkill[0], 30, STAT_MAX);
  NegatedSet(GeneralRecords[70].troopSkill[1], 50, STAT_MAX);
  NegatedSet(GeneralRecords[70].troopSkill[2], 10, STAT_MAX);
  NetGameFlag = 0;
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    SplitTroopKinds(70, 0, 8, blocks);
    seen.insert(blocks[1]);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{2, 3}));
}

TEST_F(BoardRulesTest, BattlesAreShownByTheOptionsButNeverBetweenTwoComputersOnline) {
  Seat(0, 0, CONTROL_LOCAL);
  Seat(1, 1, CONTROL_COMPUTER);
  Seat(2, 2, CONTROL_COMPUTER);
  struct Row {
    int net, human, computer, a, b, expected;
  } rows[] = {
      {1, 1, 1, 1, 2, 0}, {1, 0, 0, 0, 1, 1}, {0, 1, 0, 1, 2, 0}, {0, 0, 1, 1, 2, 1},
      {0, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 1, 1}, {0, 2, 2, 1, 0, 1},
  };
  for (const Row& r : rows) {
    NetGameFlag = r.net;
    GameState.humanBattles = r.human;
    GameState.computerBattles = r.computer;
    EXPECT_EQ(MayFight(r.a, r.b), r.expected) << r.net << r.human << r.computer << r.a << r.b;
  }
}

TEST_F(BoardRulesTest, FollowerWithTheHighestAffinityTiesToTheLowerSlot) {
  Seat(0, 3);
  EXPECT_EQ(BestAffinityFollower(3), -1);
  InParty(3, 0, 80);  // the master's own general is never a follower
  GeneralRecords[80].affinity[3] = 3;
  EXPECT_EQ(BestAffinityFollower(3), -1);
  InParty(3, 2, 81);
  InParty(3, 4, 82);
  InParty(3, 5, 83);
  GeneralRecords[81].affinity[3] = 1;
  GeneralRecords[82].affinity[3] = 2;
  GeneralRecords[83].affinity[3] = 2;
  EXPECT_EQ(BestAffinityFollower(3), 82);
  // Masters above 6 have no affinity bytes: everyone reads as 2 and the lowest slot wins.
  Seat(1, 9);
  InParty(9, 3, 90);
  InParty(9, 6, 91);
  EXPECT_EQ(BestAffinityFollower(9), 90);
}

TEST_F(BoardRulesTest, CountsTestsAndTheBankSquare) {
  City(1, -1);
  City(2, 3);
  City(3, -1).exists = 0;
  EXPECT_EQ(CountFreeCities(), 1);
  EXPECT_EQ(CountExistingCities(), 2);
  EXPECT_EQ(AnyTrapAvailable(), 0);
  TrapRecords[23].stock = 1;
  EXPECT_EQ(AnyTrapAvailable(), 1);
  EXPECT_EQ(AnyWeaponAvailable(), 0);
  EXPECT_EQ(AnyBuildingAvailable(), 0);
  Seat(1, 4).cell = 17;
  Seat(2, 5).cell = 17;
  Seat(3, 6).cell = 17;
  MasterRecords[4].eliminated = 1;
  EXPECT_EQ(MasterOnCell(17), 5);
  EXPECT_EQ(MasterOnCell(18), -1);
  Seat(0, 0, CONTROL_REMOTE);
  EXPECT_EQ(IsLocalHuman(0), 1);
  NetGameFlag = 1;
  EXPECT_EQ(IsLocalHuman(0), 0);
  MasterRecords[0].controller = CONTROL_COMPUTER;
  NetGameFlag = 0;
  EXPECT_EQ(IsLocalHuman(0), 0);

  // No map: no bank. A bank anywhere on the grid turns the bank event on; none turns it off.
  CheckCellKind10();
  EXPECT_EQ(BankEventAvailable, 0);
  std::vector<CellState> cells(32);
  for (CellState& c : cells) c.kind = kCellPlain;
  const MapHeader saved = BoardMap;
  BoardMap.width = 8;
  BoardMap.height = 4;
  CellStates = cells.data();
  cells[31].kind = 10;
  CheckCellKind10();
  EXPECT_EQ(BankEventAvailable, 1);
  cells[31].kind = 11;
  CheckCellKind10();
  EXPECT_EQ(BankEventAvailable, 0);
  CellStates = nullptr;
  BoardMap = saved;
}

}  // namespace
