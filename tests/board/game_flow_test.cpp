// Game set-up on the real game folder: story games for the three masters, a free game, and a
// saved game read back (and refused when damaged).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "a_lib/a_util.h"
#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/saved_game.h"
#include "foundation/game_clock.h"
#include "foundation/popup.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Runs the real set-up and load code against the shipped game folder, while files the tests write
// go to a scratch folder named after the running test. GameState, the record tables and the
// pictures are globals that outlive a test, so SetUp and TearDown both put the stage back to -1
// and TearDown frees what a stage loaded.
class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(lrtest::game_dir());
    plat::set_write_dir(dir_);
    // The boxes are kept by the platform layer, so old ones would spoil the later checks that a
    // box did, or did not, appear.
    plat::clear_message_boxes();
    InstallBoardLinks();
    // -1 is no stage number, so the first StartGame of a test cannot take the running stage for
    // its own and keep its pictures and buffers.
    GameState.stage = -1;
    // Esc held: the stage intro of each new stage ends at its first frame.
    plat::input_key(plat::key::Escape, true);
  }
  void TearDown() override {
    // The key state is shared by the whole process, so the key is let go before another test runs.
    plat::input_key(plat::key::Escape, false);
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
  // The bytes a saved game holds for the running game.
  static std::string SaveBytes() {
    // These are raw memory images in file order: state block, seats, masters, cities, generals,
    // cells, object count, objects. The damage test patches bytes by offset and relies on this
    // order.
    std::string out(reinterpret_cast<const char*>(&GameState), sizeof GameState);
    out.append(reinterpret_cast<const char*>(SeatTable), sizeof SeatTable);
    out.append(reinterpret_cast<const char*>(MasterRecords), sizeof MasterRecords);
    out.append(reinterpret_cast<const char*>(CityRecords), sizeof CityRecords);
    out.append(reinterpret_cast<const char*>(GeneralRecords), sizeof GeneralRecords);
    // Only the cells of the loaded board are written, so the length of a save depends on its
    // board.
    out.append(reinterpret_cast<const char*>(MapCells), sizeof(MapCellRecord) * BoardCellCount());
    const int32_t n = CountMapObjects();
    // The count goes just before the records, which leaves the last object as the final bytes of
    // the save.
    out.append(reinterpret_cast<const char*>(&n), 4);
    out.append(reinterpret_cast<const char*>(MapObjects), sizeof(MapObjectRecord) * n);
    return out;
  }
  std::string dir_;
};

TEST_F(GameFlowTest, EachStoryMasterStartsHisFirstStage) {
  for (int master = 0; master < kStoryMasters; ++master) {
    SCOPED_TRACE(master);
    GameState.chosenMaster = master;
    ASSERT_EQ(StartGame(0, -1), 1);
    // The stories start 13 stages apart: masters 0, 1 and 2 begin at stages 0, 13 and 26.
    EXPECT_EQ(GameState.stage, 13 * master);
    EXPECT_EQ(GameState.storyGame, 1);
    EXPECT_EQ(SeatTable[3], master);
    EXPECT_EQ(MasterRecords[master].controller, 0);
    EXPECT_EQ(LocalMaster, master);
    EXPECT_EQ(CurrentMaster, SeatTable[GameState.turnSeat]);
    EXPECT_GT(BoardMap.pictureWidth, 800);
    for (int s = 0; s < kSeatCount; ++s) {
      // An empty seat holds -1, which must not be used as an index into MasterRecords.
      if (SeatTable[s] < 0) continue;
      const int piece = PieceObjectOfMaster(SeatTable[s]);
      ASSERT_GE(piece, 0);
      // A master's position is held twice, in his record and in his piece on the map, and set-up
      // must make the two agree.
      EXPECT_EQ(MapObjects[piece].cell, MasterRecords[SeatTable[s]].cell);
      EXPECT_TRUE(IsRoadCell(MasterRecords[SeatTable[s]].cell));
    }
    FreeGameResources();
    FreeBoardPictures();
    GameState.stage = -1;
  }
}

