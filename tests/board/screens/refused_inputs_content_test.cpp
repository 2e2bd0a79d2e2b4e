// Inputs a screen cannot act on still answer the player: a control that would do nothing is drawn
// disabled (and a click on it changes nothing), and Esc closes the score board as its OK does.
// One table of cases, each driven by scripted input over the built game's pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "board/screens/end_screens.h"
#include "board/screens/free_setup.h"
#include "board/screens/screens.h"
#include "board/screens/system_menu.h"
#include "venues/screen_fixture.h"

namespace {

struct Rgb {
  int r, g, b;
};

// One pixel of a captured 24-bit frame (either row order).
Rgb PixelAt(const std::string& tga, int x, int y) {
  if (tga.size() < 18 + 3 * 800 * 600) return {-1, -1, -1};
  const bool topDown = (static_cast<unsigned char>(tga[17]) & 0x20) != 0;
  const int row = topDown ? y : 599 - y;
  const size_t at = 18 + (static_cast<size_t>(row) * 800 + x) * 3;
  return {static_cast<unsigned char>(tga[at + 2]), static_cast<unsigned char>(tga[at + 1]),
          static_cast<unsigned char>(tga[at])};
}

// A button face drawn disabled is grey; the game's live buttons are lacquer red.
bool LooksDisabled(Rgb p) { return p.r >= 0 && p.r - p.g < 0x28 && p.r - p.b < 0x28; }
bool LooksLive(Rgb p) { return p.r - p.g >= 0x28; }

struct RefusedInput {
  const char* name;
  std::string script;       // ends the screen by an input that does act
  std::function<int()> run;  // the screen; its result
  int expected;             // the result: what the refused input did not change
  int shotX, shotY;         // a point of the control that answers, in "refused.tga" and "live.tga"
};

class RefusedInputsTest : public storetest::VenueScreensTest {
 protected:
  void SetUp() override {
    SetUpContent("interface/selectmaster");
    if (IsSkipped() || HasFatalFailure()) return;
    PopupDelay = 20;
    GameState.storyGame = 1;
    GameState.stage = 0;
  }
};

TEST_F(RefusedInputsTest, EachRefusedInputAnswersAndChangesNothing) {
  const RefusedInput cases[] = {
      // The story master choice: OK before a master is chosen; then a master is chosen (OK comes
      // alive) and the screen is cancelled.
      {"master choice, OK with no master", "500 shot refused.tga\n+100 click 345 573\n+300 click 480 120\n"
                                           "+300 move 600 20\n+300 shot live.tga\n+100 click 456 573\n",
       [] { return SelectMaster(); }, -1, 305, 573},
      // The load menu over an empty history: OK with no row, OK on an empty row; then cancel.
      {"load menu, OK on an empty row", "500 shot refused.tga\n+100 click 340 494\n+300 click 300 192\n"
                                        "+300 click 340 494\n+300 click 450 494\n",
       [] { return LoadMenu(1); }, -1, 304, 494},
      // The free set-up: start before a map and two seats are chosen; then cancel.
      {"free set-up, start with nothing chosen", "600 move 600 300\n+300 shot refused.tga\n+100 click 593 571\n"
                                                 "+300 click 704 571\n",
       [] {
         int32_t seats[4] = {-1, -1, -1, -1}, king = -1, map = -1, kind = 0, param = 0;
         return FreeGameSetup(seats, &king, &map, &kind, &param);
       },
       0, 550, 571},
  };
  for (const RefusedInput& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir_ + "/refused.tga").c_str());
    std::remove((dir_ + "/live.tga").c_str());
    Script(c.script);
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_TRUE(LooksDisabled(PixelAt(Frame("refused.tga"), c.shotX, c.shotY)));
    if (lrtest::file_exists(dir_ + "/live.tga")) {
      EXPECT_TRUE(LooksLive(PixelAt(Frame("live.tga"), c.shotX, c.shotY)));
    }
  }
}

// The free set-up switches its map on a click: a press on map 7's button released beside it
// chooses nothing; a click on it chooses map 7. Both runs end on the cancel button.
TEST_F(RefusedInputsTest, TheFreeSetupSwitchesTheMapOnAClickNotOnAPress) {
  FreeSetupMemo = FreeSetupMemory{};
  const int32_t before = FreeSetupMemo.chosenMap;
  int32_t seats[4] = {-1, -1, -1, -1}, king = -1, map = -1, kind = 0, param = 0;
  Script("600 move 741 333\n+50 down left\n+200 move 600 333\n+200 up left\n+300 click 704 571\n");
  FreeGameSetup(seats, &king, &map, &kind, &param);
  EXPECT_EQ(FreeSetupMemo.chosenMap, before);
  EXPECT_NE(map, 7);
  Script("600 click 741 333\n+300 click 704 571\n");
  FreeGameSetup(seats, &king, &map, &kind, &param);
  EXPECT_EQ(FreeSetupMemo.chosenMap, 7);
  EXPECT_EQ(map, 7);
}

// Esc closes the score board: the frame scripted after it is never reached.
TEST_F(RefusedInputsTest, EscClosesTheScoreBoard) {
  Script("800 press Escape\n+3000 shot still_open.tga\n+200 click 400 551\n");
  ShowScoreBoard(-1, 0);
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/still_open.tga"));
}

}  // namespace
