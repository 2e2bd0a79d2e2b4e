// Camera and coordinates, the board drawing (recorded, not pixel-copied) and pixel picking.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_draw.h"
#include "board/map/map_objects.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "board/cards/method_flow.h"
#include "board/view_fixture.h"
#include "board/turn/walk.h"
#include "foundation/game_clock.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

using lrtest::MapFixture;

namespace {

// Shared log of the tests: SetUp empties it and installs Record as MapDrawTrace, so the map
// drawing code appends one event per reported picture or cell. A test that draws twice has to
// clear it in between, or the earlier events are counted again.
std::vector<MapDrawEvent> Events;
void Record(const MapDrawEvent& e) { Events.push_back(e); }

// Base fixture for board drawing. SetUp resets the global board state, a test then loads a small
// generated board, calls a draw or coordinate function, and compares the events or globals left
// behind. The board code works on globals, so whatever a test changes beyond the resets here it
// has to put back itself.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::clear_message_boxes();
    lrtest::ClearBoardRecords();
    for (int32_t& s : SeatTable) s = -1;
    TurnPhase = 0;
    CurrentMaster = -1;
    MethodPickMode = -1;
    Events.clear();
    MapDrawTrace = Record;
    // With a full redraw set, drawing does not depend on the dirty rectangles. Tests of the
    // partial mode set this to 0 and back to 1 at their end.
    FullRedraw = 1;
    ClearDirtyRects();
  }
  void TearDown() override {
    MapDrawTrace = nullptr;
    FreeStageBuffers();
    // Most tests load no pictures and draw with empty sets, so only sets that have frames are
    // released.
    for (PictureSet& s : BoardPictures)
      if (s.frames) FreePictureSet(&s);
    for (PictureSet& s : PiecePictures)
      if (s.frames) FreePictureSet(&s);
  }
  // A grid of road on every cell, all of it in use, with our view words.
  bool LoadRoadGrid(int side, int camera) {
    MapFixture m(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) m.road(x, y);
    // The view words go into the header before load, because load is what turns the fixture into
    // the current board. RecenterView comes after it, since it needs the loaded camera cell.
    lrtest::SetViewWords(&m.header, camera);
    if (!m.load(dir_)) return false;
    RecenterView();
    return true;
  }
  // Row 8 of a 16 x 16 board is road; two pieces stand on it at columns 4 and 6, and a venue
  // above the road when asked for.
  bool LoadPieceRow(int first, int second, int camera, bool venue = false) {
    // The parameters first and second are master numbers, not object indexes. The list is not
    // sorted here, so tests look a piece up with PieceObjectOfMaster or by its picture set.
    MapFixture m(16, 16);
    for (int x = 0; x < 16; ++x) m.road(x, 8);
    m.add(kObjPiece, 4, 8, 1, first);
    m.add(kObjPiece, 6, 8, 1, second);
    if (venue) m.add(kObjVenue, 9, 7, 1, 8);
    lrtest::SetViewWords(&m.header, camera);
    if (!m.load(dir_)) return false;
    RecenterView();
    return true;
  }
  std::string dir_;
};

// ---- Coordinates -----------------------------------------------------------------------------------

TEST(IsoToScreen, RoundsHalfRowsDown) {
  // With a cell twice as wide as high, x is (column - row) * height and y is (column + row) *
  // height / 2. For (3, 1) at height 40 that gives 2 * 40 = 80 and 4 * 20 = 80. The height of 41
  // checks the rounding: 20.5 becomes 20 and -20.5 becomes -21, so halves go down rather than
  // towards zero.
  struct Case {
    int column, row, cellHeight, x, y;
  } cases[] = {{3, 1, 40, 80, 80}, {0, 1, 40, -40, 20}, {0, -1, 40, 40, -20}, {1, 0, 41, 41, 20}, {-1, 0, 41, -41, -21}};
  for (const Case& c : cases) {
    const IsoPoint p = IsoToScreen(c.column, c.row, 2 * c.cellHeight, c.cellHeight, 16, 16);
    EXPECT_EQ(p.x, c.x) << c.column << "," << c.row;
    EXPECT_EQ(p.y, c.y) << c.column << "," << c.row;
  }
}

