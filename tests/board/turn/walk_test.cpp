// Walking the piece on the virtual clock: landing, timing, slides, passing masters and cities.
#include <gtest/gtest.h>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/turn/dice.h"
#include "board/game_state.h"
#include "board/view_fixture.h"
#include "board/turn/walk.h"
#include "board/walk_fixture.h"
#include "board/rules/walk_rules.h"
#include "foundation/game_clock.h"
#include "foundation/game_links.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "board/map/board_portraits.h"

using lrtest::MapFixture;

namespace {

class WalkTest : public lrtest::BoardEngineTest {
 protected:
  // The current master walks k steps as a roll of k would have him.
  void Walk(int k) {
    PlanWalkForSteps(k);
    StartWalk(CurrentMaster);
    WalkPiece();
  }
};

// A ring: rows 1 and 6, columns 1 and 6 of an 8 x 8 grid (20 cells).
MapFixture RingMap() {
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) m.road(i, 1), m.road(i, 6), m.road(1, i), m.road(6, i);
  return m;
}

TEST_F(WalkTest, RolledWalksEndOnThePredictedCellWithThePieceAndListInStep) {
  MapFixture m = RingMap();
  m.road(1, 3, 1);       // a free step
  m.road(6, 6, 1000);    // a corner sign pointing down (off the road: turns on)
  m.road(6, 7);          // a spur below it
  m.road(3, 6, 2);
  Load(m);
  Seat(0, 0, 1, 1, 3);
  Seat(1, 1, 4, 1, 3);
  CurrentMaster = 0;
  for (int turn = 0; turn < 30; ++turn) {
    RollDice();
    MasterRecord& r = MasterRecords[CurrentMaster];
    // After the roll's quiet walk the junction signs point where the walk will go.
    const int32_t expect = PredictWalk(r.cell, r.facing, StepsLeft);
    StartWalk(CurrentMaster);
    WalkPiece();
    EXPECT_EQ(r.cell, expect) << "turn " << turn;
    EXPECT_EQ(StepsLeft, 0);
    EXPECT_EQ(TurnPhase, 0);
    lrtest::ExpectObjectListConsistent();
    CurrentMaster = 1 - CurrentMaster;
  }
}

TEST_F(WalkTest, SubStepsFollowTheWalkSpeed) {
  struct Case {
    int32_t speed, subSteps;
  } cases[] = {{0, 2}, {1, 2}, {2, 4}, {3, 8}, {5, 8}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Load(RingMap());
    Seat(0, 0, 1, 1, 3);
    CurrentMaster = 0;
    GameState.walkSpeed = c.speed;
    StepsLeft = 1;
    const uint32_t start = GameClock();
    StartWalk(0);
    WalkPiece();
    const uint32_t took = GameClock() - start;
    EXPECT_EQ(MasterRecords[0].cell, Cell(2, 1));
    EXPECT_EQ(WalkState.animFrame, c.subSteps % 8) << "speed " << c.speed;
    // Each sub-step waits more than the speed's delay.
    EXPECT_GT(took, static_cast<uint32_t>(c.subSteps * kWalkDelayMs[c.speed])) << "speed " << c.speed;
  }
}

TEST_F(WalkTest, ThreeStepsOverAFreeStepCellMoveFourCells) {
  MapFixture m = RingMap();
  m.road(3, 1, 1);
  Load(m);
  Seat(0, 0, 1, 1, 3);
  CurrentMaster = 0;
  Walk(3);
  EXPECT_EQ(MasterRecords[0].cell, Cell(5, 1));
}

TEST_F(WalkTest, AWalkEndingOnAWarpSlidesOnToThePartner) {
  MapFixture m = RingMap();
  m.road(4, 1, 100);
  m.road(4, 6, 100);
  Load(m);
  Seat(0, 0, 1, 1, 3);
  CurrentMaster = 0;
  Walk(3);
  EXPECT_EQ(MasterRecords[0].cell, Cell(4, 6));
  EXPECT_EQ(SlideState.warp, 0);
  lrtest::ExpectObjectListConsistent();
  // Passing a warp cell on the way does not slide.
  Walk(2);
  EXPECT_NE(MasterRecords[0].cell, Cell(4, 1));
}

