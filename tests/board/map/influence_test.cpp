// Building influence on a small fixture board, the area queries around a master, and the map
// overview's marks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/map/map_area.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_overview.h"
#include "board/view_fixture.h"
#include "foundation/game_links.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

using lrtest::MapFixture;

namespace {

constexpr int W = lrtest::kCrossroadsWidth;
int Cell(int x, int y) { return y * W + x; }

class InfluenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::clear_message_boxes();
    std::memcpy(savedRules_, BuildingRuleRecords, sizeof savedRules_);
    lrtest::ClearBoardRecords();
    for (int k = 0; k < BUILDING_COUNT; ++k) BuildingRuleRecords[k] = {0, 0, 0, 0, 0, 100 + k, 0, -1};
    for (int32_t& s : SeatTable) s = -1;
    NetGameFlag = HostFlag = 0;
    lrtest::SetCity(0, Cell(4, 5), 0, 3, 0);
    lrtest::SetCity(1, Cell(7, 10), 3, 3, 1);
    lrtest::SetCity(2, Cell(12, 15), 0, 1, 2);
    for (int m = 0; m < 3; ++m) {
      MasterRecords[m].defined = MasterRecords[m].inPlay = 1;
      MasterRecords[m].cell = Cell(15, 6);
    }
    ASSERT_TRUE(lrtest::CrossroadsMap().load(dir_));
    SortMapObjects();
    MarkCityAreaCells();
  }
  void TearDown() override {
    std::memcpy(BuildingRuleRecords, savedRules_, sizeof savedRules_);
    FreeStageBuffers();
  }
  // A rule: whom it affects, its target list, area, overlay frame and bit, and group.
  void Rule(int kind, int affects, int target, int area, int frame = 0, int bit = 0, int group = -1) {
    BuildingRuleRecords[kind] = {affects, target, area, frame, bit, group < 0 ? 100 + kind : group, 0, -1};
  }
  static std::vector<int32_t> GroundKinds(int cell) {
    const CellState& s = CellStates[cell];
    return std::vector<int32_t>(s.groundKind, s.groundKind + s.groundCount);
  }
  std::string dir_;
  BuildingRuleRecord savedRules_[BUILDING_COUNT];
};

TEST_F(InfluenceTest, OwnAndRivalBuildingsActByTheirRule) {
  struct Case {
    int affects, seenBy;
    bool acts;
  } cases[] = {{1, 0, true}, {1, 1, false}, {2, 0, false}, {2, 1, true}, {3, 1, true}, {0, 0, false}};
  for (const Case& c : cases) {
    Rule(20, c.affects, 0, 1);
    CityRecords[0].buildings[0] = 20;
    RecomputeBuildingInfluence(c.seenBy);
    EXPECT_EQ(GroundKinds(Cell(4, 6)), c.acts ? std::vector<int32_t>{20} : std::vector<int32_t>{})
        << "affects " << c.affects << " seen by " << c.seenBy;
    EXPECT_EQ(GroundKinds(Cell(3, 6)).size(), c.acts ? 1u : 0u);
    EXPECT_TRUE(GroundKinds(Cell(5, 6)).empty());  // area 1: the gate cells only
  }
  // A city without owner acts on nobody.
  CityRecords[0].owner = -1;
  RecomputeBuildingInfluence(1);
  EXPECT_TRUE(GroundKinds(Cell(4, 6)).empty());
}

TEST_F(InfluenceTest, ReachFollowsTheRoadNotTheGrid) {
  Rule(20, 1, 0, 5);  // half 2
  CityRecords[0].buildings[0] = 20;
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(GroundKinds(Cell(5, 6)), std::vector<int32_t>{20});  // one road step from the gate
  EXPECT_EQ(GroundKinds(Cell(2, 6)), std::vector<int32_t>{20});  // one step from the other gate cell
  EXPECT_TRUE(GroundKinds(Cell(6, 6)).empty());                  // two steps: reach 0
  EXPECT_TRUE(GroundKinds(Cell(4, 8)).empty());                  // two cells away, ten along the road
  EXPECT_EQ(ReachArray[Cell(4, 6)], 2);
  EXPECT_EQ(ReachArray[Cell(5, 6)], 1);
  EXPECT_EQ(ReachArray[Cell(4, 8)], 0);
  // A reach far beyond the board fills every connected road cell, nearer cells holding more.
  const int32_t gates[2] = {Cell(4, 6), Cell(3, 6)};
  FloodReach(gates, 1000000);
  EXPECT_EQ(ReachArray[Cell(4, 6)], 1000000);
  EXPECT_EQ(ReachArray[Cell(4, 8)], 1000000 - 9);  // (3, 6) -> (0, 6) -> (0, 8) -> (4, 8)
  EXPECT_EQ(ReachArray[Cell(8, 15)], 1000000 - 13);
  EXPECT_EQ(ReachArray[Cell(8, 5)], 0);  // no road
}

