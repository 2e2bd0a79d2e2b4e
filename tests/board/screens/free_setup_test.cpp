// The free-game set-up without its screen: the map description and king files as the screen reads
// them, and seating kings by drag and drop, the map and win-line choice, and the hand-back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/screens/free_map_info.h"
#include "board/screens/free_setup.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// The name is always "Map0" plus the plain number, not a number padded to two digits, so map 10
// gives Map010 and not Map10. Files in the map folder must follow this form to be found.
TEST(FreeMapFileTest, MapNumberFollowsTheFixedZero) {
  const struct {
    int map;
    const char* name;
  } cases[] = {{0, "one\\Map00.txt"}, {3, "one\\Map03.txt"}, {9, "one\\Map09.txt"}, {10, "one\\Map010.txt"},
               {12, "one\\Map012.txt"}};
  for (const auto& c : cases) {
    char name[32];
    FreeMapFileName(name, sizeof name, c.map);
    EXPECT_STREQ(name, c.name);
  }
}

// Each parser accepts a line only by the key that opens it. The word "win" inside a notice's text
// or after "size," does not make a win line, and "notice" as a win line's text does not make a
// notice.
TEST(FreeMapFileTest, LinesParseByTheirKey) {
  MapWinLine w{};
  ASSERT_TRUE(ParseMapWinLine("[win][2][4][100000][Cash of ten thousand]", &w));
  EXPECT_EQ(w.number, 2);
  EXPECT_EQ(w.kind, 4);
  EXPECT_EQ(w.parameter, 100000);
  EXPECT_STREQ(w.text, "Cash of ten thousand");
  ASSERT_TRUE(ParseMapWinLine("[win][4][0][-1][Beat all]", &w));
  EXPECT_EQ(w.parameter, -1);
  // A two-byte character whose second byte is "]" does not end the text.
  ASSERT_TRUE(ParseMapWinLine("[win][0][3][6][A\xA4]B]", &w));
  EXPECT_STREQ(w.text, "A\xA4]B");
  EXPECT_FALSE(ParseMapWinLine("[notice][0][win the day]", &w));
  EXPECT_FALSE(ParseMapWinLine("[size,win]", &w));

  MapNotice n{};
  ASSERT_TRUE(ParseMapNotice("[notice][1][Mind the bridges.]", &n));
  EXPECT_EQ(n.number, 1);
  EXPECT_STREQ(n.text, "Mind the bridges.");
  EXPECT_FALSE(ParseMapNotice("[win][1][2][3][notice]", &n));

  char text[20];
  EXPECT_TRUE(ParseMapKeyText("[size,Small map]", "size", text, sizeof text));
  EXPECT_STREQ(text, "Small map");
  // The key must open the bracket; a longer text is cut to the field.
  EXPECT_FALSE(ParseMapKeyText("[castle size,9]", "size", text, sizeof text));
  // Eight bytes leave room for seven characters and the ending zero, so "123456789" is cut to
  // "1234567".
  char castle[8];
  EXPECT_TRUE(ParseMapKeyText("[castle,123456789]", "castle", castle, sizeof castle));
  EXPECT_STREQ(castle, "1234567");
  // Four two-byte characters need eight bytes but only seven are free. Three whole characters take
  // six, and the seventh byte stays unused, since filling it would leave half a character at the
  // end.
  EXPECT_TRUE(ParseMapKeyText("[castle,\xA4\x40\xA4\x41\xA4\x42\xA4\x43]", "castle", castle, sizeof castle));
  EXPECT_EQ(std::strlen(castle), 6u);  // cut between characters
}

// Points both the data and the write folder at a scratch folder named after the running test. The
// global map and king tables are not reset here, so a test must first load whatever it expects to
// find left over.
class FreeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
  }
  // The files go under "one", the folder that FreeMapFileName puts before its names.
  void Write(const std::string& name, const std::string& text) { lrtest::write_file(dir_ + "/one/" + name, text); }
  std::string dir_;
};

