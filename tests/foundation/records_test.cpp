// Record accessors: negated storage, clamps, lists, sorts, worth, the city economy and garrisons.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "foundation/game_links.h"
#include "foundation/record_tables.h"

namespace {

// The record tables are global, so SetUp empties them before each test. Many quantities are stored
// negated: a word of -50 means 50, so a test that looks into a record must expect the sign, while
// the accessors return the plain value.
class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameLinks();
    std::memset(MasterRecords, 0, sizeof MasterRecords);
    std::memset(GeneralRecords, 0, sizeof GeneralRecords);
    std::memset(CityRecords, 0, sizeof CityRecords);
    std::memset(CitySiteRecords, 0, sizeof CitySiteRecords);
    std::memset(WeaponRecords, 0, sizeof WeaponRecords);
    std::memset(BuildingPictureRecords, 0, sizeof BuildingPictureRecords);
    std::memset(BuildingRecords, 0, sizeof BuildingRecords);
    std::memset(BuildingRuleRecords, 0, sizeof BuildingRuleRecords);
    // Has to follow the zeroing, which would turn these marks back into 0. An empty slot is -1
    // because 0 is a valid number.
    for (auto& m : MasterRecords) {
      std::fill(std::begin(m.party), std::end(m.party), -1);
      std::fill(std::begin(m.methods), std::end(m.methods), -1);
      std::fill(std::begin(m.warMethods), std::end(m.warMethods), -1);
      std::fill(std::begin(m.traps), std::end(m.traps), -1);
      std::fill(std::begin(m.weapons), std::end(m.weapons), -1);
      std::fill(std::begin(m.blueprints), std::end(m.blueprints), -1);
    }
    for (auto& g : GeneralRecords) {
      g.owner = -1;
      // A general's place is -1 in the party, -2 in the reserve, and otherwise the number of the
      // city he is stationed in.
      g.place = -2;
      g.weapon = -1;
      g.specialSkill = -1;
      g.level = 1;
    }
    for (auto& c : CityRecords) {
      c.owner = -1;
      std::fill(std::begin(c.buildings), std::end(c.buildings), -1);
      std::fill(std::begin(c.garrison), std::end(c.garrison), -1);
    }
  }
  // Tests hang their own functions into the global links; left in place, they would answer for
  // tests that run later in the same program.
  void TearDown() override { ResetGameLinks(); }

  static void Master(int m, int inPlay = 1) {
    MasterRecords[m].defined = 1;
    MasterRecords[m].inPlay = inPlay;
  }
  // Takes the plain force and stores it negated. The general's own record is all it writes: a test
  // that wants him in a party or garrison list must fill that slot too. skillLevel 1 meets the
  // starting level 1, so a skill works at once.
  static void General(int g, int owner, int place, int force = 50, int skill = -1) {
    GeneralRecords[g].owner = owner;
    GeneralRecords[g].place = place;
    GeneralRecords[g].force = -force;
    GeneralRecords[g].specialSkill = skill;
    GeneralRecords[g].skillLevel = 1;
    GeneralRecords[g].maxHp = -100;
    GeneralRecords[g].hp = -100;
  }
  // development / 5 is the highest cap that GetGarrisonCap lets stand: 10000 gives 2000. The cap
  // is stored positive, unlike development.
  static void City(int c, int owner, int development) {
    CityRecords[c].exists = 1;
    CityRecords[c].owner = owner;
    CityRecords[c].development = -development;
    CityRecords[c].garrisonCap = development / 5;
    CitySiteRecords[c].slotCount = 3;
  }
};

// ---- Negated storage ---------------------------------------------------------------------------

TEST_F(Records, NegatedFieldsClampAndRepair) {
  // stored is the raw word, delta the plain change, read what the accessor returns and word what
  // the record holds afterwards. In the first case 9999990 + 100 = 10000090 is cut to 9999999 and
  // stored negated.
  struct Case {
    int32_t stored, delta, read, word;
  } cases[] = {
      {-9999990, 100, 9999999, -9999999},  // add above the maximum
      {-9999990, -20000000, 0, 0},         // below zero
      {1500, 0, 1500, -1500},              // a positive word reads the same and is repaired
      {INT32_MIN, 0, 0, 0},                // no absolute value in 32 bits: reads 0
      {-12000000, 0, 9999999, -9999999},   // stored above the maximum reads the maximum
  };
  for (const Case& c : cases) {
    MasterRecords[0].cash = c.stored;
    Masters.AddCash(0, c.delta);
    EXPECT_EQ(Masters.GetCash(0), c.read) << c.stored << " + " << c.delta;
    EXPECT_EQ(MasterRecords[0].cash, c.word);
  }
  Masters.SetCash(0, -5);
  EXPECT_EQ(MasterRecords[0].cash, 0);
  Masters.SetFame(0, 5000);
  EXPECT_EQ(MasterRecords[0].fame, -999);
  MasterRecords[0].luck = -10;
  Masters.AddLuck(0, -30);
  EXPECT_EQ(Masters.GetLuck(0), 0);
  MasterRecords[0].luck = -80;
  Masters.AddLuck(0, 50);
  EXPECT_EQ(Masters.GetLuck(0), 100);
}