TEST_F(GameFlowTest, RestartingTheStageKeepsTheOptions) {
  GameState.chosenMaster = 0;
  ASSERT_EQ(StartGame(0, -1), 1);
  EXPECT_EQ(GameState.walkSpeed, 3);
  // Each value set here has to survive the restart; walk speed 5 differs from the 3 checked just
  // above, so a return to that start value would show.
  GameState.walkSpeed = 5;
  GameState.messageSpeed = 1;
  GameState.humanBattles = 0;
  GameState.storyTotal1 = 4200;
  // GameState.stage is left alone here, because StartCurrentStage takes the stage to set up from
  // it.
  FreeGameResources();
  ASSERT_EQ(StartCurrentStage(), 1);
  EXPECT_EQ(GameState.stage, 0);
  EXPECT_EQ(GameState.walkSpeed, 5);
  EXPECT_EQ(GameState.messageSpeed, 1);
  EXPECT_EQ(GameState.humanBattles, 0);
  EXPECT_EQ(GameState.storyTotal1, 4200);
  EXPECT_EQ(GameState.DayCounter, 0);
  EXPECT_EQ(PopupDelay, 1 * 500 + 300);
  // The game's popups wait for the delay set-up chose.
  const uint32_t start = GameClock();
  // With message speed 1 the delay is 800, so the popup must last longer than that on the game
  // clock, with under 30 to spare for the last frame.
  ShowMessagePopup(0, 0);
  const uint32_t took = GameClock() - start;
  EXPECT_GT(took, 800u);
  EXPECT_LT(took, 830u);
  EXPECT_EQ(SeatTable[3], 0);
  EXPECT_EQ(MissionPendingFlag, 1);
}

TEST_F(GameFlowTest, FreeGameSeatsTheCastWithTheKingLast) {
  int32_t seats[4] = {2, -1, 0, 5};
  ASSERT_EQ(StartFreeGame(seats, 0, 1, 3, 6), 1);
  // The caller's array is reordered in place: master 0, the king, moves from seat 2 to seat 3, and
  // the empty seat comes first.
  EXPECT_EQ(std::vector<int32_t>(seats, seats + 4), (std::vector<int32_t>{-1, 5, 2, 0}));
  EXPECT_EQ(GameState.stage, 40);
  EXPECT_EQ(GameState.map, 1);
  EXPECT_EQ(GameState.storyGame, 0);
  EXPECT_EQ(GameState.victoryKind, 3);
  EXPECT_EQ(GameState.victoryParam, 6);
  EXPECT_EQ(MasterRecords[0].controller, 0);
  EXPECT_EQ(MasterRecords[5].controller, 2);
  EXPECT_EQ(MasterRecords[7].defined, 0);
  EXPECT_EQ(GameState.turnSeat, 1);  // the first occupied seat
  for (int32_t m : {5, 2, 0}) EXPECT_TRUE(IsRoadCell(MasterRecords[m].cell)) << m;
}