TEST_F(ViewTest, EveryCellAndItsScreenPositionTurnBackIntoTheCell) {
  ASSERT_TRUE(LoadRoadGrid(16, 5 * 16 + 7));
  // The first cell, a cell inside the board (column 7, row 5) and the last cell: the round trip
  // has to hold wherever the camera stands, also for cells far outside the visible window.
  for (int camera : {0, 5 * 16 + 7, 255}) {
    CenterViewOnCell(camera);
    for (int32_t cell = 0; cell < 256; ++cell) {
      // CellScreenPosition gives the top left corner of the cell's 64 x 32 box. The diamond's top
      // corner is therefore at (32, 0) from it, the centre at (32, 16) and the left corner at (0,
      // 16).
      const IsoPoint p = CellScreenPosition(cell);
      // The diamond's top corner, its centre and a point just inside its left corner.
      EXPECT_EQ(ScreenToCell(p.x + 32, p.y), cell);
      EXPECT_EQ(ScreenToCell(p.x + 32, p.y + 16), cell);
      EXPECT_EQ(ScreenToCell(p.x + 2, p.y + 16), cell);
    }
  }
}

TEST_F(ViewTest, PointsOffTheBoardGiveNoCell) {
  ASSERT_TRUE(LoadRoadGrid(16, 0));
  const IsoPoint top = CellScreenPosition(0);
  EXPECT_EQ(ScreenToCell(top.x + 32, top.y), 0);
  EXPECT_EQ(ScreenToCell(top.x + 32, top.y - 1), -1);  // above cell 0: column -1, row -1
  // Two pixels down, the diamond spans only about x 28 to 36, so x 10 is in cell 0's box but
  // outside its diamond. The column works out as -22/64 + 2/32, about -0.28. It must round down to
  // -1; cutting it towards zero would wrongly give column 0.
  EXPECT_EQ(ScreenToCell(top.x + 10, top.y + 2), -1);  // left of column 0, inside the view
  const IsoPoint last = CellScreenPosition(255);
  EXPECT_EQ(ScreenToCell(last.x + 32, last.y + 33), -1);  // below the last row
  // One pixel above a top corner belongs to the cell straight above on the screen.
  const IsoPoint mid = CellScreenPosition(3 * 16 + 4);
  // Cell (4, 3) has its top corner where cell (3, 2) ends, so one pixel higher lowers both column
  // and row by one.
  EXPECT_EQ(ScreenToCell(mid.x + 32, mid.y - 1), 2 * 16 + 3);
}

TEST_F(ViewTest, CentringOnNoCellKeepsTheCamera) {
  ASSERT_TRUE(LoadRoadGrid(16, 20));
  CenterViewOnCell(-1);
  // Cell 20 on a board 16 wide is row 1, column 4. The call with -1 must leave the cell and its
  // split into column and row untouched.
  EXPECT_EQ(BoardMap.cameraCell, 20);
  EXPECT_EQ(CameraColumn, 4);
  EXPECT_EQ(CameraRow, 1);
  CenterViewOnCell(37);
  EXPECT_EQ(BoardMap.cameraCell, 37);
  // The view origin is the camera cell's position in board coordinates, so it must move together
  // with cameraCell.
  const IsoPoint p = BoardCellToScreen(37);
  EXPECT_EQ(ViewOriginX, p.x);
  EXPECT_EQ(ViewOriginY, p.y);
}

// ---- Key scrolling ---------------------------------------------------------------------------------

class ScrollTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A step of 0 keeps the virtual clock still between calls. The pacing compares very small time
    // gaps, so only the amount passed to Scroll may move it.
    plat::set_virtual_step(0);
    // The last scroll is put far in the past so that the first call of a test counts as one after
    // a rest.
    LastScrollTime = GameClock() - 1000;
    ScrollStep = 0;
  }
  void TearDown() override {
    // The virtual step is shared by the whole test program, so it is put back before the base
    // clean-up.
    plat::set_virtual_step(1);
    ViewTest::TearDown();
  }
  // Lets the given time pass, then presses the key once from wherever the camera now is. The
  // result is 1 when the view moved and 0 when the call only armed the pacing or the move was
  // refused.
  int Scroll(int direction, uint32_t after) {
    plat::advance_virtual(after);
    return ScrollViewByKey(BoardMap.cameraCell, direction);
  }
  // The picture window of the current view lies inside the picture.
  void ExpectInsidePicture() {
    // Turns the view origin into the window's left and top edge inside the board picture. The
    // window is 794 x 453, which is the view from x 3 to 797 and y 3 to 456.
    const int32_t l = ViewOriginX + BoardMap.originPictureX - BoardMap.cameraScreenX + BoardMap.viewLeft;
    const int32_t t = ViewOriginY + BoardMap.originPictureY - BoardMap.cameraScreenY + BoardMap.viewTop;
    EXPECT_GE(l, 0);
    EXPECT_GE(t, 0);
    EXPECT_LE(l + 794, BoardMap.pictureWidth);
    EXPECT_LE(t + 453, BoardMap.pictureHeight);
  }
};