TEST_F(Records, GetLeavesAValidWordAlone) {
  MasterRecords[3].soldiers = -4321;
  EXPECT_EQ(Masters.GetSoldiers(3), 4321);
  EXPECT_EQ(MasterRecords[3].soldiers, -4321);
  MasterRecords[3].soldiers = 0;
  EXPECT_EQ(Masters.GetSoldiers(3), 0);
}

// A working skill-6 general in the party adds 10 at read time: 95 + 20 is capped at 100. Storing
// the sum would add the bonus again with each read, so the record keeps 95. Later general 11 needs
// level 5 but has level 1, so 50 + 10 = 60.
TEST_F(Records, LuckCountsSkilledPartyButStoresOnlyItsOwnPart) {
  Master(0);
  MasterRecords[0].luck = -95;
  General(10, 0, -1, 50, 6);
  General(11, 0, -1, 50, 6);
  MasterRecords[0].party[0] = 10;
  MasterRecords[0].party[1] = 11;
  EXPECT_EQ(Masters.GetLuck(0), 100);
  EXPECT_EQ(MasterRecords[0].luck, -95);
  GeneralRecords[11].skillLevel = 5;  // skill not yet working
  MasterRecords[0].luck = -50;
  EXPECT_EQ(Masters.GetLuck(0), 60);
}

// ---- Lists -------------------------------------------------------------------------------------

TEST_F(Records, ListsPackAndReportAdds) {
  int32_t* m = MasterRecords[0].methods;
  for (int i = 0; i < 10; ++i) m[i] = i + 20;
  std::vector<int32_t> before(m, m + 10);
  EXPECT_EQ(Masters.AddMethod(0, 3), 0);
  EXPECT_EQ(std::vector<int32_t>(m, m + 10), before);

  int32_t start[10] = {5, 9, 2, 7, -1, -1, -1, -1, -1, -1};
  std::memcpy(m, start, sizeof start);
  Masters.RemoveMethodAt(0, 3);
  EXPECT_EQ(std::vector<int32_t>(m, m + 4), (std::vector<int32_t>{5, 9, 2, -1}));
  Masters.RemoveMethodAt(0, 0);
  EXPECT_EQ(std::vector<int32_t>(m, m + 3), (std::vector<int32_t>{9, 2, -1}));

  // The count itself packs a gap away, so counting can change slot numbers: 6 moves from slot 2 to
  // slot 1. An index kept from before a count may point at another entry.
  int32_t gaps[10] = {4, -1, 6, -1, -1, -1, -1, -1, -1, -1};
  std::memcpy(m, gaps, sizeof gaps);
  EXPECT_EQ(Masters.CountMethods(0), 2);
  EXPECT_EQ(std::vector<int32_t>(m, m + 3), (std::vector<int32_t>{4, 6, -1}));
  EXPECT_EQ(Masters.AddMethod(0, 8), 1);
  EXPECT_EQ(m[2], 8);
  EXPECT_EQ(Masters.FindMethod(0, 6), 1);
  EXPECT_EQ(Masters.FindMethod(0, 33), -1);

  Masters.AddTrap(0, 4);
  Masters.AddTrap(0, 7);
  // The same trap may be held twice. Removing by kind takes the first one found, so 4, 7, 4
  // becomes 7, 4.
  Masters.AddTrap(0, 4);
  Masters.RemoveTrap(0, 4);
  EXPECT_EQ(std::vector<int32_t>(MasterRecords[0].traps, MasterRecords[0].traps + 3), (std::vector<int32_t>{7, 4, -1}));
  Masters.RemoveTrap(0, 11);  // not held: nothing changes
  EXPECT_EQ(Masters.CountTraps(0), 2);
}

// The party has seven places. The eighth general still gets owner 1 but goes to the reserve. With
// 0 as the last argument GetParty leaves out general 0, answers 6 and marks the unused seventh
// slot with -1.
TEST_F(Records, AddGeneralFillsThePartyThenTheReserve) {
  Master(1);
  for (int g = 0; g < 7; ++g) Masters.AddGeneral(1, g);
  EXPECT_EQ(Masters.CountParty(1), 7);
  EXPECT_EQ(GeneralRecords[6].place, -1);
  Masters.AddGeneral(1, 7);
  EXPECT_EQ(GeneralRecords[7].place, -2);
  EXPECT_EQ(GeneralRecords[7].owner, 1);
  int32_t out[7];
  EXPECT_EQ(Masters.GetParty(1, out, 0), 6);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[6], -1);
}

