// Turn order, the calendar, one step on the road grid, the prediction and the forced-walk path.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "board/turn/walk.h"
#include "board/walk_fixture.h"
#include "board/rules/walk_rules.h"
#include "foundation/records.h"
#include "netplay/net_layer.h"

using lrtest::MapFixture;

namespace {

class WalkRulesTest : public lrtest::BoardEngineTest {
 protected:
  struct Step {
    int32_t x, y, d;
  };
  // One quiet step from (x, y) in direction d.
  static Step StepFrom(int32_t x, int32_t y, int32_t d) {
    WalkStep(&x, &y, &d, 1);
    return {x, y, d};
  }
};

// A 16 x 8 grid: a horizontal road on row 3 from column 1 to 12.
MapFixture RowMap() {
  MapFixture m(16, 8);
  for (int x = 1; x <= 12; ++x) m.road(x, 3);
  return m;
}

TEST(GameDate, DayCountToCalendar) {
  GameState.startYear = 200;
  struct Case {
    int32_t offset, days, year, month, day;
  } cases[] = {
      {0, 0, 200, 1, 1}, {0, 29, 200, 1, 30}, {0, 30, 200, 2, 1}, {0, 359, 200, 12, 30},
      {0, 360, 201, 1, 1}, {45, 0, 200, 2, 16}, {45, 330, 201, 1, 16},
  };
  for (const Case& c : cases) {
    GameState.startDayOffset = c.offset;
    GameDateRecord d{};
    ComputeGameDate(&d, c.days);
    EXPECT_EQ(d.year, c.year) << c.offset << "+" << c.days;
    EXPECT_EQ(d.month, c.month) << c.offset << "+" << c.days;
    EXPECT_EQ(d.day, c.day) << c.offset << "+" << c.days;
    GameDateRecord e{};
    DateFromDayCount(&e, 200, c.offset, c.days);
    EXPECT_EQ(e.day, d.day);
    EXPECT_EQ(e.month, d.month);
    EXPECT_EQ(e.year, d.year);
  }
}

TEST_F(WalkRulesTest, TwoMastersSitOutInOneCycleAndTheDayStillAdvances) {
  Load(RowMap());
  for (int s = 0; s < 4; ++s) Seat(s, s, 1 + s, 3, 3);
  MasterRecords[2].cardSitOutTurns = 2;
  MasterRecords[2].eventSitOutTurns = 1;
  MasterRecords[3].eventSitOutTurns = 2;
  MasterRecords[3].eventSitOutKind = 0;
  GameState.turnSeat = 1;
  CurrentMaster = 1;
  NextTurn();
  // Seats 2 and 3 sit out, the order wraps (a day passes) and seat 0 plays.
  EXPECT_EQ(GameState.turnSeat, 0);
  EXPECT_EQ(CurrentMaster, 0);
  EXPECT_EQ(MasterRecords[2].cardSitOutTurns, 1);
  EXPECT_EQ(MasterRecords[2].eventSitOutTurns, 0);  // a card sit-out also counts down the event one
  EXPECT_EQ(MasterRecords[3].eventSitOutTurns, 1);
  EXPECT_EQ(GameState.DayCounter, 1);
  // No wrap on the next turn: no day.
  NextTurn();
  EXPECT_EQ(CurrentMaster, 1);
  EXPECT_EQ(GameState.DayCounter, 1);
}

// In a network game the day ends when the turn leaves the master of the highest seat. A player who
// leaves keeps his master in play under the computer, and each machine frees his seat when it learns
// of the leave, which may be a turn apart on two machines: both must still count the same days.
TEST_F(WalkRulesTest, ANetworkDayCountsAlikeWhicheverTurnAMachineLearnsOfALeave) {
  Load(RowMap());
  for (int s = 0; s < 3; ++s) Seat(s, s, 1 + s, 3, 3);
  NetGameFlag = 1;
  // Nine turns (three rounds of masters 0, 1, 2); the highest seat's player leaves before `leaveAt`.
  const auto daysAfterNineTurns = [](int leaveAt) {
    for (int s = 0; s < NET_SEATS; ++s) {
      NetSeats[s] = NetSeat{};
      NetSeats[s].inUse = s < 3;
      NetSeats[s].master = s;
    }
    NoteNetDayMaster();  // as the board starts
    GameState.DayCounter = 0;
    GameState.turnSeat = 0;
    CurrentMaster = 0;
    for (int turn = 0; turn < 9; ++turn) {
      if (turn == leaveAt) NetSeats[2].inUse = 0;
      NextTurn();
    }
    return GameState.DayCounter;
  };
  const int32_t noLeave = daysAfterNineTurns(-1);
  EXPECT_EQ(noLeave, 3);
  for (int leaveAt = 0; leaveAt < 9; ++leaveAt) EXPECT_EQ(daysAfterNineTurns(leaveAt), noLeave) << leaveAt;
  NetGameFlag = 0;
  for (NetSeat& s : NetSeats) s = NetSeat{};
}

TEST_F(WalkRulesTest, SkippedTurnAndEliminatedAndEmptySeatsArePassedOver) {
  Load(RowMap());
  Seat(0, 4, 1, 3, 3);
  Seat(2, 6, 3, 3, 3);
  Seat(3, 7, 4, 3, 3);
  MasterRecords[6].skipNextTurn = 1;
  MasterRecords[7].eliminated = 1;
  GameState.turnSeat = 0;
  NextTurn();
  EXPECT_EQ(CurrentMaster, 4);
  EXPECT_EQ(MasterRecords[6].skipNextTurn, 0);
  EXPECT_EQ(GameState.DayCounter, 1);
  EXPECT_EQ(StageEndFlag, 0);
}

TEST_F(WalkRulesTest, NoMasterLeftToPlayEndsTheStageInsteadOfLooping) {
  Load(RowMap());
  Seat(0, 0, 1, 3, 3);
  Seat(1, 1, 2, 3, 3);
  MasterRecords[0].eliminated = 1;
  MasterRecords[1].eliminated = 1;
  NextTurn();
  EXPECT_EQ(StageEndFlag, 1);
  EXPECT_EQ(StageLost, 1);
}

TEST_F(WalkRulesTest, TheNewMasterFacesHisJunctionSign) {
  MapFixture m = RowMap();
  m.road(5, 3, 4000);  // sign pointing right
  Load(m);
  Seat(0, 0, 1, 3, 1);
  Seat(1, 1, 5, 3, 0);
  GameState.turnSeat = 0;
  NextTurn();
  EXPECT_EQ(CurrentMaster, 1);
  EXPECT_EQ(MasterRecords[1].facing, 3);
}

// A cross: row 3 from column 1 to 7 and column 4 from row 1 to 6, crossing at (4, 3).
MapFixture CrossMap(int32_t junctionCode) {
  MapFixture m(8, 8);
  for (int i = 1; i <= 7; ++i) m.road(i, 3);
  for (int i = 1; i <= 6; ++i) m.road(4, i);
  m.road(4, 3, junctionCode);
  return m;
}

TEST_F(WalkRulesTest, JunctionSignsSendThePieceAndTurn) {
  struct Case {
    int32_t sign;  // forced direction at the junction
    int32_t d;     // direction the piece arrives with
    int32_t wantD, wantX, wantY;
    int32_t signAfter;
  } cases[] = {
      // Arriving moving right at a sign pointing down: down, and the sign turns to left (next open).
      {0, 3, 0, 4, 4, 1},
      // Arriving moving left against a sign pointing right: the first open way after the sign's,
      // never back: down; the sign turns on past it.
      {3, 1, 0, 4, 4, 1},
      // Arriving moving down against a sign pointing up: left (after up comes right, which is open).
      {2, 0, 3, 5, 3, 0},
      // A sign along the way: straight on, then the sign turns.
      {3, 3, 3, 5, 3, 0},
  };
  for (const Case& c : cases) {
    Load(CrossMap(1000 * (c.sign + 1)));
    const Step s = StepFrom(4, 3, c.d);
    EXPECT_EQ(s.d, c.wantD) << "sign " << c.sign << " arriving " << c.d;
    EXPECT_EQ(s.x, c.wantX) << "sign " << c.sign << " arriving " << c.d;
    EXPECT_EQ(s.y, c.wantY) << "sign " << c.sign << " arriving " << c.d;
    EXPECT_EQ(CellForcedDirection(Cell(4, 3)), c.signAfter) << "sign " << c.sign << " arriving " << c.d;
    FreeStageBuffers();
  }
}

TEST_F(WalkRulesTest, ARealStepTurnsTheSignObjectBesideTheJunction) {
  // A T: row 3 from column 1 to 7 and a road down from (4, 3); the sign stands above the junction.
  MapFixture m(8, 8);
  for (int i = 1; i <= 7; ++i) m.road(i, 3);
  for (int i = 4; i <= 6; ++i) m.road(4, i);
  m.road(4, 3, 1000);
  m.add(kObjSign, 4, 2).frameCount = 8;
  Load(m);
  int32_t x = 4, y = 3, d = 3;
  WalkStep(&x, &y, &d, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(CellForcedDirection(Cell(4, 3)), 1);
  const int sign = MapCells[Cell(4, 2)].object;
  ASSERT_GE(sign, 0);
  EXPECT_EQ(MapObjects[sign].frame, 1 * 8 + 16);
  // A prediction turns no sign object.
  MapObjects[sign].frame = 0;
  PredictWalk(Cell(4, 3), 3, 1);
  EXPECT_EQ(MapObjects[sign].frame, 0);
}

TEST_F(WalkRulesTest, LinkCellWithoutRoadAheadJumpsToItsPartnerInTheSameStep) {
  MapFixture m(16, 8);
  for (int x = 1; x <= 4; ++x) m.road(x, 1);
  m.road(4, 1, 10);  // link 1 at the row's end
  for (int x = 9; x <= 13; ++x) m.road(x, 5);
  m.road(9, 5, 10);  // its partner, the road going on to the right
  Load(m);
  const Step s = StepFrom(4, 1, 3);
  EXPECT_EQ(s.x, 9);
  EXPECT_EQ(s.y, 5);
  EXPECT_EQ(s.d, 3);
  EXPECT_EQ(SlideState.link, 1);
  // The next step clears the moved-by-link flag and walks on.
  const Step t = StepFrom(s.x, s.y, s.d);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(SlideState.link, 0);
}

TEST_F(WalkRulesTest, CornersAndDeadEnds) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> roads;
    int32_t x, y, d, wantX, wantY, wantD;
  } cases[] = {
      {"roads above and below: a horizontal piece goes up", {{3, 3}, {4, 3}, {4, 2}, {4, 4}}, 4, 3, 3, 4, 2, 2},
      {"only below: down", {{3, 3}, {4, 3}, {4, 4}}, 4, 3, 3, 4, 4, 0},
      {"vertical piece: left before right", {{4, 2}, {4, 3}, {3, 3}, {5, 3}}, 4, 3, 0, 3, 3, 1},
      {"only right: right", {{4, 2}, {4, 3}, {5, 3}}, 4, 3, 0, 5, 3, 3},
      {"dead end: back the way it came", {{3, 3}, {4, 3}}, 4, 3, 3, 3, 3, 1},
  };
  for (const Case& c : cases) {
    MapFixture m(8, 8);
    for (auto [x, y] : c.roads) m.road(x, y);
    Load(m);
    const Step s = StepFrom(c.x, c.y, c.d);
    EXPECT_EQ(s.x, c.wantX) << c.what;
    EXPECT_EQ(s.y, c.wantY) << c.what;
    EXPECT_EQ(s.d, c.wantD) << c.what;
    FreeStageBuffers();
  }
}

