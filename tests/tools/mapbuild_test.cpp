/*
 * Feeds small text descriptions of boards to the map builder and checks what comes out: the map
 * bytes as the game's own loader reads them, the fault texts for broken descriptions, the camera
 * and view geometry, and the rendered picture. Most tests start from one good description; the
 * refusal cases each change a single piece of it. The loading test writes the bytes to a scratch
 * folder, fills the game's global map from them and frees the stage buffers at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "board/map/board_map.h"
#include "board/map/map_objects.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/mapbuild/map_build.h"

using mapbuild::BoardMapBuild;
using mapbuild::BuildBoardMap;

namespace {

// A ring road with a junction, a spur across water joined by a link, a warp pair, a bridge, a
// gate on a side loop, a city, a venue and two start positions.
const char* const kGood = R"(# a small test board
size 16 12
used 14 10
camera 1 1
grid
..............
.############.
.#....#.....#.
.#....#.....#.
.#....##+####.
.#....#.....#.
.#....#.....#.
.######.....#.
.#..........#.
.############.
end
sign 6 1 down         # the junction at the top
sign 6 7 left
sign 6 4 down
warp 1 1 3 12 8
gate 5 7 4 8 4 9 4 10 4 11 4   # the whole side road
city 0 5 3 2 0 1      # 2 columns x 2 rows ending at (5, 3)
venue bank 11 3
start 1 1 right
start 12 9 up
)";

// Expects no fault text but does not stop on one: the map is returned either way, and the caller's
// own checks then run on it.
BoardMapBuild Build(const std::string& text) {
  BoardMapBuild map;
  const std::string faults = BuildBoardMap(text, &map);
  EXPECT_EQ(faults, "");
  return map;
}

// Cells are numbered row * 16 + column, because the board is 16 wide (shift 4); the expressions
// below keep that form, so (6, 1) reads as 1 * 16 + 6.
TEST(MapBuild, GoodDescriptionMakesAMapTheGameLoads) {
  BoardMapBuild map = Build(kGood);
  const std::string dir = lrtest::scratch_dir("MapBuildGood");
  lrtest::write_file(dir + "/map.dat", map.mapBytes());
  ASSERT_EQ(LoadBoardMapFile((dir + "/map.dat").c_str(), 0, 0), 1);
  EXPECT_EQ(BoardMap.width, 16);
  EXPECT_EQ(BoardMap.widthShift, 4);
  EXPECT_EQ(BoardMap.columns, 14);
  EXPECT_EQ(BoardMap.cameraCell, 1 * 16 + 1);
  // Signs are stored as direction codes: down is 0 and left is 1. The start lines checked further
  // down show the other two, up as 2 and right as 3.
  EXPECT_EQ(CellForcedDirection(1 * 16 + 6), 0);
  EXPECT_EQ(CellForcedDirection(7 * 16 + 6), 1);
  // The warp line joins (1, 3) and (12, 8), so cell 49 must lead to cell 140.
  EXPECT_EQ(FindWarpPartner(3 * 16 + 1), 8 * 16 + 12);
  EXPECT_TRUE(IsFreeStepCell1(4 * 16 + 8));
  EXPECT_FALSE(IsRoadCell(4 * 16 + 9));   // closed by gate 5
  EXPECT_EQ(MapCells[4 * 16 + 10].blocking, 5);
  // The sign of (6, 1) stands on the first neighbour without road: below it is road, left too,
  // above is free.
  bool signAbove = false;
  // The flag stays false when no sign object stands on cell 6, so a missing sign fails the test
  // just like a wrong frame.
  for (int i = 0; i < CountMapObjects(); ++i)
    if (MapObjects[i].kind == kObjSign && MapObjects[i].cell == 0 * 16 + 6) signAbove = MapObjects[i].frame == 16;
  EXPECT_TRUE(signAbove);
  EXPECT_EQ(map.sitesText(), "[0,5,3,1,0]\r\n");
  EXPECT_EQ(map.masterposText(), "[0,1,1,3]\r\n[1,12,9,2]\r\n");
  FreeStageBuffers();
}

// Each case swaps one fragment of the good description and looks for a telltale part of the fault
// text, so the wording around that part may change freely.
TEST(MapBuild, InconsistentDescriptionsAreRefused) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* fault;
  };
  // The replaced fragment must be the first match in the description, which is why some grid cases
  // carry a neighbouring row. In the dead end case that row picks out the bottom of the ring: the
  // gap at (3, 9) leaves (2, 9) and (4, 9) with one road neighbour each.
  const Case cases[] = {
      {"width not a power of two", "size 16 12", "size 12 12", "power of two"},
      {"used area too large", "used 14 10", "used 17 10", "does not fit"},
      {"sign off the road", "sign 6 1 down", "sign 7 2 down", "no road"},
      {"sign pointing off the road", "sign 6 1 down", "sign 6 1 up", "off the road"},
      {"dead end", ".#..........#.\n.####", ".#..........#.\n.##.#", "dead end"},
      {"link on one road only", "warp 1 1 3 12 8", "link 1 1 3 1 3", "itself"},
      {"warp number twice", "warp 1 1 3 12 8", "warp 1 1 3 12 8\nwarp 1 1 5 1 6", "used twice"},
      {"city on the road", "city 0 5 3 2 0 1", "city 0 6 3 2 0 1", "covers the road"},
      {"city kind 1", "city 0 5 3 2 0 1", "city 0 5 3 2 1 1", "kinds 0 and 3"},
      {"city away from roads", "city 0 5 3 2 0 1", "city 0 9 7 1 3 1", "borders no road"},
      {"cities numbered with a gap", "city 0 5 3 2 0 1", "city 1 5 3 2 0 1", "without gaps"},
      {"venue over the city", "venue bank 11 3", "venue bank 5 3", "two objects"},
      {"venue whose road cells cities take", "venue bank 11 3", "venue bank 11 3\ncity 1 11 0 2 0 0\ncity 2 13 3 1 0 1",
       "no road cell beside it that no other area takes"},
      {"unknown venue", "venue bank 11 3", "venue casino 11 3", "known venue"},
      {"grid row too long", "..............\n.####", "...............\n.####", "longer"},
      {"grid too short", ".############.\nend", "end", "rows"},
      {"unknown grid character", ".#....#.....#.\n.#....#.....#.\n.#....##", ".#....#.....#.\n.#..X.#.....#.\n.#....##", "unknown grid"},
      {"gate leaving a dead end", "gate 5 7 4 8 4 9 4 10 4 11 4", "gate 5 9 4 10 4", "dead end"},
      {"sign into a closed road", "sign 6 4 down", "sign 6 4 right", "off the road"},
      {"start off the road", "start 1 1 right", "start 2 2 right", "no road"},
      {"start on a closed road", "start 1 1 right", "start 10 4 right", "behind a closed gate"},
      {"unknown word", "camera 1 1", "camra 1 1", "unknown word"},
      {"object on the road", "start 1 1 right", "object 6 0 1 1\nstart 1 1 right", "on the road"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = kGood;
    const size_t at = text.find(c.from);
    // Without this stop, an edit to the good description could leave a case with nothing to
    // replace.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    BoardMapBuild map;
    const std::string faults = BuildBoardMap(text, &map);
    EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
  }
}

TEST(MapBuild, TooManyObjectsAreRefused) {
  std::string text = "size 64 64\ngrid\n";
  for (int y = 0; y < 64; ++y) text += y == 0 || y == 63 ? std::string(64, '#') + "\n" : "#" + std::string(62, '.') + "#\n";
  text += "end\n";
  // The objects fill rows of 60 from (2, 2), the last one landing on (18, 6). None share a cell or
  // touch the road along the border, so only their number can be at fault.
  for (int i = 0; i < 257; ++i) text += "object 6 0 " + std::to_string(2 + i % 60) + " " + std::to_string(2 + i / 60) + "\n";
  BoardMapBuild map;
  EXPECT_NE(BuildBoardMap(text, &map).find("at most 256"), std::string::npos);
}

TEST(MapBuild, ViewWordsKeepThePictureAroundEveryCameraCell) {
  const BoardMapBuild map = Build(kGood);
  const MapHeader& h = map.header;
  EXPECT_EQ(h.cellWidth, 2 * h.cellHeight);
  EXPECT_EQ(h.viewRight - h.viewLeft, 794);
  EXPECT_EQ(h.viewBottom - h.viewTop, 453);
  for (int r = 0; r < h.rows; ++r) {
    for (int c = 0; c < h.columns; ++c) {
      // The picture window shown with the camera on (c, r) lies inside the board picture.
      const int x = (c - r) * h.cellHeight, y = (c + r) * h.cellHeight / 2;
      const int left = x + h.originPictureX - h.cameraScreenX + h.viewLeft;
      const int top = y + h.originPictureY - h.cameraScreenY + h.viewTop;
      ASSERT_GE(left, 0);
      ASSERT_GE(top, 0);
      ASSERT_LE(left + 794, h.pictureWidth);
      ASSERT_LE(top + 453, h.pictureHeight);
    }
  }
}

TEST(MapBuild, DrawingStripsCoverEveryCellInTheView) {
  const BoardMapBuild map = Build(kGood);
  const MapHeader& h = map.header;
  // The walk gets only the header and a camera cell, so the camera may stand outside this 16 x 12
  // board.
  const int camC = 40, camR = 40;  // far from any edge: the walk alone decides
  const auto walked = mapbuild::StripCells(h, camC, camR);
  // A set makes the lookup per cell cheap and ignores order. Only missing cells fail the test;
  // drawing extra ones is allowed.
  const std::set<std::pair<int, int>> seen(walked.begin(), walked.end());
  const int vx = (camC - camR) * 32, vy = (camC + camR) * 16;
  int inView = 0;
  for (int c = camC - 40; c < camC + 40; ++c) {
    for (int r = camR - 40; r < camR + 40; ++r) {
      const int sx = (c - r) * 32 - vx + h.cameraScreenX, sy = (c + r) * 16 - vy + h.cameraScreenY;
      // A cell that merely touches an edge of the view shows no pixel in it and is not required.
      if (sx >= h.viewRight || sx + h.cellWidth <= h.viewLeft || sy >= h.viewBottom || sy + h.cellHeight <= h.viewTop) continue;
      ++inView;
      EXPECT_TRUE(seen.count({c, r})) << "cell " << c - camC << ", " << r - camR << " from the camera is not drawn";
    }
  }
  // Guards against a view so wrong that the loop checks almost nothing. Each cell accounts for 32
  // * 16 * 2 = 1024 pixels, so a 794 x 453 view holds about 351.
  EXPECT_GT(inView, 300);
}

TEST(MapBuild, PictureIsATopLeftTgaOfThePictureSize) {
  const BoardMapBuild map = Build(kGood);
  const std::string tga = mapbuild::RenderBoardPicture(map);
  ASSERT_GE(tga.size(), 18u);
  EXPECT_EQ(tga[0], 0);  // no id field: the reader starts at byte 18
  EXPECT_EQ(tga[2], 2);
  // Width and height are stored low byte first. The casts matter where char is signed: a low byte
  // of 0x80 or more would turn negative and spoil the sum.
  EXPECT_EQ(static_cast<unsigned char>(tga[12]) | static_cast<unsigned char>(tga[13]) << 8, map.header.pictureWidth);
  EXPECT_EQ(static_cast<unsigned char>(tga[14]) | static_cast<unsigned char>(tga[15]) << 8, map.header.pictureHeight);
  EXPECT_EQ(tga[16], 16);
  EXPECT_EQ(tga.size(), 18u + 2u * map.header.pictureWidth * map.header.pictureHeight);
}

}  // namespace
