// Saved games on small maps drawn in code: the file's layout and size, the save date, writing
// through a temporary file, the slot list, and the checks that refuse a damaged file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board_links.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/map_fixture.h"
#include "board/map/map_objects.h"
#include "board/saved_game.h"
#include "foundation/records.h"
#include "platform/platform.h"
#include "support/test_support.h"

using lrtest::MapFixture;

namespace {

// Runs each saved-game test against its own scratch folder with a fixed clock. GameState, the map
// and the message boxes are globals, so SetUp and TearDown have to put them back or one test's
// game would be seen by the next.
class SavedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_backend(plat::Backend::Headless);
    // Reading and writing share one folder, so a save or a stage text written by a test is what
    // the game code reads back.
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
    // The save date comes from this pinned time, which makes the stamped text and whole files
    // comparable. The year does not appear in the text: it reads 12/31/23:05.
    setenv("LR_LOCAL_TIME", "2026-12-31 23:05", 1);
    NetGameFlag = 0;
    InstallBoardLinks();
  }
  void TearDown() override {
    unsetenv("LR_LOCAL_TIME");
    FreeGameResources();
    GameState = GameStateBlock{};
    // Set after the block is blanked, since the assignment above would overwrite it.
    GameState.stage = -1;
  }

  // A running game on an 8 x 4 map of stage 5 with `objects` pieces on it, masters 2 and 6 seated.
  void StartSmallGame(int objects) { ASSERT_TRUE(lrtest::StartSmallGame(dir_, objects)); }
  // Builds names for one-digit slots only: slot 4 gives history/hx6v.004.
  std::string SlotPath(int slot) const { return dir_ + "/history/hx6v.00" + std::to_string(slot); }
  std::string dir_;
};

TEST_F(SavedGameTest, SaveDateTextPadsMonthAndDayWithBlanksAndTimeWithZeros) {
  struct Case {
    int month, day, hour, minute;
    const char* text;
  } cases[] = {{12, 31, 23, 5, "12/31/23:05"}, {1, 1, 0, 0, " 1/ 1/00:00"}, {7, 14, 9, 30, " 7/14/09:30"}};
  for (const Case& c : cases) {
    char text[32];
    FormatSaveDate(text, sizeof text, c.month, c.day, c.hour, c.minute);
    EXPECT_STREQ(text, c.text);
  }
}

// Start offset and days played are added before the split into months. With offset 60, day 0 is
// the 1st of month 3. Day 299 gives 359, the last day of a 360-day year, and day 300 rolls over
// into 191.
TEST_F(SavedGameTest, SlotGameDateCountsThirtyDayMonths) {
  GameStateBlock b{};
  b.startYear = 190;
  b.startDayOffset = 60;
  struct Case {
    int32_t days, year, month, day;
  } cases[] = {{0, 190, 3, 1}, {29, 190, 3, 30}, {30, 190, 4, 1}, {299, 190, 12, 30}, {300, 191, 1, 1}};
  for (const Case& c : cases) {
    b.DayCounter = c.days;
    const GameDateRecord d = GameDateOfBlock(b);
    EXPECT_EQ(d.year, c.year) << c.days;
    EXPECT_EQ(d.month, c.month) << c.days;
    EXPECT_EQ(d.day, c.day) << c.days;
  }
}

TEST_F(SavedGameTest, FileSizeFollowsTheMapAndTheObjectCount) {
  for (int n : {0, 3, 256}) {
    SCOPED_TRACE(n);
    StartSmallGame(n);
    ASSERT_EQ(WriteSaveFile(4), 1);
    const std::string bytes = lrtest::read_file(SlotPath(4));
    // The fixed tables take 41432 bytes, then come 12 bytes for each of the 32 map cells, a 4-byte
    // object count and 44 bytes per object. Three objects give 41436 + 384 + 132 = 41952.
    EXPECT_EQ(bytes.size(), 41436u + 12u * 8 * 4 + 44u * n);
    int32_t count;
    std::memcpy(&count, bytes.data() + 41432 + 12 * 8 * 4, 4);
    EXPECT_EQ(count, n);
    EXPECT_EQ(CheckSaveSlot(4), "");
    // The next round starts another game, so this one's resources are released first.
    FreeGameResources();
  }
}

TEST_F(SavedGameTest, SaveStampsTheDateAndKeepsTheBytesBehindIt) {
  StartSmallGame(2);
  // Filling the whole field leaves no terminator in it, so the stamp has to write its own.
  std::memset(GameState.saveDate, 'x', sizeof GameState.saveDate);
  ASSERT_EQ(WriteSaveFile(0), 1);
  EXPECT_STREQ(GameState.saveDate, "12/31/23:05");
  // The date takes 11 characters and its terminator sits at index 11, so index 12 is the first
  // byte the stamp must leave alone.
  EXPECT_EQ(GameState.saveDate[12], 'x');
  EXPECT_EQ(GameState.saveDate[31], 'x');
  const std::string bytes = lrtest::read_file(SlotPath(0));
  // The file begins with the state block exactly as it is in memory, so the date must be stamped
  // into GameState itself and not only into the written copy.
  EXPECT_EQ(std::memcmp(bytes.data(), &GameState, sizeof GameState), 0);
  EXPECT_FALSE(lrtest::file_exists(SlotPath(0) + ".tmp"));
}