TEST_F(Records, RelationsClampAndIgnoreMastersOutOfPlayOrRange) {
  Master(0);
  Master(1);
  Master(2, 0);
  MasterRecords[0].relations[1] = 95;
  Masters.AddRelation(0, 1, 20);
  EXPECT_EQ(MasterRecords[0].relations[1], 100);
  MasterRecords[0].relations[1] = 5;
  Masters.AddRelation(0, 1, -20);
  EXPECT_EQ(MasterRecords[0].relations[1], 0);
  MasterRecords[0].relations[2] = 40;
  Masters.AddRelation(0, 2, 10);
  EXPECT_EQ(MasterRecords[0].relations[2], 40);
  // Master 9 is put in play so that the range check alone has to stop the write. Reading a
  // relation to him gives 50.
  Master(9);
  MasterRecords[0].walkTarget = -1;
  Masters.AddRelation(0, 9, 10);  // no slot past master 6: the following fields stay
  EXPECT_EQ(MasterRecords[0].walkTarget, -1);
  EXPECT_EQ(Masters.GetRelation(0, 9), 50);
}

// Doubled dice do not work while the master's cell carries influence 33, unless immunityDays is
// above 0. The installed function reports that influence for cell 77 alone, so moving to 78 brings
// them back with the flag untouched.
TEST_F(Records, DoubleDiceYieldsToInfluence33UnlessImmune) {
  GameLinks.cellHasInfluence = [](int32_t cell, int32_t kind) { return cell == 77 && kind == 33 ? 1 : 0; };
  MasterRecords[0].doubleDice = 1;
  MasterRecords[0].cell = 77;
  EXPECT_EQ(Masters.HasDoubleDice(0), 0);
  MasterRecords[0].immunityDays = 2;
  EXPECT_EQ(Masters.HasDoubleDice(0), 1);
  MasterRecords[0].immunityDays = 0;
  MasterRecords[0].cell = 78;
  EXPECT_EQ(Masters.HasDoubleDice(0), 1);
  MasterRecords[0].doubleDice = 0;
  EXPECT_EQ(Masters.HasDoubleDice(0), 0);
}

TEST_F(Records, MasterQueries) {
  Master(0);
  MasterRecords[0].controller = 0;
  EXPECT_EQ(Masters.IsComputer(0), 0);
  MasterRecords[0].controller = 3;
  EXPECT_EQ(Masters.IsComputer(0), 1);
  MasterRecords[0].controller = 0;
  MasterRecords[0].inPlay = 0;
  EXPECT_EQ(Masters.IsComputer(0), 1);
  MasterRecords[0].inPlay = 1;

  // Generals: 0 his lord in the party, 1 armed in the party at 30% HP, 2 in the reserve, 3 in a city.
  General(0, 0, -1);
  GeneralRecords[0].lord = 1;
  General(1, 0, -1);
  GeneralRecords[1].weapon = 5;
  GeneralRecords[1].hp = -30;
  General(2, 0, -2);
  General(3, 0, 7);
  General(4, 1, -2);
  MasterRecords[0].party[0] = 0;
  MasterRecords[0].party[1] = 1;
  // The second argument decides on the lord: with 1 all four of master 0's generals count, with 0
  // the lord is left out. General 4 belongs to master 1.
  EXPECT_EQ(Masters.CountGenerals(0, 1), 4);
  EXPECT_EQ(Masters.CountGenerals(0, 0), 3);
  int32_t reserve[GENERAL_COUNT];
  EXPECT_EQ(Masters.ListReserveGenerals(0, reserve), 1);
  EXPECT_EQ(reserve[0], 2);
  // The last argument picks the side of the limit: 0 takes those below 50%, here general 1 at 30%,
  // and 1 finds general 0 at 100%.
  EXPECT_EQ(Masters.CountPartyByHp(0, 50, 0), 1);
  EXPECT_EQ(Masters.CountPartyByHp(0, 50, 1), 1);
  EXPECT_EQ(Masters.CountPartyByHp(0, 100, 0), 1);  // 100% is not below 100
  // Armed generals are counted in the party alone, unarmed ones wherever they are: 0, 2 and 3.
  EXPECT_EQ(Masters.CountArmedPartyGenerals(0), 1);
  EXPECT_EQ(Masters.CountUnarmedGenerals(0), 3);
  Masters.AddWeapon(0, 9);
  EXPECT_EQ(Masters.CountWeaponsOwned(0), 2);

  // Cities 7 and 8 are his; only the first slot-count slots count.
  City(7, 0, 10000);
  City(8, 0, 10000);
  City(9, 1, 10000);
  CitySiteRecords[8].slotCount = 1;
  int32_t b7[] = {4, 5, -1}, b8[] = {4, 4, 4}, b9[] = {4, 4, 4};
  std::memcpy(CityRecords[7].buildings, b7, sizeof b7);
  std::memcpy(CityRecords[8].buildings, b8, sizeof b8);
  std::memcpy(CityRecords[9].buildings, b9, sizeof b9);
  // City 8 lists three buildings of kind 4 but has one slot, so kind 4 gives 1 + 1 = 2. With -1
  // any kind counts: two in city 7 and one in city 8. The empty slot in city 7 adds nothing.
  EXPECT_EQ(Masters.CountBuildingsOwned(0, 4), 2);
  EXPECT_EQ(Masters.CountBuildingsOwned(0, -1), 3);
  Cities.SetCitySoldiers(7, 300);
  Cities.SetCitySoldiers(9, 300);
  MasterRecords[0].soldiers = -1000;
  EXPECT_EQ(Masters.GetTotalSoldiers(0), 1300);
  int32_t cities[CITY_COUNT];
  EXPECT_EQ(Masters.ListCities(0, cities), 2);
  EXPECT_EQ(cities[1], 8);

  // Blueprints by tier and by group.
  BuildingRecords[1].tier = 1;
  BuildingRecords[2].tier = 3;
  BuildingRuleRecords[1].group = 6;
  BuildingRuleRecords[2].group = 6;
  BuildingRuleRecords[3].group = 2;
  Masters.AddBlueprint(0, 1);
  Masters.AddBlueprint(0, 2);
  EXPECT_EQ(Masters.CountBlueprintsUpTo(0, 2), 1);
  EXPECT_EQ(Masters.CountBlueprintsUpTo(0, -1), 2);
  // The second argument is a building, not a group: building 2 is in group 6, as are both
  // blueprints held. Building 3 is in group 2, of which none is held.
  EXPECT_EQ(Masters.CountBlueprintsInGroup(0, 2), 2);
  EXPECT_EQ(Masters.CountBlueprintsInGroup(0, 3), 0);
}

