#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/map/board_map.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

using lrtest::MapFixture;

namespace {

// A loop of road on an 8 x 8 grid (columns 1..6, rows 1..6), a venue inside it and a sign.
MapFixture LoopMap() {
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) {
    m.road(i, 1);
    m.road(i, 6);
    m.road(1, i);
    m.road(6, i);
  }
  m.add(kObjVenue, 3, 3, 1, 8);  // frame 8: venue kind 2
  m.add(kObjSign, 0, 0).interval = 7;
  return m;
}

class BoardMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::clear_message_boxes();
  }
  void TearDown() override { FreeStageBuffers(); }
  std::string dir_;
};

TEST(RoadCode, DigitsOfTheCode) {
  MapFixture m(8, 1);
  m.road(4, 0, 100);  // the warp partner of 1102
  m.road(0, 0, 2013);
  m.road(1, 0, 1102);
  m.road(2, 0, 11);
  m.road(3, 0, 1);  // 2013 and 11 are the two cells of link 1
  const std::string dir = lrtest::scratch_dir("RoadCodeDigits");
  ASSERT_TRUE(m.load(dir));
  EXPECT_EQ(CellForcedDirection(0), 1);
  EXPECT_EQ(CellWarpId(0), -1);
  EXPECT_EQ(CellLinkId(0), 1);
  EXPECT_FALSE(IsFreeStepCell1(0) || IsFreeStepCell2(0));
  EXPECT_EQ(CellForcedDirection(1), 0);
  EXPECT_EQ(CellWarpId(1), 1);
  EXPECT_EQ(CellLinkId(1), -1);
  EXPECT_TRUE(IsFreeStepCell2(1));
  EXPECT_TRUE(IsFreeStepCell1(2));
  EXPECT_EQ(CellLinkId(2), 1);
  EXPECT_TRUE(FreeStepCellChanges(1, 2));
  EXPECT_FALSE(FreeStepCellChanges(2, 3));
  SetCellDirection(0, 3);
  EXPECT_EQ(MapCells[0].roadCode, 4013);
  MapCells[2].roadCode = 13;
  SetCellDirection(2, 0);
  EXPECT_EQ(MapCells[2].roadCode, 1013);
  FreeStageBuffers();
}

TEST_F(BoardMapTest, OurOwnFixtureLoadsWithSignsAndEmptySlots) {
  MapFixture m = LoopMap();
  ASSERT_TRUE(m.load(dir_));
  EXPECT_TRUE(plat::message_boxes().empty());
  EXPECT_EQ(CountMapObjects(), 2);
  EXPECT_EQ(MapObjects[1].interval, 100);  // signs animate at 100 ms whatever the file says
  EXPECT_EQ(MapObjects[2].kind, kObjEnd);
  EXPECT_EQ(MapObjects[255].kind, kObjEnd);
  EXPECT_TRUE(IsRoadCell(1 * 8 + 1));
  EXPECT_FALSE(IsRoadCell(0));
  EXPECT_TRUE(IsRoadEndAhead(1 * 8 + 1, 2));
  EXPECT_FALSE(IsRoadEndAhead(1 * 8 + 1, 3));
}

TEST_F(BoardMapTest, PartnersAndBlockedRoads) {
  MapFixture m(8, 4);
  m.road(0, 0, 20);
  m.road(5, 3, 20);
  m.road(1, 0, 300);
  m.road(2, 2, 300);
  m.road(3, 3, 0);
  m.at(3, 3).blocking = 4;
  ASSERT_TRUE(m.load(dir_));
  EXPECT_EQ(FindLinkPartner(0), 3 * 8 + 5);
  EXPECT_EQ(FindLinkPartner(3 * 8 + 5), 0);
  EXPECT_EQ(FindWarpPartner(1), 2 * 8 + 2);
  EXPECT_EQ(FindLinkPartner(1), -1);  // no link number
  EXPECT_FALSE(IsRoadCell(3 * 8 + 3));  // a closed gate blocks the road
  EXPECT_FALSE(CanHoldInfluence(3 * 8 + 3));
}

