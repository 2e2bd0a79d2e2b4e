// The information screens' rules without their screens: weapon equipping as action sequences, the
// sorted lists, luck faces, the map legend, the master buttons and the weapons message.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/screens/info_screens.h"
#include "board/rules_fixture.h"

namespace {

using rulestest::BoardRulesTest;

class WeaponEquipTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    Arm();
  }
  // Master 2 with weapons 5 and 6 in his store and generals 10 (weapon 7), 11 (none), 12 (8).
  void Arm() {
    ClearTables();
    Seat(0, 2);
    for (int g : {10, 11, 12}) General(g, 2, PLACE_RESERVE);
    MasterRecords[2].weapons[0] = 5;
    MasterRecords[2].weapons[1] = 6;
    GeneralRecords[10].weapon = 7;
    GeneralRecords[11].weapon = -1;
    GeneralRecords[12].weapon = 8;
  }
  // Every weapon of the master and his generals, and the one in the hand, sorted.
  std::vector<int32_t> Weapons(const WeaponHand& hand) {
    std::vector<int32_t> all;
    for (int32_t w : MasterRecords[2].weapons)
      if (w >= 0) all.push_back(w);
    for (int g : {10, 11, 12})
      if (GeneralRecords[g].weapon >= 0) all.push_back(GeneralRecords[g].weapon);
    if (hand.weapon >= 0) all.push_back(hand.weapon);
    std::sort(all.begin(), all.end());
    return all;
  }
  const std::vector<int32_t> kAll{5, 6, 7, 8};
  static WeaponPlace Slot(int i) { return WeaponPlace{1, i}; }
  static WeaponPlace Gen(int g) { return WeaponPlace{2, g}; }
};

TEST_F(WeaponEquipTest, PickAndDropMovesOneWeapon) {
  WeaponHand hand;
  EXPECT_EQ(WeaponActOn(&hand, 2, Gen(11)), 0);  // empty place, empty hand: nothing
  ASSERT_EQ(WeaponActOn(&hand, 2, Slot(0)), 1);
  EXPECT_EQ(hand.weapon, 5);
  EXPECT_EQ(MasterRecords[2].weapons[0], -1);
  EXPECT_EQ(Weapons(hand), kAll);
  ASSERT_EQ(WeaponActOn(&hand, 2, Gen(11)), 1);
  EXPECT_EQ(hand.weapon, -1);
  EXPECT_EQ(GeneralRecords[11].weapon, 5);
  EXPECT_EQ(Weapons(hand), kAll);
}

TEST_F(WeaponEquipTest, RightClickReturnsToTheSourceButNotAfterAnExchange) {
  WeaponHand hand;
  WeaponActOn(&hand, 2, Gen(10));
  EXPECT_EQ(WeaponReturn(&hand, 2), 1);
  EXPECT_EQ(GeneralRecords[10].weapon, 7);
  EXPECT_EQ(hand.weapon, -1);
  // Pick from the general, exchange with store slot 1: the hand now holds 6 and keeps it.
  WeaponActOn(&hand, 2, Gen(10));
  ASSERT_EQ(WeaponActOn(&hand, 2, Slot(1)), 1);
  EXPECT_EQ(hand.weapon, 6);
  EXPECT_EQ(MasterRecords[2].weapons[1], 7);
  EXPECT_EQ(WeaponReturn(&hand, 2), 0);
  EXPECT_EQ(hand.weapon, 6);
  EXPECT_EQ(Weapons(hand), kAll);
}

TEST_F(WeaponEquipTest, LeavingWhileHoldingNeverLosesTheWeapon) {
  const int32_t list[3] = {10, 11, 12};
  // Leave sequences: each ends with the page closing while a weapon is held.
  const std::vector<std::vector<WeaponPlace>> sequences = {
      {Slot(0)},                  // picked from the store
      {Gen(12)},                  // picked from a general
      {Gen(12), Slot(0)},         // exchanged once
      {Slot(1), Gen(10), Gen(12)} // exchanged twice
  };
  for (size_t k = 0; k < sequences.size(); ++k) {
    Arm();
    WeaponHand hand;
    for (WeaponPlace p : sequences[k]) WeaponActOn(&hand, 2, p);
    ASSERT_GE(hand.weapon, 0) << k;
    WeaponLeave(&hand, 2, list, 3);
    EXPECT_EQ(hand.weapon, -1) << k;
    EXPECT_EQ(Weapons(hand), kAll) << k;
    // The store is packed: no empty slot before a weapon.
    bool gap = false;
    for (int32_t w : MasterRecords[2].weapons) {
      if (w < 0) gap = true;
      else EXPECT_FALSE(gap) << k;
    }
  }
}

TEST_F(WeaponEquipTest, LeavingWithAFullStoreArmsTheFirstUnarmedGeneral) {
  for (int i = 2; i < WEAPON_SLOTS; ++i) MasterRecords[2].weapons[i] = 20 + i;
  WeaponHand hand;
  WeaponActOn(&hand, 2, Gen(10));     // holds 7, general 10 unarmed
  WeaponActOn(&hand, 2, Slot(0));     // holds 5, slot 0 holds 7: the store is full again
  const int32_t list[3] = {12, 11, 10};
  WeaponLeave(&hand, 2, list, 3);
  EXPECT_EQ(GeneralRecords[11].weapon, 5);  // the list's first general without a weapon
  EXPECT_EQ(GeneralRecords[10].weapon, -1);
}

