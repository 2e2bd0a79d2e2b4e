#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/map/board_map.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "platform/platform.h"
#include "support/test_support.h"

using lrtest::MapFixture;

namespace {

class MapObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
  void TearDown() override { FreeStageBuffers(); }
  void Load(const MapFixture& m) {
    ASSERT_TRUE(m.load(dir_));
    SortMapObjects();
  }
  // The cells of the list, in list order.
  static std::vector<int32_t> Cells() {
    std::vector<int32_t> out;
    for (int i = 0; i < CountMapObjects(); ++i) out.push_back(MapObjects[i].cell);
    return out;
  }
  static void ExpectCellWordsMatchList() {
    for (int32_t c = 0; c < BoardCellCount(); ++c) {
      int32_t latest = -1;
      for (int i = 0; i < CountMapObjects(); ++i)
        if (MapObjects[i].cell == c) latest = i;
      EXPECT_EQ(MapCells[c].object, latest) << "cell " << c;
    }
  }
  std::string dir_;
};

TEST_F(MapObjectsTest, PainterOrderColumnsThenRows) {
  MapFixture m(8, 8);
  m.add(kObjSign, 3, 5);
  m.add(kObjSign, 2, 6);
  m.add(kObjSign, 3, 1);
  m.add(kObjSign, 2, 0);
  Load(m);
  EXPECT_EQ(Cells(), (std::vector<int32_t>{0 * 8 + 2, 6 * 8 + 2, 1 * 8 + 3, 5 * 8 + 3}));
  ExpectCellWordsMatchList();
}

TEST_F(MapObjectsTest, MarkerGoesUnderThePiece) {
  MapFixture m(8, 8);
  m.add(kObjSign, 0, 0);
  m.add(kObjRoadMarker, 5, 5);
  m.add(kObjPiece, 6, 6, 1, 2);
  Load(m);
  // The piece, later in the list, steps onto the marker's cell and becomes the cell's object.
  MoveMapObject(PieceObjectOfMaster(2), 5 * 8 + 5);
  ASSERT_EQ(CountMapObjects(), 3);
  EXPECT_EQ(MapObjects[1].kind, kObjRoadMarker);
  EXPECT_EQ(MapObjects[2].kind, kObjPiece);
  EXPECT_EQ(MapCells[5 * 8 + 5].object, 2);
  // Adding onto an occupied cell changes nothing.
  MapObjectRecord extra = MapObjects[0];
  extra.cell = 5 * 8 + 5;
  AddMapObject(extra);
  EXPECT_EQ(CountMapObjects(), 3);
}

TEST_F(MapObjectsTest, PairAtTheFrontIsNotSwapped) {
  MapFixture m(8, 8);
  m.add(kObjRoadMarker, 5, 5);
  m.add(kObjPiece, 6, 6, 1, 2);
  Load(m);
  MoveMapObject(1, 5 * 8 + 5);
  ASSERT_EQ(CountMapObjects(), 2);
  EXPECT_EQ(MapObjects[0].kind, kObjPiece);
  EXPECT_EQ(MapObjects[1].kind, kObjRoadMarker);
}

TEST_F(MapObjectsTest, VenueInFrontOfAWideCityIsDrawnAfterIt) {
  MapFixture m(16, 8);
  m.add(kObjVenue, 4, 4, 1, 0);  // c - 1, r + 1
  m.add(kObjCity, 5, 3, 3);      // a city of size 3 at (5, 3): columns 3..5
  Load(m);
  ASSERT_EQ(CountMapObjects(), 2);
  EXPECT_EQ(MapObjects[0].kind, kObjCity);
  EXPECT_EQ(MapObjects[1].kind, kObjVenue);
}

