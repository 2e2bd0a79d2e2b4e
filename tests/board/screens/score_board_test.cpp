#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/screens/end_screens.h"
#include "board/rules_fixture.h"
#include "foundation/sound.h"

namespace {

using rulestest::BoardRulesTest;

class ScoreBoardTest : public BoardRulesTest {
 protected:
  std::string Path() const { return dir_ + "/history/board.sav"; }
  void WriteBoard(const ScoreBoardFile& b) {
    lrtest::write_file(Path(), std::string(reinterpret_cast<const char*>(&b), sizeof b));
  }
  ScoreBoardFile ReadBoard() const {
    const std::string bytes = lrtest::read_file(Path());
    ScoreBoardFile b{};
    EXPECT_EQ(bytes.size(), sizeof b);
    std::memcpy(&b, bytes.data(), std::min(bytes.size(), sizeof b));
    return b;
  }
  static std::vector<int32_t> Scores(const ScoreBoardEntry* rows) {
    std::vector<int32_t> v;
    for (int i = 0; i < kScoreBoardRows; ++i) v.push_back(rows[i].used ? rows[i].score : -1);
    return v;
  }
};

TEST_F(ScoreBoardTest, InsertionKeepsEqualScoresAheadAndDropsTheLast) {
  GameState.storyGame = 1;
  GameState.chosenMaster = 2;
  GameState.DayCounter = 77;
  // Viewing never writes, not even a first empty file.
  EXPECT_EQ(LoadSaveScoreBoard(-1, 500), kScoreBoardRows);
  EXPECT_FALSE(lrtest::file_exists(Path()));

  struct Step {
    int32_t score;
    int32_t rank;
  } steps[] = {{500, 0}, {700, 0}, {500, 2}, {600, 1}, {100, 4}};
  for (const Step& s : steps) EXPECT_EQ(LoadSaveScoreBoard(2, s.score), s.rank) << s.score;
  ScoreBoardFile b = ReadBoard();
  EXPECT_EQ(Scores(b.story), (std::vector<int32_t>{700, 600, 500, 500, 100, -1, -1, -1, -1, -1}));
  EXPECT_EQ(b.story[0].days, 77);
  EXPECT_EQ(b.story[0].master, 2);
  EXPECT_EQ(Scores(b.free), std::vector<int32_t>(10, -1));

  // A free game goes into the free table with its map number.
  GameState.storyGame = 0;
  GameState.map = 4;
  EXPECT_EQ(LoadSaveScoreBoard(1, 50), 0);
  b = ReadBoard();
  EXPECT_EQ(b.free[0].days, 4);
  EXPECT_EQ(b.free[0].master, 2);
  EXPECT_EQ(Scores(b.story)[0], 700);
}

TEST_F(ScoreBoardTest, AFullTableTakesOnlyABetterScore) {
  ScoreBoardFile full{};
  for (int i = 0; i < kScoreBoardRows; ++i) full.story[i] = {1, 10 + i, 1000 - 100 * i, i % 3};
  WriteBoard(full);
  GameState.storyGame = 1;
  const std::string before = lrtest::read_file(Path());
  // Equal to the tenth: no place, and the file is untouched.
  EXPECT_EQ(LoadSaveScoreBoard(0, 100), kScoreBoardRows);
  EXPECT_EQ(lrtest::read_file(Path()), before);
  // A new best moves everyone down one and drops the last.
  EXPECT_EQ(LoadSaveScoreBoard(0, 5000), 0);
  const ScoreBoardFile b = ReadBoard();
  EXPECT_EQ(Scores(b.story), (std::vector<int32_t>{5000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}));
  EXPECT_EQ(b.story[1].days, 10);
  // Written through a temporary file that does not stay behind.
  EXPECT_FALSE(lrtest::file_exists(Path() + ".tmp"));
}

TEST_F(ScoreBoardTest, ADamagedBoardReadsAsEmptyAndIsReplacedWhole) {
  lrtest::write_file(Path(), std::string(100, '\x7f'));
  GameState.storyGame = 1;
  EXPECT_EQ(LoadSaveScoreBoard(-1, 0), kScoreBoardRows);
  EXPECT_EQ(Scores(ScoreBoard.story), std::vector<int32_t>(10, -1));
  EXPECT_EQ(lrtest::read_file(Path()).size(), 100u);  // viewing left it alone
  EXPECT_EQ(LoadSaveScoreBoard(1, 42), 0);
  EXPECT_EQ(Scores(ReadBoard().story)[0], 42);

  // Entries naming masters or maps outside the string table are read but never drawn.
  ScoreBoardFile odd{};
  odd.story[0] = {1, 5, 900, 1000};
  odd.story[1] = {7, 5, 800, 1};   // not marked used
  odd.free[0] = {1, -3, 700, 2};
  WriteBoard(odd);
  EXPECT_EQ(LoadSaveScoreBoard(-1, 0), kScoreBoardRows);
  DrawScoreTables(-1);  // must not read outside the table
  // A new score counts the unmarked row as empty.
  EXPECT_EQ(LoadSaveScoreBoard(1, 10), 1);
}

// Found while writing the score-board fuzz target: a master or map number near the top of 32 bits
// overflowed the sum that bounds it by the string table (the sanitizer build stops there).
TEST_F(ScoreBoardTest, EntriesNamingNumbersNearTheTopOf32BitsAreNeverDrawn) {
  ScoreBoardFile odd{};
  odd.story[0] = {1, 5, 900, 0x7FFFFFF0};
  odd.free[0] = {1, 0x7FFFFFF0, 700, 2};
  odd.free[1] = {1, 3, 600, 0x7FFFFFFF};
  WriteBoard(odd);
  GameState.storyGame = 1;
  EXPECT_EQ(LoadSaveScoreBoard(-1, 0), kScoreBoardRows);
  DrawScoreTables(-1);
  EXPECT_EQ(LoadSaveScoreBoard(1, 800), 1);  // the rows are read, only their names are not shown
}

TEST_F(BoardRulesTest, StoryScoreIsNeverZeroAndNeverDividesByZero) {
  Seat(0, 0);
  GameState.DayCounter = 0;
  EXPECT_EQ(ComputeStoryScore(0), 1);  // nothing, and no city on the map
  City(1, 0);
  City(2, -1);
  NegatedSet(CityRecords[1].development, 5000, DEVELOPMENT_MAX);
  CityRecords[1].garrisonCap = 1000;
  Cities.SetCitySoldiers(1, 100);
  Masters.SetCash(0, 12000);
  Masters.SetDeposit(0, 3000);
  Masters.SetSoldiers(0, 200);
  Masters.SetFame(0, 7);
  General(5, 0).level = 4;
  General(6, 0).level = 2;
  GeneralRecords[6].lord = 1;
  GameState.DayCounter = 30;
  // S = 12000 + 3000 + 3 x 300 + 200 x 7 + 10000 + 6 = 27306; T = 2.
  const int64_t s = 27306;
  EXPECT_EQ(ComputeStoryScore(0), 2 * 5 * (s / 50) / (30 + 10));
}

}  // namespace

namespace {

TEST_F(BoardRulesTest, StoryMoviesGiveBackTheSoundAtThePlayersLevels) {
  GameState.chosenMaster = 1;
  GameState.musicLevel = 4;
  GameState.effectsLevel = 1;
  SoundManager.InitSound(nullptr);
  PlayLoseMovie();  // no movie in the scratch folder: it returns at once
  EXPECT_EQ(SoundManager.music_volume(), 100);
  EXPECT_EQ(SoundManager.effects_volume(), 25);
  GameState.musicLevel = 0;
  PlayEndingMovie();
  EXPECT_EQ(SoundManager.music_volume(), 0);
  SoundManager.ShutdownSound();
}

}  // namespace
