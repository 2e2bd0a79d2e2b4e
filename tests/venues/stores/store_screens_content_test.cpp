// The store screens with the built game's own pictures, fonts, tables and talk files, played by
// scripted input as a visitor would: buy, equip, sell, leave. Each visit's records are checked, and
// its frames are kept in the test's scratch folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netplay/net_game.h"
#include "venues/screen_fixture.h"
#include "venues/stores/item_stores.h"
#include "venues/stores/weapon_store.h"

namespace {

class StoreScreensContentTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpScreens("interface/weaponstore");
    if (IsSkipped()) return;
    ASSERT_EQ(Stage.LoadWeapons(39), 1);
    ASSERT_EQ(Stage.LoadTraps(39), 1);
    ASSERT_EQ(Stage.LoadMethods(39), 1);
    ASSERT_EQ(Stage.LoadBuildings(39), 1);
  }
  void Party(int slot, int g, int place = PLACE_PARTY) {
    GeneralRecords[g].owner = kVisitor;
    GeneralRecords[g].place = place;
    if (place == PLACE_PARTY) MasterRecords[kVisitor].party[slot] = g;
  }
};

TEST_F(StoreScreensContentTest, WeaponStoreVisitBuysEquipsSellsAndLeaves) {
  Party(0, kVisitor);
  GeneralRecords[kVisitor].lord = 1;
  Party(1, 20);
  Party(2, 21);
  Party(-1, 30, PLACE_RESERVE);
  City(3, kVisitor);
  Party(-1, 40, 3);
  GeneralRecords[21].weapon = 5;
  MasterRecords[kVisitor].weapons[0] = 2;
  MasterRecords[kVisitor].weapons[1] = 9;
  const int32_t cash = Masters.GetCash(kVisitor);
  // Buy the first offer into slot 2; equip the weapon of slot 0 onto the third listed general;
  // sell the weapon of slot 1; leave.
  Script("1500 shot weapon_welcome.tga\n"
         "+200 move 40 245\n+600 shot weapon_hover.tga\n"
         "+100 click 200 245\n+60 move 200 245\n+300 move 570 140\n+300 shot weapon_holding.tga\n"
         "+100 click 570 140\n+60 move 570 140\n"
         "+300 click 513 134\n+60 move 513 134\n+300 click 500 322\n+60 move 500 322\n"
         "+300 click 540 134\n+60 move 540 134\n+300 click 150 120\n+60 move 150 120\n+500 shot weapon_sale_question.tga\n+100 click 288 139\n+60 move 288 139\n"
         "+1500 move 600 300\n+300 shot weapon_after.tga\n"
         "+300 click 393 577\n+60 move 393 577\n+200 shot weapon_farewell.tga\n");
  RunWeaponStore();
  for (const char* f : {"weapon_welcome.tga", "weapon_hover.tga", "weapon_holding.tga", "weapon_sale_question.tga",
                        "weapon_after.tga", "weapon_farewell.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  const int32_t* slots = MasterRecords[kVisitor].weapons;
  // The bought weapon stayed; slot 0's weapon went onto a general; slot 1's was sold.
  EXPECT_NE(slots[0], -1);
  EXPECT_EQ(slots[1], -1);  // packed: two weapons fewer than slots filled before, one more bought
  int equipped = 0;
  for (int g : {kVisitor, 20, 21, 30, 40}) equipped += GeneralRecords[g].weapon == 2;
  EXPECT_EQ(equipped, 1);
  const int32_t bought = slots[0];
  ASSERT_GE(bought, 0);
  EXPECT_EQ(Masters.GetCash(kVisitor), cash - WeaponStore.hand.prices[0] + WeaponRecords[9].price / 2);
}

// Trap store: buy the first offer into slot 2, sell the trap of slot 0, show a slot's card, leave.
TEST_F(StoreScreensContentTest, TrapStoreVisitBuysSellsAndLeaves) {
  Party(0, kVisitor);
  MasterRecords[kVisitor].traps[0] = 3;
  MasterRecords[kVisitor].traps[1] = 7;
  const int32_t cash = Masters.GetCash(kVisitor);
  Script("1000 shot trap_welcome.tga\n"
         "+100 click 160 172\n+60 move 160 172\n+300 move 616 429\n+200 shot trap_holding.tga\n+100 click 616 429\n+60 move 616 429\n"
         "+300 click 530 429\n+60 move 530 429\n+300 click 530 150\n+60 move 530 150\n+500 shot trap_sale_question.tga\n+100 click 384 245\n+60 move 384 245\n"
         "+1500 move 573 429\n+800 shot trap_hover.tga\n"
         "+300 click 606 550\n+60 move 606 550\n+200 shot trap_farewell.tga\n");
  RunTrapStore();
  for (const char* f : {"trap_welcome.tga", "trap_holding.tga", "trap_sale_question.tga", "trap_hover.tga",
                        "trap_farewell.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  const int32_t* traps = MasterRecords[kVisitor].traps;
  EXPECT_EQ(traps[0], 7);  // packed: the sold trap's slot closed up
  EXPECT_GE(traps[1], 0);
  EXPECT_EQ(traps[2], -1);
  EXPECT_EQ(Masters.GetCash(kVisitor), cash - TrapStore.hand.prices[0] + TrapRecords[3].price / 2);
}

// Card store: a method card into slot 3 and a war card into war slot 0, sell method card 1, leave.
TEST_F(StoreScreensContentTest, MethodStoreVisitKeepsTheGroupsApart) {
  Party(0, kVisitor);
  MasterRecords[kVisitor].methods[0] = 1;
  const int32_t cash = Masters.GetCash(kVisitor);
  // A purchase keeps the headless clock busy for about 350 ms (every clock read moves it), so the
  // click after the war card's purchase waits long enough for the purchase's release to be seen.
  Script("1000 shot method_welcome.tga\n"
         "+100 click 231 107\n+60 move 231 107\n+300 move 579 472\n+200 shot method_holding.tga\n"
         "+100 click 579 472\n+60 move 579 472\n+100 click 693 385\n+60 move 693 385\n"
         "+300 click 231 347\n+60 move 231 347\n+400 click 579 472\n+60 move 579 472\n"
         "+300 click 579 385\n+60 move 579 385\n+300 click 560 140\n+60 move 560 140\n+500 shot method_sale_question.tga\n+100 click 384 245\n+60 move 384 245\n"
         "+1500 move 579 472\n+800 shot method_hover.tga\n"
         "+300 click 629 570\n+60 move 629 570\n+200 shot method_farewell.tga\n");
  RunMethodStore();
  for (const char* f : {"method_welcome.tga", "method_holding.tga", "method_sale_question.tga", "method_hover.tga",
                        "method_farewell.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  const MasterRecord& m = MasterRecords[kVisitor];
  EXPECT_GE(m.methods[0], 0);  // the bought card, packed to the front
  EXPECT_EQ(m.methods[1], -1);
  EXPECT_GE(m.warMethods[0], 0);
  EXPECT_EQ(Masters.GetCash(kVisitor),
            cash - MethodStore.hand.prices[0] - MethodStore.hand.prices[6] + MethodRecords[1].price / 2);
}

// Building store: buy into slot 2, sell slot 0's blueprint, show a slot's card, leave.
TEST_F(StoreScreensContentTest, BuildingStoreVisitBuysSellsAndLeaves) {
  Party(0, kVisitor);
  MasterRecords[kVisitor].blueprints[0] = 4;
  MasterRecords[kVisitor].blueprints[1] = 5;
  const int32_t cash = Masters.GetCash(kVisitor);
  Script("1000 shot building_welcome.tga\n"
         "+100 click 218 175\n+60 move 218 175\n+300 move 570 442\n+200 shot building_holding.tga\n+100 click 570 442\n+60 move 570 442\n"
         "+300 click 516 442\n+60 move 516 442\n+300 click 570 150\n+60 move 570 150\n+500 shot building_sale_question.tga\n+100 click 384 245\n+60 move 384 245\n"
         "+1500 move 543 442\n+800 shot building_hover.tga\n"
         "+300 click 626 546\n+60 move 626 546\n+200 shot building_farewell.tga\n");
  RunBlueprintStore();
  for (const char* f : {"building_welcome.tga", "building_holding.tga", "building_sale_question.tga",
                        "building_hover.tga", "building_farewell.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
  const int32_t* b = MasterRecords[kVisitor].blueprints;
  EXPECT_EQ(b[0], 5);
  EXPECT_GE(b[1], 0);
  EXPECT_EQ(b[2], -1);
  EXPECT_EQ(Masters.GetCash(kVisitor), cash - BlueprintStore.hand.prices[0] + BuildingRecords[4].price / 2);
}

}  // namespace