TEST_F(GameFlowTest, SavedGameComesBackAndDamagedOnesAreRefused) {
  GameState.chosenMaster = 2;
  ASSERT_EQ(StartGame(0, -1), 1);
  MasterRecords[2].cash = -12345;  // stored negated
  GameState.DayCounter = 17;
  // The good save is taken before the cash and day are changed below, so the old values can only
  // come back from the file.
  const std::string save = SaveBytes();
  lrtest::write_file(dir_ + "/history/hx6v.003", save);
  MasterRecords[2].cash = -1;
  GameState.DayCounter = 0;
  // Marks a reload would wipe: a pixel of the board picture and a word of the stage buffers.
  ASSERT_NE(BoardPicture.pixels, nullptr);
  const uint16_t mark = 0x5A5A;
  std::memcpy(BoardPicture.pixels, &mark, 2);
  // ReachArray is not part of the save, so this value survives only if the load leaves the stage
  // buffers alone.
  ReachArray[0] = 4242;
  ASSERT_EQ(StartGame(1, 3), 1);  // the same stage: pictures and buffers kept
  uint16_t pixel;
  std::memcpy(&pixel, BoardPicture.pixels, 2);
  EXPECT_EQ(pixel, mark);
  EXPECT_EQ(ReachArray[0], 4242);
  EXPECT_EQ(MasterRecords[2].cash, -12345);
  EXPECT_EQ(GameState.DayCounter, 17);
  EXPECT_EQ(GameState.stage, 26);
  EXPECT_EQ(SeatTable[3], 2);

  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string badSeat = save;
  const int32_t seat = 40;
  // The seat table follows the state block directly, so this overwrites seat 0 with a number that
  // is no master.
  std::memcpy(&badSeat[sizeof(GameStateBlock)], &seat, 4);
  std::string badStage = save;
  const int32_t stage = 77;
  std::memcpy(&badStage[44], &stage, 4);
  std::string badObject = save;
  const int32_t cell = 1 << 20;
  // An object record is 44 bytes with its cell 8 bytes in, so this hits the cell of the last
  // object. 1 << 20 is 1,048,576, far past the board's cells.
  std::memcpy(&badObject[save.size() - 44 + 8], &cell, 4);
  // A state word out of its range: the options are 0 to 5, and the calendar words feed sums and
  // products that must stay inside 32 bits.
  constexpr size_t kMaster2 = sizeof(GameStateBlock) + sizeof SeatTable + 2 * sizeof(MasterRecord);  // seated
  // Each call patches a fresh copy of the good save, so a refusal can only come from the one word
  // changed.
  auto stateWord = [&save](size_t offset, int32_t value) {
    std::string bytes = save;
    std::memcpy(&bytes[offset], &value, 4);
    return bytes;
  };
  // Several rows sit just outside a limit: one byte too few or too many, 6 and -1 for options that
  // run from 0 to 5, and 360 for a day offset whose last valid value is 359. The huge values cover
  // sums that would overflow.
  const Damage damages[] = {{"short", save.substr(0, save.size() - 1)},
                            {"long", save + "x"},
                            {"tiny", save.substr(0, 50)},
                            {"bad seat", badSeat},
                            {"bad stage", badStage},
                            {"object off the map", badObject},
                            {"message speed 6", stateWord(offsetof(GameStateBlock, messageSpeed), 6)},
                            {"huge message speed", stateWord(offsetof(GameStateBlock, messageSpeed), 1 << 30)},
                            {"negative message speed", stateWord(offsetof(GameStateBlock, messageSpeed), -1)},
                            {"walk speed 6", stateWord(offsetof(GameStateBlock, walkSpeed), 6)},
                            {"music level 6", stateWord(offsetof(GameStateBlock, musicLevel), 6)},
                            {"huge music level", stateWord(offsetof(GameStateBlock, musicLevel), 0x7FFFFFFF)},
                            {"effects level -1", stateWord(offsetof(GameStateBlock, effectsLevel), -1)},
                            {"huge effects level", stateWord(offsetof(GameStateBlock, effectsLevel), 1 << 28)},
                            {"negative day", stateWord(offsetof(GameStateBlock, DayCounter), -1)},
                            {"huge day", stateWord(offsetof(GameStateBlock, DayCounter), 0x7FFFFFF0)},
                            {"day offset past a year", stateWord(offsetof(GameStateBlock, startDayOffset), 360)},
                            {"huge start year", stateWord(offsetof(GameStateBlock, startYear), 0x7FFFFFFF)},
                            // Every turn passed by until the counter ran out: no turn would come.
                            {"huge card sit-out", stateWord(kMaster2 + offsetof(MasterRecord, cardSitOutTurns), 1 << 30)},
                            {"huge event sit-out", stateWord(kMaster2 + offsetof(MasterRecord, eventSitOutTurns), 100)}};
  // A refused slot leaves the game that runs as it was.
  const std::string running = SaveBytes();
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    lrtest::write_file(dir_ + "/history/hx6v.004", d.bytes);
    // Cleared for each row, so the box found below belongs to this refusal and not to the one
    // before.
    plat::clear_message_boxes();
    EXPECT_EQ(StartGame(1, 4), 0);
    EXPECT_FALSE(plat::message_boxes().empty());
    EXPECT_EQ(GameState.stage, 26);
    // Comparing every saved byte catches a load that copies part of a file into the live tables
    // before it finds the damage.
    EXPECT_EQ(SaveBytes(), running);
    EXPECT_EQ(BoardPicturesLoaded, 1);
  }
  plat::clear_message_boxes();
  EXPECT_EQ(StartGame(1, 9), 0);  // no such slot
  EXPECT_FALSE(plat::message_boxes().empty());
}