TEST_F(FreeFilesTest, UnfilledRowsKeepTheLastFilesNumbersButNotItsTexts) {
  Write("Map03.txt",
        "// map three\r\n[size,Small]\r\n[castle,12]\r\n[neutral,4]\r\n"
        "[win][0][3][6][Six cities]\r\n[win][1][4][5000][Rich]\r\n[win][2][2][300][Famous]\r\n"
        "[notice][0][First]\r\n[notice][1][Second]\r\n");
  // The bracketed numbers 7 and 5 do not choose the row: rows fill in the order of the file, so
  // both entries land in row 0 and the number is only stored.
  Write("Map012.txt", "[castle,30]\r\n[win][7][6][900][Soldiers]\r\n[notice][5][Only]\r\n");
  // Map 3 goes first to fill rows 1 and 2, which the shorter file of map 12 must then leave partly
  // as they are.
  LoadMapInfo(3);
  LoadMapWinLines(3);
  LoadMapNotices(3);
  EXPECT_STREQ(MapSizeText, "Small");
  EXPECT_EQ(MapWinLineCount, 3);
  EXPECT_EQ(MapNoticeCount, 2);
  EXPECT_STREQ(MapWinLines[1].text, "Rich");
  EXPECT_STREQ(MapNotices[1].text, "Second");

  LoadMapInfo(12);
  LoadMapWinLines(12);
  LoadMapNotices(12);
  // Keys the file lacks keep the earlier values; the castle text is replaced.
  EXPECT_STREQ(MapSizeText, "Small");
  EXPECT_STREQ(MapNeutralText, "4");
  EXPECT_STREQ(MapCastleText, "30");
  EXPECT_EQ(MapWinLineCount, 1);
  EXPECT_EQ(MapWinLines[0].kind, 6);
  EXPECT_EQ(MapWinLines[0].parameter, 900);
  EXPECT_STREQ(MapWinLines[0].text, "Soldiers");
  // Rows the new file did not fill: empty texts, the old numbers.
  EXPECT_STREQ(MapWinLines[1].text, "");
  EXPECT_EQ(MapWinLines[1].kind, 4);
  EXPECT_EQ(MapWinLines[1].parameter, 5000);
  EXPECT_STREQ(MapWinLines[2].text, "");
  EXPECT_EQ(MapWinLines[2].parameter, 300);
  EXPECT_EQ(MapNoticeCount, 1);
  EXPECT_EQ(MapNotices[0].number, 5);
  EXPECT_STREQ(MapNotices[1].text, "");
  // Keys that a file lacks are not an error and raise no message box.
  EXPECT_TRUE(plat::message_boxes().empty());
}

TEST_F(FreeFilesTest, ExtraLinesAreIgnoredAndAMissingFileLeavesTextsEmpty) {
  std::string many;
  // Seven lines of each kind are offered; the counts must stop at kMapWinLines and kMapNotices,
  // and the rows keep the earliest lines.
  for (int i = 0; i < 7; ++i) many += "[win][" + std::to_string(i) + "][3][" + std::to_string(i) + "][W" + std::to_string(i) + "]\n";
  for (int i = 0; i < 7; ++i) many += "[notice][" + std::to_string(i) + "][N" + std::to_string(i) + "]\n";
  Write("Map05.txt", many);
  LoadMapWinLines(5);
  LoadMapNotices(5);
  EXPECT_EQ(MapWinLineCount, kMapWinLines);
  EXPECT_STREQ(MapWinLines[4].text, "W4");
  EXPECT_EQ(MapNoticeCount, kMapNotices);
  EXPECT_STREQ(MapNotices[4].text, "N4");

  // No file was written for map 6. The load must still clear the count and the texts that map 5
  // left, and name the file it could not find in a message box.
  LoadMapWinLines(6);
  EXPECT_EQ(MapWinLineCount, 0);
  for (const MapWinLine& w : MapWinLines) EXPECT_STREQ(w.text, "");
  ASSERT_FALSE(plat::message_boxes().empty());
  EXPECT_NE(plat::message_boxes().back().text.find("Map06.txt"), std::string::npos);
}

TEST_F(FreeFilesTest, KingListGivesSevenDescriptions) {
  std::string text = "// kings\n";
  // Eight kings are written for seven descriptions. The comment line above them takes no row, so
  // King 0 lands at index 0.
  for (int k = 0; k < 8; ++k) text += "[King " + std::to_string(k) + " rides]\n";
  Write("AllKing.TXT", text);
  LoadKingNames();
  EXPECT_STREQ(KingDescriptions[0], "King 0 rides");
  EXPECT_STREQ(KingDescriptions[6], "King 6 rides");
  // A shorter list replaces the first one at the same path, and the descriptions it does not reach
  // become empty instead of keeping the old kings.
  lrtest::write_file(dir_ + "/one/AllKing.TXT", "[Only one]\n");
  LoadKingNames();
  EXPECT_STREQ(KingDescriptions[0], "Only one");
  EXPECT_STREQ(KingDescriptions[1], "");
}

// ---- Seating kings ---------------------------------------------------------------------------------

// Drags king K from the list and lets go over seat k (-1: over nothing).
void DragToSeat(FreeSetupState* s, int king, int seat) {
  // The press puts the king in the hand and the release acts on the king held there, so the two
  // calls must come in this order.
  FreeSetupPressKing(s, king);
  FreeSetupReleaseOverSeat(s, seat);
}

