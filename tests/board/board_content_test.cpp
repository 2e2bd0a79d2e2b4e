#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "board/map/board_map.h"
#include "board/map/map_objects.h"
#include "a_lib/a_pic.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

struct StageMap {
  int stage, map;
};

// The map number a stage's key file names ("[xMap,NNN]"), -1 without one.
int StageMapNumber(int stage) {
  char name[64];
  std::snprintf(name, sizeof name, "/stage/%03d/stage.txt", stage);
  const std::string path = lrtest::game_dir() + name;
  if (!lrtest::file_exists(path)) return -1;
  const std::string text = lrtest::read_file(path);
  const size_t at = text.find("[xMap,");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
}

// Every stage whose map file is in the game folder.
std::vector<StageMap> StagesWithMaps() {
  std::vector<StageMap> out;
  for (int stage = 0; stage < 52; ++stage) {
    const int map = StageMapNumber(stage);
    char name[64];
    std::snprintf(name, sizeof name, "/map/data/%03d_map%03d.dat", stage, map);
    if (map >= 0 && lrtest::file_exists(lrtest::game_dir() + name)) out.push_back({stage, map});
  }
  return out;
}

std::string GamePath(const char* format, int a, int b = 0) {
  char name[128];
  std::snprintf(name, sizeof name, format, a, b);
  return lrtest::game_dir() + "/" + name;
}

// The bracketed rows of numbers of a table file ("[1,2,3]" lines; comments and others skipped).
std::vector<std::vector<int>> NumberRows(const std::string& path) {
  std::vector<std::vector<int>> rows;
  std::istringstream in(lrtest::read_file(path));
  for (std::string line; std::getline(in, line);) {
    const size_t open = line.find('['), close = line.find(']');
    if (open != 0 || close == std::string::npos) continue;
    std::vector<int> row;
    std::istringstream fields(line.substr(1, close - 1));
    bool numeric = true;
    for (std::string f; std::getline(fields, f, ',');) {
      char* end = nullptr;
      const long v = std::strtol(f.c_str(), &end, 10);
      numeric = numeric && end != f.c_str() && *end == 0;
      row.push_back(static_cast<int>(v));
    }
    if (numeric) rows.push_back(row);
  }
  return rows;
}

class BoardContentTest : public ::testing::TestWithParam<StageMap> {
 protected:
  void TearDown() override { FreeStageBuffers(); }
};

TEST_P(BoardContentTest, MapLoadsAndMatchesItsPicture) {
  const StageMap sm = GetParam();
  plat::clear_message_boxes();
  const std::string path = GamePath("map/data/%03d_map%03d.dat", sm.stage, sm.map);
  ASSERT_EQ(LoadBoardMapFile(path.c_str(), 0, 0), 1);
  EXPECT_TRUE(plat::message_boxes().empty());
  const std::string tga = lrtest::read_file(GamePath("map/map%03d.pic", sm.map));
  ASSERT_GT(tga.size(), 18u);
  EXPECT_EQ(static_cast<unsigned char>(tga[12]) | static_cast<unsigned char>(tga[13]) << 8, BoardMap.pictureWidth);
  EXPECT_EQ(static_cast<unsigned char>(tga[14]) | static_cast<unsigned char>(tga[15]) << 8, BoardMap.pictureHeight);
}

TEST_P(BoardContentTest, CitiesStandOnTheStageSitesAndMastersStartOnRoads) {
  const StageMap sm = GetParam();
  const std::string sites = GamePath("stagetxt/%03d/citystatic.txt", sm.stage);
  const std::string starts = GamePath("stage/%03d/masterpos.txt", sm.stage);
  if (!lrtest::file_exists(sites) || !lrtest::file_exists(starts)) GTEST_SKIP() << "no stage tables in the game folder";
  ASSERT_EQ(LoadBoardMapFile(GamePath("map/data/%03d_map%03d.dat", sm.stage, sm.map).c_str(), 0, 0), 1);
  // Each site row [city, x, y, slots, kind] has a city object on its cell, with an area that
  // fits the site's kind and slots.
  const auto rows = NumberRows(sites);
  ASSERT_FALSE(rows.empty());
  int cityObjects = 0;
  for (int i = 0; i < CountMapObjects(); ++i) cityObjects += MapObjects[i].kind == kObjCity;
  EXPECT_EQ(cityObjects, static_cast<int>(rows.size()));
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 5u);
    const int32_t cell = r[1] + r[2] * BoardMap.width;
    bool found = false;
    for (int i = 0; i < CountMapObjects(); ++i) found = found || (MapObjects[i].kind == kObjCity && MapObjects[i].cell == cell);
    EXPECT_TRUE(found) << "city " << r[0] << " at (" << r[1] << ", " << r[2] << ")";
    EXPECT_TRUE(r[4] == 0 || r[4] == 3) << "city " << r[0];
  }
  for (const auto& r : NumberRows(starts)) {
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(IsRoadCell(r[1] + r[2] * BoardMap.width)) << "start (" << r[1] << ", " << r[2] << ")";
  }
}