// ---- Sorting -----------------------------------------------------------------------------------

TEST_F(Records, ExchangeSortKeepsItsOwnTieOrder) {
  // A later entry that beats the current slot is swapped in at once, and an equal one is not. The
  // list 0, 1, 2, 3 becomes 1, 0, 2, 3 and then, for the second slot, 1, 3, 2, 0.
  int32_t cash[] = {5, 7, 5, 7};
  for (int m = 0; m < 4; ++m) MasterRecords[m].cash = -cash[m];
  int32_t list[] = {0, 1, 2, 3};
  Masters.SortMastersByKey(list, 4, 0);
  // Not a stable sort: the exchange leaves the two fives as 2, 0.
  EXPECT_EQ(std::vector<int32_t>(list, list + 4), (std::vector<int32_t>{1, 3, 2, 0}));

  int32_t force[] = {30, 10, 30, 10};
  for (int g = 0; g < 4; ++g) General(g, 0, -1, force[g]);
  int32_t up[] = {0, 1, 2, 3};
  Generals.SortGeneralsByKey(up, 4, 5, 0);
  EXPECT_EQ(std::vector<int32_t>(up, up + 4), (std::vector<int32_t>{1, 3, 2, 0}));
  int32_t down[] = {0, 1, 2, 3};
  Generals.SortGeneralsByKey(down, 4, 5, 1);
  EXPECT_EQ(std::vector<int32_t>(down, down + 4), (std::vector<int32_t>{0, 2, 1, 3}));
}

// 190 + 30 would be 220, but the value with the weapon is cut to 200 and so equals general 1's.
// The stored 190 stays, as the read without the weapon shows.
TEST_F(Records, WeaponBonusEntersSortKeysCapped) {
  General(0, 0, -1, 190);
  General(1, 0, -1, 200);
  WeaponRecords[3].forceBonus = 30;
  GeneralRecords[0].weapon = 3;
  int32_t list[] = {1, 0};
  Generals.SortGeneralsByKey(list, 2, 5, 1);  // both read 200 with the weapon: no swap
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(Generals.GetForce(0, 1), 200);
  EXPECT_EQ(Generals.GetForce(0, 0), 190);
}

// ---- Worth -------------------------------------------------------------------------------------

TEST_F(Records, MasterWorthBothModes) {
  Master(2);
  MasterRecords[2].cash = -3000;
  MasterRecords[2].soldiers = -1200;
  MasterRecords[2].fame = -7;
  MasterRecords[2].bankDeposit = -500;
  City(4, 2, 10000);
  City(9, 2, 10000);
  CityRecords[4].soldiers = -100;
  for (int g = 0; g < 5; ++g) {
    General(g, 2, g < 3 ? -1 : -2);
    // Levels 1 to 5 add up to the 15 in the second sum below. The 1300 there is 1200 with the
    // master plus 100 in city 4, and 20000 is the development of both cities. The division drops
    // the remainder: 28815 / 50 = 576.
    GeneralRecords[g].level = g + 1;
  }
  MasterRecords[2].party[0] = 0;
  MasterRecords[2].party[1] = 1;
  MasterRecords[2].party[2] = 2;
  // 2 x 500 + 3 x 200 + (5 - 3) x 100 + 3000 / 30 + 1200 / 12 + 7 x 10
  EXPECT_EQ(Masters.MasterWorth(2, 1), 1000 + 600 + 200 + 100 + 100 + 70);
  // (3000 + 500 + 1400 + 3 x 1300 + 15 + 20000) / 50
  EXPECT_EQ(Masters.MasterWorth(2, 0), (3000 + 500 + 1400 + 3900 + 15 + 20000) / 50);
  MasterRecords[2].eliminated = 1;  // his generals no longer count
  EXPECT_EQ(Masters.CountGenerals(2, 1), 0);
}

