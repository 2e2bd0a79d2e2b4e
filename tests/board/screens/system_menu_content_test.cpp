// The system menu screen with the built game's pictures and texts, driven by scripted input:
// quitting from the start menu asks nothing, quitting from the board asks and "no" goes on, a
// slider follows a drag and a switch flips, and a network player's run-out time resumes.
#include <gtest/gtest.h>

#include <string>

#include "board/screens/system_menu.h"
#include "venues/screen_fixture.h"
#include "netplay/net_game.h"

namespace {

// Buttons at x 356, y 403 + 34k; the quit question's yes at (324, 257) and no at (411, 257).
constexpr const char* kQuit = "click 400 554";
constexpr const char* kResume = "click 400 520";
constexpr const char* kNo = "click 430 267";

class SystemMenuScreenTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpContent("interface/systemmenu");
    if (IsSkipped() || HasFatalFailure()) return;
    PopupDelay = 20;
    GameState.storyGame = 1;
    GameState.musicLevel = GameState.effectsLevel = 2;
    GameState.messageSpeed = GameState.walkSpeed = 3;
    GameState.humanBattles = GameState.computerBattles = 1;
    GameOverFlag = 0;
  }
  void TearDown() override {
    DecisionTimeUp = 0;
    VenueScreensTest::TearDown();
  }
};

TEST_F(SystemMenuScreenTest, QuitFromTheStartMenuAsksNothing) {
  // Were a question shown, the second click would answer it "no".
  Script(std::string("500 ") + kQuit + "\n+1000 " + kNo + "\n");
  RunSystemMenu(1);
  EXPECT_EQ(GameOverFlag, 1);
}

TEST_F(SystemMenuScreenTest, QuitFromTheBoardAsksAndNoGoesOn) {
  Script(std::string("500 ") + kQuit + "\n+1000 shot question.tga\n+200 " + kNo + "\n");
  RunSystemMenu(0);
  EXPECT_EQ(GameOverFlag, 0);
  EXPECT_TRUE(lrtest::file_exists(dir_ + "/question.tga"));
  Script(std::string("500 ") + kQuit + "\n+1000 click 340 267\n");
  RunSystemMenu(0);
  EXPECT_EQ(GameOverFlag, 1);
}

TEST_F(SystemMenuScreenTest, SliderFollowsTheDragAndSwitchesFlip) {
  // Music row 0 (y 125-148): press on the track, drag to its end, release; effects row 1 pressed
  // at its left edge; the humans' battle switch clicked; then resume.
  Script(
      "500 move 430 135\n+0 down left\n+200 move 600 135\n+200 up left\n"
      "+300 click 400 182\n+300 click 300 360\n+300 shot menu.tga\n+200 " +
      std::string(kResume) + "\n");
  EXPECT_EQ(SystemMenuScreen(0), SYSTEM_RESUME);
  EXPECT_EQ(GameState.musicLevel, 5);
  EXPECT_EQ(GameState.effectsLevel, 0);
  EXPECT_EQ(GameState.humanBattles, 0);
  EXPECT_EQ(GameState.computerBattles, 1);
  EXPECT_EQ(GameState.messageSpeed, 3);
  EXPECT_EQ(PopupDelay, 1800);
}

TEST_F(SystemMenuScreenTest, DisabledButtonsTakeNoClick) {
  // Save, load and restart are closed from the start menu; the clicks fall through to resume.
  Script(std::string("500 click 400 418\n+300 click 400 452\n+300 click 400 486\n+300 ") + kResume + "\n");
  EXPECT_EQ(SystemMenuScreen(1), SYSTEM_RESUME);
}

// Load menu rows at y 178 + 28i, save menu rows at y 179 + 28i (x from 131); confirm and cancel
// at (298, 476) / (409, 476) for loading and (298, 448) / (409, 448) for saving.
TEST_F(SystemMenuScreenTest, EmptyLoadMenuNeverConfirms) {
  Script("500 click 300 192\n+300 click 340 494\n+300 click 300 444\n+300 click 340 494\n+300 click 450 494\n");
  EXPECT_EQ(LoadMenu(1), -1);
}

TEST_F(SystemMenuScreenTest, AutomaticSaveIsTheLoadMenusTenthRowAndNotInTheSaveMenu) {
  lrtest::write_file(dir_ + "/history/hx6v.009", std::string(200, '\0'));
  plat::set_write_dir(dir_);
  Script("500 click 300 444\n+300 click 340 494\n");
  EXPECT_EQ(LoadMenu(0), 9);
  // The save menu has nine rows: a click below the ninth selects nothing, so confirm stays closed.
  Script("500 click 300 445\n+300 click 340 466\n+300 click 300 417\n+300 click 340 466\n");
  EXPECT_EQ(SaveMenu(), 8);
  Script("500 click 450 466\n");
  EXPECT_EQ(SaveMenu(), -1);
}

TEST_F(SystemMenuScreenTest, RunOutDecisionTimeResumes) {
  NetGameFlag = 1;
  DecisionTimeUp = 1;
  Script("");
  EXPECT_EQ(SystemMenuScreen(0), SYSTEM_RESUME);
}

}  // namespace
