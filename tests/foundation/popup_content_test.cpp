// The popup, hover-card and digit pictures of the built game folder: every frame the popups draw
// is there, and each box is large enough for what is drawn on it (text areas, buttons, bars).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "a_lib/a_pic.h"
#include "foundation/picture_helpers.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

class PopupContent : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string game = lrtest::game_dir();
    if (game.empty() || !lrtest::file_exists(game + "/interface/popwin.pic1")) GTEST_SKIP() << "no built game folder";
    plat::set_data_dir(game);
    plat::set_write_dir(lrtest::scratch_dir("popup_content"));
    plat::clear_message_boxes();
  }
  void TearDown() override {
    if (set_.frames) FreePictureSet(&set_);
    for (auto& box : plat::message_boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  }
  // Loads the whole set; at least `frames` frames.
  void Load(const char* name, int frames) {
    if (set_.frames) FreePictureSet(&set_);
    LoadPictureSet(&set_, name, -1, 0);
    ASSERT_GE(set_.count, frames) << name;
    name_ = name;
  }
  const A_PIC_FRAME& F(int i) {
    const A_PIC_FRAME* f = SetFrame(&set_, i);
    EXPECT_NE(f, nullptr) << name_ << " frame " << i;
    static const A_PIC_FRAME none;
    return f ? *f : none;
  }
  // Frame i has a picture of at least w x h.
  void AtLeast(int i, int w, int h) {
    const A_PIC_FRAME& f = F(i);
    EXPECT_GE(f.width, w) << name_ << " frame " << i;
    EXPECT_GE(f.height, h) << name_ << " frame " << i;
  }
  // Frame `inner` drawn at (dx, dy) inside frame `outer` stays inside it.
  void Inside(int inner, int outer, int dx, int dy) {
    EXPECT_LE(dx + F(inner).width, F(outer).width) << name_ << " frame " << inner << " in " << outer;
    EXPECT_LE(dy + F(inner).height, F(outer).height) << name_ << " frame " << inner << " in " << outer;
  }
  // Frame i drawn at (x, y) lies on the screen.
  void OnScreen(int i, int x, int y) {
    EXPECT_LE(x + F(i).width, SCREEN_WIDTH) << name_ << " frame " << i;
    EXPECT_LE(y + F(i).height, SCREEN_HEIGHT) << name_ << " frame " << i;
  }
  PictureSet set_;
  std::string name_;
};

// A byte of text is half a character wide: 8 pixels in the 16-pixel fonts, 7 in the 14-pixel one
// of the cards. Wrapped lines are 18 pixels apart.
constexpr int kByte = 8;
constexpr int kCardByte = 7;
constexpr int kLine = 18;

TEST_F(PopupContent, MessageAndQuestionBoxesHoldTheirTextAndButtons) {
  Load("interface\\popwin", 21);
  for (int i : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20}) AtLeast(i, 1, 1);
  // Message boxes: small (24 bytes wrapped at 36), medium (one line of 288 px), wide (4 lines).
  AtLeast(0, 35 + 24 * kByte, 27 + kLine);
  AtLeast(14, 36 + 288, 27 + kLine);
  AtLeast(15, 35 + 288, 23 + 4 * kLine);
  OnScreen(0, 284, 227);
  OnScreen(14, 233, 225);
  OnScreen(15, 226, 219);
  // Wide question box: two lines of 36 bytes above yes at (100, 78) and no at (187, 78).
  AtLeast(16, 34 + 36 * kByte, 78);
  for (int b : {17, 18}) Inside(b, 16, 100, 78);
  for (int b : {19, 20}) Inside(b, 16, 187, 78);
  OnScreen(16, 224, 179);
  // Small question box: up to three lines of 24 bytes, yes at (45, 91) and no at (132, 91).
  AtLeast(3, 35 + 24 * kByte, 91);
  for (int b : {4, 5}) Inside(b, 3, 45, 91);
  for (int b : {6, 7}) Inside(b, 3, 132, 91);
  OnScreen(3, 267, 174);
}

TEST_F(PopupContent, HoverCardsHoldTheirLines) {
  Load("interface\\popwin", 21);
  // General card: troop skills right-aligned at 158 on the row at 81; the bar at (64, 38).
  AtLeast(8, 158, 81 + 16);
  Inside(9, 8, 64, 38);
  // Skill card: three lines of 24 bytes in a 12-pixel font from (18, 12).
  AtLeast(10, 18 + 24 * 6, 12 + 3 * 14);
  // Weapon card: description of 24 bytes from (71, 19); the third bonus's value from 114 + 57 x 2.
  AtLeast(11, 71 + 24 * kCardByte, 59 + 14);
  AtLeast(11, 114 + 57 * 2 + 2 * kCardByte, 59 + 14);
  // Stratagem card: the users line at (10, 26).
  AtLeast(13, 10 + 24 * 6, 26 + 14);

  Load("interface\\hintbuilding", 48);  // the card, then a picture per building kind
  AtLeast(0, 70 + 24 * kCardByte, 36 + 2 * kLine);
  for (int k = 1; k <= 47; ++k) AtLeast(k, 1, 1);

  Load("interface\\hinttrap", 2 * 23 + 4 + 1);  // the card frames and a picture per trap
  for (int t = 0; t < 24; ++t) AtLeast(2 * t + 4, 1, 1);
}

TEST_F(PopupContent, DeathPopupWoundedTableAndDigits) {
  Load("interface\\gendead", 2);
  // The frame at (276, 105) holds the name at (377, 302) and two lines of 24 bytes at (322, 336).
  EXPECT_GE(276 + F(0).width, 322 + 24 * kByte);
  EXPECT_GE(105 + F(0).height, 336 + 2 * kLine);
  OnScreen(0, 276, 105);

  Load("interface\\methodgen", 8);
  for (int row : {5, 6}) AtLeast(row, 420, 28);
  AtLeast(0, 420, 28);
  AtLeast(7, 1, 1);
  // The background at (188, 95) reaches below seven rows from (208, 179).
  EXPECT_GE(95 + F(0).height, 179 + 7 * 28);

  Load("interface\\digital", 47);
  for (int base : {22, 35}) {
    for (int d = 0; d < 10; ++d) {
      AtLeast(base + d, 1, 1);
      EXPECT_LE(F(base + d).width, 8) << "digit " << d << " from " << base;
    }
  }

  // Four frames per portrait; the death popup draws frame portrait x 4 + 3.
  ASSERT_EQ(Stage.LoadGenerals(0), 1);
  int top = 0;
  for (const GeneralRecord& g : GeneralRecords) top = std::max(top, static_cast<int>(g.portrait));
  EXPECT_GT(top, 0);
  Load("interface\\general", 4 * top + 4);
  AtLeast(4 * top + 3, 1, 1);
}

}  // namespace