// ---- Generals ----------------------------------------------------------------------------------

TEST_F(Records, ExperienceRaisesOneLevelAtATime) {
  // A level takes 10 x level points, and they are used up: 25 + 10 = 35 at level 3 leaves 5 at
  // level 4. A gain of 100 leaves 95, more than the 40 needed next, yet one call raises one level.
  // At level 10 the points stop at 100 and the answer is 0.
  struct Case {
    int32_t level, experience, gain, result, newLevel, newExperience;
  } cases[] = {
      {3, 25, 10, 1, 4, 5},
      {3, 25, 100, 1, 4, 95},
      {3, 5, 10, 0, 3, 15},
      {10, 90, 500, 0, 10, 100},
      {9, 89, 1, 1, 10, 0},
  };
  for (const Case& c : cases) {
    GeneralRecords[0].level = c.level;
    GeneralRecords[0].experience = -c.experience;
    EXPECT_EQ(Generals.AddGeneralExperience(0, c.gain), c.result);
    EXPECT_EQ(GeneralRecords[0].level, c.newLevel);
    EXPECT_EQ(Generals.GetExperience(0), c.newExperience);
  }
}

TEST_F(Records, ExperienceSkillsAndJoinedGames) {
  Master(0);
  General(0, 0, -1, 50, 1);
  // At level 5 the next step needs 50 points, so the gain stays visible as points; at the
  // fixture's level 1 it would already raise the level.
  GeneralRecords[0].level = 5;
  Generals.AddGeneralExperience(0, 10);  // skill 1 doubles
  EXPECT_EQ(Generals.GetExperience(0), 20);
  General(1, 0, -1, 50, 34);
  General(2, 0, -1);
  GeneralRecords[2].level = 5;
  MasterRecords[0].party[0] = 1;
  MasterRecords[0].party[1] = 2;
  Generals.AddGeneralExperience(2, 12);  // a skill-34 companion adds a fifth
  EXPECT_EQ(Generals.GetExperience(2), 14);
  GameLinks.netGame = [] { return 1; };
  EXPECT_EQ(Generals.AddGeneralExperience(2, 100), 0);
  EXPECT_EQ(Generals.GetExperience(2), 14);
}

TEST_F(Records, HpFollowsItsMaximum) {
  General(0, 0, -1);
  GeneralRecords[0].maxHp = -150;
  GeneralRecords[0].hp = -180;
  EXPECT_EQ(Generals.GetHp(0, 0), 150);
  // He carries no weapon, so nothing allows more than 150 and the read cuts the stored word too.
  EXPECT_EQ(GeneralRecords[0].hp, -150);
  GeneralRecords[0].maxHp = -190;
  WeaponRecords[2].hpBonus = 30;
  GeneralRecords[0].weapon = 2;
  EXPECT_EQ(Generals.GetMaxHp(0, 1), 200);
  Generals.SetHp(0, 500, 1);
  EXPECT_EQ(Generals.GetHp(0, 1), 200);
  EXPECT_EQ(Generals.GetHpPercent(0, 1), 100);
  GeneralRecords[0].maxHp = 0;
  EXPECT_EQ(Generals.GetHpPercent(0, 0), 0);
}

// HP above the bare maximum that the weapon allows: reading without the weapon sees the bare
// maximum and keeps them; a value above every maximum is still cut.
TEST_F(Records, ReadingHpWithoutTheWeaponKeepsWhatTheWeaponAllows) {
  General(0, 0, -1);
  WeaponRecords[2].hpBonus = 30;
  GeneralRecords[0].weapon = 2;
  GeneralRecords[0].maxHp = -150;
  // With the weapon the limit is 150 + 30 = 180, so 170 is valid and must survive a read that
  // shows 150. The 195 further down is above even that, and the word is cut to 180, not to 150.
  GeneralRecords[0].hp = -170;
  EXPECT_EQ(Generals.GetHp(0, 0), 150);
  EXPECT_EQ(Generals.GetHpPercent(0, 0), 100);
  EXPECT_EQ(GeneralRecords[0].hp, -170);
  EXPECT_EQ(Generals.GetHp(0, 1), 170);
  GeneralRecords[0].hp = -195;
  EXPECT_EQ(Generals.GetHp(0, 0), 150);
  EXPECT_EQ(GeneralRecords[0].hp, -180);
}

TEST_F(Records, StatAdditionsClampAtBothEnds) {
  General(0, 0, -1, 20);
  Generals.AddForce(0, -50);
  EXPECT_EQ(Generals.GetForce(0, 0), 0);
  EXPECT_EQ(GeneralRecords[0].force, 0);
  Generals.AddForce(0, 250);
  EXPECT_EQ(Generals.GetForce(0, 0), 200);
  GeneralRecords[0].troopSkill[1] = -10;
  Generals.AddTroopSkill(0, -20, 1);
  EXPECT_EQ(Generals.GetTroopSkill(0, 1, 0), 0);
  GeneralRecords[0].troopSpare[0] = 7;
  Generals.AddTroopSkill(0, 5, 3);  // no such kind: nothing changes
  EXPECT_EQ(GeneralRecords[0].troopSpare[0], 7);
}