// Every venue and event square can be entered: after the game marks the areas of the cities and
// venues as it does when a stage starts, some road cell still belongs to each venue.
TEST_P(BoardContentTest, EveryVenueKeepsARoadCellOfItsOwn) {
  const StageMap sm = GetParam();
  const std::string sites = GamePath("stagetxt/%03d/citystatic.txt", sm.stage);
  if (!lrtest::file_exists(sites)) GTEST_SKIP() << "no stage tables in the game folder";
  ASSERT_EQ(LoadBoardMapFile(GamePath("map/data/%03d_map%03d.dat", sm.stage, sm.map).c_str(), 0, 0), 1);
  std::memset(CityRecords, 0, sizeof CityRecords);
  std::memset(CitySiteRecords, 0, sizeof CitySiteRecords);
  for (const auto& r : NumberRows(sites)) {
    ASSERT_EQ(r.size(), 5u);
    ASSERT_TRUE(r[0] >= 0 && r[0] < CITY_COUNT);
    CityRecords[r[0]].exists = 1;
    CitySiteRecords[r[0]].cell = r[1] + r[2] * BoardMap.width;
    CitySiteRecords[r[0]].slotCount = r[3];
    CitySiteRecords[r[0]].cityKind = r[4];
  }
  SortMapObjects();
  MarkCityAreaCells();
  int venues = 0;
  for (int i = 0; i < CountMapObjects(); ++i) {
    const MapObjectRecord& o = MapObjects[i];
    if (o.kind != kObjVenue) continue;
    ++venues;
    bool entered = false;
    for (int32_t c = 0; c < BoardCellCount() && !entered; ++c)
      entered = MapCells[c].roadCode != -1 && CellStates[c].kind == o.frame / 4;
    EXPECT_TRUE(entered) << "venue kind " << o.frame / 4 << " at (" << (o.cell % BoardMap.width) << ", "
                         << (o.cell / BoardMap.width) << ")";
  }
  EXPECT_GT(venues, 0);
  std::memset(CityRecords, 0, sizeof CityRecords);
  std::memset(CitySiteRecords, 0, sizeof CitySiteRecords);
}

// Every gate can be opened and every road reached: the stage prices each gate of its map (a gate
// without a row in "openroadcity.txt" is never offered), and from the masters' start cells,
// opening each gate once a road cell beside it is reached, every road cell is reached.
TEST_P(BoardContentTest, EveryGateIsOfferedAndEveryRoadReached) {
  const StageMap sm = GetParam();
  const std::string starts = GamePath("stage/%03d/masterpos.txt", sm.stage);
  if (!lrtest::file_exists(starts)) GTEST_SKIP() << "no stage tables in the game folder";
  ASSERT_EQ(LoadBoardMapFile(GamePath("map/data/%03d_map%03d.dat", sm.stage, sm.map).c_str(), 0, 0), 1);
  const std::string priced = GamePath("stage/%03d/openroadcity.txt", sm.stage);
  std::vector<int> offered;
  if (lrtest::file_exists(priced))
    for (const auto& r : NumberRows(priced))
      if (!r.empty()) offered.push_back(r[0]);
  const int32_t n = BoardCellCount();
  // A road cell, open or closed by a gate (IsRoadCell leaves closed ones out).
  auto road = [&](int32_t c) { return c >= 0 && c < n && MapCells[c].roadCode != -1; };
  std::vector<int> closedBy(static_cast<size_t>(n), -1);
  for (int32_t c = 0; c < n; ++c) {
    if (!road(c) || MapCells[c].blocking == -1) continue;
    closedBy[c] = MapCells[c].blocking;
    EXPECT_NE(std::find(offered.begin(), offered.end(), closedBy[c]), offered.end())
        << "gate " << closedBy[c] << " at (" << c % BoardMap.width << ", " << c / BoardMap.width << ") is never offered";
  }
  std::vector<char> seen(static_cast<size_t>(n), 0);
  std::vector<int32_t> todo;
  for (const auto& r : NumberRows(starts)) {
    ASSERT_EQ(r.size(), 4u);
    const int32_t c = r[1] + r[2] * BoardMap.width;
    ASSERT_TRUE(c >= 0 && c < n && IsRoadCell(c));
    EXPECT_EQ(closedBy[c], -1) << "start (" << r[1] << ", " << r[2] << ") behind a gate";
    if (!seen[c]) seen[c] = 1, todo.push_back(c);
  }
  ASSERT_FALSE(todo.empty());
  auto open = [&](int gate) {
    for (int32_t c = 0; c < n; ++c)
      if (closedBy[c] == gate) closedBy[c] = -1;
  };
  while (!todo.empty()) {
    const int32_t c = todo.back();
    todo.pop_back();
    std::vector<int32_t> next;
    for (int d = 0; d < 4; ++d) next.push_back(NeighbourCell(c, d));
    if (CellLinkId(c)) next.push_back(FindLinkPartner(c));
    if (CellWarpId(c)) next.push_back(FindWarpPartner(c));
    for (int32_t m : next) {
      if (!road(m) || seen[m]) continue;
      if (closedBy[m] != -1) {
        // A master stopping beside the gate may open it.
        if (std::find(offered.begin(), offered.end(), closedBy[m]) == offered.end()) continue;
        open(closedBy[m]);
      }
      seen[m] = 1;
      todo.push_back(m);
    }
  }
  for (int32_t c = 0; c < n; ++c)
    EXPECT_TRUE(!road(c) || seen[c]) << "road (" << c % BoardMap.width << ", " << c / BoardMap.width
                                           << ") cannot be reached";
}