TEST_F(SavedGameTest, SameGameGivesTheSameBytesWhateverItsAnimationClock) {
  StartSmallGame(5);
  MapObjects[1].lastChange = 1234;
  MapObjects[1].animFrame = 3;
  ASSERT_EQ(WriteSaveFile(1), 1);
  const std::string first = lrtest::read_file(SlotPath(1));
  // Only animation values differ between the two saves. The pinned clock keeps the save dates
  // equal, so any difference in the files would come from these fields.
  MapObjects[1].lastChange = 98765;
  MapObjects[1].animFrame = 6;
  MapObjects[2].lastChange = 5;
  ASSERT_EQ(WriteSaveFile(2), 1);
  EXPECT_EQ(lrtest::read_file(SlotPath(2)), first);
}

TEST_F(SavedGameTest, FailedWriteLeavesTheOldSlotWhole) {
  StartSmallGame(1);
  ASSERT_EQ(WriteSaveFile(3), 1);
  const std::string old = lrtest::read_file(SlotPath(3));
  // A folder where the temporary file must go: the write cannot happen.
  ASSERT_EQ(system(("mkdir -p '" + SlotPath(3) + ".tmp/x'").c_str()), 0);
  // Changes the game so that a write that did get through would alter the file and fail the
  // comparison below.
  GameState.DayCounter = 44;
  EXPECT_EQ(WriteSaveFile(3), 0);
  EXPECT_EQ(lrtest::read_file(SlotPath(3)), old);
  // Just outside slots 0 to 9. The blocked folder belongs to slot 3, so these two are refused for
  // their number.
  EXPECT_EQ(WriteSaveFile(-1), 0);
  EXPECT_EQ(WriteSaveFile(10), 0);
}

TEST_F(SavedGameTest, SlotListShowsPresentSlotsAndLeavesTheAutomaticOneOutOfTheSaveMenu) {
  StartSmallGame(1);
  GameState.DayCounter = 31;
  ASSERT_EQ(WriteSaveFile(2), 1);
  ASSERT_EQ(WriteSaveFile(kAutoSaveSlot), 1);
  // A stage without a name key shows "none".
  GameState.stage = 7;
  lrtest::write_file(dir_ + "/stage/007/stage.txt", "[xMap,000]\r\n");
  ASSERT_EQ(WriteSaveFile(5), 1);
  ReadSaveSlotHeaders(0);
  // Slot 9 is the automatic one. The save menu's list, read with 1 further down, leaves it out
  // although its file exists.
  for (int slot = 0; slot < kSaveSlots; ++slot) EXPECT_EQ(SaveSlotTable[slot].present, slot == 2 || slot == 5 || slot == 9) << slot;
  const SaveSlotEntry& e = SaveSlotTable[2];
  EXPECT_EQ(e.storyGame, 1);
  EXPECT_EQ(e.chosenMaster, 2);
  EXPECT_STREQ(e.stageName, "Small Road");
  EXPECT_STREQ(e.saveDate, "12/31/23:05");
  EXPECT_EQ(e.year, 190);
  // Month 4, day 2 is day 91 counted from 0 (3 * 30 + 1): the 31 days played on top of a start
  // offset of 60.
  EXPECT_EQ(e.month, 4);
  EXPECT_EQ(e.day, 2);
  EXPECT_STREQ(SaveSlotTable[5].stageName, "none");
  EXPECT_STREQ(e.unitLine, SaveSlotTable[9].unitLine);
  ReadSaveSlotHeaders(1);
  EXPECT_EQ(SaveSlotTable[2].present, 1);
  EXPECT_EQ(SaveSlotTable[kAutoSaveSlot].present, 0);
}

// Found by the saved-game fuzz target: the slot list added the calendar words of any block, and a
// damaged one overflowed the sum (and could name a master or stage outside the tables).
TEST_F(SavedGameTest, SlotListShowsADamagedBlockWithoutItsFigures) {
  StartSmallGame(1);
  ASSERT_EQ(WriteSaveFile(3), 1);
  const std::string good = lrtest::read_file(SlotPath(3));
  // Copies the good file and overwrites one 32-bit word, so a case carries a single fault and
  // keeps the right size.
  auto with = [&](size_t at, int32_t v) {
    std::string b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"days near the top of 32 bits", with(60, 0x7FFFFFF0)},
      {"day offset near the top", with(56, 0x7FFFFFF0)},
      {"chosen master out of range", with(36, 1000)},
      {"stage out of range", with(44, 99)},
  };
  // One bad word blanks the other figures too: a wrong stage also clears the year and the chosen
  // master. The slot still counts as present because its file exists.
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    lrtest::write_file(SlotPath(3), d.bytes);
    ReadSaveSlotHeaders(0);
    const SaveSlotEntry& e = SaveSlotTable[3];
    EXPECT_EQ(e.present, 1);
    EXPECT_STREQ(e.stageName, "none");
    EXPECT_EQ(e.year, 0);
    EXPECT_EQ(e.chosenMaster, 0);
  }
}