TEST_F(InfluenceTest, OneEntryPerGroupAndTheHigherKindWins) {
  Rule(20, 3, 0, 1, 0, 0, 7);
  Rule(21, 3, 0, 1, 0, 0, 7);
  // City 1's gate is at column 8; give city 0's building a reach that meets it on row 6 .. no:
  // both cities act on a shared cell through a city placed by the gate of the other.
  lrtest::SetCity(3, Cell(5, 5), 0, 1, 0);  // its gate is (5, 6) and (4, 6)
  for (int order = 0; order < 2; ++order) {
    CityRecords[0].buildings[0] = order ? 21 : 20;
    CityRecords[3].buildings[0] = order ? 20 : 21;
    RecomputeBuildingInfluence(0);
    EXPECT_EQ(GroundKinds(Cell(4, 6)), std::vector<int32_t>{21}) << order;
    EXPECT_EQ(CellStates[Cell(4, 6)].groundSource[0], order ? 0 : 3);
  }
  // Equal kinds: the first inserted stays.
  CityRecords[0].buildings[0] = 20;
  CityRecords[3].buildings[0] = 20;
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(GroundKinds(Cell(4, 6)), std::vector<int32_t>{20});
  EXPECT_EQ(CellStates[Cell(4, 6)].groundSource[0], 0);
}

TEST_F(InfluenceTest, AtMostFourMarkers) {
  for (int k = 0; k < 3; ++k) {
    Rule(30 + k, 1, 1, 1, 8 + k);
    Rule(33 + k, 1, 1, 1, 12 + k);
    CityRecords[0].buildings[k] = 30 + k;
  }
  lrtest::SetCity(3, Cell(5, 5), 0, 3, 0);
  for (int k = 0; k < 3; ++k) CityRecords[3].buildings[k] = 33 + k;
  RecomputeBuildingInfluence(0);
  const CellState& s = CellStates[Cell(4, 6)];
  ASSERT_EQ(s.markerCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.markerFrame[i], BuildingRuleRecords[s.markerKind[i]].overlayFrame);
  EXPECT_EQ(CellHasInfluence(Cell(4, 6), s.markerKind[3]), 1);
  EXPECT_EQ(CellHasInfluence(Cell(4, 6), 35), 0);
}

TEST_F(InfluenceTest, OverlaysCombine) {
  // Two different bit-1 overlays: frame 47. A bit-1 with a bit-2 overlay: only bit 2, its frame
  // moved by 42 minus the bit-1 frame. Bits 2 and 4: the bit-4 frame moves with the bit-2 frame.
  struct Case {
    std::vector<std::pair<int, int>> overlays;  // (frame, bit)
    int bits;
    std::vector<int32_t> frames;  // groundFrame of the bits set, in bit order
  } cases[] = {{{{1, 1}, {2, 1}}, 1, {47}},
               {{{1, 1}, {1, 1}}, 1, {1}},
               {{{3, 1}, {22, 2}}, 2, {22 + 42 - 3}},
               {{{28, 4}, {34, 8}}, 12, {28, 34}},
               {{{28, 4}, {28, 2}}, 6, {28, 28 + 1 - 3}},
               {{{5, 0}}, 0, {}}};
  for (const Case& c : cases) {
    lrtest::SetCity(3, Cell(5, 5), 0, 3, 0);
    for (int k = 0; k < 3; ++k) CityRecords[0].buildings[k] = CityRecords[3].buildings[k] = -1;
    for (size_t i = 0; i < c.overlays.size(); ++i) {
      Rule(20 + static_cast<int>(i), 1, 0, 1, c.overlays[i].first, c.overlays[i].second);
      (i == 0 ? CityRecords[0] : CityRecords[3]).buildings[0] = 20 + static_cast<int>(i);
    }
    RecomputeBuildingInfluence(0);
    const CellState& s = CellStates[Cell(4, 6)];
    EXPECT_EQ(s.groundBits, c.bits);
    std::vector<int32_t> frames;
    for (int b = 0; b < 4; ++b)
      if (s.groundBits & (1 << b)) frames.push_back(s.groundFrame[b]);
    EXPECT_EQ(frames, c.frames) << c.overlays.size() << " overlays, bits " << c.bits;
  }
}