// Starts each test with an empty set-up and a cleared FreeSetupMemo, which is global and would
// otherwise carry a chosen map from one test to the next.
class FreeSetupRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeSetupReset(&s_);
    FreeSetupMemo = FreeSetupMemory{};
    // Only three rows count as filled, yet every row gets numbers, so the rows past the count look
    // like leftovers of an earlier map. Row 1, for example, has kind 11 and parameter 100.
    MapWinLineCount = 3;
    for (int i = 0; i < kMapWinLines; ++i) {
      MapWinLines[i].kind = 10 + i;
      MapWinLines[i].parameter = 100 * i;
    }
  }
  // Every king is exactly once on the list, in a seat or in the hand.
  void ExpectKingsConserved() {
    for (int K = 0; K < kFreeKingCount; ++K) {
      // A seated king has a nonzero kingSeat, while an empty hand is -1, because 0 is a king's
      // number. A sum of 0 means a king was lost, and 2 that he is in two places.
      const int places = s_.kingFree[K] + (s_.kingSeat[K] != 0) + (s_.dragged == K);
      EXPECT_EQ(places, 1) << "king " << K;
    }
  }
  FreeSetupState s_;
};

TEST_F(FreeSetupRulesTest, KingDroppedOnAnOccupiedSeatSendsTheOccupantBack) {
  // King 2 takes seat 1 first; when king 5 is dropped there, king 2 goes back to the list and not
  // into the hand.
  DragToSeat(&s_, 2, 1);
  DragToSeat(&s_, 5, 1);
  EXPECT_EQ(FreeSeatKing(&s_, 1), 5);
  EXPECT_EQ(s_.kingFree[2], 1);
  EXPECT_EQ(s_.kingSeat[2], 0);
  EXPECT_EQ(s_.dragged, -1);
  ExpectKingsConserved();
}

TEST_F(FreeSetupRulesTest, KingTakenFromASeatStaysInHandUntilALaterPressOnASeat) {
  // Seat 0 is the human player's, so filling it also sets humanKing and humanSeatFilled.
  DragToSeat(&s_, 3, 0);
  EXPECT_EQ(s_.humanKing, 3);
  EXPECT_EQ(s_.humanSeatFilled, 1);
  // Picked up from seat 1 and let go over the same seat in one gesture: still held.
  EXPECT_EQ(FreeSetupPressSeat(&s_, 0), 3);
  EXPECT_EQ(FreeSetupReleaseOverSeat(&s_, 0), 0);
  EXPECT_EQ(s_.dragged, 3);
  EXPECT_EQ(s_.humanSeatFilled, 0);
  ExpectKingsConserved();
  // A release over nothing keeps it too; a further press and release on a seat places it.
  FreeSetupPressSeat(&s_, 2);
  EXPECT_EQ(FreeSetupReleaseOverSeat(&s_, -1), 0);
  EXPECT_EQ(s_.dragged, 3);
  FreeSetupPressSeat(&s_, 2);
  EXPECT_EQ(FreeSetupReleaseOverSeat(&s_, 2), 1);
  EXPECT_EQ(FreeSeatKing(&s_, 2), 3);
  EXPECT_EQ(FreeSeatKing(&s_, 0), -1);
  ExpectKingsConserved();
}

TEST_F(FreeSetupRulesTest, RightClickReturnsTheHeldKingAndTheSeatStaysEmpty) {
  DragToSeat(&s_, 1, 0);
  DragToSeat(&s_, 4, 3);
  FreeSetupPressSeat(&s_, 0);
  FreeSetupRightRelease(&s_);
  EXPECT_EQ(s_.dragged, -1);
  EXPECT_EQ(s_.kingFree[1], 1);
  EXPECT_EQ(FreeSeatKing(&s_, 0), -1);
  EXPECT_EQ(s_.humanSeatFilled, 0);
  // humanKing falls back to 0, which is also a valid king, so only humanSeatFilled tells whether
  // the human seat is taken.
  EXPECT_EQ(s_.humanKing, 0);
  // From the list too.
  FreeSetupPressKing(&s_, 6);
  FreeSetupRightRelease(&s_);
  EXPECT_EQ(s_.kingFree[6], 1);
  ExpectKingsConserved();
}

