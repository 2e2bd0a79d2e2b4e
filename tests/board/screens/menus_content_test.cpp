// The save, load and system menus' pictures and the stage texts of the built game folder: every
// frame the screens draw is there at a size that fits its place, and every story stage opens and
// closes with text the stage screens can show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "a_lib/a_pic.h"
#include "board/screens/stage_text.h"
#include "foundation/picture_helpers.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

class MenusContent : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = lrtest::game_dir();
    if (game.empty() || !lrtest::file_exists(game + "/interface/systemmenu.pic1")) GTEST_SKIP() << "no built game folder";
    plat::set_data_dir(game);
    plat::set_write_dir(lrtest::scratch_dir("menus_content"));
    plat::clear_message_boxes();
  }
  void TearDown() override {
    if (set_.frames) FreePictureSet(&set_);
    for (auto& box : plat::message_boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  }
  void Load(const std::string& name, int frames) {
    if (set_.frames) FreePictureSet(&set_);
    LoadPictureSet(&set_, name.c_str(), -1, 0);
    ASSERT_GE(set_.count, frames) << name;
    name_ = name;
  }
  int W(int i) { return SetFrame(&set_, i) ? SetFrame(&set_, i)->width : 0; }
  int H(int i) { return SetFrame(&set_, i) ? SetFrame(&set_, i)->height : 0; }
  int X(int i) { return SetFrame(&set_, i) ? SetFrame(&set_, i)->x_offset : 0; }
  int Y(int i) { return SetFrame(&set_, i) ? SetFrame(&set_, i)->y_offset : 0; }
  PictureSet set_;
  std::string name_;
};

TEST_F(MenusContent, SlotMenusHoldTheirListsAndButtons) {
  struct Menu {
    const char* name;
    int panelY, listY, rows, buttonY;
  } menus[] = {{"interface\\loadmenu", 67, 178, 10, 476}, {"interface\\savemenu", 68, 179, 9, 448}};
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.name);
    Load(m.name, 8);
    // The panel holds the list and both buttons, and stays on the screen.
    EXPECT_LE(111 + W(0), 800);
    EXPECT_LE(m.panelY + H(0), 600);
    EXPECT_GE(111 + W(0), 131 + 544);
    EXPECT_GE(m.panelY + H(0), m.buttonY + H(1));
    EXPECT_GE(m.panelY + H(0), m.listY + 28 * m.rows);
    // Rows fill the list's width at 28 pixels; the hover mark surrounds a row.
    for (int row : {5, 6}) {
      EXPECT_EQ(W(row), 544) << row;
      EXPECT_EQ(H(row), 28) << row;
    }
    EXPECT_LE(X(7) - 3, 0);
    EXPECT_GE(X(7) - 3 + W(7), 544);
    EXPECT_LE(Y(7) - 3, 0);
    EXPECT_GE(Y(7) - 3 + H(7), 28);
    // Confirm and cancel do not overlap.
    EXPECT_LE(298 + W(1), 409);
    EXPECT_GT(W(3), 0);
  }
}

TEST_F(MenusContent, SystemMenuSlidersGrowOneStepALevelInsideTheirRow) {
  Load("interface\\systemmenu", 25);
  EXPECT_LE(237 + W(0), 800);
  EXPECT_LE(15 + H(0), 600);
  for (int b = 0; b < 5; ++b) {
    EXPECT_GT(W(3 + 3 * b), 0);
    EXPECT_LE(539 + H(15), 600);
  }
  for (int level = 1; level <= 5; ++level) {
    // The knob lies over the cursor position that selects the level.
    const int knobCentre = 404 + W(17 + level) + W(1) / 2;
    EXPECT_GT(knobCentre, 411 + 28 * (level - 1)) << level;
    EXPECT_LE(knobCentre, 411 + 28 * level) << level;
    // Bar and knob stay inside the row's box (404 to 544), which is what a move repaints.
    EXPECT_LE(404 + W(17 + level) + W(1), 544) << level;
  }
  // A flip repaints frame 23's box: the lit look must lie inside it, and the box inside the
  // switch's press box.
  EXPECT_GE(X(24), 0);
  EXPECT_GE(Y(24), 0);
  EXPECT_LE(X(24) + W(24), W(23));
  EXPECT_LE(Y(24) + H(24), H(23));
  EXPECT_LE(426 + W(23), 556 + 1);
}

TEST_F(MenusContent, EveryStoryStageOpensAndClosesWithText) {
  for (int stage = 0; stage < 39; ++stage) {
    SCOPED_TRACE(stage);
    for (const StageTextKeys* keys : {&kIntroKeys, &kEndingKeys}) {
      StageTextScript s{};
      s.picture = -1;
      ReadStageTextPicture(&s, stage, *keys);
      ReadStageTextLines(&s, stage, *keys);
      ReadStageTextPos(&s, stage, *keys);
      ReadStageTextSpeeds(&s, stage);
      EXPECT_GE(s.lineCount, 1);
      EXPECT_GT(s.wordSpeed, 0);
      EXPECT_GT(s.scrollSpeed, 0);
      EXPECT_GE(s.y, 150);
      EXPECT_LE(s.y, 560);
      char name[32];
      std::snprintf(name, sizeof name, "stagepic\\winpic%02d", s.picture);
      Load(name, 3);
      for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(W(f), 800);
        EXPECT_EQ(H(f), 600);
      }
      // Every line fits the screen at the 24-pixel font.
      for (int k = 0; k < s.lineCount; ++k) EXPECT_LE(s.x + 12 * static_cast<int>(std::strlen(s.lines[k])), 800) << k;
    }
  }
}

}  // namespace