// A piece diagonally in front of a wide city's left end is drawn over the city whether or not a
// road marker shares its cell, and in whichever order the two came into the list; sorting the
// sorted list again changes nothing.
TEST_F(MapObjectsTest, PieceInFrontOfAWideCityWithAMarkerUnderIt) {
  for (const bool pieceFirst : {true, false}) {
    SCOPED_TRACE(pieceFirst ? "piece before the marker" : "marker before the piece");
    MapFixture m(16, 8);
    m.add(kObjSign, 0, 0);
    m.add(kObjCity, 5, 3, 3);  // columns 3..5 of row 3; (2, 4) is in front of its left end
    m.add(pieceFirst ? kObjPiece : kObjRoadMarker, 2, 4, 1, pieceFirst ? 1 : 0);
    m.add(pieceFirst ? kObjRoadMarker : kObjPiece, 2, 4, 1, pieceFirst ? 0 : 1);
    Load(m);
    std::vector<int32_t> kinds;
    for (int i = 0; i < CountMapObjects(); ++i) kinds.push_back(MapObjects[i].kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{kObjSign, kObjRoadMarker, kObjCity, kObjPiece}));
    MapObjectRecord before[kMaxMapObjects];
    std::memcpy(before, MapObjects, sizeof before);
    SortMapObjects();
    EXPECT_EQ(std::memcmp(before, MapObjects, sizeof before), 0);
    ExpectCellWordsMatchList();
    FreeStageBuffers();
  }
}

TEST_F(MapObjectsTest, RemoveShiftsAndRenumbers) {
  MapFixture m(8, 8);
  m.add(kObjSign, 0, 1);
  m.add(kObjSign, 1, 1);
  m.add(kObjSign, 2, 1);
  Load(m);
  RemoveMapObject(255);
  EXPECT_EQ(CountMapObjects(), 3);
  RemoveMapObject(0);
  EXPECT_EQ(Cells(), (std::vector<int32_t>{9, 10}));
  EXPECT_EQ(MapCells[8].object, -1);
  ExpectCellWordsMatchList();
  RemoveMapObject(-1);  // out of range: nothing
  RemoveMapObject(256);
  EXPECT_EQ(CountMapObjects(), 2);
}

TEST_F(MapObjectsTest, FullListTakesNoMore) {
  MapFixture m(16, 16);
  for (int i = 0; i < 256; ++i) m.add(kObjSign, i % 16, i / 16);
  Load(m);
  ASSERT_EQ(CountMapObjects(), 256);
  ExpectCellWordsMatchList();
  MapObjectRecord extra{};
  extra.kind = kObjSign;
  extra.size = 1;
  extra.cell = 0;
  RemoveMapObject(0);
  AddMapObject(extra);  // one free slot again: taken
  EXPECT_EQ(CountMapObjects(), 256);
  extra.cell = 1;
  AddMapObject(extra);
  EXPECT_EQ(CountMapObjects(), 256);
}

TEST_F(MapObjectsTest, SignBesideAJunction) {
  MapFixture m(8, 8);
  for (int x = 1; x <= 5; ++x) m.road(x, 3);
  m.road(3, 4);  // the junction (3, 3) has road below, left and right; above is free
  m.road(3, 2, 0);
  m.at(3, 2).roadCode = -1;
  Load(m);
  PlaceSignObject(3 * 8 + 3, 2);
  ASSERT_EQ(CountMapObjects(), 1);
  EXPECT_EQ(MapObjects[0].cell, 2 * 8 + 3);  // the first neighbour without road: up
  EXPECT_EQ(MapObjects[0].frame, 8 * 2 + 16);
  EXPECT_EQ(MapObjects[0].frameCount, 8);
  // Without a link number an occupied first choice means no sign at all.
  PlaceSignObject(3 * 8 + 3, 1);
  EXPECT_EQ(CountMapObjects(), 1);
}

TEST_F(MapObjectsTest, SignBesideALinkCellSkipsAnOccupiedNeighbour) {
  MapFixture m(8, 8);
  m.road(3, 3, 10);
  m.road(6, 6, 10);
  m.road(2, 3);
  m.add(kObjSign, 3, 4);  // below the link cell
  Load(m);
  PlaceSignObject(3 * 8 + 3, 0);
  ASSERT_EQ(CountMapObjects(), 2);
  // Down is taken, left is road: up is the first free neighbour.
  EXPECT_EQ(MapObjects[0].cell, 2 * 8 + 3);
}

TEST_F(MapObjectsTest, ObjectsOutsideTheUsedAreaAreDroppedNotDuplicated) {
  MapFixture m(8, 8);
  m.header.columns = 4;
  m.header.rows = 4;
  m.add(kObjSign, 1, 1);
  m.add(kObjSign, 6, 6);  // never reached by the scan
  m.add(kObjSign, 2, 2);
  Load(m);
  EXPECT_EQ(Cells(), (std::vector<int32_t>{9, 18}));
  EXPECT_EQ(MapObjects[2].kind, kObjEnd);
}

}  // namespace