TEST_F(BoardMapTest, VenueAreaMarksItsCellsAndTheBorderingRoads) {
  MapFixture m = LoopMap();
  m.objects.clear();
  m.add(kObjVenue, 3, 2, 1, 8 * 4 + 1);  // venue kind 8, bottom-right of a 2 x 2 area at rows 1..2
  m.road(2, 3);
  m.road(3, 3);
  ASSERT_TRUE(m.load(dir_));
  SortMapObjects();
  MarkCityAreaCells();
  EXPECT_EQ(CellStates[2 * 8 + 3].kind, 8);
  EXPECT_EQ(CellStates[1 * 8 + 2].kind, 8);
  EXPECT_EQ(CellStates[3 * 8 + 2].kind, 8);  // road below the area
  EXPECT_EQ(CellStates[1 * 8 + 1].kind, 8);  // road left of the area
  EXPECT_EQ(CellStates[5 * 8 + 5].kind, kCellPlain);
  EXPECT_EQ(CityAtCell(2 * 8 + 3), -1);
  EXPECT_EQ(DirectionBetweenCells(9, 17), 0);
  EXPECT_EQ(DirectionBetweenCells(9, 10), 3);
  EXPECT_EQ(DirectionBetweenCells(9, 1), 2);
  EXPECT_EQ(DirectionBetweenCells(9, 8), 1);
}

TEST_F(BoardMapTest, AreasAtTheMapsEdgesDoNotWrapToAnotherRow) {
  // A venue at column 0 and one at the last column, with roads all down both edge columns: only
  // the cells of their own rows and the roads beside them take the venue's kind.
  MapFixture m(8, 6);
  for (int y = 0; y < 6; ++y) {
    m.road(0, y);
    m.road(7, y);
  }
  m.add(kObjVenue, 0, 3, 1, 4 * 4);  // venue kind 4, rows 2..3; its second column would be off the map
  m.add(kObjVenue, 7, 1, 1, 9 * 4);  // venue kind 9, rows 0..1, columns 6..7
  ASSERT_TRUE(m.load(dir_));
  SortMapObjects();
  MarkCityAreaCells();
  // Venue 4: its cells (0, 2), (0, 3) and the roads above and below. Venue 9: its four cells and
  // the road below (7, 1); nothing on the other edge.
  std::vector<int> want(48, kCellPlain);
  for (int y : {1, 2, 3, 4}) want[y * 8] = 4;
  for (int c : {6, 7, 14, 15, 23}) want[c] = 9;
  for (int c = 0; c < 48; ++c) EXPECT_EQ(CellStates[c].kind, want[c]) << "cell (" << c % 8 << ", " << c / 8 << ")";
}

