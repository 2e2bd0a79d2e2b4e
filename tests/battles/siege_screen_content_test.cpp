// The shown siege over a free game's board with the built game's pictures, fonts and texts, played
// with the mouse under the headless backend: the local attacker picks a war card and its user, the
// computer defends with its own picks, generals charge, the defender's last men fall. Frames of the
// opening, a card play, a charge, the battle and its end are kept in the test's scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "battles/battle_records.h"
#include "battles/siege/siege_engine.h"
#include "battles/siege/siege_run.h"
#include "battles/siege/siege_screen.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"
#include "battle_board_fixture.h"
#include "foundation/presenter.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace {

using siege::SiegeScreen;

class SiegeScreenTest : public battletest::BattleBoardTest {
 protected:
  void SetUp() override {
    SetUpBoard("citywarpics/ground");
    if (IsSkipped()) return;
    ShowBattles = 1;
  }
  void TearDown() override {
    siege::SiegeScreenOpened = nullptr;
    ShowBattles = 0;
    BattleBoardTest::TearDown();
  }
  // Side 0 the human here, side 1 the computer; generals by index, traps and cards as given.
  void Side(int s, int master, int controller, std::initializer_list<int> lanes, std::initializer_list<int> traps,
            std::initializer_list<int> cards, std::initializer_list<int> pool, int soldiers) {
    SiegeSide& side = SiegeSetup.sides[s];
    side = SiegeSide{};
    side.master = master;
    side.controller = controller;
    int k = 0;
    for (int g : lanes) side.lanes[k++] = g;
    k = 0;
    for (int t : traps) side.laneTraps[k++] = t;
    for (int& c : side.warCards) c = -1;
    k = 0;
    for (int c : cards) side.warCards[k++] = c;
    for (int& g : side.pool) g = -1;
    k = 0;
    for (int g : pool) side.pool[k++] = g;
    for (int& g : side.gains) g = 0;
    side.soldiers = soldiers;
  }
  // A kept frame (16-bit) that is not one flat colour.
  bool Varied16(const std::string& name) const {
    const std::string tga = Frame(name);
    if (tga.size() < 18 + 2 * 800 * 600) return false;
    for (size_t i = 18 + 2; i < tga.size(); i += 2)
      if (std::memcmp(&tga[18], &tga[i], 2) != 0) return true;
    return false;
  }
  void Save(const std::string& name) { ASSERT_EQ(BackSurface.save_tga((dir_ + "/" + name).c_str()), 1); }
};