TEST_F(GameFlowTest, SaveAndLoadGiveBackTheSameGameAndTheSameBytes) {
  // The save holds its date and time as text. A fixed clock makes both saves carry the same text;
  // otherwise the byte comparison at the end could fail when a minute passes.
  setenv("LR_LOCAL_TIME", "2026-03-04 05:06", 1);
  GameState.chosenMaster = 1;
  ASSERT_EQ(StartGame(0, -1), 1);
  GameState.DayCounter = 23;
  GameState.turnSeat = 3;  // the human's turn, after the computers' of this day
  GameState.musicLevel = 5;
  GameState.walkSpeed = 1;
  GameState.computerBattles = 0;
  MasterRecords[1].cash = -4321;
  ASSERT_EQ(WriteSaveFile(2), 1);
  const std::string first = lrtest::read_file(dir_ + "/history/hx6v.002");
  // 41,436 bytes are the fixed tables and the 4-byte object count; each cell adds 12 and each
  // object 44. A board of 100 cells and 10 objects would give 43,076. The check must come before
  // the next game replaces the board.
  EXPECT_EQ(first.size(), 41436u + 12u * BoardCellCount() + 44u * CountMapObjects());
  // Another game runs; then the slot brings the first one back, options and all.
  GameState.chosenMaster = 2;
  // Master 2 starts at stage 26 and the saved game is at stage 13, so this load has to change
  // stages, unlike the same-stage load in the test before.
  ASSERT_EQ(StartGame(0, -1), 1);
  ASSERT_EQ(StartGame(1, 2), 1);
  EXPECT_EQ(GameState.DayCounter, 23);
  EXPECT_EQ(GameState.turnSeat, 3);
  // CurrentMaster is not in the save; loading has to work it out again from the seat whose turn it
  // is.
  EXPECT_EQ(CurrentMaster, SeatTable[3]);
  EXPECT_EQ(GameState.musicLevel, 5);
  EXPECT_EQ(GameState.walkSpeed, 1);
  EXPECT_EQ(GameState.computerBattles, 0);
  EXPECT_EQ(MasterRecords[1].cash, -4321);
  EXPECT_STREQ(GameState.saveDate, " 3/ 4/05:06");
  ASSERT_EQ(WriteSaveFile(3), 1);
  // Equal bytes show that the load lost nothing, and that the slot number is not part of the
  // contents.
  EXPECT_EQ(lrtest::read_file(dir_ + "/history/hx6v.003"), first);
  unsetenv("LR_LOCAL_TIME");
}

TEST_F(GameFlowTest, EveryStageSetUpSavesAFileThatPassesItsChecks) {
  GameState.chosenMaster = 0;
  ASSERT_EQ(StartGame(0, -1), 1);
  int played = 0;
  for (int stage = 0; stage < kStageCount; ++stage) {
    SCOPED_TRACE(stage);
    // Only the stages whose board map the game folder has can be played.
    char key[32], map[64];
    Stage.GetStageKey(key, sizeof key, stage, "xMap");
    // The file name joins the stage and its map number, each padded to three digits: stage 5 with
    // map 12 gives 005_map012.dat.
    std::snprintf(map, sizeof map, "map\\data\\%03d_map%03d.dat", stage, TextFileReader::ParseInt(key));
    if (!a_file_exists(map)) continue;
    ++played;
    if (stage < kFreeStageBase) {
      FreeGameResources();
      GameState.stage = stage;
      // The story's master follows from the stage: with 13 stages to a story, stage 14 belongs to
      // master 1.
      GameState.chosenMaster = stage / kStagesPerStory;
      ASSERT_EQ(StartCurrentStage(), 1);
    } else {
      FreeGameResources();
      FreeBoardPictures();
      int32_t seats[4] = {0, 1, 2, 3};
      // Free games are numbered from kFreeStageBase, so the map is the distance from it; stage 40
      // is map 1, as in the free game test.
      ASSERT_EQ(StartFreeGame(seats, 0, stage - kFreeStageBase, 0, -1), 1);
    }
    // Slot 0 is overwritten on each pass, so the check reads the save of the stage just set up.
    ASSERT_EQ(WriteSaveFile(0), 1);
    EXPECT_EQ(CheckSaveSlot(0), "");
  }
  // Stages without a map are skipped, so this keeps the test from passing when hardly any stage
  // was tried.
  EXPECT_GE(played, 6);
  EXPECT_TRUE(plat::message_boxes().empty());
}

}  // namespace