// The skill answers -1 until the level reaches skillLevel: 4 against 5 gives none, 5 gives 12. An
// eliminated owner makes the general inactive without a change to the general's own record.
// Affinity index 7 answers 2 although nothing stored a 2, so that is a default.
TEST_F(Records, SpecialSkillActiveAndAffinity) {
  Master(0);
  General(0, 0, 5, 50, 12);
  GeneralRecords[0].level = 4;
  GeneralRecords[0].skillLevel = 5;
  EXPECT_EQ(Generals.GetSpecialSkill(0), -1);
  GeneralRecords[0].level = 5;
  EXPECT_EQ(Generals.GetSpecialSkill(0), 12);
  EXPECT_EQ(Generals.IsActiveGeneral(0), 1);
  MasterRecords[0].eliminated = 1;
  EXPECT_EQ(Generals.IsActiveGeneral(0), 0);
  GeneralRecords[0].affinity[6] = 3;
  EXPECT_EQ(Generals.GetAffinity(0, 6), 3);
  EXPECT_EQ(Generals.GetAffinity(0, 7), 2);
}

// ---- Cities ------------------------------------------------------------------------------------

TEST_F(Records, LevelAndDefenceAtTheirBoundaries) {
  City(0, 0, 0);
  struct Case {
    int32_t development, level, maxDefence;
  } cases[] = {{0, 0, 50}, {19999, 0, 50}, {20000, 1, 100}, {49999, 1, 100},
               {50000, 2, 150}, {79999, 2, 150}, {80000, 3, 200}, {100000, 3, 200}};
  // UpdateCityLevel answers one more than the level it stores: 20000 stores 1 and answers 2. The
  // maximum defence rises with the stored level as 50 x (level + 1).
  for (const Case& c : cases) {
    Cities.SetDevelopment(0, c.development);
    EXPECT_EQ(Cities.UpdateCityLevel(0), c.level + 1) << c.development;
    EXPECT_EQ(CityRecords[0].level, c.level);
    EXPECT_EQ(Cities.GetMaxDefence(0), c.maxDefence);
  }
  Cities.SetDevelopment(0, 50000);
  // Kind 4 is passed over, so kind 10 behind it gives 250. With 9 in front the answer is 200,
  // though 10 is still listed. AddDefence then stops at this city's own 200.
  CitySiteRecords[0].influenceCount = 2;
  CitySiteRecords[0].influenceKind[0] = 4;
  CitySiteRecords[0].influenceKind[1] = 10;
  EXPECT_EQ(Cities.GetMaxDefence(0), 250);
  CitySiteRecords[0].influenceKind[0] = 9;  // the first of kinds 9 and 10 decides
  EXPECT_EQ(Cities.GetMaxDefence(0), 200);
  Cities.AddDefence(0, 1000);
  EXPECT_EQ(Cities.GetDefence(0), 200);
  Cities.AddDevelopment(0, 500000);
  EXPECT_EQ(Cities.GetDevelopment(0), 100000);
}

TEST_F(Records, GarrisonCapAndSoldiers) {
  City(0, 1, 5000);
  // The cap cannot exceed development / 5 = 1000, so the stored 2000 is cut, and the soldiers with
  // it: 1500 becomes 1000. Both reads write the cut value back.
  CityRecords[0].garrisonCap = 2000;
  CityRecords[0].soldiers = -1500;
  EXPECT_EQ(Cities.GetGarrisonCap(0), 1000);
  EXPECT_EQ(CityRecords[0].garrisonCap, 1000);
  EXPECT_EQ(Cities.GetCitySoldiers(0), 1000);
  EXPECT_EQ(CityRecords[0].soldiers, -1000);
  Cities.SetCitySoldiers(0, 300);
  Cities.AddCitySoldiers(0, -500);
  EXPECT_EQ(Cities.GetCitySoldiers(0), 0);
  Cities.AddCitySoldiers(0, 5000);
  EXPECT_EQ(Cities.GetCitySoldiers(0), 1000);
  CityRecords[0].owner = -1;
  CityRecords[0].soldiers = -700;
  EXPECT_EQ(Cities.GetCitySoldiers(0), 0);
  EXPECT_EQ(CityRecords[0].soldiers, -700);  // nothing written for a city without owner
}

