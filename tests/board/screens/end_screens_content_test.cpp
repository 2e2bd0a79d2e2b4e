// The ranking, victory, defeat, story score and score board screens with the built game's own
// pictures, fonts and texts, driven by scripted input. Each screen must close on its own or on its
// button, and what it showed is kept as a frame beside the test's scratch folder.
#include <gtest/gtest.h>

#include <string>

#include "a_lib/a_util.h"
#include "board/rules/day_step.h"
#include "board/screens/end_screens.h"
#include "venues/screen_fixture.h"

namespace {

class EndScreensContentTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpContent("interface/month");
    if (IsSkipped() || HasFatalFailure()) return;
    PopupDelay = 800;
    // Four masters: the local player in seat 0 against three computers.
    for (int s = 0; s < 4; ++s) {
      MasterRecord& m = Seat(s, s, s == 0 ? CONTROL_LOCAL : CONTROL_COMPUTER);
      std::snprintf(m.name, sizeof m.name, "%s", StrIni(89 + s));
      m.ownGeneral = s;
      InParty(s, 0, s);
      GeneralRecords[s].lord = 1;
      GeneralRecords[s].portrait = s;
      Masters.SetCash(s, 8000 - 1500 * s);
      Masters.SetFame(s, 40 + 7 * s);
      Masters.SetSoldiers(s, 900 + 300 * s);
      City(s, s);
      NegatedSet(CityRecords[s].development, 12000, DEVELOPMENT_MAX);
      SeatRevenue[s] = 400 + 90 * s;
    }
    GameState.chosenMaster = 0;
    GameState.DayCounter = 45;
  }
};

TEST_F(EndScreensContentTest, RankingScreenTalksThenWaitsForTheLocalPlayer) {
  Script("1200 shot ranking_talk.tga\n"
         "+4500 move 400 570\n"
         "+300 shot ranking.tga\n"
         "+200 click 400 570\n");
  GameState.DayCounter = 14;
  AdvanceDay();  // day 15: the settlement
  EXPECT_TRUE(Varied(Frame("ranking_talk.tga")));
  EXPECT_TRUE(Varied(Frame("ranking.tga")));
  EXPECT_EQ(RankCount, 4);
}

TEST_F(EndScreensContentTest, VictoryAndDefeatBannersCloseByThemselves) {
  Script("4000 shot victory.tga\n+1000 move 1 1\n+2800 shot defeat.tga\n");
  StageWinner = 0;
  ShowMasterVictory();
  EliminatedMaster = 2;
  ShowMasterDefeated();
  EXPECT_TRUE(Varied(Frame("victory.tga")));
  EXPECT_TRUE(Varied(Frame("defeat.tga")));
}

TEST_F(EndScreensContentTest, StoryScoreAndScoreBoardCloseOnTheirButtons) {
  GameState.storyGame = 1;
  GameState.stage = 0;
  StageWinner = 0;
  Script("800 shot story_score.tga\n+200 click 415 479\n"
         "+1000 move 790 590\n+400 shot score_board.tga\n+310 shot score_board_blink.tga\n+200 click 400 551\n");
  const int32_t score = ShowStoryScore();
  EXPECT_EQ(score, ComputeStoryScore(0));
  EXPECT_EQ(GameState.storyTotal2, score);
  ShowScoreBoard(0, score);
  EXPECT_EQ(NewScoreRank, 0);
  EXPECT_TRUE(Varied(Frame("story_score.tga")));
  EXPECT_TRUE(Varied(Frame("score_board.tga")));
  // The new entry's row blinks: one of the two frames shows it, the other does not.
  EXPECT_NE(Frame("score_board.tga"), Frame("score_board_blink.tga"));
}

// A story stage seats masters 7 and up too: the story score shows such a winner's seat plate.
TEST_F(EndScreensContentTest, StoryScoreShowsThePlateOfAMasterFromSevenOn) {
  GameState.storyGame = 1;
  GameState.stage = 0;
  MasterRecord& m = Seat(-1, 8, CONTROL_COMPUTER);
  m.ownGeneral = 8;
  StageWinner = -1;  // no winner: no plate, the picture behind it
  Script("800 shot none.tga\n+200 click 415 479\n");
  ShowStoryScore();
  StageWinner = 8;
  Script("800 shot eight.tga\n+200 click 415 479\n");
  ShowStoryScore();
  const std::string none = Frame("none.tga"), eight = Frame("eight.tga");
  ASSERT_GE(none.size(), 18u + 3 * 800 * 600);
  ASSERT_EQ(none.size(), eight.size());
  // The plate's box at (309, 315): 80 x 24 pixels.
  int differing = 0;
  const bool topDown = (static_cast<unsigned char>(none[17]) & 0x20) != 0;
  for (int y = 315; y < 339; ++y)
    for (int x = 309; x < 389; ++x) {
      const size_t at = 18 + (static_cast<size_t>(topDown ? y : 599 - y) * 800 + x) * 3;
      if (none.compare(at, 3, eight, at, 3) != 0) ++differing;
    }
  EXPECT_GT(differing, 400);
}

}  // namespace