TEST(InfoRulesTest, LuckFacesAndPortraitFrames) {
  const struct {
    int32_t luck, face, frame;
  } cases[] = {{100, 0, 41}, {81, 0, 41}, {80, 1, 41}, {61, 1, 41}, {60, 2, 40},
               {41, 2, 40},  {40, 3, 43}, {21, 3, 43}, {20, 4, 43}, {0, 4, 43}};
  for (const auto& c : cases) {
    EXPECT_EQ(LuckFace(c.luck), c.face) << c.luck;
    EXPECT_EQ(LuckPortraitFrame(10, LuckFace(c.luck)), c.frame) << c.luck;
  }
}

class InfoTablesTest : public BoardRulesTest {};

TEST_F(InfoTablesTest, LegendListsMastersThenOthersUnownedAndTheMarks) {
  Seat(0, 3);
  Seat(2, 1);
  Seat(3, 5);
  MasterRecords[5].eliminated = 1;
  City(0, 3);
  City(1, 1);
  int32_t legend[11];
  BuildMapLegend(legend);
  EXPECT_EQ(std::vector<int32_t>(legend, legend + 11), (std::vector<int32_t>{3, 1, 9, 10, 11, 12, 13, -1, -1, -1, -1}));
  City(2, 9);
  City(3, -1);
  BuildMapLegend(legend);
  EXPECT_EQ(std::vector<int32_t>(legend, legend + 11), (std::vector<int32_t>{3, 1, 7, 8, 9, 10, 11, 12, 13, -1, -1}));
}

TEST_F(InfoTablesTest, MasterButtonsInSeatOrderWithoutTheEliminated) {
  Seat(0, 6);
  Seat(1, 0);
  Seat(3, 2);
  MasterRecords[0].eliminated = 1;
  CollectPlayingMasters(1);
  EXPECT_EQ(InfoScreenState.buttonCount, 3);
  EXPECT_EQ(std::vector<int32_t>(InfoScreenState.buttons, InfoScreenState.buttons + 3), (std::vector<int32_t>{6, 2, -1}));
  CollectPlayingMasters(0);
  EXPECT_EQ(InfoScreenState.buttonCount, 2);
}

TEST_F(InfoTablesTest, ListsSortByTheKeyLargestFirstWithTiesInListOrder) {
  Seat(0, 1);
  // Levels 3, 5, 3, 5, 1 for generals 20-24 (key 3); force ties on all of them.
  const int32_t levels[5] = {3, 5, 3, 5, 1};
  for (int i = 0; i < 5; ++i) {
    General(20 + i, 1, PLACE_RESERVE).level = levels[i];
    NegatedSet(GeneralRecords[20 + i].force, 50, STAT_MAX);
  }
  int32_t list[GENERAL_COUNT];
  ASSERT_EQ(BuildGeneralListFor(1, 3, list), 5);
  EXPECT_EQ(std::vector<int32_t>(list, list + 5), (std::vector<int32_t>{21, 23, 20, 22, 24}));
  ASSERT_EQ(BuildGeneralListFor(1, 5, list), 5);  // all equal: id order kept
  EXPECT_EQ(std::vector<int32_t>(list, list + 5), (std::vector<int32_t>{20, 21, 22, 23, 24}));
  // Cities by development, all shown (-1): every existing city.
  for (int c = 0; c < 4; ++c) City(c, c == 2 ? 1 : -1);
  const int32_t dev[4] = {500, 900, 500, 100};
  for (int c = 0; c < 4; ++c) Cities.SetDevelopment(c, dev[c]);
  ASSERT_EQ(BuildCityListFor(-1, 4, list), 4);
  EXPECT_EQ(std::vector<int32_t>(list, list + 4), (std::vector<int32_t>{1, 0, 2, 3}));
  ASSERT_EQ(BuildCityListFor(1, 4, list), 1);
  EXPECT_EQ(list[0], 2);
}

TEST_F(InfoTablesTest, WeaponsMessageCarriesTheCurrentMastersStoreAndEveryGeneral) {
  Seat(0, 4);
  CurrentMaster = 4;
  MasterRecords[4].weapons[0] = 9;
  GeneralRecords[0].weapon = 3;
  GeneralRecords[174].weapon = 41;
  unsigned char payload[kInfoWeaponsPayload];
  BuildInfoWeaponsMessage(payload);
  int32_t v;
  std::memcpy(&v, payload, 4);
  EXPECT_EQ(v, 4);
  std::memcpy(&v, payload + 4, 4);
  EXPECT_EQ(v, 9);
  std::memcpy(&v, payload + 8, 4);
  EXPECT_EQ(v, -1);
  std::memcpy(&v, payload + 44, 4);
  EXPECT_EQ(v, 3);
  std::memcpy(&v, payload + 44 + 4 * 174, 4);
  EXPECT_EQ(v, 41);
}

}  // namespace