TEST_F(SiegeScreenTest, PlayedWithTheMouseAgainstTheComputer) {
  // Cards 31-38 as siege cards with small costs; every general able enough to use them.
  for (int c = 31; c <= 38; ++c) {
    WarMethodRecords[c].cardType = 2;
    WarMethodRecords[c].hpCost = 10;
    WarMethodRecords[c].minIntelligence = 20;
    WarMethodRecords[c].exclusive = 0;
  }
  for (int g = 0; g < 20; ++g) {
    GeneralRecords[g].weapon = -1;
    GeneralRecords[g].maxHp = -150;
    GeneralRecords[g].hp = -150;
    GeneralRecords[g].intelligence = -(60 + g);
    GeneralRecords[g].troopValue[0] = GeneralRecords[g].troopValue[1] = GeneralRecords[g].troopValue[2] = 3;
  }
  Side(0, 0, 0, {0, 1, 2}, {21, 15, 18}, {36, 33, 38}, {3, 4, 5, 6}, 9000);
  Side(1, 1, 2, {10, 11, 12}, {9, 7, 16}, {31, 34, 32}, {13, 14, 15, 16}, 2400);
  const int32_t hpBefore = Generals.GetHp(3, 1);
  // The player's mouse, step by step on the battle's own frames once round 2 has begun: the card
  // button of slot 0, then the first pool general; later the pointer rests on the next card (its tip).
  Script("");
  const std::pair<int, int> kSteps[] = {{433, 578}, {-1, 1}, {-1, 0}, {430, 500}, {-1, 1}, {-1, 0}, {468, 578}};
  size_t step = 0;
  int32_t kept[3] = {0, 0, 0};
  int32_t battleFrames = 0;
  bool talked = false;
  siege::SiegeScreenOpened = [&](SiegeScreen& screen) {
    screen.SetFrameWatcher([&](int32_t scene) {
      if (scene == 0 && ++kept[0] == 60 && !talked) {
        Save("siege_opening.tga");
        talked = true;
      }
      if (scene == 1 && ++kept[1] == 40) Save("siege_card.tga");
      if (scene == 2 && ++kept[2] == 30) Save("siege_charge.tga");
      if (scene != -1) return;
      ++battleFrames;
      if (siege::SiegeTick >= 24 && step < std::size(kSteps) && battleFrames % 3 == 0) {
        const auto [x, y] = kSteps[step++];
        if (x >= 0) plat::input_mouse_move(x, y);
        if (x < 0) plat::input_mouse_button(0, y == 1);
      }
      if (siege::SiegeTick == 60) Save("siege_battle.tga");
    });
  };
  int32_t defence = 300;
  const A_MEM_COUNTERS memoryBefore = a_mem_counters();
  const int32_t loadsBefore = picload_count, freesBefore = picfree_count;
  const int32_t result = siege::RunSiegeBattle(0, city_, &defence, 400, 0);
  // Every picture the battle loaded was freed, and the accounted allocator is where it was.
  EXPECT_EQ(a_mem_counters().live_block_count, memoryBefore.live_block_count);
  EXPECT_EQ(picload_count - loadsBefore, picfree_count - freesBefore);
  EXPECT_GT(picload_count - loadsBefore, 20);
  Save("siege_end.tga");
  // The defender was wiped out (the attackers' numbers and the charges), so the attacker took the city.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SiegeSetup.sides[1].soldiers, 0);
  EXPECT_GT(SiegeSetup.sides[0].soldiers, 0);
  EXPECT_GT(kept[0], 0);  // talk lines, card plays and charges were all shown
  EXPECT_GT(kept[1], 40);
  EXPECT_GT(kept[2], 30);
  // The player's card 36 was played by the pool general of slot 0: slot cleared, HP paid, gain kept.
  EXPECT_EQ(SiegeSetup.sides[0].warCards[0], -1);
  EXPECT_EQ(Generals.GetHp(3, 1), hpBefore - 10);
  EXPECT_EQ(SiegeSetup.sides[0].gains[0], 1);
  // The computer boosted its traps at round 1 (card 31 used).
  EXPECT_EQ(SiegeSetup.sides[1].warCards[0], -1);
  EXPECT_TRUE(Varied16("siege_battle.tga"));
  EXPECT_TRUE(Varied16("siege_card.tga"));
  EXPECT_TRUE(Varied16("siege_charge.tga"));
}

}  // namespace