TEST_F(ScrollTest, HoldingAKeyArmsThenMovesFasterAndALateCallOnlyRearms) {
  ASSERT_TRUE(LoadRoadGrid(64, 8 * 64 + 8));
  EXPECT_EQ(Scroll(4, 400), 0);  // the first call after a rest only arms
  EXPECT_EQ(ScrollStep, 20);
  int moves = 0;
  // Each call in time lowers the allowed gap by one, from 20 down to 2, which makes 18 moves.
  // After that the gap stays at 2: a call 2 later still moves, one 3 later is late and only arms
  // again.
  for (int expected = 19; expected >= 2; --expected) {
    ASSERT_EQ(Scroll(4, 1), 1);
    ++moves;
    EXPECT_EQ(ScrollStep, expected);
  }
  EXPECT_EQ(Scroll(4, 2), 1);
  EXPECT_EQ(ScrollStep, 2);
  EXPECT_EQ(Scroll(4, 3), 0);  // later than the step: re-armed, no move
  EXPECT_EQ(Scroll(4, 2), 1);
  EXPECT_EQ(moves, 18);
}

TEST_F(ScrollTest, ArrowKeysNeverLeaveThePicture) {
  ASSERT_TRUE(LoadRoadGrid(32, 16 * 32 + 16));
  Scroll(0, 400);
  for (int direction : {0, 2, 4, 6, 0, 6, 4, 2}) {
    // One tick between calls is within the smallest gap of 2, so no call in these loops falls back
    // to arming. The directions are run in two different orders so that the view meets the edges
    // from different places.
    for (int i = 0; i < 80; ++i) {
      Scroll(direction, 1);
      ExpectInsidePicture();
      EXPECT_GE(CameraColumn, 0);
      EXPECT_LT(CameraColumn, BoardMap.columns);
      EXPECT_GE(CameraRow, 0);
      EXPECT_LT(CameraRow, BoardMap.rows);
      EXPECT_EQ(BoardMap.cameraCell, CameraRow * BoardMap.width + CameraColumn);
    }
  }
}

TEST_F(ScrollTest, UpAndLeftAtTheTopLeftCornerStay) {
  ASSERT_TRUE(LoadRoadGrid(32, 0));
  // These values cancel the other terms of the window formula in ExpectInsidePicture, leaving just
  // the view origin. For camera cell 0 the window then starts at the picture's own corner, with no
  // room up or left.
  BoardMap.originPictureX = BoardMap.cameraScreenX - BoardMap.viewLeft;  // the view at the picture's corner
  BoardMap.originPictureY = BoardMap.cameraScreenY - BoardMap.viewTop;
  Scroll(0, 400);
  EXPECT_EQ(Scroll(0, 1), 0);
  EXPECT_EQ(Scroll(6, 1), 0);
  EXPECT_EQ(Scroll(3, 1), 0);  // not a direction
  EXPECT_EQ(BoardMap.cameraCell, 0);
  // Armed at 20, then lowered by three calls: the two refused moves and the invalid direction each
  // count for the pacing.
  EXPECT_EQ(ScrollStep, 17);  // the pacing still ran
}

// ---- Drawing ---------------------------------------------------------------------------------------

TEST_F(ViewTest, StripsVisitEveryCellWhoseBoxMeetsTheView) {
  ASSERT_TRUE(LoadRoadGrid(64, 0));
  // Corners, an edge, the middle and two off-centre cells, since the strips have to cope with a
  // view that hangs over the end of the board.
  for (int camera : {0, 31, 32 * 64 + 32, 63 * 64 + 63, 10 * 64 + 50, 50 * 64 + 3}) {
    CenterViewOnCell(camera);
    std::set<int32_t> walked;
    // A set hides repeated visits, and cells outside the view are not reported either. The test
    // demands only that no needed cell is missed.
    WalkViewStrips(camera, 0, 0, [&](int32_t cell) { walked.insert(cell); });
    for (int32_t cell = 0; cell < 64 * 64; ++cell) {
      const IsoPoint p = CellScreenPosition(cell);
      // Compares the cell's whole 64 x 32 box with the view, not its diamond, so cells that touch
      // the view with an empty box corner are required too.
      const bool meets = p.x < 797 && p.x + 64 > 3 && p.y < 456 && p.y + 32 > 3;
      if (meets) {
        EXPECT_TRUE(walked.count(cell)) << "camera " << camera << " cell " << cell;
      }
    }
  }
}