TEST_F(WalkRulesTest, FreeStepCellsDoNotCountInAPrediction) {
  MapFixture m = RowMap();
  m.road(3, 3, 1);  // free step of the first kind
  m.road(5, 3, 2);  // and of the second
  Load(m);
  Seat(0, 0, 1, 3, 3);
  EXPECT_EQ(PredictWalk(Cell(1, 3), 3, 3), Cell(6, 3));
  EXPECT_EQ(PredictWalk(Cell(1, 3), 3, 1), Cell(2, 3));
  // The prediction leaves every road code as it was.
  EXPECT_EQ(MapCells[Cell(3, 3)].roadCode, 1);
}

TEST_F(WalkRulesTest, PredictionMarksPassedCitiesAndTheEventSquare) {
  Load(RowMap());
  Seat(0, 0, 1, 3, 3);
  City(5, 1, {Cell(4, 3)});
  City(6, 1, {Cell(1, 3)});  // the start cell's own city is not passed
  CellStates[Cell(7, 3)].kind = 11;
  PredictWalk(Cell(1, 3), 3, 5);
  EXPECT_EQ(CitySiteRecords[5].passed, 1);
  EXPECT_EQ(CitySiteRecords[6].passed, 0);
  EXPECT_EQ(PassedEventCellFlag, 0);
  PredictWalk(Cell(1, 3), 3, 6);
  EXPECT_EQ(PassedEventCellFlag, 1);
  // An immune walker marks no city.
  MasterRecords[0].immunityDays = 2;
  PredictWalk(Cell(1, 3), 3, 5);
  EXPECT_EQ(CitySiteRecords[5].passed, 0);
}