TEST_F(Records, RevenueAndTollFormulas) {
  City(0, 0, 100000);
  Cities.SetCitySoldiers(0, 10000);
  EXPECT_EQ(Cities.GetRevenue(0), 2400);  // 3000 - 10000 x 800 / 10 x 6 / 8000
  GameLinks.netGame = [] { return 1; };
  GameLinks.dayCounter = [] { return 45; };
  City(1, 0, 10000);
  // The same city gives 3200 with these links and 600 once they are reset, so the toll does not
  // depend on the record alone.
  EXPECT_EQ(Cities.GetToll(1), 3200);
  ResetGameLinks();
  EXPECT_EQ(Cities.GetToll(1), 600);

  // Soldiers beyond the cap are not paid for; a wholly cancelled upkeep leaves the income.
  City(2, 0, 20000);
  Cities.SetCitySoldiers(2, 9000);
  EXPECT_EQ(Cities.GetRevenue(2), 600 - 4000 * 800 / 10 * 6 / 8000);
  Cities.SetCitySoldiers(2, 4000);
  CityRecords[2].garrisonCap = 4000;
  CityRecords[2].development = -20000;
  // The five skill-5 generals together take 50 off the upkeep percentage and influence 13 takes
  // the other 50. Both the place and the garrison slot are filled in, as the helper writes only
  // the general's record.
  for (int s = 0; s < 5; ++s) {
    General(10 + s, 0, 2, 0, 5);
    CityRecords[2].garrison[s] = 10 + s;
  }
  CitySiteRecords[2].influenceCount = 1;
  CitySiteRecords[2].influenceKind[0] = 13;
  EXPECT_EQ(Cities.GetRevenue(2), 600);  // p = 100 - 50 - 50 = 0
  CityRecords[2].owner = -1;
  EXPECT_EQ(Cities.GetRevenue(2), 0);
}

TEST_F(Records, GrowthAndBonuses) {
  City(0, 0, 30000);
  CityRecords[0].level = 1;
  EXPECT_EQ(Cities.GetDevelopmentGrowth(0), 150 * 5 * 2 / 25);
  General(5, 0, 0, 50, 33);
  GeneralRecords[5].intelligence = -100;
  CityRecords[0].garrison[0] = 5;
  EXPECT_EQ(Cities.GetDevelopmentGrowth(0), 250 * 5 * 2 / 25);
  EXPECT_EQ(Cities.GetDevelopmentBonus(0), 100);
  CitySiteRecords[0].influenceCount = 1;
  // The one influence slot is overwritten again and again, so a single kind is at work in each
  // check and the effects do not mix. Kind 3 cancels the bonus of 100; kind 5 raises soldier
  // growth from 30 to 42.
  CitySiteRecords[0].influenceKind[0] = 3;
  EXPECT_EQ(Cities.GetDevelopmentBonus(0), 0);
  CitySiteRecords[0].influenceKind[0] = 5;
  EXPECT_EQ(Cities.GetSoldierGrowth(0), 30 * 140 / 100);
  CitySiteRecords[0].influenceKind[0] = 18;
  EXPECT_EQ(Cities.GetTollBonus(0), Cities.GetToll(0) * 20 / 100);
  CitySiteRecords[0].influenceKind[0] = 8;
  EXPECT_EQ(Cities.GetRevenueBonus(0), Cities.GetRevenue(0) * 150 / 100);
}

TEST_F(Records, BuildingSlots) {
  City(0, 0, 1000);
  CitySiteRecords[0].slotCount = 2;
  GameLinks.dayCounter = [] { return 12; };
  // The answer is the number of the slot used, or -1 when none of the city's own slots is free.
  // The array has room beyond slotCount, so the third building must not slip into entry 2.
  EXPECT_EQ(Cities.BuildInFreeSlot(0, 4), 0);
  EXPECT_EQ(Cities.BuildInFreeSlot(0, 7), 1);
  EXPECT_EQ(Cities.BuildInFreeSlot(0, 9), -1);  // the third slot is not the city's
  EXPECT_EQ(CityRecords[0].buildings[2], -1);
  EXPECT_EQ(CityRecords[0].buildDays[1], 12);
  // Here 0 means refused, whereas from BuildInFreeSlot it is the first slot.
  EXPECT_EQ(Cities.BuildInSlot(0, 9, 2), 0);
  EXPECT_EQ(Cities.CountCityBuildings(0), 2);
  EXPECT_EQ(BuildingPictureRecords[4].loaded[0], 1);

  CitySiteRecords[0].slotCount = 3;
  int32_t kinds[] = {4, 7, 9}, days[] = {3, 5, 8};
  std::memcpy(CityRecords[0].buildings, kinds, sizeof kinds);
  std::memcpy(CityRecords[0].buildDays, days, sizeof days);
  // Buildings and days are parallel lists and must move together, or a building would take over
  // another's day. The freed end gets -1 in one and 0 in the other.
  Cities.RemoveBuildingAt(0, 0);
  EXPECT_EQ(std::vector<int32_t>(CityRecords[0].buildings, CityRecords[0].buildings + 3), (std::vector<int32_t>{7, 9, -1}));
  EXPECT_EQ(std::vector<int32_t>(CityRecords[0].buildDays, CityRecords[0].buildDays + 3), (std::vector<int32_t>{5, 8, 0}));
}

