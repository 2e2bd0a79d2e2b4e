#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "a_lib/a_util.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/saved_game.h"
#include "board/map/map_draw.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

using lrtest::MapFixture;

namespace {

class GameSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    NetGameFlag = 0;
    HostFlag = 0;
  }
  void TearDown() override {
    FreeGameResources();
    GameState.stage = -1;
  }
  void Write(const std::string& name, const std::string& text) { lrtest::write_file(dir_ + "/" + name, text); }
  std::string dir_;
};

TEST_F(GameSetupTest, FreeSeatsPutTheKingLastAndTheOthersDownwards) {
  int32_t seats[4] = {5, -1, 2, 7};
  ArrangeFreeSeats(seats, 2);
  EXPECT_EQ(std::vector<int32_t>(seats, seats + 4), (std::vector<int32_t>{-1, 7, 5, 2}));
  int32_t full[4] = {0, 1, 2, 3};
  ArrangeFreeSeats(full, 0);
  EXPECT_EQ(std::vector<int32_t>(full, full + 4), (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(GameSetupTest, PlotStageFileChoosesTheStoryStart) {
  int master = -1;
  EXPECT_EQ(StoryStartStage(1, &master), 13);
  EXPECT_EQ(master, 1);
  Write("plotstage20.txt", "x");
  EXPECT_EQ(StoryStartStage(0, &master), 20);
  EXPECT_EQ(master, 1);
}

TEST_F(GameSetupTest, StageKeysSetCalendarGoalAndOptions) {
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) m.road(i, 1), m.road(i, 6), m.road(1, i), m.road(6, i);
  ASSERT_TRUE(m.load(dir_));
  GameState.stage = 5;
  Write("stage/005/stage.txt", "[xMap,000]\r\n[Mode,0]\r\n[StartDate,3,12]\r\n[Condition,2,7]\r\n");
  GameState.walkSpeed = 5;
  StartStageBoard(0, -1, 1);  // options kept
  EXPECT_EQ(GameState.startYear, 3);
  EXPECT_EQ(GameState.startDayOffset, 330);
  EXPECT_EQ(GameState.victoryKind, 2);
  EXPECT_EQ(GameState.victoryParam, 7);
  EXPECT_EQ(GameState.walkSpeed, 5);
  EXPECT_GE(GameState.interestRate, 3);
  EXPECT_LE(GameState.interestRate, 7);
  EXPECT_EQ(GameDate.month, 12);
  EXPECT_EQ(GameDate.day, 1);
  StartStageBoard(0, -1, 0);  // a new game's defaults
  EXPECT_EQ(GameState.walkSpeed, 3);
  EXPECT_EQ(GameState.messageSpeed, 3);
  EXPECT_EQ(GameState.humanBattles, 1);
  EXPECT_EQ(PopupDelay, 3 * 500 + 300);
  NetGameFlag = 1;
  HostFlag = 1;
  for (int i = 0; i < 20; ++i) {
    StartStageBoard(0, -1, 0);
    EXPECT_EQ(GameState.interestRate, 3);
  }
  NetGameFlag = 0;
  // Missing keys: day 0 of year 0 and no goal, never uninitialised values.
  Write("stage/005/stage.txt", "[xMap,000]\r\n");
  StartStageBoard(0, -1, 0);
  EXPECT_EQ(GameState.startDayOffset, 0);  // month 1: a valid date
  EXPECT_EQ(GameState.victoryKind, 0);
  EXPECT_EQ(GameState.victoryParam, -1);
}

// A start date beyond the calendar in a damaged key file is brought to its nearest end where it
// is read: "30 x month" no longer overflows, and the game that starts can be saved and loaded.
TEST_F(GameSetupTest, AStartDateBeyondTheCalendarIsBroughtIntoIt) {
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) m.road(i, 1), m.road(i, 6), m.road(1, i), m.road(6, i);
  ASSERT_TRUE(m.load(dir_));
  GameState.stage = 5;
  const struct {
    const char* date;
    int32_t year, offset;
  } rows[] = {{"2147483647,2147483647", kStartYearMost, 330},
              {"-2147483648,-2147483648", -kStartYearMost, 0},
              {"190,13", 190, 330},
              {"190,0", 190, 0},
              {"190,7", 190, 180}};
  for (const auto& row : rows) {
    Write("stage/005/stage.txt", std::string("[xMap,000]\r\n[StartDate,") + row.date + "]\r\n");
    StartStageBoard(0, -1, 0);
    EXPECT_EQ(GameState.startYear, row.year) << row.date;
    EXPECT_EQ(GameState.startDayOffset, row.offset) << row.date;
    const std::string image = SaveFileImage();
    // (The fixture seats nobody; only the calendar matters here.)
    EXPECT_EQ(CheckSavedGameImage(reinterpret_cast<const unsigned char*>(image.data()), image.size(), BoardMap)
                  .find("calendar"),
              std::string::npos)
        << row.date;
  }
}

TEST_F(GameSetupTest, StageStartResetsTheViewCountersAndReplacesLivePictures) {
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) m.road(i, 1), m.road(i, 6), m.road(1, i), m.road(6, i);
  ASSERT_TRUE(m.load(dir_));
  GameState.stage = 5;
  for (int32_t& s : SeatTable) s = -1;
  Write("stage/005/stage.txt", "[xMap,000]\r\n[StartDate,3,2]\r\n");
  // The stage's board picture and the map's own object pictures.
  A_SURFACE board;
  board.create(64, 32, 16);
  std::filesystem::create_directories(dir_ + "/map");
  ASSERT_EQ(board.save_tga((dir_ + "/map/map000.pic").c_str()), 1);
  picset::PicsetWriter objects(0, 16, -1, false);
  ASSERT_TRUE(objects.add(board));
  ASSERT_TRUE(objects.write(dir_ + "/map/obj000"));

  AnimCount8 = 5;
  AnimCount16 = 11;
  const int32_t live = a_mem_counters().live_block_count;
  StartStageBoard(0, -1, 0);
  EXPECT_EQ(AnimCount8, 0);
  EXPECT_EQ(AnimCount16, 0);
  EXPECT_EQ(ObjectPicturesLoaded, 1);
  EXPECT_EQ(BoardMap.pictureWidth, 64);
  // A second stage start without freeing the first stage's pictures replaces them.
  StartStageBoard(0, -1, 0);
  EXPECT_EQ(ObjectPicturesLoaded, 1);
  FreeStagePictures();
  EXPECT_EQ(a_mem_counters().live_block_count, live);
  EXPECT_TRUE(plat::message_boxes().empty());
}