namespace {

// A small shown siege on the screen, for the scenes on their own.
struct SmallShownSiege {
  siege::SiegeModel model{siege::GameDraw()};
  std::unique_ptr<SiegeScreen> screen;
  SmallShownSiege(int32_t city) {
    screen = std::make_unique<SiegeScreen>(model, 0, city);
    siege::SiegeInput in;
    in.sides[0].soldiers = 1200;
    in.sides[1].soldiers = 600;
    for (int s = 0; s < 2; ++s) {
      siege::SiegeLaneInput& lane = in.sides[s].lanes[0];
      lane.hasGeneral = true;
      lane.general = 10 * s;
      lane.portrait = GeneralRecords[lane.general].portrait;
      lane.troopSkill = 60;
      lane.storedThreshold = 3;
    }
    in.wall = 100;
    in.maxWall = 100;
    model.SetUp(in, true);
    screen->Prepare();
  }
};

// The charge strikes at its effect's frame, not when the scene starts: the target, and the block
// below it, lose K / 3 each some frames in; against an empty field the scene plays without a blow.
TEST_F(SiegeScreenTest, ChargeStrikesAtItsFrameAndNotWithoutATarget) {
  SmallShownSiege siege(city_);
  siege::SiegeModel& m = siege.model;
  ASSERT_EQ(m.field[1].size(), 6u);
  siege::SiegeSoldierUnit* target = m.field[1][0];
  std::vector<int32_t> men;
  siege.screen->SetFrameWatcher([&](int32_t scene) {
    if (scene == 2) men.push_back(target->men);
  });
  m.chargeKills = 150;
  m.generals[0].state = siege::kAttacking;
  const uint32_t t0 = GameClock();
  m.charge(m, 0, 0, target);
  ASSERT_GT(men.size(), 5u);
  EXPECT_EQ(men.front(), 100);
  EXPECT_EQ(men.back(), 50);
  const size_t struck = static_cast<size_t>(std::find(men.begin(), men.end(), 50) - men.begin());
  EXPECT_GE(struck, 3u);  // some frames of the effect before the blow
  EXPECT_EQ(m.field[1][1]->men, 50);
  EXPECT_EQ(m.soldiers[1], 500);
  EXPECT_EQ(m.generals[0].state, siege::kStanding);
  EXPECT_LT(GameClock() - t0, 12000u);

  const int32_t before = m.soldiers[1];
  m.generals[0].state = siege::kAttacking;
  m.charge(m, 0, 0, nullptr);
  EXPECT_EQ(siege.screen->ScenesPlayed(2), 2);
  EXPECT_EQ(m.soldiers[1], before);
  EXPECT_EQ(m.generals[0].state, siege::kStanding);
}

// A charge's angry line is keyed by the general's own number, except in an account game, whose
// generals come from the accounts: there by the first general with the same portrait.
TEST(SiegeAngerLine, KeyedByTheGeneralOrInAnAccountGameByHisPortrait) {
  const int32_t savedNet = NetGameFlag, savedHost = HostFlag;
  const int32_t p5 = GeneralRecords[5].portrait, p40 = GeneralRecords[40].portrait;
  GeneralRecords[5].portrait = 999;
  GeneralRecords[40].portrait = 999;
  struct Row {
    int32_t net, host, general, expected;
  } rows[] = {{0, 0, 40, 40}, {1, 1, 40, 40}, {1, 0, 40, 5}, {1, 0, 5, 5}, {1, 0, -1, -1}};
  for (const Row& r : rows) {
    NetGameFlag = r.net;
    HostFlag = r.host;
    EXPECT_EQ(siege::AngerLineGeneral(r.general), r.expected) << r.net << r.host << " general " << r.general;
  }
  GeneralRecords[5].portrait = p5;
  GeneralRecords[40].portrait = p40;
  NetGameFlag = savedNet;
  HostFlag = savedHost;
}

// Not a timed test (run by hand with --gtest_also_run_disabled_tests): the busiest tick of a shown
// siege at the largest armies the records allow, drawn with the game's pictures (the model's tick
// and every drawing of its frame), median of runs. Scenes are left out: the charges strike at once
// and nobody talks.
TEST_F(SiegeScreenTest, DISABLED_BusiestFrameWithDrawing) {
  std::vector<double> busiest, mean;
  for (int run = 0; run < 5; ++run) {
    SeedRandom(static_cast<uint32_t>(run + 1));
    siege::SiegeInput in;
    in.sides[0].soldiers = SOLDIERS_MAX;
    in.sides[1].soldiers = 1200;  // the smallest unit size: some 10,000 attacker blocks
    for (int s = 0; s < 2; ++s) {
      for (int l = 0; l < 3; ++l) {
        siege::SiegeLaneInput& lane = in.sides[s].lanes[l];
        lane.hasGeneral = true;
        lane.general = 10 * s + l;
        lane.portrait = GeneralRecords[lane.general].portrait;
        lane.troopSkill = s == 0 ? 0 : 120;  // the garrison holds: all eleven rounds are fought
        lane.storedThreshold = 3;
      }
    }
    in.sides[0].traps = siege::SiegeTrapSide{{21, 15, 3}, {40, 30, 30}, false};
    in.sides[1].traps = siege::SiegeTrapSide{{16, 9, 7}, {30, 30, 30}, false};
    in.wall = 300;
    in.maxWall = 300;
    siege::SiegeModel m(siege::GameDraw());
    SiegeScreen screen(m, 0, city_);
    m.talk = nullptr;
    m.charge = nullptr;
    m.SetUp(in, true);
    screen.Prepare();
    m.OpeningMarch();
    double worst = 0.0, sum = 0.0;
    int ticks = 0;
    while (!m.Over()) {
      const auto t0 = std::chrono::steady_clock::now();
      screen.DrawFrameOfTick();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      sum += ms;
      ++ticks;
    }
    busiest.push_back(worst);
    mean.push_back(sum / ticks);
    std::printf("run %d: %d ticks, %zu blocks, busiest frame %.3f ms, mean %.3f ms\n", run, ticks, m.blocks.size(),
                worst, sum / ticks);
  }
  std::sort(busiest.begin(), busiest.end());
  std::sort(mean.begin(), mean.end());
  std::printf("median busiest frame %.3f ms, median mean frame %.3f ms\n", busiest[2], mean[2]);
}

}  // namespace
