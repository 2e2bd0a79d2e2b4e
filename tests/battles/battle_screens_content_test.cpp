// The battles' shared screens over a free game's board, with the built game's pictures and fonts and
// scripted input: the level-up panel (growth applied once, capped at 200, however it closes), the
// watch screen until the result arrives, and the result screens (won, lost, a draw, a fallen
// fighter). Frames of each are kept in the test's scratch folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battles/battle_records.h"
#include "battles/screens/battle_results.h"
#include "battles/screens/level_up.h"
#include "battle_board_fixture.h"
#include "netplay/net_layer.h"

namespace {

class BattleScreensTest : public battletest::BattleBoardTest {
 protected:
  void SetUp() override { SetUpBoard("interface/manlevelup"); }
  int32_t General(int master, int slot) const { return MasterRecords[master].party[slot]; }
  // The general has just risen to level 4 and grows by the given force.
  static void JustRose(int32_t g, int32_t force, int32_t forceGain) {
    GeneralRecords[g].level = 4;
    GeneralRecords[g].force = -force;
    for (int k = 0; k < kLevelGainWords; ++k) LevelGainTable[g][k] = 3;
    LevelGainTable[g][1] = forceGain;
  }
};

TEST_F(BattleScreensTest, LevelUpGrowsOnceCappedAt200HoweverThePanelCloses) {
  const int32_t own = General(kHuman, 0), theirs = General(kRival, 0);
  ASSERT_GE(own, 0);
  ASSERT_GE(theirs, 0);
  struct Way {
    const char* name;
    int32_t general;
    int network;      // a network game that ends while the panel is open
    const char* script;
    uint32_t atMost;  // the panel's time on the virtual clock
  } ways[] = {
      {"OK clicked", own, 0, "+400 shot levelup.tga\n+100 move 400 404\n+100 down left\n+100 up left\n", 6000 - 1},
      {"player never clicks", own, 0, "", 10 * 600 + 400},
      {"another master's general", theirs, 0, "", 600 + 400},
      {"network game ended", theirs, 1, "", 600 / 2 + 400},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    JustRose(w.general, 195, 8);
    const int32_t hp = Generals.GetMaxHp(w.general, 0), intelligence = Generals.GetIntelligence(w.general, 0);
    const LevelUpFigures f = ComputeLevelUpFigures(w.general);
    EXPECT_EQ(f.level[0], 3);
    EXPECT_EQ(f.level[1], 4);
    EXPECT_EQ(f.force[0], 195);
    EXPECT_EQ(f.force[1], 200);
    Script(w.script);
    NetGameFlag = w.network;
    GameOverFlag = w.network;
    const uint32_t t0 = GameClock();
    LevelUpScreen(w.general);
    const uint32_t took = GameClock() - t0;
    NetGameFlag = GameOverFlag = 0;
    EXPECT_LE(took, w.atMost);
    if (std::string(w.name) == "player never clicks") { EXPECT_GE(took, 10u * 600); }
    EXPECT_EQ(Generals.GetForce(w.general, 0), 200);
    EXPECT_EQ(Generals.GetMaxHp(w.general, 0), std::min(200, hp + 3));
    EXPECT_EQ(Generals.GetIntelligence(w.general, 0), std::min(200, intelligence + 3));
  }
  EXPECT_TRUE(Varied(Frame("levelup.tga")));
}

// The experience the battles and the board give lead to one level and one panel each.
TEST_F(BattleScreensTest, EachRowOfExperienceRaisesOneLevelAtItsThreshold) {
  const int32_t g = General(kHuman, 0);
  for (int32_t amount : {30, 20, 10, 6, 12, 8, 4, 5, 3}) {
    SCOPED_TRACE(amount);
    GeneralRecords[g].skillLevel = 99;  // no special skill that speeds learning
    const int32_t need = Generals.ExperienceToLevel(5);
    GeneralRecords[g].level = 5;
    GeneralRecords[g].experience = -(need - amount - 1);
    EXPECT_EQ(Generals.AddGeneralExperience(g, amount), 0);
    EXPECT_EQ(GeneralRecords[g].level, 5);
    GeneralRecords[g].experience = -(need - amount);
    EXPECT_EQ(Generals.AddGeneralExperience(g, amount), 1);
    EXPECT_EQ(GeneralRecords[g].level, 6);
  }
}

TEST_F(BattleScreensTest, WatchScreenRunsUntilItsOwnResultArrives) {
  SiegeSetup.sides[0].master = kHuman;
  SiegeSetup.sides[1].master = kRival;
  SiegeSetup.sides[0].soldiers = 4200;
  SiegeSetup.sides[1].soldiers = 3100;
  // The poll's network work, as the engine's watcher messages and the result would arrive.
  // Virtual time since the screen opened.
  static uint32_t opened;
  static bool ours;
  opened = GameClock();
  ours = false;
  SetKeepAliveHook([] {
    const uint32_t t = GameClock() - opened;
    if (t >= 1000 && SiegeWatch[0] != 3650) {
      SiegeWatch[0] = 3650;
      SiegeWatch[1] = 2870;
      WatchPanelChanged = 1;
    }
    if (t >= 1500 && !NetResultWaiting(MSG_FIELD_WAR_RESULT)) PostNetResultValue(MSG_FIELD_WAR_RESULT, BATTLE_DRAW, &NetChoice);
    if (t >= 3000 && !ours) {
      ours = true;
      PostNetResultValue(MSG_SIEGE_RESULT, BATTLE_DEFENDER_WON, &NetChoice);
    }
  });
  Script("+500 shot watch_start.tga\n+1700 shot watch_changed.tga\n");
  ShowSiegeWait();
  EXPECT_TRUE(ours);
  EXPECT_GE(GameClock() - opened, 3000u);
  EXPECT_EQ(SiegeWatch[0], 3650);
  // The result is left for the entry.
  EXPECT_EQ(TakeNetResult(MSG_SIEGE_RESULT), 1);
  EXPECT_EQ(NetChoice, BATTLE_DEFENDER_WON);
  EXPECT_EQ(TakeNetResult(MSG_FIELD_WAR_RESULT), 1);
  EXPECT_TRUE(Varied(Frame("watch_start.tga")));
  EXPECT_NE(Frame("watch_start.tga"), Frame("watch_changed.tga"));
}

TEST_F(BattleScreensTest, ResultScreensShowEachOutcome) {
  const int32_t a = General(kHuman, 0), d = General(kRival, 0);
  SiegeSetup.sides[0].master = kHuman;
  SiegeSetup.sides[1].master = kRival;
  SiegeSetup.sides[0].lanes[0] = a;
  SiegeSetup.sides[1].lanes[0] = d;
  SiegeSoldiersBefore[0] = 5000;
  SiegeSoldiersBefore[1] = 3000;
  SiegeSetup.sides[0].soldiers = 4650;
  SiegeSetup.sides[1].soldiers = 0;
  // The human at the controls closes a won siege with OK.
  Script("+300 shot result_siege_won.tga\n+100 move 400 450\n+100 down left\n+100 up left\n");
  const uint32_t t0 = GameClock();
  SiegeResultScreen(BATTLE_ATTACKER_WON, city_);
  EXPECT_LT(GameClock() - t0, 5000u);
  const ResultView won = BuildResultView(BattleKind::Siege, BATTLE_ATTACKER_WON, city_);
  EXPECT_FALSE(won.autoClose);
  EXPECT_EQ(won.side[0].loss, -350);
  EXPECT_EQ(won.side[1].loss, -3000);
  EXPECT_EQ(won.side[0].expression, 1);
  EXPECT_EQ(won.side[1].expression, 3);
  EXPECT_EQ(won.winnerBanner, 2 * kHuman + 6);

  // Between two computers the screens close by themselves.
  MasterRecords[kHuman].controller = CONTROL_COMPUTER;
  FieldWarSetup.sides[0] = FieldWarSide{kHuman, 2, a, 1, {}, {}, {}, 420};
  FieldWarSetup.sides[1] = FieldWarSide{kRival, 2, d, 0, {}, {}, {}, 180};
  Script("+300 shot result_field_lost.tga\n");
  const uint32_t t1 = GameClock();
  FieldWarResultScreen(BATTLE_DEFENDER_WON, city_);
  const uint32_t shown = GameClock() - t1;
  EXPECT_GE(shown, 600u);  // the popup delay, without a click
  EXPECT_LT(shown, 600u + 300u);
  const ResultView lost = BuildResultView(BattleKind::FieldWar, BATTLE_DEFENDER_WON, city_);
  EXPECT_TRUE(lost.autoClose);
  EXPECT_EQ(lost.side[0].mark, 4);
  EXPECT_EQ(lost.side[1].mark, 3);
  EXPECT_EQ(lost.side[0].loss, 420);

  DuelSide[0] = DuelSideRecord{2, kHuman, a, city_, {}, {}, {}};
  DuelSide[1] = DuelSideRecord{2, kRival, d, city_, {}, {}, {}};
  Script("+300 shot result_duel_draw.tga\n");
  ShowDuelResult(BATTLE_DRAW);
  const ResultView draw = BuildResultView(BattleKind::Duel, BATTLE_DRAW, city_);
  EXPECT_EQ(draw.side[0].expression, 0);
  EXPECT_EQ(draw.side[0].mark, 6);
  EXPECT_EQ(draw.winnerBanner, -1);

  // A fighter killed in the duel: the dead picture, no look of victory or defeat, no sound for him.
  Generals.SetHp(d, 0, 0);
  Script("+300 shot result_duel_dead.tga\n");
  ShowDuelResult(BATTLE_ATTACKER_WON);
  const ResultView dead = BuildResultView(BattleKind::Duel, BATTLE_ATTACKER_WON, city_);
  EXPECT_EQ(dead.side[1].expression, -1);
  EXPECT_EQ(dead.side[1].sound, -1);
  EXPECT_EQ(dead.side[0].sound, 90);
  EXPECT_EQ(dead.winnerBanner, 2 * kHuman + 7);

  // In a network game no result screen waits for a click.
  NetGameFlag = 1;
  MasterRecords[kHuman].controller = CONTROL_LOCAL;
  EXPECT_TRUE(BuildResultView(BattleKind::Siege, BATTLE_ATTACKER_WON, city_).autoClose);
  NetGameFlag = 0;
  for (const char* f : {"result_siege_won.tga", "result_field_lost.tga", "result_duel_draw.tga", "result_duel_dead.tga"})
    EXPECT_TRUE(Varied(Frame(f))) << f;
}

}  // namespace