TEST_F(ViewTest, GroundOverlaysFollowTheBits) {
  ASSERT_TRUE(LoadRoadGrid(16, 8 * 16 + 8));
  const int32_t cell = 8 * 16 + 8;
  // All four overlay frames are filled in beforehand, so the bits alone decide which are drawn.
  // Bit value 1 replaces the ground tile, while 4 and 8 are laid over it: bits 5 draw frames 1 and
  // 28 without a tile, bits 12 draw the tile, then 28 and 34.
  CellStates[cell].groundFrame[0] = 1;
  CellStates[cell].groundFrame[1] = 22;
  CellStates[cell].groundFrame[2] = 28;
  CellStates[cell].groundFrame[3] = 34;
  const PictureSet* tile = &BoardPictures[PIC_GROUND];
  struct Case {
    int32_t bits;
    std::vector<int32_t> frames;  // -1 the tile
  } cases[] = {{0, {-1}}, {4, {-1, 28}}, {8, {-1, 34}}, {5, {1, 28}}, {12, {-1, 28, 34}}, {3, {1, 22}}, {15, {1, 22, 28, 34}}};
  for (const Case& c : cases) {
    CellStates[cell].groundBits = c.bits;
    Events.clear();
    DrawBoardMap(BoardMap.cameraCell);
    std::vector<int32_t> drawn;
    for (const MapDrawEvent& e : Events)
      if (e.cell == cell) drawn.push_back(e.set == tile ? -1 : e.frame);
    EXPECT_EQ(drawn, c.frames) << "bits " << c.bits;
  }
}

TEST_F(ViewTest, ObjectsAreDrawnInListOrderAndAnimate) {
  MapFixture m(16, 16);
  for (int x = 0; x < 16; ++x) m.road(x, 8);
  m.add(kObjSign, 3, 7).animated = 1;
  m.add(kObjGate, 5, 9);
  m.add(kObjVenue, 9, 7, 1, 8);
  m.add(kObjSign, 11, 9).animated = 1;
  lrtest::SetViewWords(&m.header, 8 * 16 + 7);
  ASSERT_TRUE(m.load(dir_));
  RecenterView();
  for (int i = 0; i < 4; ++i) {
    MapObjects[i].frameCount = 8;
    MapObjects[i].interval = 100;
    // Five intervals have passed, yet a draw advances an animated object by a single frame: object
    // 0 goes from 0 to 1.
    MapObjects[i].lastChange = static_cast<int32_t>(GameClock()) - 500;
  }
  MapObjects[3].animFrame = 7;
  DrawBoardMap(BoardMap.cameraCell);
  std::vector<int32_t> order;
  // One object may report several pictures in a row, so repeats of the same number are folded
  // before the order is compared.
  for (const MapDrawEvent& e : Events)
    if (e.object >= 0 && (order.empty() || order.back() != e.object)) order.push_back(e.object);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(MapObjects[0].animFrame, 1);
  EXPECT_EQ(MapObjects[1].animFrame, 0);  // not animated
  EXPECT_EQ(MapObjects[3].animFrame, 0);  // wrapped at its frame count
}

TEST_F(ViewTest, AnEmptyObjectListStillAdvancesTheClocks) {
  ASSERT_TRUE(LoadRoadGrid(16, 0));
  AnimCount8 = AnimCount16 = 0;
  // Both clocks are long overdue, and each must move on by exactly one even though there is no
  // object to draw.
  AnimCount8Time = AnimCount16Time = GameClock() - 1000;
  DrawBoardMap(0);
  for (const MapDrawEvent& e : Events) EXPECT_EQ(e.object, -1);
  EXPECT_EQ(AnimCount8, 1);
  EXPECT_EQ(AnimCount16, 1);
}

// The kind also selects the entry in each building's picture table; an owner of -1 means the city
// belongs to nobody.
struct CitySetup {
  int kind, slots, owner;
};

class CityDrawTest : public ViewTest {
 protected:
  // One city of the given kind, its buildings kinds 10 + slot, each with a picture set of its own.
  void LoadCity(const CitySetup& c) {
    MapFixture m(16, 16);
    for (int x = 0; x < 16; ++x) m.road(x, 12);
    m.add(kObjCity, 8, 8, 2, 0);
    lrtest::SetViewWords(&m.header, 8 * 16 + 8);
    lrtest::SetCity(0, 8 * 16 + 8, c.kind, c.slots, c.owner);
    for (int k = 0; k < c.slots; ++k) {
      CityRecords[0].buildings[k] = 10 + k;
      BuildingPictureRecords[10 + k].loaded[c.kind] = 1;
      // The building records point into this fixture's sets_, so a test can tell the slots apart
      // by address. TearDown has to clear these records before sets_ goes away.
      BuildingPictureRecords[10 + k].pictures[c.kind] = &sets_[k];
    }
    ASSERT_TRUE(m.load(dir_));
    SortMapObjects();
    RecenterView();
  }
  void TearDown() override {
    for (int k = 0; k < 3; ++k) BuildingPictureRecords[10 + k] = BuildingPictureRecord{};
    ViewTest::TearDown();
  }
  PictureSet sets_[3];
};

