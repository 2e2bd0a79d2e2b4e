// The ends every finished game takes, on the real game folder: a master eliminated in a local and in
// a network game, a free game won by a computer, and a story stage won inside the board loop, which
// goes straight on with the next stage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/screens/end_screens.h"
#include "board/turn/board_loop.h"
#include "foundation/picture_helpers.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "netplay/net_layer.h"
#include "netplay/net_game.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

class StageEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    plat::set_backend(plat::Backend::Headless);
    plat::reset_input_state();
    window_ = plat::create_window("test", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
    ASSERT_NE(window_, nullptr);
    CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
    CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
    InstallBoardLinks();
    GameState.stage = -1;
    NetGameFlag = HostFlag = 0;
    // Esc held: a new stage's intro ends at its first frame.
    plat::input_key(plat::key::Escape, true);
  }
  void TearDown() override {
    plat::input_key(plat::key::Escape, false);
    unsetenv("LR_TURN_LIMIT");
    unsetenv("LR_COMPUTER_SEATS");
    NetGameFlag = HostFlag = 0;
    NetEndScreenFlag = 0;
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
    FreeSurface(&BackSurface);
    FreeSurface(&ScreenCopy);
    CursorBackup.free();
    plat::destroy_window(window_);
    plat::reset_input_state();
  }
  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::load_input_script_text(text, dir_, &error)) << error;
  }
  // Master 0's first story stage, or free map 2 with masters 0-3, the local player master 0.
  void Start(bool story) {
    GameState.chosenMaster = 0;
    if (story) {
      ASSERT_EQ(StartGame(0, -1), 1);
    } else {
      int32_t seats[kSeatCount] = {0, 1, 2, 3};
      ASSERT_EQ(StartFreeGame(seats, 0, 2, 0, -1), 1);
    }
    GameOverFlag = StageEndFlag = StageWon = StageLost = 0;
    StageWinner = EliminatedMaster = -1;
  }
  // A seated computer master other than the local player's.
  static int32_t AComputer() {
    for (int32_t m : SeatTable)
      if (m >= 0 && m != GameState.chosenMaster && MasterRecords[m].controller == CONTROL_COMPUTER) return m;
    return -1;
  }
  // A click from another thread, as a player's hand gives it, and a pause.
  static void Click(int x, int y) {
    plat::input_mouse_move(x, y);
    plat::input_mouse_button(0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    plat::input_mouse_button(0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  static int SeatOf(int32_t m) {
    for (int s = 0; s < kSeatCount; ++s)
      if (SeatTable[s] == m) return s;
    return -1;
  }
  std::string dir_;
  plat::Window* window_ = nullptr;
};

// A rival eliminated: out of the game in every case; a local game goes on, a network game ends on
// the first elimination (on every machine; a client marks the end screen for a computer's fall).
TEST_F(StageEndTest, AnEliminationTakesTheMasterOut) {
  struct Row {
    const char* what;
    int net, host;
    int gameOver, endScreen;
  } rows[] = {
      {"local game", 0, 0, 0, 0},
      {"network game, hosted record", 1, 1, 1, 0},
      {"network game, joined record", 1, 0, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Start(false);
    const int32_t out = AComputer();
    ASSERT_GE(out, 0);
    NetGameFlag = r.net;
    HostFlag = r.host;
    NetEndScreenFlag = 0;
    for (NetSeat& s : NetSeats) s = NetSeat{};
    const int seat = SeatOf(out);
    if (r.net) {
      NetSeats[seat].inUse = 1;
      NetSeats[seat].master = out;
    }
    EliminatedMaster = out;
    CheckStageEnd();
    EXPECT_EQ(MasterRecords[out].eliminated, 1);
    EXPECT_EQ(EliminatedMaster, -1);
    EXPECT_EQ(GameOverFlag, r.gameOver);
    EXPECT_EQ(StageEndFlag, 0);  // three masters are left
    EXPECT_EQ(NetEndScreenFlag, r.endScreen);
    if (r.net) {
      EXPECT_EQ(NetSeats[seat].state, 1);
    }
    NetGameFlag = HostFlag = 0;
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
}

// A free game whose day goal is reached ranks the masters; a computer at the top wins it: the
// victory shows, no score and no score board (which would wait for a click), and the game ends.
TEST_F(StageEndTest, AFreeGameWonByAComputerEndsWithoutAScore) {
  Start(false);
  const int32_t winner = AComputer();
  ASSERT_GE(winner, 0);
  for (int32_t m : SeatTable)
    if (m >= 0) Masters.SetCash(m, m == winner ? 900000 : 100);
  GameState.victoryKind = 5;
  GameState.victoryParam = GameState.DayCounter;
  NewScoreRank = -7;
  // Should a score show, these clicks close its screens and the test sees it.
  Script("6000 click 415 479\n+1500 click 400 551\n");
  CheckStageEnd();
  ASSERT_EQ(StageEndFlag, 1);
  EXPECT_EQ(StageWon, 1);
  EXPECT_EQ(StageWinner, winner);
  StageEnd();
  EXPECT_EQ(GameOverFlag, 1);
  EXPECT_EQ(NewScoreRank, -7);
}

// A story stage won during play: the board loop shows the victory and the score, starts the next
// stage of the story itself and plays on there.
TEST_F(StageEndTest, AStoryStageWonGoesOnWithTheNextStageInsideTheBoardLoop) {
  Start(true);
  const int32_t first = GameState.stage;
  const int32_t next = NextStoryStage(first);
  ASSERT_GE(next, 0);
  ASSERT_NE(next, first);
  // The day goal is met at once: the first turn's end check finds the stage won.
  GameState.victoryKind = 5;
  GameState.victoryParam = 0;
  GameState.walkSpeed = 5;
  GameState.messageSpeed = 0;
  setenv("LR_COMPUTER_SEATS", "1", 1);
  setenv("LR_TURN_LIMIT", "1", 1);
  // The story score waits for its button: once the stage is won and its victory has shown, a
  // click on the button every half second until the next stage is there.
  // The next stage is played by its player at the controls: once it runs, the test ends the game
  // and closes the new stage's mission window (its button).
  std::atomic<bool> looping{true};
  std::thread clicker([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (looping && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (GameState.stage == next && StageEndFlag == 0) {
        GameOverFlag = 1;
        while (looping) Click(390, 500);
        return;
      }
      if (StageWon != 1 || GameState.stage != first) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(4500));  // the victory banner
      while (looping && StageWon == 1 && GameState.stage == first) Click(415, 479);
    }
  });
  BoardLoop();
  looping = false;
  clicker.join();
  EXPECT_EQ(GameState.stage, next);
  EXPECT_EQ(GameState.storyGame, 1);
  EXPECT_EQ(StageEndFlag, 0);
  EXPECT_EQ(StageWon, 0);
  EXPECT_GT(BoardMap.pictureWidth, 800);
  for (int32_t m : SeatTable) {
    if (m < 0) continue;
    const int piece = PieceObjectOfMaster(m);
    ASSERT_GE(piece, 0);
    EXPECT_EQ(MapObjects[piece].cell, MasterRecords[m].cell);
  }
  EXPECT_TRUE(plat::message_boxes().empty());
}

}  // namespace
