// The board view over every shipped board: cell and screen positions turn into each other on every
// cell, the drawing window covers the view wherever the camera stands, every overview fits its
// picture, and picks on a real board find the cities, pieces and cells drawn there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "a_lib/a_pic.h"
#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_overview.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "foundation/game_clock.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Map numbers run from 0 to 12. Each one names a board file and, in the overview test, the map's
// view data as well.
constexpr int kMaps = 13;

// The write directory carries the running test's name, so tests keep their files apart. Message
// boxes are cleared first because two tests end by asserting that none was raised. TearDown frees
// the stage buffers even though the loops free them too: a failed ASSERT leaves a loop before its
// own call.
class ViewContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
  }
  void TearDown() override { FreeStageBuffers(); }
  // The free-game board of a map ("map\data\NNN_mapMMM.dat", stage map + 39).
  bool LoadFreeBoard(int map) {
    // Map 3 with a base of 39 gives "map\data\042_map003.dat": the stage number comes first, then
    // the map number.
    char name[64];
    std::snprintf(name, sizeof name, "map\\data\\%03d_map%03d.dat", map + kFreeStageBase, map);
    return LoadBoardMapFile(name, 0, 0) == 1;
  }
  std::string dir_;
};

TEST_F(ViewContentTest, EveryCellOfEveryBoardTurnsBackIntoItself) {
  for (int map = 0; map < kMaps; ++map) {
    SCOPED_TRACE(map);
    ASSERT_TRUE(LoadFreeBoard(map));
    // Two cameras are tried: the board's own start cell and the middle of the used grid. A cell
    // index steps by width from row to row, while only the first `columns` cells of a row are in
    // use, so the two must not be swapped.
    for (int32_t camera : {BoardMap.cameraCell, (BoardMap.rows / 2) * BoardMap.width + BoardMap.columns / 2}) {
      CenterViewOnCell(camera);
      int wrong = 0;
      for (int32_t r = 0; r < BoardMap.rows; ++r)
        for (int32_t c = 0; c < BoardMap.columns; ++c) {
          const int32_t cell = r * BoardMap.width + c;
          const IsoPoint p = CellScreenPosition(cell);
          // The position is the top left corner of the cell's bounding box. With cells of 64 x 32
          // the probes are (32, 16), the diamond's centre, and (32, 0), its top tip. The tip
          // touches the neighbouring cells, so it shows that an edge point goes to the cell below
          // it.
          wrong += ScreenToCell(p.x + BoardMap.cellWidth / 2, p.y + BoardMap.cellHeight / 2) != cell;
          wrong += ScreenToCell(p.x + BoardMap.cellWidth / 2, p.y) != cell;
        }
      EXPECT_EQ(wrong, 0);
    }
    FreeStageBuffers();
  }
}

TEST_F(ViewContentTest, TheDrawingWindowCoversTheViewWhereverTheCameraStands) {
  for (int map = 0; map < kMaps; ++map) {
    SCOPED_TRACE(map);
    ASSERT_TRUE(LoadFreeBoard(map));
    std::vector<char> walked(BoardCellCount());
    int missed = 0;
    // Cameras stand on every third row and column, since each of them costs a pass over the whole
    // board.
    for (int32_t r = 0; r < BoardMap.rows; r += 3)
      for (int32_t c = 0; c < BoardMap.columns; c += 3) {
        const int32_t camera = r * BoardMap.width + c;
        CenterViewOnCell(camera);
        std::fill(walked.begin(), walked.end(), 0);
        // The callback writes without a range check, so the walk must hand out only indices below
        // BoardCellCount().
        WalkViewStrips(camera, 0, 0, [&](int32_t cell) { walked[cell] = 1; });
        for (int32_t y = 0; y < BoardMap.rows; ++y)
          for (int32_t x = 0; x < BoardMap.columns; ++x) {
            const IsoPoint p = CellScreenPosition(y * BoardMap.width + x);
            // A cell meets the view when its bounding box overlaps the rectangle by at least one
            // pixel; a box that ends exactly on the left edge does not count. Only cells missing
            // from the walk are errors, so the walk may take in more than the view needs.
            const bool meets = p.x < BoardViewRect.right && p.x + BoardMap.cellWidth > BoardViewRect.left &&
                               p.y < BoardViewRect.bottom && p.y + BoardMap.cellHeight > BoardViewRect.top;
            missed += meets && !walked[y * BoardMap.width + x];
          }
      }
    EXPECT_EQ(missed, 0);
    FreeStageBuffers();
  }
}