// City kinds 0 and 3 draw their slots from last to first, kinds 1 and 2 from first to last. The
// flag's first frame is 8 times the owner, with owners above 7 sharing the last group: owner 2
// gives 16, owners 7 and 9 both give 56, and no owner gives no flag.
TEST_F(CityDrawTest, FartherBuildingFirstAndTheFlagOfOwnersFromSevenOn) {
  struct Case {
    CitySetup city;
    std::vector<int> slots;
    int flagBase;
  } cases[] = {{{3, 3, 9}, {2, 1, 0}, 56}, {{0, 3, 2}, {2, 1, 0}, 16}, {{1, 3, -1}, {0, 1, 2}, -1},
               {{2, 2, 7}, {0, 1}, 56}};
  for (const Case& c : cases) {
    LoadCity(c.city);
    Events.clear();
    // The counter stands at 3 and its time is now, so it does not tick during the draw. The flag's
    // frame is then its base plus 3, which the loop takes off again.
    AnimCount8 = 3;
    AnimCount8Time = GameClock();
    DrawBoardMap(BoardMap.cameraCell);
    std::vector<int> slots;
    int flag = -1;
    for (const MapDrawEvent& e : Events) {
      for (int k = 0; k < 3; ++k)
        if (e.set == &sets_[k]) slots.push_back(k);
      if (e.set == &BoardPictures[PIC_MAP_FLAG]) flag = e.frame - 3;
    }
    EXPECT_EQ(slots, c.slots) << "city kind " << c.city.kind;
    EXPECT_EQ(flag, c.flagBase) << "city kind " << c.city.kind;
    FreeStageBuffers();
  }
}

TEST_F(CityDrawTest, TheCityAreaShowsTheReachAndDarkensCitiesOutsideThePick) {
  LoadCity({3, 2, 1});
  PictureSet cityScreen;
  // The global points at a local set, so it must be cleared before this test returns.
  CityAreaPictureSet = &cityScreen;
  // Exactly one road cell is within reach. It must get frame 15 and the other road cells frame 16.
  for (int32_t c = 0; c < BoardCellCount(); ++c) ReachArray[c] = c == 12 * 16 + 9;
  for (int32_t& h : MethodPickHighlight) h = 0;
  A_SURFACE surface;
  CreateSurface(&surface, 800, 600);
  DrawCityAreaMap(&surface, 0);
  std::map<int32_t, int32_t> cellFrames;
  int darkCity = 0, cityPictures = 0;
  for (const MapDrawEvent& e : Events) {
    if (e.set == &cityScreen) cellFrames[e.cell] = e.frame;
    if (e.object == 0) {
      ++cityPictures;
      darkCity += e.look == MapLook::Tinted;
    }
  }
  EXPECT_EQ(cellFrames[12 * 16 + 9], 15);  // within the reach
  EXPECT_EQ(cellFrames[12 * 16 + 3], 16);
  EXPECT_GT(cityPictures, 3);  // back, buildings, front, flag
  EXPECT_EQ(darkCity, cityPictures);
  Events.clear();
  // The highlight array is indexed by position in the object list. The city is the only object, so
  // entry 0 makes it a candidate and all its pictures must lose the tint.
  MethodPickHighlight[0] = 1;
  DrawCityAreaMap(&surface, 0);
  for (const MapDrawEvent& e : Events) {
    if (e.object == 0) {
      EXPECT_EQ(e.look, MapLook::Plain);
    }
  }
  MethodPickHighlight[0] = 0;
  CityAreaPictureSet = nullptr;
  FreeSurface(&surface);
}

TEST_F(ViewTest, PiecesOfEliminatedMastersAreNotDrawn) {
  ASSERT_TRUE(LoadPieceRow(1, 2, 8 * 16 + 5));
  MasterRecords[2].eliminated = 1;
  MasterRecords[1].facing = 2;
  MasterRecords[1].immunityDays = 3;
  DrawBoardMap(BoardMap.cameraCell);
  std::vector<const PictureSet*> sets;
  for (const MapDrawEvent& e : Events)
    if (e.object >= 0) sets.push_back(e.set);
  // Master 2 leaves no event at all. Master 1 gives two, the piece and then the effect picture
  // that its remaining immunity days add on top.
  EXPECT_EQ(sets, (std::vector<const PictureSet*>{&PiecePictures[1], &BoardPictures[PIC_EFFECT47]}));
}