TEST_F(SavedGameTest, DamagedFilesAreRefused) {
  StartSmallGame(3);
  ASSERT_EQ(WriteSaveFile(6), 1);
  const std::string good = lrtest::read_file(SlotPath(6));
  // The object count follows the cells, at 41432 + 384 = 41816.
  const size_t cells = 12 * 8 * 4, countAt = 41432 + cells;
  auto word = [&](size_t at, int32_t v) {
    std::string b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  // Byte offsets of records in the file. Masters start at 128 and take 424 bytes each, so master 2
  // is at 976, and 16 of them end at 6912, where the cities begin.
  const size_t master2 = 128 + 2 * 424, city0 = 6912, general0 = 12032;
  std::string unterminated = good;
  std::memset(&unterminated[0], '1', 32);
  std::string masterName = good;
  // Fills the 16-byte name to its end, leaving no room for a terminator.
  std::memset(&masterName[master2 + 24], 'A', 16);
  // Several values sit just past a limit: cell 32 on a map of 32 cells, master 16 of 16. The seats
  // are four words from 112, so 112 + 8 is seat 2, and writing 2 there seats master 2 a second
  // time. A count of 4 promises 44 bytes more than the file holds.
  struct Damage {
    const char* what;
    std::string bytes;
  } damages[] = {
      {"empty", ""},
      {"inside the state block", good.substr(0, 50)},
      {"inside the masters", good.substr(0, 3000)},
      {"inside the cells", good.substr(0, 41432 + 20)},
      {"before the object count", good.substr(0, countAt + 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte more", good + "x"},
      {"count too big", word(countAt, 257)},
      {"count negative", word(countAt, -1)},
      {"count beyond the objects", word(countAt, 4)},
      {"stage out of range", word(44, 52)},
      {"stage negative", word(44, -2)},
      {"turn seat out of range", word(40, 4)},
      {"turn seat empty", word(40, 0)},
      {"chosen master out of range", word(36, 16)},
      {"seat master out of range", word(112 + 8, 16)},
      {"seated master twice", word(112 + 8, 2)},
      {"seated master not in the game", word(112 + 0, 9)},
      {"unterminated save date", unterminated},
      {"option level", word(76, 6)},
      {"master cell off the map", word(master2 + 44, 32)},
      {"master weapon", word(master2 + 304, 42)},
      {"master party general", word(master2 + 76, 175)},
      {"unterminated master name", masterName},
      {"city owner", word(city0 + 12, 16)},
      {"city building", word(city0 + 36, 47)},
      {"city garrison", word(city0 + 60, -2)},
      {"general place", word(general0 + 32, 64)},
      {"general weapon", word(general0 + 40, -5)},
      {"cell object", word(41432 + 4, 300)},
      {"object cell", word(countAt + 4 + 8, 1 << 20)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    lrtest::write_file(SlotPath(7), d.bytes);
    const std::string why = CheckSaveSlot(7);
    EXPECT_NE(why, "");
    // The check above accepts any reason. Setting SHOW_WHY prints the reasons, to see whether a
    // case is refused for the damage it names.
    if (getenv("SHOW_WHY")) printf("%s: %s\n", d.what, why.c_str());
  }
  // The undamaged bytes pass in the same slot, which shows that the refusals came from the damage
  // and not from the slot.
  lrtest::write_file(SlotPath(7), good);
  EXPECT_EQ(CheckSaveSlot(7), "");
  EXPECT_NE(CheckSaveSlot(8), "");  // no file
  EXPECT_NE(CheckSaveSlot(12), "");
}

TEST_F(SavedGameTest, RefusedLoadLeavesTheRunningGameAlone) {
  StartSmallGame(2);
  ASSERT_EQ(WriteSaveFile(1), 1);
  std::string bytes = lrtest::read_file(SlotPath(1));
  bytes.resize(bytes.size() - 7);
  lrtest::write_file(SlotPath(1), bytes);
  // Makes the running game differ from the file, so that a load which copied even the masters
  // before refusing would show up in the image compared below.
  MasterRecords[2].cash = -777;
  const std::string before = SaveFileImage();
  EXPECT_EQ(StartGame(1, 1), 0);
  EXPECT_FALSE(plat::message_boxes().empty());
  EXPECT_EQ(SaveFileImage(), before);
  EXPECT_NE(MapCells, nullptr);
}

}  // namespace