TEST_F(WalkTest, ALinkJumpSlidesAndCountsAsAStep) {
  MapFixture m(16, 8);
  for (int x = 1; x <= 4; ++x) m.road(x, 1);
  m.road(4, 1, 10);
  for (int x = 9; x <= 13; ++x) m.road(x, 5);
  m.road(9, 5, 10);
  Load(m);
  Seat(0, 0, 2, 1, 3);
  CurrentMaster = 0;
  Walk(3);  // (3, 1), (4, 1), the jump to (9, 5)
  EXPECT_EQ(MasterRecords[0].cell, Cell(9, 5));
  Walk(1);
  EXPECT_EQ(MasterRecords[0].cell, Cell(10, 5));
  lrtest::ExpectObjectListConsistent();
}

TEST_F(WalkTest, SlideGeometry) {
  Load(RingMap());
  Seat(0, 0, 1, 1, 3);
  CurrentMaster = 0;
  StartLinkSlide(Cell(3, 2), Cell(3, 3));  // one row below, same column
  EXPECT_EQ(SlideState.stepX * SlideState.length, -32);
  EXPECT_EQ(SlideState.stepY * SlideState.length, 16);
  EXPECT_EQ(SlideState.length, 4);
  EXPECT_EQ(SlideState.anchorCell, Cell(3, 2));
  StartLinkSlide(Cell(5, 5), Cell(2, 5));  // three columns left: anchored at the partner
  EXPECT_EQ(SlideState.anchorCell, Cell(2, 5));
  EXPECT_EQ(SlideState.length, 12);
  EXPECT_EQ(SlideState.stripCells, 3 + BoardMap.stripCells);
  EXPECT_EQ(SlideState.stripCount, BoardMap.stripCount + 6);
  EXPECT_EQ(StartWarpSlide(), 0);  // the master's cell has no warp
}

TEST_F(WalkTest, PassingACityChangesItsDevelopmentOncePerWalk) {
  Load(RingMap());
  Seat(0, 0, 1, 1, 3);
  City(3, 1, {Cell(3, 1)});
  CityRecords[3].development = -19500;  // just below the next level
  CurrentMaster = 0;
  MasterRecords[0].passGainDays = 2;
  // Twenty cells round the ring plus two: the city is passed twice.
  Walk(22);
  EXPECT_EQ(MasterRecords[0].cell, Cell(3, 1));
  EXPECT_EQ(Cities.GetDevelopment(3), 19500 + 1950);
  EXPECT_EQ(CityRecords[3].level, 1);  // the level rose (and was announced)
  EXPECT_EQ(CitySiteRecords[3].passed, 0);
}

TEST_F(WalkTest, PassingAMasterTakesWhatTheSkillEightGeneralsGive) {
  struct Case {
    int skilled;      // walker's party generals with special skill 8
    int32_t victimCash;
    bool network;
  } cases[] = {{0, 10000, false}, {1, 10000, false}, {2, 10000, false}, {2, 150, false}, {3, 100000, true}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Load(RingMap());
    Seat(0, 0, 1, 1, 3);
    Seat(1, 1, 2, 1, 3);
    CurrentMaster = 0;
    for (int i = 0; i < c.skilled; ++i) {
      MasterRecords[0].party[i] = 10 + i;
      GeneralRecords[10 + i].specialSkill = 8;
    }
    MasterRecords[1].cash = -c.victimCash;
    NetGameFlag = c.network;
    GameState.DayCounter = 47;
    SeedRandom(99);
    const int32_t roll = c.network ? 47 % 21 : RandomBelow(21);
    SeedRandom(99);
    MasterRecords[0].cell = Cell(2, 1);
    const int32_t walkerBefore = Masters.GetCash(0);
    PassMaster(0);
    int32_t expect = c.skilled * (roll + 1) * 100;
    if (expect > c.victimCash) expect = c.victimCash;
    EXPECT_EQ(Masters.GetCash(0) - walkerBefore, expect) << c.skilled << " " << c.victimCash;
    EXPECT_EQ(Masters.GetCash(1), c.victimCash - expect);
  }
}

