// The prepared start of a headless test game: the army and first-mover commands apply, a line that
// names a master out of play or does not parse is skipped. (The walk-by, party and card commands
// are played by the programs' duel and siege runs.)
#include <gtest/gtest.h>

#include "board/rules_fixture.h"
#include "board/start_setup.h"

namespace {

class StartSetupTest : public rulestest::BoardRulesTest {};

TEST_F(StartSetupTest, ArmyAndFirstMoverApplyAndBadLinesAreSkipped) {
  Seat(0, 0);
  Seat(1, 1, CONTROL_COMPUTER);
  Masters.SetSoldiers(0, 100);
  Masters.SetSoldiers(1, 100);
  GameState.turnSeat = 0;
  CurrentMaster = 0;
  const int applied = ApplyStartSetupText(
      "soldiers 0 5000  # the army\n"
      "first 1\n"
      "soldiers 5 10\n"      // master 5 is not in the game
      "soldiers 1 -3\n"      // no such army
      "soldiers 1\n"         // too few numbers
      "first 1 2\n"          // too many
      "march 0 3\n",         // no such command
      "test");
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(Masters.GetSoldiers(0), 5000);
  EXPECT_EQ(Masters.GetSoldiers(1), 100);
  EXPECT_EQ(GameState.turnSeat, 1);
  EXPECT_EQ(CurrentMaster, 1);
}

}  // namespace