TEST_F(Records, BuildingFramesFollowTheRuns) {
  BuildingPictureRecords[0].frameCount = 1;
  BuildingPictureRecords[1].frameCount = 0;
  EXPECT_EQ(BuildingFirstFrame(1, 2), 38);
  EXPECT_EQ(BuildingFirstFrame(0, 3), 27);
}

TEST_F(Records, StationingKeepsTheStrongest) {
  Master(0);
  City(3, 0, 10000);
  int32_t forces[] = {40, 90, 10, 70, 60};
  for (int i = 0; i < 5; ++i) {
    General(i, 0, 3, forces[i]);
    CityRecords[3].garrison[i] = i;
  }
  General(20, 0, -2, 5);
  // The answer is the general who had to leave, with force 10. The newcomer's own 5 is not
  // compared, or he would be the one to go. He takes slot 0 and the others follow by falling
  // force: 90, 70, 60, 40.
  EXPECT_EQ(Cities.StationGeneral(3, 20), 2);  // the weakest of the five before
  EXPECT_EQ(std::vector<int32_t>(CityRecords[3].garrison, CityRecords[3].garrison + 5), (std::vector<int32_t>{20, 1, 3, 4, 0}));
  EXPECT_EQ(GeneralRecords[2].place, -2);
  EXPECT_EQ(GeneralRecords[20].place, 3);

  City(4, 0, 10000);
  CityRecords[4].garrison[0] = 30;
  CityRecords[4].garrison[1] = 31;
  General(30, 0, 4);
  General(31, 0, 4);
  General(32, 0, -2);
  EXPECT_EQ(Cities.StationGeneral(4, 32), -1);
  EXPECT_EQ(Cities.CountGarrison(4), 3);
  EXPECT_EQ(Cities.StationGeneral(4, 31), -1);  // already there: not listed twice
  EXPECT_EQ(Cities.CountGarrison(4), 3);
}

TEST_F(Records, DispersingAGarrison) {
  Master(0);
  City(3, 0, 10000);
  for (int i = 0; i < 5; ++i) {
    General(i, 0, 3, 10 * (i + 1));
    CityRecords[3].garrison[i] = i;
  }
  for (int g = 10; g < 14; ++g) Masters.AddGeneral(0, g);  // 4 in the party: room for 3
  // Room in the party goes by force: 4, 3 and 2 with 50, 40 and 30 join, while 1 and 0 go to the
  // reserve.
  Cities.DisperseGarrison(3);
  EXPECT_EQ(Cities.CountGarrison(3), 0);
  EXPECT_EQ(Masters.CountParty(0), 7);
  EXPECT_EQ(MasterRecords[0].party[4], 4);  // strongest first
  EXPECT_EQ(GeneralRecords[0].place, -2);

  // An owner out of play: his lord moves to his city with the most soldiers, others go free.
  Master(1, 0);
  City(5, 1, 10000);
  City(6, 1, 10000);
  City(7, 1, 10000);
  Cities.SetCitySoldiers(6, 50);
  Cities.SetCitySoldiers(7, 900);
  General(40, 1, 5);
  GeneralRecords[40].lord = 1;
  General(41, 1, 5);
  // The lord stands behind the other general, so the lord flag and not the slot must decide. Of
  // the cities left to him, 7 with 900 soldiers beats 6 with 50. Owner 16 marks a free general.
  CityRecords[5].garrison[0] = 41;
  CityRecords[5].garrison[1] = 40;
  Cities.DisperseGarrison(5);
  EXPECT_EQ(GeneralRecords[40].place, 7);
  EXPECT_EQ(CityRecords[7].garrison[0], 40);
  EXPECT_EQ(GeneralRecords[41].owner, 16);
  EXPECT_EQ(Cities.CountGarrison(5), 0);
}

TEST_F(Records, NeighbourCities) {
  GameLinks.mapWidth = [] { return 32; };
  City(0, 0, 1000);
  City(1, 0, 1000);
  City(2, 1, 1000);
  City(3, -1, 1000);
  // A cell is x + y x 32. City 1 lies 3 columns from city 0, city 2 one step diagonally. Range 1
  // misses city 1 and range 2 reaches it, so a unit of range is more than one cell.
  CitySiteRecords[0].cell = 10 + 10 * 32;
  CitySiteRecords[1].cell = 13 + 10 * 32;
  CitySiteRecords[2].cell = 9 + 9 * 32;
  CitySiteRecords[3].cell = 10 + 11 * 32;
  EXPECT_EQ(Cities.CountOwnCitiesNear(0, 1), 0);
  EXPECT_EQ(Cities.CountOwnCitiesNear(0, 2), 1);
  EXPECT_EQ(Cities.CountRivalCitiesNear(0, 1), 1);  // the city without owner is no rival
  int32_t list[] = {3, 0, 2, 1};
  Cities.SortCitiesByKey(list, 4, 1);
  EXPECT_EQ(std::vector<int32_t>(list, list + 4), (std::vector<int32_t>{3, 2, 1, 0}));
}

}  // namespace