TEST_F(ViewTest, MovingPicturesMarkTheirBoxesInsideTheView) {
  // A sign and a venue: in dirtyMode the sign (a moving picture) registers its box,
  // cut to the view, for the next frame; the venue (static) registers nothing.
  lrtest::WriteSolidSet(dir_, "t/obj", std::vector<lrtest::SolidFrame>(48, {64, 48, 0, -16, 0x7FFF}));
  // Real pictures are needed here, because the registered box comes from the frame's size and
  // offset: 64 x 48, starting 16 above the cell's position.
  LoadPictureSet(&BoardPictures[PIC_MAP_MAPOBJ], "t\\obj", -1, 0);
  LoadPictureSet(&BoardPictures[PIC_MAP_PUBLIC], "t\\obj", -1, 0);
  MapFixture m(16, 16);
  for (int x = 0; x < 16; ++x) m.road(x, 8);
  m.add(kObjSign, 2, 9, 1, 16);
  m.add(kObjVenue, 9, 7, 1, 8);
  lrtest::SetViewWords(&m.header, 8 * 16 + 8);
  ASSERT_TRUE(m.load(dir_));
  RecenterView();
  if (!BackSurface.pixels) CreateSurface(&BackSurface, 800, 600);
  FullRedraw = 0;
  ClearDirtyRects();
  DrawBoardMap(BoardMap.cameraCell);
  const IsoPoint sign = CellScreenPosition(9 * 16 + 2);
  ASSERT_EQ(PendingDirtyRects.count, 1);
  const DirtyRect& r = PendingDirtyRects.rects[0];
  // The sign stands far to the left of the camera, so its box is expected cut at the view's left
  // edge, x 3.
  EXPECT_EQ(r.x1, std::max(sign.x, 3));
  EXPECT_EQ(r.y1, sign.y - 16);
  EXPECT_LE(r.x2, 797);
  EXPECT_LE(r.y2, 456);
  ClearDirtyRects();
  FullRedraw = 1;
}

TEST_F(ViewTest, BackgroundIsRepaintedOnlyWhereSomethingChanged) {
  ASSERT_TRUE(LoadRoadGrid(16, 8 * 16 + 8));
  CreateSurface(&BoardPicture, BoardMap.pictureWidth, BoardMap.pictureHeight);
  // The board picture and the back surface get different colours, so a single pixel shows whether
  // the background was copied there.
  BoardPicture.fill_rect(0, 0, BoardPicture.width, BoardPicture.height, 0x001F);
  if (!BackSurface.pixels) CreateSurface(&BackSurface, 800, 600);
  BackSurface.fill_rect(0, 0, 800, 600, 0x7C00);
  auto pixel = [](int x, int y) { return reinterpret_cast<uint16_t*>(BackSurface.row(y))[x]; };
  FullRedraw = 0;
  // Without a full redraw and without active rectangles, the background must stay as it is. The
  // rectangle merged below covers (100, 100) but not (200, 200), so the second draw may change
  // only the first of the two pixels.
  ActiveDirtyRects.count = 0;
  DrawBoardMap(BoardMap.cameraCell);
  EXPECT_EQ(pixel(100, 100), 0x7C00);
  MergeIntoActive(90, 90, 110, 110);
  DrawBoardMap(BoardMap.cameraCell);
  EXPECT_EQ(pixel(100, 100), 0x001F);
  EXPECT_EQ(pixel(200, 200), 0x7C00);
  FullRedraw = 1;
  DrawBoardMap(BoardMap.cameraCell);
  EXPECT_EQ(pixel(200, 200), 0x001F);
  EXPECT_EQ(pixel(1, 1), 0x7C00);  // outside the board view
  ClearDirtyRects();
  FreeSurface(&BoardPicture);
}

TEST_F(ViewTest, TargetPickDarkensAllButTheCandidates) {
  ASSERT_TRUE(LoadPieceRow(0, 1, 8 * 16 + 5, true));
  for (int32_t& h : MethodPickHighlight) h = 0;
  MethodPickHighlight[PieceObjectOfMaster(1)] = 1;
  MethodPickMode = 0;
  // The reach holds just the cell under master 1. Pieces are lit by the highlight array and ground
  // cells by the reach, so the two are checked separately.
  for (int32_t c = 0; c < BoardCellCount(); ++c) ReachArray[c] = c == 8 * 16 + 6;
  DrawBoardMapTargets(BoardMap.cameraCell);
  std::map<int32_t, MapLook> pieces;
  int litCells = 0, darkCells = 0;
  for (const MapDrawEvent& e : Events) {
    // The comparison used as the key is 0 for master 0's piece and 1 for master 1's.
    if (e.set == &PiecePictures[0] || e.set == &PiecePictures[1]) pieces[e.set == &PiecePictures[1]] = e.look;
    if (e.set == &BoardPictures[PIC_MAP_PUBLIC]) {
      EXPECT_EQ(e.look, MapLook::Tinted);
    }
    if (e.cell >= 0) (e.look == MapLook::Plain ? litCells : darkCells) += 1;
  }
  EXPECT_EQ(pieces[0], MapLook::Tinted);
  EXPECT_EQ(pieces[1], MapLook::Plain);
  EXPECT_EQ(litCells, 1);
  EXPECT_GT(darkCells, 5);
  for (int32_t& h : MethodPickHighlight) h = 0;
}