TEST_F(ViewContentTest, ArrowKeysNeverTakeTheViewOffAnyBoardPicture) {
  // With a step of 0 the test moves the clock itself, one unit before each key. The setting is
  // global, so it is put back to 1 at the end.
  plat::set_virtual_step(0);
  for (int map = 0; map < kMaps; ++map) {
    SCOPED_TRACE(map);
    ASSERT_TRUE(LoadFreeBoard(map));
    // The picture's size as the map builder drew it (the stage start replaces it with the loaded one).
    CenterViewOnCell(BoardMap.cameraCell);
    // The last scroll is placed well in the past so that the first key is not held back by it.
    LastScrollTime = GameClock() - 1000;
    int outside = 0, moves = 0;
    // Each direction is held for 60 steps, long enough to press against a border, and the second
    // half takes the directions in another order to reach other corners. That makes 480 tries for
    // each map.
    for (int direction : {0, 2, 4, 6, 2, 0, 6, 4}) {
      for (int i = 0; i < 60; ++i) {
        plat::advance_virtual(1);
        moves += ScrollViewByKey(BoardMap.cameraCell, direction);
        // l and t are the view's top left corner in picture coordinates. The view is 794 x 453
        // pixels, so with l = 10 the picture must be at least 804 wide.
        const int32_t l = ViewOriginX + BoardMap.originPictureX - BoardMap.cameraScreenX + BoardMap.viewLeft;
        const int32_t t = ViewOriginY + BoardMap.originPictureY - BoardMap.cameraScreenY + BoardMap.viewTop;
        outside += l < 0 || t < 0 || l + 794 > BoardMap.pictureWidth || t + 453 > BoardMap.pictureHeight;
      }
    }
    EXPECT_EQ(outside, 0);
    // Without this the test would also pass if no key scrolled anything.
    EXPECT_GT(moves, 100);
    FreeStageBuffers();
  }
  plat::set_virtual_step(1);
}

TEST_F(ViewContentTest, EveryOverviewFitsItsPicture) {
  for (int map = 0; map < kMaps; ++map) {
    SCOPED_TRACE(map);
    ASSERT_TRUE(LoadFreeBoard(map));
    ASSERT_TRUE(LoadMapViewData(map));
    char name[32];
    // The style is read only after the view data is loaded, because it chooses the picture: style
    // 2 gives "interface\mapview02".
    std::snprintf(name, sizeof name, "interface\\mapview%02d", MapViewStyle);
    PictureSet set;
    LoadPictureSet(&set, name, -1, 0);
    ASSERT_GE(set.count, 153);
    const A_PIC_FRAME* back = SetFrame(&set, 0);
    ASSERT_NE(back, nullptr);
    for (int32_t r = 0; r < BoardMap.rows; ++r)
      for (int32_t c = 0; c < BoardMap.columns; ++c) {
        const int32_t cell = r * BoardMap.width + c;
        // A road code of -1 means no road, and such cells are not held to a position on the
        // overview.
        if (MapCells[cell].roadCode == -1) continue;
        EXPECT_GE(MapViewX[cell], 0);
        EXPECT_GE(MapViewY[cell], 0);
        // The whole step-sized box of the cell must lie on frame 0, not just its corner; touching
        // the right or bottom edge is still inside.
        EXPECT_LE(MapViewX[cell] + MapViewStepX, back->width);
        EXPECT_LE(MapViewY[cell] + MapViewStepY, back->height);
      }
    FreePictureSet(&set);
    FreeMapViewData();
    FreeStageBuffers();
  }
  EXPECT_TRUE(plat::message_boxes().empty());
}

class ShippedBoardPickTest : public ViewContentTest {
 protected:
  void SetUp() override {
    ViewContentTest::SetUp();
    InstallBoardLinks();
    GameState.stage = -1;
    // A surface is created only when it has no pixels yet, so one that already exists is not
    // replaced and lost.
    if (!BackSurface.pixels) CreateSurface(&BackSurface, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!ScreenCopy.pixels) CreateSurface(&ScreenCopy, SCREEN_WIDTH, SCREEN_HEIGHT);
    // Masters 0 to 3 take one seat each, which is why the test below expects exactly four pieces.
    int32_t seats[4] = {0, 1, 2, 3};
    ASSERT_EQ(StartFreeGame(seats, 0, 0, 0, -1), 1);
  }
  void TearDown() override {
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
    FreeSurface(&ScreenCopy);
    FreeSurface(&BackSurface);
  }
};

