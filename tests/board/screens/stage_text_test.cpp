// The stage text screens' schedule as a function of time, and the readers of their keys.
#include <gtest/gtest.h>

#include <string>

#include "board/screens/stage_text.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

TEST(StageTextScheduleTest, LineReachesTheWindowAndVanishesOnTime) {
  const int32_t Y = 420;
  // Wordspeed 20: line 0 starts 20 pixels below Y, reaches it after 400 ms and is gone 140 pixels
  // above it, 3,200 ms after the start.
  EXPECT_EQ(StageTextLineY(0, 0, 20, Y), Y + 20);
  EXPECT_GT(StageTextLineY(0, 399, 20, Y), Y);
  EXPECT_EQ(StageTextLineY(0, 400, 20, Y), Y);
  EXPECT_GT(StageTextFade(255, StageTextLineY(0, 3199, 20, Y), Y), 0);
  EXPECT_EQ(StageTextFade(255, StageTextLineY(0, 3200, 20, Y), Y), 0);
  // Line 3 starts 105 pixels below the first.
  EXPECT_EQ(StageTextLineY(3, 0, 20, Y) - StageTextLineY(0, 0, 20, Y), 105);
  EXPECT_EQ(StageTextLineY(3, 1000, 20, Y) - StageTextLineY(0, 1000, 20, Y), 105);
  // A Wordspeed below 1 rises a pixel a millisecond instead of dividing by zero.
  EXPECT_EQ(StageTextLineY(0, 50, 0, Y), Y - 30);
  EXPECT_EQ(StageTextLineY(0, 50, -3, Y), Y - 30);
}

TEST(StageTextScheduleTest, FadeStartsAtOneHundredTenPixelsAboveTheWindow) {
  const int32_t Y = 400;
  const struct {
    int32_t y, before, after;
  } cases[] = {{Y, 255, 255}, {Y - 109, 255, 255}, {Y - 110, 255, 246}, {Y - 139, 30, 29}, {Y - 140, 255, 0}, {Y - 300, 255, 0}};
  for (const auto& c : cases) EXPECT_EQ(StageTextFade(c.before, c.y, Y), c.after) << c.y;
}

TEST(StageTextScheduleTest, PictureFramesRunOneTwoOneZero) {
  const int32_t expected[] = {1, 2, 1, 0, 1, 2, 1, 0};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(StageTextPictureFrame(c), expected[c]) << c;
}

class StageTextReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::clear_message_boxes();
  }
  void Stage(int n, const std::string& text) {
    char name[64];
    std::snprintf(name, sizeof name, "/stage/%03d/stage.txt", n);
    lrtest::write_file(dir_ + name, text);
  }
  std::string dir_;
};

TEST_F(StageTextReadTest, EachKeyIsReadByItsRule) {
  Stage(3,
        "[xMap,000]\r\n[TitlePNo,4]\r\n[TitleText,First line]\r\n[TitleText,Second, with a comma]\r\n"
        "[TitlePos,200,420]\r\n[EndPNo,5]\r\n[EndText,The end]\r\n[EndPos,150,380]\r\n[Wordspeed,30]\r\n"
        "[Scrspeed,2000]\r\n");
  StageTextScript s{};
  ReadStageTextPicture(&s, 3, kIntroKeys);
  ReadStageTextLines(&s, 3, kIntroKeys);
  ReadStageTextPos(&s, 3, kIntroKeys);
  ReadStageTextSpeeds(&s, 3);
  EXPECT_EQ(s.picture, 4);
  ASSERT_EQ(s.lineCount, 2);
  EXPECT_STREQ(s.lines[0], "First line");
  EXPECT_STREQ(s.lines[1], "Second, with a comma");
  EXPECT_EQ(s.x, 200);
  EXPECT_EQ(s.y, 420);
  EXPECT_EQ(s.wordSpeed, 30);
  EXPECT_EQ(s.scrollSpeed, 2000);
  StageTextScript e{};
  ReadStageTextPicture(&e, 3, kEndingKeys);
  ReadStageTextLines(&e, 3, kEndingKeys);
  ReadStageTextPos(&e, 3, kEndingKeys);
  EXPECT_EQ(e.picture, 5);
  ASSERT_EQ(e.lineCount, 1);
  EXPECT_STREQ(e.lines[0], "The end");
  EXPECT_EQ(e.x, 150);
  EXPECT_EQ(e.y, 380);
}

TEST_F(StageTextReadTest, MissingKeysKeepThePreviousShowingAndExtraLinesAreLeftOut) {
  std::string text = "[TitlePNo,2]\r\n";
  for (int i = 0; i < 25; ++i) text += "[TitleText,Line " + std::to_string(i) + "]\r\n";
  Stage(4, text);
  StageTextScript s{};
  s.x = 11;
  s.y = 22;
  s.wordSpeed = 33;
  s.scrollSpeed = 44;
  ReadStageTextPos(&s, 4, kIntroKeys);
  ReadStageTextSpeeds(&s, 4);
  ReadStageTextLines(&s, 4, kIntroKeys);
  EXPECT_EQ(s.x, 11);
  EXPECT_EQ(s.y, 22);
  EXPECT_EQ(s.wordSpeed, 33);
  EXPECT_EQ(s.scrollSpeed, 44);
  EXPECT_EQ(s.lineCount, kStageTextLines);
  EXPECT_STREQ(s.lines[19], "Line 19");
  // A stage without ending lines keeps the lines read before.
  ReadStageTextLines(&s, 4, kEndingKeys);
  EXPECT_EQ(s.lineCount, kStageTextLines);
  // A missing file keeps everything and says so.
  ReadStageTextPicture(&s, 9, kIntroKeys);
  EXPECT_EQ(s.picture, 0);
  EXPECT_FALSE(plat::message_boxes().empty());
}

// A position near the limits of 32 bits, as a damaged or hostile key file holds it, is brought to
// the screen's nearest edge where it is read, so the schedule adds its constants to a position on
// the screen.
TEST_F(StageTextReadTest, PositionsOffTheScreenAreBroughtToItsEdge) {
  const struct {
    const char* line;
    int32_t x, y;
  } rows[] = {
      {"[TitlePos,200,2147483647]", 200, 600},
      {"[TitlePos,2147483647,-2147483648]", 800, 0},
      {"[TitlePos,-40,420]", 0, 420},
      {"[TitlePos,799,599]", 799, 599},
  };
  for (const auto& row : rows) {
    Stage(6, std::string("[TitleText,A line]\r\n") + row.line + "\r\n");
    StageTextScript s{};
    ReadStageTextPos(&s, 6, kIntroKeys);
    EXPECT_EQ(s.x, row.x) << row.line;
    EXPECT_EQ(s.y, row.y) << row.line;
    // The last line of a full script starts below the window and has risen past it by the end.
    EXPECT_GT(StageTextLineY(kStageTextLines - 1, 0, 1, s.y), s.y) << row.line;
    EXPECT_EQ(StageTextFade(255, StageTextLineY(0, 4000000000u, 1, s.y), s.y), 0) << row.line;
  }
}

}  // namespace