TEST_F(ViewTest, WalkingViewFollowsTheWalkerAndLeavesTheOthersBehind) {
  ASSERT_TRUE(LoadPieceRow(0, 1, 8 * 16 + 4));
  SeatTable[0] = 0;
  SeatTable[1] = 1;
  CurrentMaster = 0;
  TurnPhase = 2;
  WalkState = WalkStateRecord{};
  // Progress 3 with a step of (4, 2) gives an offset of (12, 6). The walker stays at its cell's
  // position and everything else shifts back by that offset, once and not twice. The walker's
  // frame is 32 + 8 * facing + progress, here 32 + 24 + 3 = 59.
  WalkState.progress = 3;
  WalkState.stepX = 4;
  WalkState.stepY = 2;
  MasterRecords[0].cell = 8 * 16 + 4;
  MasterRecords[0].facing = 3;
  DrawBoardMapMoving(BoardMap.cameraCell);
  const IsoPoint walker = CellScreenPosition(8 * 16 + 4), other = CellScreenPosition(8 * 16 + 6);
  bool sawWalker = false, sawOther = false;
  for (const MapDrawEvent& e : Events) {
    if (e.set == &PiecePictures[0]) {
      sawWalker = true;
      EXPECT_EQ(e.frame, 32 + 8 * 3 + 3);
      EXPECT_EQ(e.x, walker.x);
      EXPECT_EQ(e.y, walker.y);
    }
    if (e.set == &PiecePictures[1]) {
      sawOther = true;
      EXPECT_EQ(e.x, other.x - 12);  // moved once by the walk's offset
      EXPECT_EQ(e.y, other.y - 6);
    }
  }
  EXPECT_TRUE(sawWalker && sawOther);
  TurnPhase = 0;
  // SetUp does not reset the walk state, so it is cleared here for the tests that follow.
  WalkState = WalkStateRecord{};
}

// ---- Picking -----------------------------------------------------------------------------------------

class PickTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // These tests look at the pick results and not at events, so the recorder that the base SetUp
    // installed is taken out again.
    MapDrawTrace = nullptr;
    if (!ScreenCopy.pixels) CreateSurface(&ScreenCopy, 800, 600);
    // Ground: a diamond on the cell; city: a box over its cell (back) and a thin front part;
    // venue: a box; pieces: a small box standing on the cell.
    lrtest::WriteSolidSet(dir_, "t/ground", {{64, 32, 0, 0, 0x4210, true}});
    // A frame is given as width, height, x and y offset, and colour. The town's first frame thus
    // spans from 32 above to 32 below the cell's position. The tests choose their points from
    // these boxes.
    std::vector<lrtest::SolidFrame> town(2, {64, 64, 0, -32, 0x7C00});
    town[1] = {16, 8, 24, 24, 0x03E0};
    lrtest::WriteSolidSet(dir_, "t/town", town);
    lrtest::WriteSolidSet(dir_, "t/public", std::vector<lrtest::SolidFrame>(12, {64, 48, 0, -16, 0x001F}));
    lrtest::WriteSolidSet(dir_, "t/piece", std::vector<lrtest::SolidFrame>(32, {48, 40, 8, -20, 0x7FFF}));
    LoadPictureSet(&BoardPictures[PIC_GROUND], "t\\ground", -1, 0);
    LoadPictureSet(&BoardPictures[PIC_MAP_GROUND], "t\\town", -1, 0);
    LoadPictureSet(&BoardPictures[PIC_MAP_PUBLIC], "t\\public", -1, 0);
    LoadPictureSet(&PiecePictures[0], "t\\piece", -1, 0);
    LoadPictureSet(&PiecePictures[1], "t\\piece", -1, 0);
    // The base SetUp emptied the list of message boxes, so one found here comes from loading the
    // pictures above.
    ASSERT_TRUE(plat::message_boxes().empty());

    MapFixture m(16, 16);
    for (int x = 0; x < 16; ++x) m.road(x, 8);
    m.add(kObjCity, 5, 7, 1, 0);
    m.add(kObjVenue, 10, 7, 1, 8);
    m.add(kObjPiece, 3, 8, 1, 0);
    m.add(kObjPiece, 3, 9, 1, 1);  // in front of master 0
    m.road(3, 9);
    lrtest::SetViewWords(&m.header, 8 * 16 + 6);
    // The city is record 4, which differs from its place in the object list, so a pick that
    // returned the object index would be noticed. It has no slots and no owner, which keeps
    // buildings and a flag out of the picture.
    lrtest::SetCity(4, 7 * 16 + 5, 0, 0, -1);
    ASSERT_TRUE(m.load(dir_));
    // Picking relies on the list being in drawing order, where a later object lies in front of an
    // earlier one.
    SortMapObjects();
    MarkCityAreaCells();
    RecenterView();
  }
};