TEST_F(BoardMapTest, CityAreasTakeTheirKindAndRoadMarkers) {
  // Inside the loop of roads (rows 1 and 6, columns 1 and 6): city 3 (kind 0, two slots: 3 rows,
  // 2 columns) ends at (4, 4); city 5 (kind 3: 2 rows, 1 column) ends at (5, 5).
  MapFixture m = LoopMap();
  m.objects.clear();
  m.add(kObjCity, 4, 4, 2);
  m.add(kObjCity, 5, 5, 1);
  ASSERT_TRUE(m.load(dir_));
  for (auto& c : CityRecords) c.exists = 0;
  CityRecords[3].exists = 1;
  CitySiteRecords[3] = CitySiteRecord{};
  CitySiteRecords[3].slotCount = 2;
  CitySiteRecords[3].cell = 4 * 8 + 4;
  CityRecords[5].exists = 1;
  CitySiteRecords[5] = CitySiteRecord{};
  CitySiteRecords[5].slotCount = 3;  // kind 3: two rows whatever the slots
  CitySiteRecords[5].cityKind = 3;
  CitySiteRecords[5].cell = 5 * 8 + 5;
  SortMapObjects();
  EXPECT_EQ(ObjectCityTable[ObjectOfCity(3)].city, 3);
  EXPECT_EQ(MapObjects[ObjectOfCity(5)].cell, 5 * 8 + 5);
  MarkCityAreaCells();
  for (int y = 2; y <= 4; ++y)
    for (int x = 3; x <= 4; ++x) EXPECT_EQ(CityAtCell(y * 8 + x), 3) << x << "," << y;
  EXPECT_EQ(CellStates[5 * 8 + 5].kind, 105);
  EXPECT_EQ(CellStates[4 * 8 + 5].kind, 105);
  EXPECT_EQ(CellStates[3 * 8 + 5].kind, kCellPlain);
  // The road cells bordering city 3 carry its kind, yet are no city cells.
  EXPECT_EQ(CellStates[1 * 8 + 3].kind, 103);
  EXPECT_EQ(CityAtCell(1 * 8 + 3), -1);
  AddCityRoadMarkers();
  int markers = 0;
  for (int i = 0; i < CountMapObjects(); ++i) {
    if (MapObjects[i].kind != kObjRoadMarker) continue;
    ++markers;
    EXPECT_GE(CellStates[MapObjects[i].cell].kind, kCellCityBase);
    EXPECT_NE(MapCells[MapObjects[i].cell].roadCode, -1);
  }
  // Row 1 columns 3..4 border city 3; column 6 rows 4..5 and (5, 6) border city 5.
  EXPECT_EQ(markers, 2 + 3);
  EXPECT_EQ(ObjectCityTable[ObjectOfCity(3)].city, 3);  // still found after the re-sort
  for (auto& c : CityRecords) c.exists = 0;
}

// A refused map leaves the running board as it was and says why.
struct Damage {
  const char* name;
  void (*apply)(MapFixture& m, std::string& bytes);
};

void Redo(MapFixture& m, std::string& bytes) { bytes = m.bytes(); }