TEST_F(ShippedBoardPickTest, CitiesPiecesAndCellsArePickedWhereTheyAreDrawn) {
  // Every piece is picked at some pixel of its standing picture.
  int pieces = 0;
  for (int i = 0; i < CountMapObjects(); ++i) {
    const MapObjectRecord& o = MapObjects[i];
    if (o.kind != kObjPiece) continue;
    CenterViewOnCell(o.cell);
    // For a piece, o.frame is the master's number. Each facing has a run of 8 frames, so facing 2
    // at animation frame 3 is frame 19.
    const A_PIC_FRAME* f = SetFrame(&PiecePictures[o.frame], o.animFrame + 8 * MasterRecords[o.frame].facing);
    ASSERT_NE(f, nullptr);
    const IsoPoint p = CellScreenPosition(o.cell);
    bool picked = false;
    // Every second pixel is tried until one hit names this very master; a hit on another piece
    // that overlaps it does not end the search.
    for (int y = 0; y < f->height && !picked; y += 2)
      for (int x = 0; x < f->width && !picked; x += 2)
        picked = PickMasterPieceAt(p.x + f->x_offset + x, p.y + f->y_offset + y) && MethodUseState.targetMaster == o.frame;
    EXPECT_TRUE(picked) << "master " << o.frame;
    ++pieces;
  }
  EXPECT_EQ(pieces, 4);
  // Every city in view is picked somewhere on its town picture, by the city pick and the hover.
  int cities = 0;
  for (int i = 0; i < CountMapObjects(); ++i) {
    const MapObjectRecord& o = MapObjects[i];
    const int c = ObjectCityTable[i].city;
    // ObjectCityTable runs parallel to MapObjects. A negative entry has no city record and must be
    // skipped before c is used as an index.
    if (o.kind != kObjCity || c < 0) continue;
    CenterViewOnCell(o.cell);
    const IsoPoint p = CellScreenPosition(o.cell);
    // Town pictures come in runs of 24 frames for each city level: frame 5 at level 2 is 53.
    const A_PIC_FRAME* f = SetFrame(&BoardPictures[PIC_MAP_GROUND], o.frame + 24 * CityRecords[c].level);
    ASSERT_NE(f, nullptr);
    bool picked = false, hovered = false;
    for (int y = 0; y < f->height && !(picked && hovered); y += 3)
      for (int x = 0; x < f->width && !(picked && hovered); x += 3) {
        const int32_t px = p.x + f->x_offset + x, py = p.y + f->y_offset + y;
        // Points outside the view, 3 to 796 across and 3 to 455 down, are left out, as a town
        // picture may reach past its border.
        if (px < 3 || py < 3 || px >= 797 || py >= 456) continue;
        // Both picks answer through targetCity, so each result is read right after its own call.
        // The two hits may come from different pixels.
        picked = picked || (PickCityAt(px, py) && MethodUseState.targetCity == c);
        PickMapObjectAtCursor(px, py);
        hovered = hovered || MethodUseState.targetCity == c;
      }
    EXPECT_TRUE(picked && hovered) << "city " << c;
    ++cities;
  }
  EXPECT_GT(cities, 10);
  // A road cell under no picture but its ground tile is the hover result at its diamond's centre.
  int cells = 0;
  for (int32_t cell = 0; cell < BoardCellCount() && cells < 20; ++cell) {
    if (!CanHoldInfluence(cell) || MapCells[cell].object != -1 || CellStates[cell].kind >= kCellCityBase) continue;
    CenterViewOnCell(cell);
    const IsoPoint p = CellScreenPosition(cell);
    PickMapObjectAtCursor(p.x + 32, p.y + 16);
    if (MethodUseState.targetCity != -1 || MethodUseState.targetVenue != -1) continue;  // a picture leans over it
    EXPECT_EQ(MethodUseState.targetCell, cell);
    ++cells;
  }
  // Skipped cells are not counted, so a board where pictures hid nearly all roads would fail here.
  EXPECT_EQ(cells, 20);
  EXPECT_TRUE(plat::message_boxes().empty());
}

}  // namespace
