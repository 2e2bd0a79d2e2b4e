// The system menu's rules without its screen: slider levels from the cursor, what each context
// enables, and the options written back into the game state.
#include <gtest/gtest.h>

#include "board/game_state.h"
#include "board/screens/system_menu.h"
#include "board/turn/battle_entries.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

namespace {

// Both sides of the changes at 412, 439, 467 and 523 are pinned, so a rounding slip of one pixel
// shows; the change from 3 to 4 is only bracketed. Cursors left or right of the track clamp to 0
// and 5.
TEST(SystemMenuTest, SliderLevelFollowsTheCursorInTwentyEightPixelSteps) {
  const struct {
    int32_t x, level;
  } cases[] = {{300, 0}, {411, 0}, {412, 1}, {438, 1}, {439, 2}, {466, 2}, {467, 3}, {522, 4}, {523, 5}, {546, 5}, {799, 5}};
  for (const auto& c : cases) EXPECT_EQ(SliderLevelAt(c.x), c.level) << c.x;
}

// The three arguments say, in order, whether the menu was opened from the start menu, in a network
// game and in a story game.
TEST(SystemMenuTest, EnablingFollowsWhereTheMenuWasOpened) {
  // Columns: start menu, story game, free game, network game.
  const SystemMenuEnables start = SystemMenuEnabling(1, 0, 0);
  const SystemMenuEnables story = SystemMenuEnabling(0, 0, 1);
  const SystemMenuEnables free = SystemMenuEnabling(0, 0, 0);
  const SystemMenuEnables net = SystemMenuEnabling(0, 1, 0);
  const SystemMenuEnables* columns[4] = {&start, &story, &free, &net};
  const bool save[4] = {false, true, true, false};
  const bool restart[4] = {false, true, false, false};
  const bool switches[4] = {true, true, true, false};
  const bool speedSlider[4] = {false, false, false, true};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const SystemMenuEnables& e = *columns[c];
    EXPECT_EQ(e.buttons[SYSTEM_SAVE], save[c]);
    EXPECT_EQ(e.buttons[SYSTEM_LOAD], save[c]);
    EXPECT_EQ(e.buttons[SYSTEM_RESTART], restart[c]);
    EXPECT_TRUE(e.buttons[SYSTEM_RESUME]);
    EXPECT_TRUE(e.buttons[SYSTEM_QUIT]);
    EXPECT_EQ(e.switches, switches[c]);
    // Sliders 0 to 3 work everywhere; slider 4, the decision speed, needs a network game.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(e.sliders[k]);
    EXPECT_EQ(e.sliders[4], speedSlider[c]);
  }
}

// Message and walk speeds are stored as 5 minus the knob's level, so walk speed 2 reads as level 3
// and level 5 writes back 0.
TEST(SystemMenuTest, ValuesGoBackIntoTheGameStateWithSpeedsReversed) {
  NetGameFlag = 0;
  GameState.musicLevel = 1;
  GameState.effectsLevel = 4;
  GameState.messageSpeed = 0;
  GameState.walkSpeed = 2;
  GameState.humanBattles = 1;
  GameState.computerBattles = 0;
  SystemMenuValues v = ReadSystemMenuValues();
  EXPECT_EQ(v.levels[0], 1);
  EXPECT_EQ(v.levels[1], 4);
  EXPECT_EQ(v.levels[2], 5);  // fastest messages show the knob furthest right
  EXPECT_EQ(v.levels[3], 3);
  EXPECT_EQ(v.levels[4], 0);
  ApplySystemMenuValues(v, 0);
  EXPECT_EQ(PopupDelay, 300);
  v.levels[2] = 0;
  v.levels[3] = 5;
  v.humanBattles = 0;
  v.computerBattles = 1;
  ApplySystemMenuValues(v, 0);
  EXPECT_EQ(GameState.messageSpeed, 5);
  // The delay grows by 500 for each step of message speed: 300 at speed 0, 300 + 5 * 500 = 2800 at
  // speed 5.
  EXPECT_EQ(PopupDelay, 2800);
  EXPECT_EQ(GameState.walkSpeed, 0);
  EXPECT_EQ(GameState.humanBattles, 0);
  EXPECT_EQ(GameState.computerBattles, 1);
  EXPECT_EQ(GameState.musicLevel, 1);
}

TEST(SystemMenuTest, NetworkSpeedChoiceGoesToTheOwnSeat) {
  NetGameFlag = 1;
  OwnSeat = 1;
  // Clearing the seats first leaves just seats 0 and 1 in use, so no leftover choice can sway the
  // decision speed.
  for (NetSeat& s : NetSeats) s = NetSeat{};
  for (int seat : {0, 1}) {
    NetSeats[seat].inUse = 1;
    NetSeats[seat].master = seat;
    NetSeats[seat].speedChoice = 4;
  }
  SystemMenuValues v = ReadSystemMenuValues();
  EXPECT_EQ(v.levels[4], 4);
  // An unchanged choice sends nothing; a changed one goes out as message 107 of 8 bytes.
  BoardCallLog.clear();
  NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
    NoteBoardCall(service, a, b);
    return 0;
  };
  // The second argument is the speed level to compare against; a level still equal to it counts as
  // unchanged.
  ApplySystemMenuValues(v, 4);
  EXPECT_TRUE(BoardCallLog.empty());
  v.levels[4] = 0;
  ApplySystemMenuValues(v, 4);
  EXPECT_EQ(NetSeats[1].speedChoice, 0);
  // Seat 0 still has 4 and the own seat now 0; the result lies midway, at 2.
  EXPECT_EQ(DecisionSpeed, 2);
  EXPECT_EQ(BoardCallLog, (std::vector<std::string>{"SendNetMessage2 107 8"}));
  // These globals outlive the test, so they are put back for those that run after it.
  NetRecorder = nullptr;
  NetGameFlag = 0;
  OwnSeat = -1;
}

}  // namespace