TEST_F(InfluenceTest, OpposedCityInfluencesNet) {
  for (int k = 0; k < 4; ++k) Rule(k, 1, 2, 1, 0, 0, k / 2);
  Rule(9, 2, 2, 1);
  struct Case {
    std::vector<int32_t> kinds;
    std::vector<int32_t> expected;
  } cases[] = {{{1, 2}, {0}}, {{0, 2}, {}}, {{1, 3}, {}}, {{0, 3}, {2}}, {{1, 9, 2}, {0, 9}}, {{9, 3}, {9, 3}}};
  for (const Case& c : cases) {
    CitySiteRecord& s = CitySiteRecords[2];
    s.influenceCount = static_cast<int32_t>(c.kinds.size());
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      s.influenceKind[i] = c.kinds[i];
      s.influenceSource[i] = static_cast<int32_t>(i);
    }
    NetCityInfluence(2);
    // The list keeps its order; entries of group 0 or 1 take the net kind.
    std::vector<int32_t> got(s.influenceKind, s.influenceKind + s.influenceCount);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(InfluenceTest, CityInfluenceReachesCitiesInTheSquareAsSeenFromTheMaster) {
  // City 0 (owner 0) holds a building acting on rival cities and one acting on its own side, both
  // with a square that covers city 1 (owner 1).
  Rule(12, 2, 2, 12);
  Rule(6, 1, 2, 12);
  CityRecords[0].buildings[0] = 12;
  CityRecords[0].buildings[1] = 6;
  RecomputeBuildingInfluence(1);
  const CitySiteRecord& rival = CitySiteRecords[1];
  ASSERT_EQ(rival.influenceCount, 1);
  EXPECT_EQ(rival.influenceKind[0], 12);
  EXPECT_EQ(rival.influenceSource[0], 0);
  EXPECT_EQ(CitySiteRecords[0].influenceCount, 0);
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(CitySiteRecords[1].influenceCount, 0);
  ASSERT_EQ(CitySiteRecords[0].influenceCount, 1);
  EXPECT_EQ(CitySiteRecords[0].influenceKind[0], 6);
}

TEST_F(InfluenceTest, GateCellsOffTheMapAreSkipped) {
  Rule(20, 1, 0, 3);
  CityRecords[2].buildings[0] = 20;
  RecomputeBuildingInfluence(2);  // city 2 stands on the last row: its gate lies below the map
  for (int32_t c = 0; c < BoardCellCount(); ++c) EXPECT_EQ(CellStates[c].groundCount, 0) << c;
  const int32_t outside[2] = {-5, W * W + 3};
  FloodReach(outside, 4);
  for (int32_t c = 0; c < BoardCellCount(); ++c) EXPECT_EQ(ReachArray[c], 0);
}

TEST_F(InfluenceTest, CardsAreBarredInsideKinds27To29WithoutImmunity) {
  Rule(28, 2, 0, 1);
  CityRecords[1].buildings[0] = 28;
  MasterRecords[0].cell = Cell(8, 10);
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(MasterRecords[0].cardsBarred, 1);
  MasterRecords[0].immunityDays = 2;
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(MasterRecords[0].cardsBarred, 0);
}

TEST_F(InfluenceTest, ANetworkClientSpreadsRivalBuildingsOnlyForComputers) {
  Rule(20, 2, 0, 1);
  CityRecords[1].buildings[0] = 20;
  NetGameFlag = 1;
  HostFlag = 0;
  MasterRecords[0].controller = MasterRecords[1].controller = CONTROL_REMOTE;
  RecomputeBuildingInfluence(0);
  EXPECT_TRUE(GroundKinds(Cell(8, 10)).empty());
  MasterRecords[1].controller = CONTROL_COMPUTER;
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(GroundKinds(Cell(8, 10)), std::vector<int32_t>{20});
  NetGameFlag = 0;
}

TEST_F(InfluenceTest, TollTripledByKind41UnlessImmune) {
  CityRecords[1].buildings[2] = 41;
  EXPECT_EQ(IsTollTripled(0, 1), 1);
  MasterRecords[0].immunityDays = 1;
  EXPECT_EQ(IsTollTripled(0, 1), 0);
  CitySiteRecords[1].slotCount = 2;  // the building stands beyond the city's slots
  MasterRecords[0].immunityDays = 0;
  EXPECT_EQ(IsTollTripled(0, 1), 0);
}

TEST_F(InfluenceTest, TheRecordLinksAskTheCellsForAnInfluence) {
  Rule(33, 2, 0, 1);
  CityRecords[1].buildings[0] = 33;
  RecomputeBuildingInfluence(0);
  EXPECT_EQ(CellHasInfluence(Cell(8, 9), 33), 1);
  EXPECT_EQ(CellHasInfluence(Cell(8, 12), 33), 0);
  EXPECT_EQ(CellHasInfluence(-1, 33), 0);
}

// ---- Area queries ------------------------------------------------------------------------------------

TEST_F(InfluenceTest, AreaQueriesFindWhatIsNearAMaster) {
  SeatTable[0] = 0;
  SeatTable[1] = 1;
  SeatTable[2] = 2;
  MasterRecords[0].cell = Cell(2, 6);
  MasterRecords[1].cell = Cell(5, 6);
  MasterRecords[2].cell = Cell(8, 9);
  int32_t out[CITY_COUNT];
  ASSERT_EQ(CollectMastersAround(0, out), 2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  MasterRecords[2].eliminated = 1;
  EXPECT_EQ(CollectMastersAround(0, out), 1);
  const int n = CollectObjectsAround(0, out);
  ASSERT_GE(n, 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  // The road cells of city 0's area in walk order; the one master 1 stands on is passed over.
  const int32_t first = FindCityCellNear(0, 0);
  ASSERT_NE(first, -1);
  EXPECT_EQ(CellStates[first].kind, kCellCityBase + 0);
  EXPECT_TRUE(IsRoadCell(first));
  MasterRecords[1].cell = first;
  const int32_t next = FindCityCellNear(0, 0);
  EXPECT_NE(next, first);
  EXPECT_NE(next, -1);
  int32_t cell = 0;
  EXPECT_EQ(LocateVenueCellNear(0, 5, &cell), 0);
  EXPECT_EQ(cell, -1);
}

TEST_F(InfluenceTest, AMasterOnColumnZeroStillSeesTheRestOfTheBlock) {
  SeatTable[0] = 0;
  SeatTable[1] = 1;
  MasterRecords[0].cell = Cell(0, 7);
  MasterRecords[1].cell = Cell(1, 8);
  int32_t out[MASTER_COUNT];
  ASSERT_EQ(CollectMastersAround(0, out), 1);
  EXPECT_EQ(out[0], 1);
}

// ---- Map overview ----------------------------------------------------------------------------------

std::vector<MapDrawEvent> Events;
void Record(const MapDrawEvent& e) { Events.push_back(e); }

TEST_F(InfluenceTest, OverviewMarksCitiesRoadsLinksAndGates) {
  // Free-step cell with a link number, a warp pair, a gate closing a road cell, a venue.
  MapFixture m = lrtest::CrossroadsMap();
  m.road(10, 6, 11);  // link 1, free-step: the link mark is not shown
  m.road(14, 6, 10);  // link 1's partner
  m.road(0, 8, 100);
  m.road(6, 8, 100);  // warp 1
  m.at(12, 6).blocking = 1;
  m.add(kObjGate, 12, 6);
  m.add(kObjVenue, 11, 9, 1, 8);
  ASSERT_TRUE(m.load(dir_));
  SortMapObjects();
  MarkCityAreaCells();
  lrtest::write_file(dir_ + "/map/data/mapview005.txt", "// test\n[style,1]\n[origin,200,10]\n[step,16,8]\n");
  ASSERT_TRUE(LoadMapViewData(5));
  EXPECT_EQ(MapViewX[Cell(3, 2)], 16 * 3 / 2 - 16 * 2 / 2 + 200);
  EXPECT_EQ(MapViewY[Cell(3, 2)], 3 * 8 / 2 + 10 + 2 * 8 / 2);
  CityRecords[1].owner = 2;
  CitySiteRecords[1].slotCount = 2;  // kind 3, two slots, owner 2: 68 + 3 + 1
  A_SURFACE surface;
  CreateSurface(&surface, 600, 400);
  PictureSet none;
  Events.clear();
  MapDrawTrace = Record;
  DrawMapOverview(&surface, &none);
  MapDrawTrace = nullptr;
  auto markOf = [](int32_t cell) {
    for (const MapDrawEvent& e : Events)
      if (e.cell == cell) return e;
    return MapDrawEvent{nullptr, -1, 0, 0, MapLook::Plain, 0, MapPaint::Direct, -1, cell};
  };
  EXPECT_EQ(markOf(Cell(7, 10)).frame, 72);
  EXPECT_EQ(markOf(Cell(7, 10)).x, MapViewX[Cell(7, 10)] + 2);  // style 1: the near position
  EXPECT_EQ(markOf(Cell(10, 6)).frame, kOverviewFreeStep);
  EXPECT_EQ(markOf(Cell(14, 6)).frame, kOverviewLink);
  EXPECT_EQ(markOf(Cell(0, 8)).frame, kOverviewWarp);
  EXPECT_EQ(markOf(Cell(12, 6)).frame, -1);  // closed by the gate
  EXPECT_EQ(markOf(Cell(11, 6)).frame, kOverviewGateRoad);
  EXPECT_EQ(markOf(Cell(2, 6)).frame, kOverviewRoad);
  EXPECT_EQ(markOf(Cell(11, 9)).frame, kOverviewVenue);
  // The warp pair is joined by a line; the free-step link cell records no pair, so no link line
  // starts at it.
  auto pixel = [&](int32_t a, int32_t b) {
    const int32_t x = (MapViewX[a] + MapViewX[b]) / 2 + 8, y = (MapViewY[a] + MapViewY[b]) / 2 + 4;
    return reinterpret_cast<uint16_t*>(surface.row(y))[x];
  };
  EXPECT_EQ(pixel(Cell(0, 8), Cell(6, 8)), 0x4210);
  EXPECT_EQ(pixel(Cell(10, 6), Cell(14, 6)), 0x02FF);  // drawn from the partner's side
  FreeSurface(&surface);
  FreeMapViewData();
}

TEST_F(InfluenceTest, OverviewStyleZeroPutsCityMarksOnTheFarCorner) {
  lrtest::write_file(dir_ + "/map/data/mapview001.txt", "[style,0]\n[origin,100,0]\n[step,16,8]\n");
  ASSERT_TRUE(LoadMapViewData(1));
  A_SURFACE surface;
  CreateSurface(&surface, 400, 300);
  PictureSet none;
  Events.clear();
  MapDrawTrace = Record;
  DrawMapOverview(&surface, &none);
  MapDrawTrace = nullptr;
  bool sawCity = false;
  for (const MapDrawEvent& e : Events) {
    if (e.cell == Cell(4, 5)) {
      sawCity = true;
      EXPECT_EQ(e.frame, 44 + 2);  // owner 0, kind 0, three slots
      EXPECT_EQ(e.x, MapViewX[e.cell]);
      EXPECT_EQ(e.y, MapViewY[e.cell]);
    }
    if (e.cell == Cell(2, 6)) {
      EXPECT_EQ(e.x, MapViewX[e.cell] + 2);
    }
  }
  EXPECT_TRUE(sawCity);
  FreeSurface(&surface);
  FreeMapViewData();
  lrtest::write_file(dir_ + "/map/data/mapview002.txt", "[style,0]\n");
  EXPECT_FALSE(LoadMapViewData(2));
  EXPECT_EQ(MapViewX, nullptr);
}

}  // namespace