// A general table in which every column of every general holds its own value: general g, column c
// (counted from 1 as the table's columns are) holds 100 g + c; stats and affinities stay small.
int32_t GeneralColumn(int g, int c) {
  if (c == 12 || c == 15 || c == 17 || c == 19 || c == 21 || c == 23) return 10 + c;  // stored negated, 0..200
  if (c >= 36) return c - 36 < 4 ? c - 36 : 1;                                       // affinity bytes
  if (c == 7) return 16;                                                              // a free general...
  if (c == 8) return g % 64;                                                          // ...in a city
  if (c == 9) return -1;                                                              // no weapon
  if (c == 10) return g % 10;                                                         // a skill
  return 100 * g + c;
}

std::string GeneralTableText() {
  std::string table;
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    table += "[" + std::to_string(g) + ",g" + std::to_string(g);
    for (int c = 3; c <= 42; ++c) table += "," + std::to_string(GeneralColumn(g, c));
    table += "]\r\n";
  }
  return table;
}

// Max HP, force, intelligence and the three troop skills: the words after duelValue1, force,
// intelligence and each troop skill, i.e. columns 13, 16, 18, 20, 22 and 24.
void ExpectLevelGainsOfTheTable() {
  for (int g : {0, 1, 88, GENERAL_COUNT - 1}) {
    SCOPED_TRACE(g);
    const int v[kLevelGainWords] = {13, 16, 18, 20, 22, 24};
    for (int k = 0; k < kLevelGainWords; ++k) EXPECT_EQ(LevelGainTable[g][k], GeneralColumn(g, v[k])) << k;
  }
}

TEST_F(GameSetupTest, LevelGainsAndFixedGeneralDataComeFromTheirColumns) {
  auto value = GeneralColumn;
  Write("data/general.txt", GeneralTableText());
  ASSERT_EQ(Stage.LoadGenerals(0), 1);  // writes the cache "data\mandata.dat"
  ASSERT_TRUE(lrtest::file_exists(dir_ + "/data/mandata.dat"));
  LoadLevelGains();
  ExpectLevelGainsOfTheTable();
  // The fixed words come back over a live table whose every word was changed; the rest stay.
  for (auto& r : GeneralRecords) std::memset(&r, 0x11, sizeof r);
  LoadGeneralBaseData();
  for (int g : {0, 87, GENERAL_COUNT - 1}) {
    SCOPED_TRACE(g);
    const GeneralRecord& r = GeneralRecords[g];
    EXPECT_EQ(r.portrait, value(g, 3));
    EXPECT_EQ(r.fightFigure, value(g, 4));
    EXPECT_EQ(r.specialSkill, value(g, 10));
    EXPECT_EQ(r.skillLevel, value(g, 11));
    EXPECT_EQ(r.duelValue2, value(g, 14));
    EXPECT_EQ(r.ownMethod, value(g, 25));
    EXPECT_EQ(r.ownWarMethod, value(g, 26));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r.specialAttack[k], value(g, 27 + 2 * k)) << k;
      EXPECT_EQ(r.specialAttackChance[k], value(g, 28 + 2 * k)) << k;
      EXPECT_EQ(r.troopValue[k], value(g, 33 + k)) << k;
    }
    for (int32_t kept : {r.lord, r.personality, r.owner, r.place, r.weapon, r.level, r.duelValue1, r.spare1, r.spare2,
                         r.troopSpare[0], r.troopSpare[2]})
      EXPECT_EQ(kept, 0x11111111);
    EXPECT_EQ(r.affinity[0], 0x11);
  }
}

