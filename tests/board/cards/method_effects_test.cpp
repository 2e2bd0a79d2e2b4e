/*
 * Plays single method cards against a small hand-built board and checks what they change. Each
 * test fills the use record through Play, then either runs the bare effect to look at the amount
 * it draws, or goes through an Apply, AI or rescue routine to see payment, hand and message as
 * well. The shared tables and globals (MethodRecords, MasterRecords, MethodUseState, PopupMessage)
 * carry state between steps, so tests that repeat a card put back hit points, soldiers or hand
 * slots between rounds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/cards/method_effects.h"
#include "board/cards/method_use.h"
#include "board/rules_fixture.h"
#include "foundation/textwriter.h"
#include "board/turn/battle_entries.h"

namespace {

using rulestest::BoardRulesTest;

// Master 1 (user, general 10 with intelligence 200) plays against master 2 (general 20, party of
// two); every card costs 15 HP and is played from method slot 0.
class MethodTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    std::string text;
    // Each message consists of its own number and three text slots, so the popup shows which
    // message was chosen and with which names: "23 G10 M2 K9" is message 23, and an unused slot
    // leaves only its space.
    for (int i = 0; i < 70; ++i) text += "[" + std::to_string(i) + " %s %s %s]\r\n";
    lrtest::write_file(dir_ + "/msg/method.msg", text);
    lrtest::write_file(dir_ + "/msg/hx6v.msg", text);
    for (int c = 0; c < METHOD_COUNT; ++c) {
      MethodRecords[c].boardUse = -1;
      MethodRecords[c].hpCost = 15;
      std::snprintf(MethodRecords[c].name, sizeof MethodRecords[c].name, "K%d", c);
    }
    // The target kind matches the Apply routine the tests call: -1 goes with ApplyMethodNoTarget
    // (2, 38), 1 with ApplyMethodRivalMaster (12, 15, 23), 3 with ApplyMethodRivalCity (27) and 4
    // with ApplyMethodOwnCity (11).
    for (int c : {3, 4, 38, 39, 2}) MethodRecords[c].targetKind = -1;
    for (int c : {12, 15, 17, 23}) MethodRecords[c].targetKind = 1;
    for (int c : {25, 27}) MethodRecords[c].targetKind = 3;
    for (int c : {10, 11}) MethodRecords[c].targetKind = 4;
    Seat(0, 1, CONTROL_COMPUTER);
    Seat(1, 2, CONTROL_COMPUTER);
    InParty(1, 0, 10);
    InParty(2, 0, 20);
    InParty(2, 1, 21);
    NegatedSet(GeneralRecords[10].intelligence, 200, STAT_MAX);
    MasterRecords[1].relations[2] = 50;
    CurrentMaster = 1;
    BoardCallAnswers.clear();
    BoardCallLog.clear();
  }
  // Puts the card in slot 0 of the user and fills the use record for it.
  void Play(int card, int targetMaster = -1, int targetCity = -1) {
    // Overwrites whatever slot 0 held, which is why tests that need a full hand fill the slots
    // from 1 up.
    MasterRecords[1].methods[0] = card;
    SelectedMethodSlot = 0;
    // The reset has to come before the target fields are written, or it would wipe the targets of
    // this play.
    ResetMethodTargets();
    MethodUseState.card = card;
    MethodUseState.userGeneral = 10;
    MethodUseState.targetMaster = targetMaster;
    MethodUseState.targetCity = targetCity;
  }
  // A city with room for 5,000 soldiers.
  CityRecord& RoomyCity(int c, int owner) {
    CityRecord& r = City(c, owner);
    NegatedSet(r.development, 50000, DEVELOPMENT_MAX);
    r.garrisonCap = 5000;
    return r;
  }
  std::string Shown() const { return PopupMessage.full; }
};

// The amounts a general of intelligence 200 draws: every value in range, both ends reached.
TEST_F(MethodTest, Intelligence200AmountsSpanTheirRanges) {
  Masters.SetCash(2, 100000);
  City(5, 1);
  struct Case {
    int card;
    int32_t lo, hi;
  };
  const Case cases[] = {{3, 12, 15}, {4, 11, 12}, {12, 6, 8}, {10, 3000, 5000}, {17, 5500, 6000}};
  for (const Case& c : cases) {
    std::set<int32_t> seen;
    // Two hundred draws make it practically certain that both ends of these narrow ranges turn up.
    for (int i = 0; i < 200; ++i) {
      Play(c.card, 2, 5);
      ASSERT_EQ(MethodEffectRoutines.RunEffect(), 1) << c.card;
      seen.insert(MethodUseState.value1);
    }
    EXPECT_EQ(*seen.begin(), c.lo) << "card " << c.card;
    EXPECT_EQ(*seen.rbegin(), c.hi) << "card " << c.card;
    // Only two amounts occur here, nothing in between. The purse is filled once before the loop,
    // so the exact pair also needs RunEffect to work out the amount without taking the cash.
    if (c.card == 17) { EXPECT_EQ(seen, (std::set<int32_t>{5500, 6000})); }
  }
  // The cash taken is capped at 10,000.
  Masters.SetCash(2, 9000000);
  Play(17, 2);
  MethodEffectRoutines.RunEffect();
  EXPECT_EQ(MethodUseState.value1, 10000);
}

TEST_F(MethodTest, SoldierCardFillsExactlyTheRoomAndStillCostsHp) {
  RoomyCity(5, 1);
  const int32_t cap = Cities.GetGarrisonCap(5);
  // The loop starts the city at cap minus room, so a cap above 300 keeps that start above zero.
  ASSERT_GT(cap, 300);
  // With room for 300 the card must stop at the cap; with no room it adds nobody, yet the 15 HP
  // and the card are still gone.
  for (int32_t room : {300, 0}) {
    Cities.SetCitySoldiers(5, cap - room);
    GeneralRecords[10].hp = 0;
    NegatedSet(GeneralRecords[10].hp, 100, 100);
    Play(11, -1, 5);
    ApplyMethodOwnCity();
    EXPECT_EQ(Cities.GetCitySoldiers(5), cap) << room;
    EXPECT_EQ(Generals.GetHp(10, 0), 85) << room;
    EXPECT_EQ(MasterRecords[1].methods[0], -1) << "the card is spent";
  }
}

TEST_F(MethodTest, CashCardAveragesTheSeatedMasters) {
  Seat(2, 3, CONTROL_COMPUTER);
  Seat(3, 4, CONTROL_COMPUTER);
  MasterRecords[4].eliminated = 1;  // out of the game: keeps his cash
  Masters.SetCash(1, 1000);
  Masters.SetCash(2, 2000);
  Masters.SetCash(3, 4000);
  Masters.SetCash(4, 9000);
  Play(38);
  ApplyMethodNoTarget();
  // (1000 + 2000 + 4000) / 3 = 2333 with the remainder dropped. Counting the eliminated master's
  // 9000 would give 4000.
  for (int m : {1, 2, 3}) EXPECT_EQ(Masters.GetCash(m), 2333) << m;
  EXPECT_EQ(Masters.GetCash(4), 9000);
  EXPECT_EQ(Shown().rfind("38 ", 0), 0u) << Shown();
}

TEST_F(MethodTest, SpecialSkill2HalvesTheHpCost) {
  struct Case {
    int32_t skill, hpAfter, relationAfter, target;
  };
  // Half of 15 rounds down to 7, so 100 becomes 93; without the skill the full 15 leaves 85. The
  // relation falls by 2 only in the case that names a target master; target -1 leaves it at 50.
  for (const Case& c : {Case{2, 93, 48, 2}, Case{-1, 85, 50, -1}}) {
    GeneralRecords[10].specialSkill = c.skill;
    NegatedSet(GeneralRecords[10].hp, 100, 100);
    MasterRecords[1].relations[2] = 50;
    PayMethodCost(3, 10, c.target, 0);
    EXPECT_EQ(Generals.GetHp(10, 0), c.hpAfter) << c.skill;
    EXPECT_EQ(MasterRecords[1].relations[2], c.relationAfter) << c.skill;
  }
}

TEST_F(MethodTest, DrawCardDrawsOneWhenTheHandsAreNearlyFull) {
  MethodRecords[5].stock = 10;
  WarMethodRecords[5].stock = 10;
  for (int seed = 0; seed < 20; ++seed) {
    SeedRandom(seed);
    for (int s = 0; s < METHOD_SLOTS; ++s) {
      MasterRecords[1].methods[s] = s == 0 ? -1 : 3;
      MasterRecords[1].warMethods[s] = s == 9 ? -1 : 3;
    }
    // After the played card 2 leaves: 9 method and 9 war cards.
    Play(2);
    ApplyMethodNoTarget();
    // 9 + 9 cards remain once card 2 has left, and a single draw makes 19, although each hand
    // still has one free slot.
    EXPECT_EQ(Masters.CountMethods(1) + Masters.CountWarMethods(1), 19) << seed;
    EXPECT_EQ(Masters.FindMethod(1, 2), -1) << seed;
    EXPECT_EQ(MethodUseState.value3, -1) << seed;
  }
}

TEST_F(MethodTest, StealingCardTakesACardOrReportsNothingToTake) {
  // Target holds only war cards; the user's war hand is full: nothing qualifies.
  for (int s = 0; s < METHOD_SLOTS; ++s) MasterRecords[1].warMethods[s] = 4;
  MasterRecords[2].warMethods[0] = 7;
  // Slot 0 is left to the played card, so spending it opens room for a method card but none for a
  // war card.
  for (int s = 1; s < METHOD_SLOTS; ++s) MasterRecords[1].methods[s] = 3;  // 9 more methods
  Play(15, 2);
  ApplyMethodRivalMaster();
  EXPECT_EQ(Shown(), "53 G10  ");
  EXPECT_EQ(MasterRecords[2].warMethods[0], 7);
  EXPECT_EQ(Masters.FindMethod(1, 15), -1);
  // A method card in the target's hand moves into the room the played card left.
  MasterRecords[2].methods[0] = 9;
  // The user's war hand is still full, so the target's war card 7 stays out of reach and method
  // card 9 is the only one that can be taken.
  for (int s = 1; s < METHOD_SLOTS; ++s) MasterRecords[1].methods[s] = 3;
  Play(15, 2);
  ApplyMethodRivalMaster();
  EXPECT_EQ(Shown(), "23 G10 M2 K9");
  EXPECT_EQ(Masters.FindMethod(2, 9), -1);
  EXPECT_GE(Masters.FindMethod(1, 9), 0);
  EXPECT_EQ(Masters.CountMethods(1), 10);
}

TEST_F(MethodTest, ProtectionAcceptedBlocksTheCardWithoutCostRefusedLetsItWork) {
  Masters.AddMethod(2, 35);
  MethodRecords[12].aiChance = 1000;  // the computer protects all but 1 in 1,000 times
  Play(12, 2);
  ApplyMethodRivalMaster();
  EXPECT_EQ(Masters.FindMethod(2, 35), -1) << "protector spends his card";
  EXPECT_EQ(Masters.FindMethod(1, 12), -1) << "user loses the played card";
  EXPECT_EQ(Generals.GetHp(10, 0), 100) << "no cost";
  EXPECT_EQ(MasterRecords[2].cardSitOutTurns, 0);
  // Message 8 names the user and his card; the failed soldier raid below shows the same one.
  EXPECT_EQ(Shown(), "8 M1 K12 ");
  EXPECT_EQ(TurnPhase, 0);

  // The first protection used up card 35, so the target needs another before he can decline to use
  // it.
  Masters.AddMethod(2, 35);
  MethodRecords[12].aiChance = 0;  // never protects
  Play(12, 2);
  ApplyMethodRivalMaster();
  EXPECT_GE(Masters.FindMethod(2, 35), 0);
  // At intelligence 200 this card draws 6 to 8 turns, so 6 is the least it may leave.
  EXPECT_GE(MasterRecords[2].cardSitOutTurns, 6);
  EXPECT_EQ(Generals.GetHp(10, 0), 85);
  EXPECT_EQ(MasterRecords[1].relations[2], 48);
  EXPECT_EQ(MethodUseState.targetMaster, -1) << "targets are reset";
}

TEST_F(MethodTest, SoldierRaidOnASmallCityCanFail) {
  RoomyCity(6, 2);
  NegatedSet(GeneralRecords[10].intelligence, 10, STAT_MAX);
  std::set<int32_t> losses;
  for (int i = 0; i < 100; ++i) {
    // Soldiers and HP are put back each round, so every loss is measured from 50 and every payment
    // from 100.
    Cities.SetCitySoldiers(6, 50);
    NegatedSet(GeneralRecords[10].hp, 100, 100);
    Play(27, -1, 6);
    ApplyMethodRivalCity();
    const int32_t loss = 50 - Cities.GetCitySoldiers(6);
    losses.insert(loss);
    // A failure still costs the HP and spends the card; the banner names the card.
    if (loss == 0) { EXPECT_EQ(Shown(), "8 M1 K27 "); }
    EXPECT_EQ(Generals.GetHp(10, 0), 85);
    EXPECT_EQ(MasterRecords[1].methods[0], -1);
  }
  // 50 x ((10 + draw) / 10) / 100: nothing for a draw below 10, 5 for 90 and more.
  EXPECT_EQ(*losses.begin(), 0);
  EXPECT_EQ(*losses.rbegin(), 5);
}

TEST_F(MethodTest, WoundCardOnALoneLeaderReportsNoFollower) {
  // Emptying the second party slot leaves general 20 alone, and the card then reports message 59
  // with only the master's name.
  MasterRecords[2].party[1] = -1;
  Play(23, 2);
  ApplyMethodRivalMaster();
  EXPECT_EQ(Shown(), "59 M2  ");
}

TEST_F(MethodTest, ComputerUseOfACityCardReachesItsEffect) {
  RoomyCity(6, 2);
  Cities.SetCitySoldiers(6, 1000);
  CityRecords[6].buildings[1] = 3;
  MethodRecords[25].targetKind = 3;
  Play(25, -1, 6);
  UseMethodAi();
  EXPECT_EQ(Cities.CountCityBuildings(6), 0);
  // The computer's use must run to its end in one call, with no target pick left open and the turn
  // phase back at 0.
  EXPECT_EQ(MethodPickMode, -1);
  EXPECT_EQ(TurnPhase, 0);
  EXPECT_EQ(MasterRecords[1].methods[0], -1);
}

TEST_F(MethodTest, RescueMoneyPaysOnlyAnEmptyPurse) {
  Masters.AddMethod(1, 6);
  Masters.SetCash(1, 10);
  UseRescueMoneyCard(1);
  EXPECT_EQ(Masters.GetCash(1), 10);
  Masters.SetCash(1, 0);
  // The card is not dealt again, so the call with 10 in cash must have left it in the hand for
  // this one to spend.
  UseRescueMoneyCard(1);
  EXPECT_EQ(Masters.GetCash(1), 5000);
  EXPECT_EQ(Masters.FindMethod(1, 6), -1);
}

}  // namespace