TEST_F(WalkTest, ForcedWalkFollowsThePathAndClearsTheTarget) {
  MapFixture m = RingMap();
  m.road(3, 6, 1);
  Load(m);
  Seat(0, 0, 1, 1, 3);
  Seat(1, 1, 6, 1, 3);  // on the way: passing him costs nothing without skill-8 generals
  City(2, 1, {Cell(1, 4)});
  CurrentMaster = 0;
  MasterRecords[0].walkTarget = Cell(4, 6);
  TurnPhase = 2;
  WalkPath();
  EXPECT_EQ(MasterRecords[0].cell, Cell(4, 6));
  EXPECT_EQ(MasterRecords[0].walkTarget, -1);
  EXPECT_EQ(TurnPhase, 0);
  lrtest::ExpectObjectListConsistent();
  // An unreachable target calls the walk off.
  MasterRecords[0].walkTarget = Cell(0, 0);
  WalkPath();
  EXPECT_EQ(MasterRecords[0].cell, Cell(4, 6));
  EXPECT_EQ(MasterRecords[0].walkTarget, -1);
}

TEST_F(WalkTest, PortraitsFollowThePartiesOfTheMastersInPlay) {
  Load(RingMap());
  Seat(0, 0, 1, 1, 3);
  MasterRecords[0].party[0] = 3;
  GeneralRecords[3].portrait = 3;
  RefreshGeneralPortraits();
  EXPECT_EQ(GeneralPortraitLoaded[3], 1);
  MasterRecords[0].party[0] = -1;
  RefreshGeneralPortraits();
  EXPECT_EQ(GeneralPortraitLoaded[3], 0);
}

// The building pictures a game needs: loaded with the first city building of a kind, freed when no
// city has it. A game set up over one whose pictures were never freed clears the loaded marks
// (the building frame table is read again); loading them again then loses nothing.
TEST_F(WalkTest, BuildingPicturesLoadedAgainOverHeldOnesLoseNothing) {
  constexpr int kKind = 5;
  lrtest::WriteSolidSet(dir_, "map/citybuilding", std::vector<lrtest::SolidFrame>(2, {16, 16, 0, 0, 0x7FFF}));
  const BuildingPictureRecord saved = BuildingPictureRecords[kKind];
  BuildingPictureRecords[kKind] = {};
  InstallBoardLinks();
  Load(RingMap());
  City(0, 0, {Cell(3, 3)});
  CitySiteRecords[0].cityKind = 0;
  CityRecords[0].buildings[0] = kKind;
  const int32_t before = a_mem_counters().live_block_count;
  RefreshBuildingPictures();
  ASSERT_EQ(BuildingPictureRecords[kKind].loaded[0], 1);
  const auto* set = static_cast<const PictureSet*>(BuildingPictureRecords[kKind].pictures[0]);
  ASSERT_TRUE(set && set->frames);
  const int32_t loaded = a_mem_counters().live_block_count;
  EXPECT_GT(loaded, before);
  for (int round = 0; round < 3; ++round) {
    BuildingPictureRecords[kKind].loaded[0] = 0;  // as a game's set-up leaves it
    RefreshBuildingPictures();
    EXPECT_EQ(BuildingPictureRecords[kKind].loaded[0], 1);
    EXPECT_EQ(a_mem_counters().live_block_count, loaded) << "round " << round;
  }
  CityRecords[0].buildings[0] = -1;
  RefreshBuildingPictures();
  EXPECT_EQ(BuildingPictureRecords[kKind].loaded[0], 0);
  EXPECT_EQ(a_mem_counters().live_block_count, before);
  CityRecords[0].buildings[0] = kKind;
  RefreshBuildingPictures();
  FreeBuildingPictures();
  EXPECT_EQ(BuildingPictureRecords[kKind].pictures[0], nullptr);
  EXPECT_EQ(a_mem_counters().live_block_count, before);
  BuildingPictureRecords[kKind] = saved;
  ResetGameLinks();
}

}  // namespace
