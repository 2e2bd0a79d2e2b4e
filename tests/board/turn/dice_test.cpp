// The dice: steps first, then faces; occupied landing cells; network weights; the planned walk.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/turn/dice.h"
#include "board/game_state.h"
#include "board/walk_fixture.h"
#include "board/rules/walk_rules.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "board/turn/battle_entries.h"

using lrtest::MapFixture;

namespace {

// Drives the dice code through the engine's global state. Each test that needs the board loads a
// map, seats masters and sets CurrentMaster, then either rolls many times and studies the counts
// drawn, or calls the evaluation, draw, planning or replay step directly. RollDice leaves its
// result in StepsLeft and the two face globals, which Roll checks against each other after every
// throw. The random tests judge sets and ratios of counts, so they depend on no particular
// sequence.
class DiceTest : public lrtest::BoardEngineTest {
 protected:
  // Rolls n times from the current master's place and counts the step counts drawn.
  std::map<int, int> Roll(int n) {
    std::map<int, int> seen;
    for (int i = 0; i < n; ++i) {
      RollDice();
      ++seen[StepsLeft];
      if (Masters.HasDoubleDice(CurrentMaster)) {
        // Faces are stored from zero, so each die adds one: faces 2 and 3 make 2 + 3 + 2 = 7
        // steps.
        EXPECT_EQ(DieFace1 + DieFace2 + 2, StepsLeft);
      } else {
        EXPECT_EQ(DieFace1 + 1, StepsLeft);
      }
      EXPECT_GE(DieFace1, 0);
      EXPECT_LE(DieFace1, 5);
      // The second face must stay in range even when one die is rolled and it does not count
      // towards the steps.
      EXPECT_GE(DieFace2, 0);
      EXPECT_LE(DieFace2, 5);
    }
    return seen;
  }
};

// A straight road of 30 cells on row 2.
MapFixture LineMap() {
  MapFixture m(32, 4);
  for (int x = 0; x < 30; ++x) m.road(x, 2);
  return m;
}

TEST_F(DiceTest, LandingCellsHoldingMastersAreNeverDrawn) {
  Load(LineMap());
  Seat(0, 0, 0, 2, 3);
  Seat(1, 1, 1, 2, 3);
  Seat(2, 2, 3, 2, 3);
  Seat(3, 3, 5, 2, 3);
  CurrentMaster = 0;
  const auto seen = Roll(300);
  // Masters stand 1, 3 and 5 cells ahead, which leaves 2, 4 and 6; the size check also demands
  // that each of these turns up.
  EXPECT_EQ(seen.size(), 3u);
  for (auto [k, n] : seen) EXPECT_TRUE(k == 2 || k == 4 || k == 6) << k;
}

TEST_F(DiceTest, AWarpLandingIsTakenWhenAMasterStandsOnItsPartner) {
  MapFixture m = LineMap();
  // The shared number 100 pairs this cell with (20, 0), so three steps land on a warp whose other
  // end is occupied.
  m.road(3, 2, 100);
  m.road(20, 0, 100);
  m.road(20, 1);
  Load(m);
  Seat(0, 0, 0, 2, 3);
  Seat(1, 1, 20, 0, 3);
  CurrentMaster = 0;
  const auto seen = Roll(300);
  EXPECT_EQ(seen.count(3), 0u);
  // Only the count 3 is lost; 1, 2, 4, 5 and 6 must all still be drawn.
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(DiceTest, TwoDiceNeverShowOneAndGiveEveryTotalFromTwoToTwelve) {
  Load(LineMap());
  Seat(0, 0, 0, 2, 3);
  MasterRecords[0].doubleDice = 1;
  CurrentMaster = 0;
  // Stops here if the record did not take effect, since Roll would then check the single-die sum
  // instead.
  ASSERT_TRUE(Masters.HasDoubleDice(0));
  const auto seen = Roll(600);
  EXPECT_EQ(seen.count(1), 0u);
  for (int k = 2; k <= 12; ++k) EXPECT_GT(seen.count(k), 0u) << k;
}

TEST_F(DiceTest, NoFreeLandingCellFallsBackToAPlainDraw) {
  // A ring of four cells: every count lands on a master, the roller's own cell included.
  MapFixture m(8, 8);
  m.road(2, 2);
  m.road(3, 2);
  m.road(3, 3);
  m.road(2, 3);
  Load(m);
  Seat(0, 0, 2, 2, 3);
  Seat(1, 1, 3, 2, 3);
  Seat(2, 2, 3, 3, 3);
  Seat(3, 3, 2, 3, 3);
  CurrentMaster = 0;
  for (int k = 1; k <= 6; ++k) {
    DiceCandidate c;
    EvaluateDiceCandidate(k, &c);
    // Four steps lead back to the start, and five and six go round onto the neighbours again, so
    // no candidate is left to draw from.
    EXPECT_EQ(c.allowed, 0) << k;
  }
  const auto seen = Roll(50);
  for (auto [k, n] : seen) EXPECT_TRUE(k >= 1 && k <= 6);
  NetGameFlag = 1;
  const auto networked = Roll(20);
  for (auto [k, n] : networked) EXPECT_TRUE(k >= 1 && k <= 6);
}

TEST_F(DiceTest, NetworkWeightsFavourRivalCitiesByWhoOwnsThem) {
  Load(LineMap());
  Seat(0, 0, 0, 2, 3);
  // The rivals wait on row 0, off the road, so they block none of the landing cells under test.
  Seat(1, 1, 10, 0, 3);
  Seat(2, 2, 11, 0, 3);
  City(1, 1, {Cell(2, 2)});   // owned by master 1
  City(2, 0, {Cell(3, 2)});   // the roller's own
  City(3, -1, {Cell(4, 2)});  // unowned
  NetGameFlag = 1;
  CurrentMaster = 0;
  struct Case {
    int32_t host, rollerController, ownerController, weight;
  } cases[] = {
      {0, CONTROL_LOCAL, CONTROL_REMOTE, 1},    // a human, no host flag, another human's city
      {0, CONTROL_LOCAL, CONTROL_COMPUTER, 4},  // ... a computer's city
      {1, CONTROL_LOCAL, CONTROL_REMOTE, 4},    // a hosted game
      {0, CONTROL_COMPUTER, CONTROL_REMOTE, 4}, // a computer rolling
  };
  for (const Case& c : cases) {
    HostFlag = c.host;
    MasterRecords[0].controller = c.rollerController;
    MasterRecords[1].controller = c.ownerController;
    DiceCandidate d;
    EvaluateDiceCandidate(2, &d);
    EXPECT_EQ(d.weight, c.weight) << c.host << " " << c.rollerController << " " << c.ownerController;
    EvaluateDiceCandidate(3, &d);
    // The roller's own city and the unowned one weigh 2 in every case: host flag and controllers
    // matter only for a rival's city.
    EXPECT_EQ(d.weight, 2);
    EvaluateDiceCandidate(4, &d);
    EXPECT_EQ(d.weight, 2);
  }
}

TEST_F(DiceTest, WeightedDrawFollowsTheWeights) {
  // The index is the step count, so slot 0 stays unused; zeroed entries are not allowed and must
  // never be drawn.
  DiceCandidate c[7] = {};
  c[2].allowed = 1;
  c[2].weight = 1;
  c[5].allowed = 1;
  c[5].weight = 4;
  int two = 0, five = 0;
  for (int i = 0; i < 2000; ++i) {
    const int k = DrawStepCount(c, 6, 1);
    ASSERT_TRUE(k == 2 || k == 5);
    (k == 2 ? two : five)++;
  }
  // Weights 1 and 4 predict about 400 twos and 1600 fives; the two bounds accept 334 to 499 twos.
  EXPECT_GT(five, 3 * two);
  EXPECT_LT(five, 5 * two);
}

TEST_F(DiceTest, TheRollPlansTheWalkAndSendsItInANetworkGame) {
  Load(LineMap());
  Seat(0, 0, 0, 2, 3);
  City(4, 1, {Cell(2, 2)});
  CityRecords[4].development = -30000;
  CurrentMaster = 0;
  MasterRecords[0].passGainDays = 3;
  NetGameFlag = 1;
  // Roll until the walk passes the city.
  for (int i = 0; i < 100 && !(StepsLeft >= 2); ++i) RollDice();
  // A roll of 1 stops short of the city at x = 2, so the checks below need at least two steps.
  ASSERT_GE(StepsLeft, 2);
  EXPECT_EQ(CitySiteRecords[4].passed, 1);
  EXPECT_EQ(CitySiteRecords[4].passPending, 1);
  // The change is a tenth of the development's size: 30000 gives 3000. At 90000 the tenth would be
  // 9000, which the limit cuts to 5000.
  EXPECT_EQ(CitySiteRecords[4].passChange, 3000);
  EXPECT_EQ(BoardCallLog.back(), "SendNetMessage 102 12");
  // A walker losing on his pass: the change is negative and at most 5000.
  CityRecords[4].development = -90000;
  MasterRecords[0].passGainDays = 0;
  MasterRecords[0].passLossDays = 2;
  // Planning a fixed count directly takes chance out of it: three steps always pass the city.
  PlanWalkForSteps(3);
  EXPECT_EQ(CitySiteRecords[4].passChange, -5000);
  // Nothing changes a city while neither counter runs.
  MasterRecords[0].passLossDays = 0;
  PlanWalkForSteps(3);
  // Planning again must also clear the pending mark that the previous plan left on the city.
  EXPECT_EQ(CitySiteRecords[4].passPending, 0);
}

TEST_F(DiceTest, AReceivedRollIsReplayedAndABadCountRefused) {
  Load(LineMap());
  Seat(0, 0, 0, 2, 3);
  City(4, 1, {Cell(3, 2)});
  CurrentMaster = 0;
  RemoteActionKind = 0;
  StepsLeft = 5;
  // Face 4 stands for five steps, so the received face and count agree.
  DieFace1 = 4;
  ReplayDiceRoll();
  EXPECT_EQ(RemoteActionKind, -1);
  EXPECT_EQ(TurnPhase, 2);
  EXPECT_EQ(StepsLeft, 5);
  EXPECT_EQ(CitySiteRecords[4].passed, 1);
  // Reset so that a refused roll can be seen to leave the phase alone.
  TurnPhase = 0;
  StepsLeft = 9;  // one die cannot show nine
  ReplayDiceRoll();
  EXPECT_EQ(StepsLeft, 0);
  EXPECT_EQ(TurnPhase, 0);
}

TEST_F(DiceTest, SeatMasterAtCellSkipsTheEliminated) {
  Load(LineMap());
  Seat(0, 0, 0, 2, 3);
  Seat(1, 1, 4, 2, 3);
  Seat(2, 2, 4, 2, 3);
  // Two masters share the cell and the lower index is found first; once he is eliminated the
  // search goes on to the next.
  EXPECT_EQ(SeatMasterAtCell(Cell(4, 2)), 1);
  MasterRecords[1].eliminated = 1;
  EXPECT_EQ(SeatMasterAtCell(Cell(4, 2)), 2);
  EXPECT_EQ(SeatMasterAtCell(Cell(9, 2)), -1);
}

}  // namespace