// Generated boards with loops and junctions, links between dead ends and warps: the real walk lands
// where the prediction said, also when it passes a junction twice (the sign turning in between) or
// jumps through a link.
TEST_F(WalkRulesTest, RealWalkLandsOnThePredictedCellOnGeneratedBoards) {
  std::mt19937 rng(7);
  int checked = 0, links = 0, warps = 0;
  for (int board = 0; board < 40; ++board) {
    MapFixture m(16, 16);
    // Rectangles of road whose crossings make junctions.
    for (int r = 0; r < 4; ++r) {
      const int x0 = 1 + rng() % 8, y0 = 1 + rng() % 8, x1 = x0 + 2 + rng() % 5, y1 = y0 + 2 + rng() % 5;
      for (int x = x0; x <= x1; ++x) m.road(x, y0), m.road(x, y1);
      for (int y = y0; y <= y1; ++y) m.road(x0, y), m.road(x1, y);
    }
    std::vector<std::pair<int, int>> roads;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (m.at(x, y).roadCode != -1) roads.push_back({x, y});
    // Two dead ends joined by a link: a stub of one cell off the road, whose cell has no other road
    // beside it; every other board.
    auto free = [&](int x, int y) { return x < 0 || y < 0 || x >= 16 || y >= 16 || m.at(x, y).roadCode == -1; };
    int stubs = 0;
    for (int tries = 0; tries < 200 && stubs < 2 && board % 2 == 0; ++tries) {
      const auto [rx, ry] = roads[rng() % roads.size()];
      const int k = rng() % 4, dx[4] = {0, -1, 0, 1}, dy[4] = {1, 0, -1, 0};
      const int x = rx + dx[k], y = ry + dy[k];
      if (x < 0 || y < 0 || x >= 16 || y >= 16 || !free(x, y)) continue;
      int around = 0;
      for (int j = 0; j < 4; ++j) around += !free(x + dx[j], y + dy[j]);
      if (around != 1) continue;
      m.road(x, y, 10);
      ++stubs;
    }
    if (stubs == 1) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          if (m.at(x, y).roadCode == 10) m.road(x, y);  // a link needs its partner
    }
    links += stubs / 2;
    for (auto [x, y] : roads) {
      int open[4], n = 0;
      const int dx[4] = {0, -1, 0, 1}, dy[4] = {1, 0, -1, 0};
      for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx >= 0 && ny >= 0 && nx < 16 && ny < 16 && m.at(nx, ny).roadCode != -1) open[n++] = k;
      }
      if (n >= 3) m.road(x, y, 1000 * (open[rng() % n] + 1));
      else if (rng() % 9 == 0) m.road(x, y, 1);
    }
    // A warp pair on two plain road cells, every third board.
    for (int w = 0, tries = 0; w < 2 && tries < 40 && board % 3 == 0; ++tries) {
      const auto [x, y] = roads[rng() % roads.size()];
      if (m.at(x, y).roadCode == 0) m.road(x, y, 100), ++w;
    }
    int warpCells = 0;
    for (auto [x, y] : roads) warpCells += m.at(x, y).roadCode == 100;
    if (warpCells == 1) {
      for (auto [x, y] : roads)
        if (m.at(x, y).roadCode == 100) m.road(x, y);
    }
    warps += warpCells / 2;
    Load(m);
    const auto [sx, sy] = roads[rng() % roads.size()];
    Seat(0, 0, sx, sy, rng() % 4);
    CurrentMaster = 0;
    for (int roll = 0; roll < 6; ++roll) {
      const int steps = 1 + rng() % 12;
      MasterRecord& r = MasterRecords[0];
      const int32_t predicted = PredictWalk(r.cell, r.facing, steps);
      WalkQuietly(r.cell, r.facing, steps);
      int32_t x = r.cell & 15, y = r.cell >> 4, d = r.facing;
      for (int counted = 0, guard = 0; counted < steps && guard < 1000; ++guard) {
        WalkStep(&x, &y, &d, 0);
        if (!IsFreeStepCell1(x + y * 16) && !IsFreeStepCell2(x + y * 16)) ++counted;
      }
      ASSERT_EQ(x + y * 16, predicted) << "board " << board << " roll " << roll;
      r.cell = predicted;
      r.facing = d;
      ++checked;
    }
    FreeStageBuffers();
    for (auto& o : MapObjects) o.kind = kObjEnd;
  }
  EXPECT_EQ(checked, 240);
  EXPECT_GE(links, 10);
  EXPECT_GE(warps, 5);
}