TEST_F(PickTest, TheTopmostPictureWinsAndTransparentPixelsFallThrough) {
  // Over the road cell under nothing: the cell.
  const IsoPoint road = CellScreenPosition(8 * 16 + 8);
  PickMapObjectAtCursor(road.x + 32, road.y + 16);
  EXPECT_EQ(MethodUseState.targetCell, 8 * 16 + 8);
  EXPECT_EQ(MethodUseState.targetCity, -1);
  // The city's picture covers the road cell in front of it on the screen.
  const IsoPoint city = CellScreenPosition(7 * 16 + 5);
  PickMapObjectAtCursor(city.x + 32, city.y + 20);
  EXPECT_EQ(MethodUseState.targetCity, 4);
  EXPECT_EQ(MethodUseState.targetCell, -1);
  // Outside the town's box the cell below shows through.
  const IsoPoint below = CellScreenPosition(8 * 16 + 6);
  // Cell (6, 8) is straight below the city's cell and 32 lower on the screen. The point is
  // therefore 63 below the city's position, while the town picture ends at 32.
  PickMapObjectAtCursor(below.x + 32, below.y + 31);
  EXPECT_EQ(MethodUseState.targetCity, -1);
  EXPECT_EQ(MethodUseState.targetCell, 8 * 16 + 6);
  // A venue gives its kind, and no cell.
  const IsoPoint venue = CellScreenPosition(7 * 16 + 10);
  PickMapObjectAtCursor(venue.x + 32, venue.y);
  EXPECT_EQ(MethodUseState.targetVenue, 2);
  EXPECT_EQ(MethodUseState.targetCell, -1);
  // PickCityAt considers cities alone: a venue under the cursor gives 0.
  EXPECT_EQ(PickCityAt(venue.x + 32, venue.y), 0);
  EXPECT_EQ(PickCityAt(city.x + 32, city.y + 20), 1);
  EXPECT_EQ(MethodUseState.targetCity, 4);
}

TEST_F(PickTest, APieceInFrontIsPickedAndPiecesAreNoHoverCandidates) {
  const IsoPoint back = CellScreenPosition(8 * 16 + 3), front = CellScreenPosition(9 * 16 + 3);
  // Where the two pieces overlap the one later in the list (in front) wins.
  ASSERT_EQ(back.x, front.x + 32);
  // Measured from the front piece the point is (48, -5), from the back piece (16, 11). Both lie in
  // the piece box, x 8 to 56 and y -20 to 20, so the order decides.
  ASSERT_EQ(PickMasterPieceAt(front.x + 48, front.y - 5), 1);
  EXPECT_EQ(MethodUseState.targetMaster, 1);
  // This point is (38, -14) from the back piece but 70 to the right of the front one, past its
  // box, so only master 0 is hit.
  ASSERT_EQ(PickMasterPieceAt(back.x + 38, back.y - 14), 1);
  EXPECT_EQ(MethodUseState.targetMaster, 0);
  MasterRecords[1].eliminated = 1;
  // The same overlapping point as before: the eliminated master's piece is passed over and the one
  // behind it is found.
  ASSERT_EQ(PickMasterPieceAt(front.x + 48, front.y - 5), 1);
  EXPECT_EQ(MethodUseState.targetMaster, 0);
  EXPECT_EQ(PickMasterPieceAt(5, 5), 0);
  EXPECT_EQ(MethodUseState.targetMaster, -1);
  // The point lies inside master 0's picture, yet the cursor pick looks through the piece and
  // reports the road cell.
  PickMapObjectAtCursor(back.x + 32, back.y + 16);
  EXPECT_EQ(MethodUseState.targetCell, 8 * 16 + 3);
  EXPECT_EQ(MethodUseState.targetMaster, -1);
}

// The surfaces the tests make stand for the ones start-up creates; they go before the exit check.
class SurfaceCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    // Tests create these two surfaces when they are absent and leave them for later tests, so they
    // are released once, after the last test has run.
    if (BackSurface.pixels) FreeSurface(&BackSurface);
    if (ScreenCopy.pixels) FreeSurface(&ScreenCopy);
  }
};
// The initialiser registers the environment before the tests start. GoogleTest takes ownership of
// the object, so it must not be deleted here.
const ::testing::Environment* const kCleanup = ::testing::AddGlobalTestEnvironment(new SurfaceCleanup);

}  // namespace