// A game's level gains are read before it loads its tables. In a writable folder no game has used
// yet they still come from the general table, and the same as once a game has cached it: the
// first game must not play differently from the next one (nor one machine of a network game
// from another).
TEST_F(GameSetupTest, LevelGainsComeFromTheTableBeforeAnyGameCachedIt) {
  Write("data/general.txt", GeneralTableText());
  ASSERT_FALSE(lrtest::file_exists(dir_ + "/data/mandata.dat"));
  std::memset(LevelGainTable, 0, sizeof LevelGainTable);
  for (auto& r : GeneralRecords) std::memset(&r, 0x11, sizeof r);
  LoadLevelGains();
  ExpectLevelGainsOfTheTable();
  // The live records belong to the game being set up: making the cache leaves them alone.
  for (int g : {0, GENERAL_COUNT - 1}) {
    EXPECT_EQ(GeneralRecords[g].owner, 0x11111111) << g;
    EXPECT_EQ(GeneralRecords[g].portrait, 0x11111111) << g;
  }
  // The next game reads the cache this one made.
  ASSERT_TRUE(lrtest::file_exists(dir_ + "/data/mandata.dat"));
  std::memset(LevelGainTable, 0, sizeof LevelGainTable);
  LoadLevelGains();
  ExpectLevelGainsOfTheTable();
  EXPECT_TRUE(plat::message_boxes().empty());
}

// Without the table there is nothing to gain, and no cache is made up.
TEST_F(GameSetupTest, NoGeneralTableLeavesTheLevelGainsAndWritesNoCache) {
  std::memset(LevelGainTable, 0, sizeof LevelGainTable);
  LoadLevelGains();
  EXPECT_EQ(LevelGainTable[0][1], 0);
  EXPECT_FALSE(lrtest::file_exists(dir_ + "/data/mandata.dat"));
}

TEST_F(GameSetupTest, MasterPositionsTakeAtMostFourLines) {
  MapFixture m(8, 8);
  ASSERT_TRUE(m.load(dir_));
  GameState.stage = 7;
  Write("stage/007/masterpos.txt", "[0,1,1,0]\r\n[1,2,1,1]\r\n[2,3,1,2]\r\n[3,4,1,3]\r\n[4,5,1,0]\r\n[5,99,1,0]\r\n");
  for (auto& r : MasterRecords) r = MasterRecord{};
  for (int mi : {2, 4, 6, 8, 10}) MasterRecords[mi].defined = MasterRecords[mi].inPlay = 1;
  MasterRecords[10].cell = 63;
  LoadMasterPositions(7);
  EXPECT_EQ(MasterRecords[2].cell, 8 + 1);
  EXPECT_EQ(MasterRecords[4].cell, 8 + 2);
  EXPECT_EQ(MasterRecords[4].facing, 1);
  EXPECT_EQ(MasterRecords[8].cell, 8 + 4);
  EXPECT_EQ(MasterRecords[8].facing, 3);
  EXPECT_EQ(MasterRecords[10].cell, 63);  // a fifth line does not fit the four seats
}

TEST_F(GameSetupTest, AtMostThreeComputerMastersAreSeated) {
  InstallBoardLinks();
  MapFixture m(8, 8);
  for (int i = 1; i <= 6; ++i) m.road(i, 1), m.road(i, 6), m.road(1, i), m.road(6, i);
  ASSERT_TRUE(m.load(dir_));
  GameState.stage = 9;
  std::string masters, positions;
  for (int k = 0; k < 5; ++k) {
    // Master 2 is the human; 0, 4, 6 and 8 are computers, all in play.
    const int master = k * 2;
    masters += "[" + std::to_string(master) + "," + (master == 2 ? "0" : "2") +
               ",1,0,-1,10,50,1000,100,50,50,50,50,50,50,50]\r\n";
    positions += "[" + std::to_string(master) + "," + std::to_string(1 + k) + ",1,3]\r\n";
  }
  Write("stagetxt/009/master.txt", masters);
  Write("stagetxt/009/masterpos.txt", positions);
  SeatStageMasters();
  EXPECT_EQ(std::vector<int32_t>(SeatTable, SeatTable + 4), (std::vector<int32_t>{6, 4, 0, 2}));
  int pieces = 0;
  for (int i = 0; i < CountMapObjects(); ++i) pieces += MapObjects[i].kind == kObjPiece;
  EXPECT_EQ(pieces, 4);
  EXPECT_EQ(PieceObjectOfMaster(8), -1);  // the fourth computer master has no seat
  EXPECT_EQ(MapObjects[PieceObjectOfMaster(2)].cell, 8 + 2);
}

}  // namespace
