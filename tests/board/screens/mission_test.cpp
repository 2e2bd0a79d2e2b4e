// The mission screen's share rows and their per-mille math, the free map's win text, and the card
// strip's rows during a slide.
#include <gtest/gtest.h>

#include "board/screens/mission.h"
#include "board/rules_fixture.h"

namespace {

using rulestest::BoardRulesTest;

TEST(MissionShareMathTest, PerMilleFollowsTheTwoRules) {
  const struct {
    int64_t value, total;
    int32_t perMille;
  } cases[] = {
      {1, 4, 250},            {3, 4, 750},             {0, 0, 0},           {5, 0, 0},
      {1234, 200000, 0},      {100000, 100000, 1000},  {1, 3, 333},         {99999, 100001, 990},
      {20000000, 80000000, 250},  // cash and deposit at their maxima stay in range
  };
  for (const auto& c : cases) EXPECT_EQ(MissionPerMille(c.value, c.total), c.perMille) << c.value << "/" << c.total;
}

class MissionSharesTest : public BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    // Three seated masters (seat 2 empty); master 9 owns cities but is not in play.
    Seat(0, 4);
    Seat(1, 1);
    Seat(3, 6);
    MasterRecords[9].defined = 1;
    Masters.SetCash(4, 300);
    Masters.SetDeposit(4, 100);
    Masters.SetCash(1, 600);
    Masters.SetCash(6, 0);
    City(0, 4);
    City(1, 4);
    City(2, 1);
    City(3, 9);
    City(4, -1);
    City(5, -1);
    for (int c = 0; c < 6; ++c) Cities.SetDevelopment(c, 1000 * (c + 1));
  }
  std::vector<int32_t> Items() {
    std::vector<int32_t> items;
    for (int i = 0; i < MissionShares.count; ++i) items.push_back(MissionShares.rows[i].item);
    return items;
  }
};

TEST_F(MissionSharesTest, RowsPerTab) {
  MissionShares.tab = 0;
  ComputeMissionShares();
  EXPECT_EQ(Items(), (std::vector<int32_t>{4, 1, 6}));
  EXPECT_EQ(MissionShares.total, 1000);
  EXPECT_EQ(MissionShares.rows[0].share, 400);
  EXPECT_EQ(MissionShares.rows[1].share, 600);
  EXPECT_EQ(MissionShares.rows[2].share, 0);

  MissionShares.tab = 4;
  ComputeMissionShares();
  EXPECT_EQ(Items(), (std::vector<int32_t>{4, 1, 6, kMissionOthersRow, kMissionUnownedRow}));
  EXPECT_EQ(MissionShares.total, 6);
  const int32_t cities[5] = {333, 166, 0, 166, 333};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MissionShares.rows[i].share, cities[i]) << i;

  MissionShares.tab = 1;
  ComputeMissionShares();
  EXPECT_EQ(MissionShares.total, 21000);
  const int32_t development[5] = {3000 * 1000 / 21000, 3000 * 1000 / 21000, 0, 4000 * 1000 / 21000, 11000 * 1000 / 21000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MissionShares.rows[i].share, development[i]) << i;

  MissionShares.tab = 2;
  ComputeMissionShares();
  EXPECT_EQ(Items(), (std::vector<int32_t>{4, 1, 6, kMissionOthersRow}));
}

TEST_F(MissionSharesTest, EliminatedMastersHaveNoRowAndAZeroTotalShowsNothing) {
  MasterRecords[1].eliminated = 1;
  Masters.SetCash(4, 0);
  Masters.SetDeposit(4, 0);
  MissionShares.tab = 0;
  ComputeMissionShares();
  EXPECT_EQ(Items(), (std::vector<int32_t>{4, 6}));
  EXPECT_EQ(MissionShares.total, 0);
  for (int i = 0; i < MissionShares.count; ++i) EXPECT_EQ(MissionShares.rows[i].share, 0);
}

TEST_F(MissionSharesTest, FreeMapWinTextFollowsTheVictoryKind) {
  lrtest::write_file(dir_ + "/one/Map07.txt",
                     "[size,Big]\n[win][0][3][6][Six cities]\n[win][1][5][360][Richest after a year]\n"
                     "[win][2][0][-1][Beat everyone]\n");
  GameState.map = 7;
  char text[64];
  GameState.victoryKind = 5;
  FindMapWinText(text, sizeof text);
  EXPECT_STREQ(text, "Richest after a year");
  GameState.victoryKind = 0;
  FindMapWinText(text, sizeof text);
  EXPECT_STREQ(text, "Beat everyone");
  GameState.victoryKind = 1;
  FindMapWinText(text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST(CardStripTest, RowsSlideThirtyThreePixels) {
  int32_t upper = 0, lower = 0;
  // Towards the war cards: the method row leaves upwards, the war row comes up into the strip.
  CardStripRows(1, 562, &upper, &lower);
  EXPECT_EQ(upper, 562);
  EXPECT_EQ(lower, 595);
  CardStripRows(1, 562 - 33, &upper, &lower);
  EXPECT_EQ(lower, 562);
  // Back to the method cards: the method row comes down into the strip.
  CardStripRows(0, 562 + 33, &upper, &lower);
  EXPECT_EQ(upper, 564);
  EXPECT_EQ(lower, 595);
}

}  // namespace