const Damage kDamages[] = {
    {"empty", [](MapFixture&, std::string& b) { b.clear(); }},
    {"shorter than the header", [](MapFixture&, std::string& b) { b.resize(91); }},
    {"one cell byte missing", [](MapFixture&, std::string& b) { b.pop_back(); }},
    {"a byte too many", [](MapFixture&, std::string& b) { b.push_back('x'); }},
    {"257 objects", [](MapFixture& m, std::string& b) {
       for (int i = 0; i < 257; ++i) m.add(kObjSign, i % 8, i / 8 % 8);
       Redo(m, b);
     }},
    {"object count lies", [](MapFixture&, std::string& b) {
       const int32_t n = 100000;
       std::memcpy(&b[88], &n, 4);
     }},
    {"negative object count", [](MapFixture&, std::string& b) {
       const int32_t n = -1;
       std::memcpy(&b[88], &n, 4);
     }},
    {"width not a power of two", [](MapFixture& m, std::string& b) { m.header.width = 6; Redo(m, b); }},
    {"width shift wrong", [](MapFixture& m, std::string& b) { m.header.widthShift = 2; Redo(m, b); }},
    {"huge height", [](MapFixture& m, std::string& b) { m.header.height = 1 << 20; Redo(m, b); }},
    {"columns beyond width", [](MapFixture& m, std::string& b) { m.header.columns = 9; Redo(m, b); }},
    {"rows beyond height", [](MapFixture& m, std::string& b) { m.header.rows = 9; Redo(m, b); }},
    {"camera off the map", [](MapFixture& m, std::string& b) { m.header.cameraCell = 64; Redo(m, b); }},
    {"zero cell height", [](MapFixture& m, std::string& b) { m.header.cellHeight = 0; Redo(m, b); }},
    {"object cell out of range", [](MapFixture& m, std::string& b) { m.objects[0].cell = 64; Redo(m, b); }},
    {"negative object cell", [](MapFixture& m, std::string& b) { m.objects[0].cell = -5; Redo(m, b); }},
    {"unknown object kind", [](MapFixture& m, std::string& b) { m.objects[0].kind = 9; Redo(m, b); }},
    {"end marker inside the count", [](MapFixture& m, std::string& b) { m.objects[0].kind = -1; Redo(m, b); }},
    {"object wider than its columns", [](MapFixture& m, std::string& b) { m.objects[0].size = 5; Redo(m, b); }},
    {"object of size 0", [](MapFixture& m, std::string& b) { m.objects[0].size = 0; Redo(m, b); }},
    {"negative frame", [](MapFixture& m, std::string& b) { m.objects[0].frame = -8; Redo(m, b); }},
    {"road code below -1", [](MapFixture& m, std::string& b) { m.road(2, 2, -7); Redo(m, b); }},
    {"forced direction 4", [](MapFixture& m, std::string& b) { m.road(1, 1, 5000); Redo(m, b); }},
    {"cell names object 256", [](MapFixture& m, std::string& b) { m.at(1, 1).object = 256; Redo(m, b); }},
    {"cell names object -2", [](MapFixture& m, std::string& b) { m.at(1, 1).object = -2; Redo(m, b); }},
    {"link on one cell", [](MapFixture& m, std::string& b) { m.road(1, 1, 30); Redo(m, b); }},
    {"warp on three cells", [](MapFixture& m, std::string& b) {
       m.road(1, 1, 100);
       m.road(2, 1, 100);
       m.road(3, 1, 100);
       Redo(m, b);
     }},
    {"link partner below the used rows", [](MapFixture& m, std::string& b) {
       m.header.rows = 6;
       m.road(1, 1, 40);
       m.road(1, 7, 40);
       Redo(m, b);
     }},
};

TEST_F(BoardMapTest, DamagedFilesAreRefusedWithAMessage) {
  MapFixture good = LoopMap();
  ASSERT_TRUE(good.load(dir_, "good.dat"));
  const MapHeader before = BoardMap;
  const MapCellRecord* cellsBefore = MapCells;
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    MapFixture m = LoopMap();
    std::string bytes = m.bytes();
    d.apply(m, bytes);
    const std::string path = dir_ + "/bad.dat";
    lrtest::write_file(path, bytes);
    plat::clear_message_boxes();
    EXPECT_EQ(LoadBoardMapFile(path.c_str(), 0, 0), 0);
    const auto boxes = plat::message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("bad.dat"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(std::memcmp(&BoardMap, &before, sizeof before), 0);
    EXPECT_EQ(MapCells, cellsBefore);
    EXPECT_EQ(CountMapObjects(), 2);
  }
}

TEST_F(BoardMapTest, MissingFileIsRefused) {
  const std::string path = dir_ + "/none.dat";
  EXPECT_EQ(LoadBoardMapFile(path.c_str(), 0, 0), 0);
  EXPECT_EQ(plat::message_boxes().size(), 1u);
  EXPECT_EQ(MapCells, nullptr);
}

TEST_F(BoardMapTest, SavedGamePathKeepsObjectsAndBuffers) {
  MapFixture m = LoopMap();
  ASSERT_TRUE(m.load(dir_));
  MapCellRecord* cells = MapCells;
  MapObjects[0].frame = 77;  // as restored from a save
  const std::string path = dir_ + "/map.dat";
  ASSERT_EQ(LoadBoardMapFile(path.c_str(), 1, 1), 1);
  EXPECT_EQ(MapCells, cells);
  EXPECT_EQ(MapObjects[0].kind, kObjEnd);  // the caller reads the saved objects next
  ASSERT_EQ(LoadBoardMapFile(path.c_str(), 1, 0), 1);
  EXPECT_NE(MapCells, nullptr);
}

}  // namespace
