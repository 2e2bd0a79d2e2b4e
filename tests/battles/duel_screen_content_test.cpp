// The shown duel with the built game's pictures and scripted input: played with the mouse (a card
// chosen, then its user), frames kept of the intro, a special attack, the card's presentation and
// the end; and the same duel at frame steps of 1, 16 and 55 ms ends alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battles/battle_records.h"
#include "battles/duel/duel_front.h"
#include "battles/duel/special_attacks.h"
#include "battle_board_fixture.h"
#include "board/board_globals.h"
#include "platform/platform.h"

namespace {

class DuelScreenTest : public battletest::BattleBoardTest {
 protected:
  void SetUp() override { SetUpBoard("interface/manlevelup"); }
  void TearDown() override {
    plat::set_virtual_step(1);
    ShowBattles = 1;
    BattleBoardTest::TearDown();
  }
  // The human's first party general against the rival's, with a card in the human's hand.
  void Sides() {
    for (int k = 0; k < kSpecialAttackCount; ++k)
      SpecialAttackTable[k] = {"blow", 3, 20, 5};
    std::memset(DuelSide, 0xff, sizeof DuelSide);
    const int32_t masters[2] = {kHuman, kRival};
    for (int s = 0; s < 2; ++s) {
      DuelSideRecord& d = DuelSide[s];
      d.master = masters[s];
      d.controller = s == 0 ? CONTROL_LOCAL : CONTROL_COMPUTER;
      d.city = city_;
      for (int k = 0; k < PARTY_SLOTS; ++k) {
        d.pool[k] = MasterRecords[masters[s]].party[k];
        d.gains[k] = 0;
      }
      d.fighter = d.pool[0];
    }
    ASSERT_GE(DuelSide[0].pool[1], 0) << "the human needs a second general to play a card";
    for (int s = 0; s < 2; ++s) {
      GeneralRecord& g = GeneralRecords[DuelSide[s].fighter];
      g.specialSkill = s == 0 ? 14 : -1;  // a full gauge from the start: a special attack first
      g.skillLevel = 0;
      g.specialAttack[0] = s == 0 ? 3 : -1;
      g.specialAttack[1] = g.specialAttack[2] = -1;
      g.specialAttackChance[0] = 99;
      g.duelValue2 = 10;
      Generals.SetHp(DuelSide[s].fighter, 90, 1);
    }
    // Card 12 (the rival's gauge halved), played by the second general.
    WarMethodRecords[12].cardType = 0;
    WarMethodRecords[12].hpCost = 20;
    WarMethodRecords[12].minIntelligence = 0;
    WarMethodRecords[12].exclusive = 0;
    DuelSide[0].warCards[0] = 12;
    Generals.SetHp(DuelSide[0].pool[1], 100, 1);
  }
  std::string HpWords() const {
    std::string out;
    for (int g = 0; g < GENERAL_COUNT; ++g) out += std::to_string(GeneralRecords[g].hp) + " ";
    return out;
  }
};

TEST_F(DuelScreenTest, PlayedWithTheMouseFramesOfIntroSpecialCardAndEnd) {
  Sides();
  std::string script = "1000 shot duel_intro.tga\n5000 shot duel_special.tga\n";
  // Choose the card (first button) and then its user (the second pool button).
  script += "6500 move 425 575\n6800 shot duel_card_tip.tga\n7000 down left\n+50 up left\n+300 move 470 480\n+50 down left\n+50 up left\n";
  for (int t = 8000; t <= 30000; t += 500) script += std::to_string(t) + " shot duel_" + std::to_string(t) + ".tga\n";
  Script(script);
  ShowBattles = 1;
  const int32_t result = FightDuel(GameState.map, city_, DuelSide, 0);
  EXPECT_GE(result, 0);
  EXPECT_LE(result, 2);
  // The card left the hand, its user paid for it and earned its experience.
  EXPECT_EQ(DuelSide[0].warCards[0], -1);
  EXPECT_EQ(DuelSide[0].gains[1], 2);
  EXPECT_EQ(Generals.GetHp(DuelSide[0].pool[1], 1), 80);
  EXPECT_TRUE(Varied(Frame("duel_intro.tga")));
  EXPECT_TRUE(Varied(Frame("duel_special.tga")));
}

// The hand in round 5: offered and played with the mouse when free; when the rival sealed it at the
// opening, still in sight (dimmed) with the line that says why, and a click on it plays nothing.
TEST_F(DuelScreenTest, TheHandIsOfferedInRound5AndASealedOneSaysWhy) {
  GeneralRecord generals[GENERAL_COUNT];
  std::memcpy(generals, GeneralRecords, sizeof generals);
  enum Hand { kNone, kFree, kSealed };
  std::string box[3], line[3];
  int32_t left[3] = {};
  for (Hand hand : {kNone, kFree, kSealed}) {
    SCOPED_TRACE(hand);
    std::memcpy(GeneralRecords, generals, sizeof generals);
    Sides();
    // A long fight; the rival a little stronger, so that he seals the hand at the opening when he can.
    for (int s = 0; s < 2; ++s) {
      GeneralRecord& g = GeneralRecords[DuelSide[s].fighter];
      g.specialSkill = -1;
      g.maxHp = -200;
      g.force = s == 0 ? -40 : -45;
      g.weapon = -1;
      Generals.SetHp(DuelSide[s].fighter, s == 0 ? 190 : 200, 1);
    }
    if (hand == kNone) DuelSide[0].warCards[0] = -1;
    if (hand == kSealed) {
      WarMethodRecords[4].cardType = 0;
      WarMethodRecords[4].hpCost = 1;
      WarMethodRecords[4].minIntelligence = 0;
      WarMethodRecords[4].exclusive = 0;
      DuelSide[1].warCards[0] = 4;
      ASSERT_GE(DuelSide[1].pool[1], 0);
      Generals.SetHp(DuelSide[1].pool[1], 100, 1);
    }
    const std::string name = "duel_round5_" + std::to_string(hand) + ".tga";
    Script("0 move 700 300\n+0 await [duel] round 5:\n+400 shot " + name +
           "\n+0 move 425 575\n+50 down left\n+50 up left\n+300 move 470 480\n+50 down left\n+50 up left\n");
    SeedRandom(7);
    ShowBattles = 1;
    FightDuel(GameState.map, city_, DuelSide, 0);
    const std::string frame = Frame(name);
    ASSERT_FALSE(frame.empty()) << "the duel reached round 5";
    box[hand] = Box(frame, 416, 562, 35, 35);
    line[hand] = Box(frame, 416, 538, 300, 20);
    left[hand] = DuelSide[0].warCards[0];
  }
  EXPECT_NE(box[kFree], box[kNone]) << "the free hand is drawn";
  EXPECT_EQ(left[kFree], -1) << "and its card played in round 5";
  EXPECT_NE(box[kSealed], box[kNone]) << "the sealed hand is still drawn";
  EXPECT_NE(box[kSealed], box[kFree]) << "dimmed";
  EXPECT_NE(line[kSealed], line[kNone]) << "with the line that says why";
  EXPECT_EQ(left[kSealed], 12) << "its card cannot be played";
}

TEST_F(DuelScreenTest, TheSameDuelAtFrameStepsOf1_16And55MsEndsAlike) {
  std::string first;
  GeneralRecord generals[GENERAL_COUNT];
  std::memcpy(generals, GeneralRecords, sizeof generals);
  for (uint32_t step : {1u, 16u, 55u}) {
    SCOPED_TRACE(step);
    std::memcpy(GeneralRecords, generals, sizeof generals);
    Sides();
    Script("");
    plat::set_virtual_step(step);
    SeedRandom(99);
    ShowBattles = 1;
    const int32_t result = FightDuel(GameState.map, city_, DuelSide, 0);
    const std::string end = std::to_string(result) + " | " + HpWords() + "| next draw " + std::to_string(RandomBelow(30000));
    if (first.empty()) first = end;
    else EXPECT_EQ(end, first);
  }
}

}  // namespace
