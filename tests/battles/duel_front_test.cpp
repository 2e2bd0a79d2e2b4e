// The duel's front end without screens: the give-up fine, filling both sides, and the aftermath
// (money, deaths, a lord's death, experience, the last garrison general, fame to the former owner).
#include <gtest/gtest.h>

#include <cstring>

#include "battles/duel/duel_front.h"
#include "board/rules/rules.h"
#include "battle_front_fixture.h"

namespace {

class DuelFrontTest : public battletest::BattleFrontTest {
 protected:
  void SetUp() override {
    BattleFrontTest::SetUp();
    Reset();
  }
  // The rivals, both sides filled.
  void Reset() {
    Rivals();
    FillDuelSide(kAttacker, kCity, 0);
    FillDuelSide(kAttacker, kCity, 1);
    DuelSide[0].fighter = 11;
    DuelSide[1].fighter = 21;
  }
};

TEST_F(DuelFrontTest, GiveUpFine) {
  struct Row {
    int32_t soldiers, fine;
  } rows[] = {{5000, 700}, {150, 149}, {1, 0}, {0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.soldiers);
    EXPECT_EQ(DuelGiveUpFine(r.soldiers), r.fine);
    Cities.SetCitySoldiers(kCity, r.soldiers);
    Masters.SetSoldiers(kAttacker, 10);
    EXPECT_EQ(DuelGiveUp(kAttacker, kCity), r.fine > 0 ? 1 : 0);
    const int32_t paid = r.fine > 0 ? r.fine : 0;
    EXPECT_EQ(Cities.GetCitySoldiers(kCity), r.soldiers - paid);
    EXPECT_EQ(Masters.GetSoldiers(kAttacker), 10 + paid);
  }
}

TEST_F(DuelFrontTest, SidesTakeTheDuelCardsOutOfTheHandAndThePoolFromPartyOrGarrison) {
  for (int c = 0; c < WAR_METHOD_COUNT; ++c) WarMethodRecords[c].cardType = c < 16 ? 0 : 1;
  int32_t* hand = MasterRecords[kAttacker].warMethods;
  const int32_t cards[METHOD_SLOTS] = {3, 20, -1, 15, 30, 0, -1, -1, -1, -1};
  std::memcpy(hand, cards, sizeof cards);
  FillDuelSide(kAttacker, kCity, 0);
  EXPECT_EQ(DuelSide[0].master, kAttacker);
  EXPECT_EQ(DuelSide[0].pool[0], 10);
  EXPECT_EQ(DuelSide[0].pool[1], 11);
  EXPECT_EQ(DuelSide[0].pool[2], -1);
  const int32_t taken[4] = {3, 15, 0, -1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(DuelSide[0].warCards[k], taken[k]);
  EXPECT_EQ(hand[0], 20);
  EXPECT_EQ(hand[1], 30);
  EXPECT_EQ(hand[2], -1);
  // An owner who is not seated fights with the city's garrison.
  MasterRecords[kOwner].inPlay = 0;
  FillDuelSide(kAttacker, kCity, 1);
  EXPECT_EQ(DuelSide[1].pool[0], 21);
  EXPECT_EQ(DuelSide[1].pool[1], 22);
  EXPECT_EQ(DuelSide[1].controller, CONTROL_COMPUTER);
}

TEST_F(DuelFrontTest, AftermathTable) {
  struct Row {
    const char* name;
    int32_t result;
    int32_t hp11, hp21;  // the fighters' HP after the fight
    int32_t attackerCash;
    int32_t paidFactor2;  // twice what the attacker pays, in tolls (4 = double, 1 = half)
    int32_t exp11, exp21;
    int32_t fameAttacker, fameOwner;
    bool dead21;
  } rows[] = {
      {"attacker wins", 0, 50, 40, 100000, 0, 12, 4, 105, 93, false},
      {"owner wins", 1, 40, 50, 100000, 4, 4, 12, 93, 105, false},
      {"draw", 2, 40, 50, 100000, 1, 8, 8, 100, 100, false},
      {"owner's fighter killed", 0, 50, 0, 100000, 0, 12, 0, 105, 93, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    const int32_t toll = ComputeToll(kAttacker, kCity);
    Masters.SetCash(kAttacker, r.attackerCash);
    Generals.SetHp(11, r.hp11, 1);
    Generals.SetHp(21, r.hp21, 1);
    DuelSide[0].gains[1] = 3;  // general 11 played a card as well as fighting
    const int32_t exp11 = Generals.GetExperience(11), exp21 = Generals.GetExperience(21);
    const int32_t ownerCash = Masters.GetCash(kOwner);
    DuelAftermath(kAttacker, kCity, r.result);
    const int32_t paid = r.paidFactor2 * toll / 2;
    EXPECT_EQ(Masters.GetCash(kAttacker), r.attackerCash - paid);
    EXPECT_EQ(Masters.GetCash(kOwner), ownerCash + paid);
    EXPECT_EQ(Generals.GetExperience(11) - exp11, r.exp11 + 3);
    EXPECT_EQ(Generals.GetExperience(21) - exp21, r.exp21);
    EXPECT_EQ(Masters.GetFame(kAttacker), r.fameAttacker);
    EXPECT_EQ(Masters.GetFame(kOwner), r.fameOwner);
    EXPECT_EQ(GeneralRecords[21].place == PLACE_DEAD, r.dead21);
    EXPECT_EQ(CityRecords[kCity].owner, kOwner);  // general 22 still holds the city
  }
}

TEST_F(DuelFrontTest, TheLastGarrisonGeneralDiesTheCityIsLostAndFameGoesToTheFormerOwner) {
  CityRecords[kCity].garrison[1] = -1;
  GeneralRecords[22].place = PLACE_RESERVE;
  Generals.SetHp(21, 0, 1);
  DuelAftermath(kAttacker, kCity, 0);
  EXPECT_EQ(CityRecords[kCity].owner, -1);
  EXPECT_EQ(Masters.GetFame(kOwner), 93);
  EXPECT_EQ(Masters.GetFame(kAttacker), 105);
  EXPECT_EQ(Masters.GetRelation(kOwner, kAttacker), 47);
}

TEST_F(DuelFrontTest, ALordKilledPutsHisMasterOutAndAShortAttackerLosesAFollower) {
  ClearEliminated();
  DuelSide[0].fighter = 10;
  Generals.SetHp(10, 0, 1);
  Masters.SetCash(kAttacker, 0);
  DuelAftermath(kAttacker, kCity, 1);
  // The lord died: his master is marked; the short attacker's follower (11) left him as well.
  EXPECT_EQ(EliminatedMaster, kAttacker);
  EXPECT_EQ(GeneralRecords[11].owner, OWNER_FREE);
}

}  // namespace
