// The decision countdown as a player sees it: drawn with the game's clock and digit pictures into
// the headless window, its seconds read left to right, and written out as an image to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "a_lib/a_graph.h"
#include "board/board_globals.h"
#include "board/game_state.h"
#include "board/map/board_pictures.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "netplay/net_game.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

class DecisionTimerContent : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    const std::string game = lrtest::game_dir();
    if (!lrtest::file_exists(game + "/interface/digital.pic1") || !lrtest::file_exists(game + "/interface/clock.pic1"))
      GTEST_SKIP() << "the game folder has no clock or digit pictures";
    plat::set_data_dir(game);
    plat::set_write_dir(lrtest::scratch_dir("decision_timer"));
    if (!plat::main_window()) plat::create_window("timer", SCREEN_WIDTH, SCREEN_HEIGHT, plat::default_window_proc);
    if (!BackSurface.pixels) CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!ScreenCopy.pixels) CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
    LoadPictureSet(&BoardPictures[PIC_CLOCK], "interface\\clock", -1, 0);
    LoadPictureSet(&BoardPictures[PIC_DIGITAL], "interface\\digital", -1, 0);
    ASSERT_GE(BoardPictures[PIC_DIGITAL].count, 32);
    NetGameFlag = 1;
    for (int s = 0; s < NET_SEATS; ++s) NetSeats[s] = NetSeat{};
  }
  void TearDown() override {
    NetGameFlag = 0;
    DecisionTimerActive = 0;
    for (int i : {PIC_CLOCK, PIC_DIGITAL})
      if (BoardPictures[i].frames) FreePictureSet(&BoardPictures[i]);
  }
  // Whether two surfaces hold the same pixels in the digits' box.
  static bool SameDigits(const A_SURFACE& a, const A_SURFACE& b) {
    for (int y = kY; y < kY + 20; ++y)
      for (int x = kX; x < kX + 24; ++x)
        if (reinterpret_cast<const uint16_t*>(a.row(y))[x] != reinterpret_cast<const uint16_t*>(b.row(y))[x]) return false;
    return true;
  }
  static constexpr int kX = 349, kY = 272;  // the timer at (300, 260): its digits 49 and 12 in
};

// Each row's speed gives a different count; the digits drawn match the digit frames laid out in
// reading order, and never the reversed order. The clock face is left out here (it lies under the
// digits); the image at the end shows both.
TEST_F(DecisionTimerContent, TheSecondsReadLeftToRight) {
  FreePictureSet(&BoardPictures[PIC_CLOCK]);
  struct Case {
    int32_t row, speed, seconds;
  };
  for (const Case c : {Case{3, 2, 70}, Case{0, 4, 90}, Case{1, 2, 45}, Case{2, 0, 10}, Case{5, 0, 5}}) {
    SCOPED_TRACE(c.seconds);
    ASSERT_EQ(DecisionTimeTable[c.row][c.speed], c.seconds);
    DecisionSpeed = c.speed;
    BackSurface.set_clip(nullptr);
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    StartDecisionTimer(c.row, 300, 260);
    FullRedraw = 1;  // the whole picture is drawn, as on a screen's first frame
    DrawDecisionTimer(1);
    EXPECT_EQ(DecisionSecondsLeft(), c.seconds);
    // The same digits drawn by hand: tens at the left, ones 8 pixels on.
    A_SURFACE expected, reversed;
    CreateSurface(&expected, SCREEN_WIDTH, SCREEN_HEIGHT);
    CreateSurface(&reversed, SCREEN_WIDTH, SCREEN_HEIGHT);
    expected.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    reversed.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    DrawSpriteNumberFromLeft(&expected, &BoardPictures[PIC_DIGITAL], c.seconds, kX, kY, 22, 8, 0);
    DrawSpriteNumber(&reversed, &BoardPictures[PIC_DIGITAL], c.seconds, kX, kY, 22, 8, 0);
    EXPECT_TRUE(SameDigits(BackSurface, expected));
    if (c.seconds >= 10) {
      EXPECT_FALSE(SameDigits(BackSurface, reversed));
    }
    FreeSurface(&expected);
    FreeSurface(&reversed);
  }
  // What the player sees at 70 seconds, for a look.
  LoadPictureSet(&BoardPictures[PIC_CLOCK], "interface\\clock", -1, 0);
  DecisionSpeed = 2;
  BackSurface.set_clip(nullptr);
  BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, a_rgb555(74, 124, 66));
  StartDecisionTimer(3, 300, 260);
  FullRedraw = 1;
  DrawDecisionTimer(1);
  BackSurface.set_clip(nullptr);
  PresentFrame(nullptr, 0);
  const char* tmp = std::getenv("LR_TEST_TMP");
  EXPECT_TRUE(plat::save_window_image(std::string(tmp ? tmp : "/tmp") + "/decision_timer_70.tga"));
}

}  // namespace