TEST_F(FreeSetupRulesTest, SeatsOneAndThreeOnlyKeepTheCallersEmptySeats) {
  DragToSeat(&s_, 4, 0);
  DragToSeat(&s_, 6, 2);
  EXPECT_FALSE(FreeSetupCanStart(&s_));  // no map yet
  FreeSetupPressMap(&s_, 3);
  // The test loads no map file, so the flag for a readable map is set by hand.
  s_.mapUsable = 1;
  ASSERT_TRUE(FreeSetupCanStart(&s_));
  // The seats start at -1, and FreeSetupFillChoice writes only the occupied ones, so seats 1 and 3
  // still hold the caller's -1 afterwards.
  FreeGameChoice c{{-1, -1, -1, -1}, -1, 0, 0, 0};
  FreeSetupFillChoice(&s_, &c);
  EXPECT_EQ(c.seats[0], 4);
  EXPECT_EQ(c.seats[1], -1);
  EXPECT_EQ(c.seats[2], 6);
  EXPECT_EQ(c.seats[3], -1);
  EXPECT_EQ(c.humanKing, 4);
  EXPECT_EQ(c.map, 3);
  // With no win line chosen, kind 0 and parameter -1 are handed over.
  EXPECT_EQ(c.victoryKind, 0);
  EXPECT_EQ(c.victoryParam, -1);
}

TEST_F(FreeSetupRulesTest, StartNeedsTheFirstSeatAnotherSeatAndAReadableMap) {
  const struct {
    int seats[4];  // king per seat, -1 none
    int mapPressed, mapUsable, canStart;
  } cases[] = {
      {{0, 1, -1, -1}, 1, 1, 1}, {{-1, 1, 2, 3}, 1, 1, 0}, {{0, -1, -1, -1}, 1, 1, 0},
      {{0, -1, -1, 5}, 1, 1, 1}, {{0, 1, -1, -1}, 0, 1, 0}, {{0, 1, -1, -1}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    // Without the reset, kings seated by the previous case would still be taken and its map still
    // chosen.
    FreeSetupReset(&s_);
    for (int k = 0; k < 4; ++k)
      if (c.seats[k] >= 0) DragToSeat(&s_, c.seats[k], k);
    if (c.mapPressed) FreeSetupPressMap(&s_, 0);
    s_.mapUsable = c.mapUsable;
    EXPECT_EQ(FreeSetupCanStart(&s_), c.canStart) << c.seats[0] << c.seats[1] << c.mapPressed << c.mapUsable;
  }
}

TEST_F(FreeSetupRulesTest, MapPressResetsTheWinLineAndOnlyFilledRowsCanBeChosen) {
  FreeSetupPressMap(&s_, 2);
  ASSERT_TRUE(FreeSetupChooseWinLine(&s_, 1));
  EXPECT_EQ(s_.victoryKind, 11);
  EXPECT_EQ(s_.victoryParam, 100);
  // winLine counts from 1, so choosing row 1 stores 2.
  EXPECT_EQ(s_.winLine, 2);
  // Pressing another map must drop the chosen win line, since its kind and parameter came from the
  // previous map's rows.
  FreeSetupPressMap(&s_, 5);
  EXPECT_EQ(s_.victoryKind, 0);
  EXPECT_EQ(s_.victoryParam, -1);
  EXPECT_EQ(FreeSetupMemo.chosenMap, 5);
  // Rows 3 and 4 hold numbers of an earlier map's file: not choosable.
  EXPECT_FALSE(FreeSetupChooseWinLine(&s_, 3));
  EXPECT_FALSE(FreeSetupChooseWinLine(&s_, 4));
  EXPECT_EQ(s_.victoryKind, 0);
  EXPECT_EQ(s_.victoryParam, -1);
}

TEST_F(FreeSetupRulesTest, TakenKingCannotBePickedFromTheListAndNothingIsPickedWhileHolding) {
  DragToSeat(&s_, 0, 0);
  // King 0 sits in a seat, so the list refuses him and the hand stays empty.
  EXPECT_EQ(FreeSetupPressKing(&s_, 0), 0);
  EXPECT_EQ(s_.dragged, -1);
  FreeSetupPressKing(&s_, 1);
  // King 1 is already held; picking up king 2 as well would overwrite him and lose him from the
  // set-up.
  EXPECT_EQ(FreeSetupPressKing(&s_, 2), 0);
  EXPECT_EQ(FreeSetupPressSeat(&s_, 0), -1);  // a seat's king stays while another is held
  EXPECT_EQ(s_.dragged, 1);
  ExpectKingsConserved();
}

TEST_F(FreeFilesTest, FreeMapStageNeedsItsMapFile) {
  plat::clear_message_boxes();
  // The test writes no map file, so map 4 must report failure with 0, as must the numbers 13 and
  // -1.
  EXPECT_EQ(LoadFreeMapStage(4), 0);
  EXPECT_EQ(LoadFreeMapStage(13), 0);
  EXPECT_EQ(LoadFreeMapStage(-1), 0);
}

}  // namespace