TEST_F(WalkRulesTest, FloodDistanceFindsTheShortestPathWithDirections) {
  // A ring: rows 1 and 6, columns 1 and 6.
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) m.road(i, 1), m.road(i, 6), m.road(1, i), m.road(6, i);
  Load(m);
  Seat(0, 0, 1, 1, 3);
  CurrentMaster = 0;
  const int n = FloodDistance(Cell(3, 6));
  ASSERT_EQ(n, 8);  // five down, two right: seven steps
  EXPECT_EQ(ForcedWalkPath.cells[0], Cell(1, 1));
  EXPECT_EQ(ForcedWalkPath.cells[n - 1], Cell(3, 6));
  for (int i = 0; i + 1 < n; ++i) {
    const int32_t a = ForcedWalkPath.cells[i], b = ForcedWalkPath.cells[i + 1];
    EXPECT_EQ(StepDirection(a, b), ForcedWalkPath.directions[i]);
    EXPECT_NE(ForcedWalkPath.directions[i], -1);
  }
}

TEST_F(WalkRulesTest, FloodDistanceGoesThroughWarpsAndGivesUpBeyondItsReach) {
  MapFixture m(128, 4);
  for (int x = 0; x < 120; ++x) m.road(x, 1);
  m.road(2, 3, 100);
  m.road(3, 3);
  m.road(1, 2);
  m.road(1, 3);
  m.road(115, 2, 100);  // the warp pair joins (2, 3) and (115, 2)
  Load(m);
  Seat(0, 0, 0, 1, 3);
  CurrentMaster = 0;
  // Through the warp: down, down, right, warp, up.
  const int n = FloodDistance(Cell(115, 1));
  ASSERT_GT(n, 0);
  EXPECT_LE(n, 8);
  bool slide = false;
  for (int i = 0; i + 1 < n; ++i) slide |= ForcedWalkPath.directions[i] == -1;
  EXPECT_TRUE(slide);
  // Beyond 99 steps along the row (no warp near): given up.
  MapCells[Cell(115, 2)].roadCode = 0;
  MapCells[Cell(2, 3)].roadCode = 0;
  EXPECT_EQ(FloodDistance(Cell(110, 1)), 0);
  // Not connected at all.
  MapCells[Cell(1, 2)].roadCode = -1;
  EXPECT_EQ(FloodDistance(Cell(3, 3)), 0);
}

TEST_F(WalkRulesTest, OpenOffRoadOnlyFromALinkCellAndNotIntoASign) {
  MapFixture m(8, 8);
  m.road(3, 3, 10);
  m.road(6, 6, 10);
  m.road(3, 4);
  m.add(kObjSign, 2, 3);
  Load(m);
  EXPECT_EQ(IsOpenOffRoad(Cell(3, 3), 3), 1);  // no road, no sign to the right
  EXPECT_EQ(IsOpenOffRoad(Cell(3, 3), 1), 0);  // a sign stands to the left
  EXPECT_EQ(IsOpenOffRoad(Cell(3, 3), 0), 0);  // a road below
  EXPECT_EQ(IsOpenOffRoad(Cell(3, 4), 3), 0);  // not a link cell
}

}  // namespace