TEST(BoardContent, EveryStoryMasterAndTwoFreeMapsHaveABoard) {
  std::vector<int> stages;
  for (const StageMap& sm : StagesWithMaps()) stages.push_back(sm.stage);
  for (int stage : {0, 13, 26, 39, 40}) EXPECT_NE(std::find(stages.begin(), stages.end(), stage), stages.end()) << stage;
}

// The seat columns of the board's panel: the units drawn right of each master's numbers (frame 65 of
// "interface\mainframe", at the column's left x 7 + 99 s as the board draws it) stay inside the
// column's frame on the panel (frame 4), two pixels clear of its right-hand line.
TEST(BoardContent, SeatUnitsStayInsideTheirColumn) {
  const std::string game = lrtest::game_dir();
  if (game.empty() || !lrtest::file_exists(game + "/interface/mainframe.pic1")) GTEST_SKIP() << "no game folder";
  plat::set_data_dir(game);
  PictureSet set;
  LoadPictureSet(&set, "interface\\mainframe", -1, 0);
  const A_PIC_FRAME* panel = SetFrame(&set, 4);
  const A_PIC_FRAME* labels = SetFrame(&set, 65);
  ASSERT_TRUE(panel && labels);
  A_SURFACE bare, labelled;
  ASSERT_EQ(bare.create(panel->width, panel->height, 16), 1);
  ASSERT_EQ(labelled.create(panel->width, panel->height, 16), 1);
  panel->draw_frame(&bare, 0, 0);
  panel->draw_frame(&labelled, 0, 0);
  for (int s = 0; s < 4; ++s) labels->draw_frame(&labelled, 7 + 99 * s, 0);
  auto px = [](const A_SURFACE& a, int x, int y) {
    uint16_t v;
    std::memcpy(&v, a.pixels + y * a.stride + 2 * x, 2);
    return v;
  };
  for (int s = 0; s < 4; ++s) {
    const int left = 7 + 99 * s;
    for (int y = 20; y < 95; ++y) {
      // The column's right-hand line: the first gold pixel (red well above blue) past the numbers.
      int line = -1;
      for (int x = left + 86; x < std::min<int>(left + 104, panel->width) && line < 0; ++x) {
        const uint16_t v = px(bare, x, y);
        const int r = v >> 10 & 31, b = v & 31;
        if (r >= 14 && r - b >= 8) line = x;
      }
      ASSERT_GE(line, 0) << "seat " << s << " row " << y << ": no column line found";
      for (int x = left + 50; x < line + 2; ++x) {
        if (px(bare, x, y) == px(labelled, x, y)) continue;
        EXPECT_LE(x, line - 3) << "seat " << s << ": a unit's pixel at (" << x << ", " << y << ") touches the line at x "
                                 << line;
      }
    }
  }
  FreePictureSet(&set);
}

INSTANTIATE_TEST_SUITE_P(OurStages, BoardContentTest, ::testing::ValuesIn(StagesWithMaps()),
                         [](const auto& info) { return "stage" + std::to_string(info.param.stage); });

}  // namespace
