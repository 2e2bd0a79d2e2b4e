// The battles' panel drawing and card sounds, and the damage pop-ups, on a small picture set whose
// frames are each one flat colour, so a pixel of the back buffer tells which frame was drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "a_lib/a_pic.h"
#include "battles/screens/battle_panels.h"
#include "battles/screens/battle_screen_kit.h"
#include "battles/screens/damage_popup.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// RGB555 colour of frame i: distinct for every frame used here.
uint16_t ColourOf(int i) { return static_cast<uint16_t>(0x0400 + 37 * (i + 1)); }

class BattlePanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    // 64 frames of 16 x 16, each one colour.
    picset::PicsetWriter w(0, 16);
    for (int i = 0; i < 64; ++i) {
      A_SURFACE s;
      s.create(16, 16, 32);
      const uint16_t c = ColourOf(i);
      const uint32_t argb = 0xFF000000u | ((c >> 10 & 31u) << 19) | ((c >> 5 & 31u) << 11) | ((c & 31u) << 3);
      s.fill_rect(0, 0, 16, 16, argb);
      ASSERT_TRUE(w.add(s));
    }
    ASSERT_TRUE(w.write(dir_ + "/flat")) << w.error();
    LoadPictureSet(&set_, "flat", -1, 0);
    ASSERT_EQ(set_.count, 64);
    if (!BackSurface.pixels) BackSurface.create(800, 600, 16);
    BackSurface.clear();
    BackSurface.set_clip(nullptr);
    ClearDirtyRects();
    FullRedraw = 0;
    ResetStateButtons();
    InputState = InputStateRecord{};
  }
  void TearDown() override { FreePictureSet(&set_); }
  static uint16_t Pixel(int x, int y) {
    uint16_t v;
    std::memcpy(&v, BackSurface.row(y) + 2 * x, 2);
    return v;
  }
  // The colour of a frame as it lands on the 16-bit buffer.
  uint16_t Drawn(int frame) {
    A_SURFACE s;
    s.create(16, 16, 16);
    SetFrame(&set_, frame)->draw_frame(&s, 0, 0);
    uint16_t v;
    std::memcpy(&v, s.row(4) + 8, 2);
    return v;
  }
  void PointAt(int x, int y, int left) {
    InputState.CursorX = x;
    InputState.CursorY = y;
    InputState.LeftButton = left;
  }
  std::string dir_;
  PictureSet set_;
};

TEST(CardSounds, TheLastRowThatHoldsTheCardNamesItsFile) {
  const struct {
    int32_t card;
    const char* file;
  } rows[] = {{0, "snd\\bT00.wav"}, {30, "snd\\bT00.wav"}, {34, "snd\\bT01.wav"}, {38, "snd\\bT02.wav"},
              {4, "snd\\bT03.wav"}, {6, "snd\\bT04.wav"},  {11, "snd\\bT05.wav"}, {39, nullptr},
              {-1, nullptr},        {1000, nullptr}};
  for (const auto& r : rows) {
    char out[32] = "untouched";
    EXPECT_EQ(PlayGeneralPanelSound(out, sizeof out, r.card), r.file ? 1 : 0) << r.card;
    EXPECT_STREQ(out, r.file ? r.file : "untouched") << r.card;
  }
}

TEST_F(BattlePanelsTest, NumbersAreDrawnFromTheirLastDigitWithTheSignAfterAndMarked) {
  DrawSpriteNumberMarked(&set_, -12, 200, 100, 20, -16, 1);
  EXPECT_EQ(Pixel(208, 104), Drawn(22));  // last digit 2 at x
  EXPECT_EQ(Pixel(192, 104), Drawn(21));  // 1 a step on
  EXPECT_EQ(Pixel(176, 104), Drawn(31));  // then the minus sign
  EXPECT_GE(PendingDirtyRects.count, 1);
  // Rightwards, without a sign.
  BackSurface.clear();
  DrawSpriteNumberMarked(&set_, 305, 300, 200, 0, 16, 0);
  EXPECT_EQ(Pixel(308, 204), Drawn(5));
  EXPECT_EQ(Pixel(324, 204), Drawn(0));
  EXPECT_EQ(Pixel(340, 204), Drawn(3));
  EXPECT_EQ(Pixel(356, 204), 0);
}

TEST_F(BattlePanelsTest, TintedFrameIsHalfwayToTheTintAndMarkedUnlessAFullRedrawIsPending) {
  const uint16_t plain = Drawn(7);
  DrawPicFrameTintedMarked(SetFrame(&set_, 7), 10, 10, 0x7FFF);
  const uint16_t tinted = Pixel(15, 15);
  EXPECT_NE(tinted, plain);
  // Each channel halfway (within a level of rounding).
  for (int shift : {0, 5, 10}) {
    const int p = plain >> shift & 31, t = tinted >> shift & 31;
    EXPECT_NEAR(t, (p + 31) / 2, 1) << shift;
  }
  EXPECT_EQ(PendingDirtyRects.count, 1);
  FullRedraw = 1;
  DrawPicFrameTintedMarked(SetFrame(&set_, 7), 790, 590, 0x7FFF);  // clipped at the screen's edge
  EXPECT_EQ(PendingDirtyRects.count, 1);
  FullRedraw = 0;
}

// A hovered or pressed card shows its own large face (the frame before its small one), never the
// next card's; a pressed portrait its own lit frame, never the next general's.
TEST_F(BattlePanelsTest, StateButtonsShowFourLooksAndReportEachNewButtonOnce) {
  const ButtonRecord card = MakeButton(100, 100, 10, BUTTON_CARD, 0, 0);
  const ButtonRecord portrait = MakeButton(200, 100, 20, BUTTON_PORTRAIT, 0, 0);
  const ButtonRecord other = MakeButton(300, 100, 30, 1, 2, 100);
  struct Row {
    const ButtonRecord* b;
    int interactive, selected, glow;
    int x, y, left;
    int frame;  // the frame whose colour the button shows (-1: tinted, -2: nothing)
  } rows[] = {
      {&card, 0, 0, 0, 0, 0, 0, 10},      {&card, 0, 1, 0, 0, 0, 0, 9},       {&card, 1, 0, 0, 0, 0, 0, 10},
      {&card, 1, 0, 0, 105, 105, 0, 9},   {&card, 1, 0, 0, 105, 105, 1, 9},   {&portrait, 0, 0, 0, 0, 0, 0, 20},
      {&portrait, 0, 0, 1, 0, 0, 0, -1},  {&portrait, 1, 0, 0, 205, 105, 0, 21}, {&portrait, 1, 0, 0, 205, 105, 1, 21},
      {&other, 1, 0, 0, 305, 105, 0, -2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.b->x + r.frame);
    BackSurface.clear();
    PointAt(r.x, r.y, r.left);
    DrawStateButton(&set_, r.b, r.interactive, r.selected, r.glow);
    const uint16_t p = Pixel(r.b->x + 8, r.b->y + 8);
    if (r.frame >= 0) { EXPECT_EQ(p, Drawn(r.frame)); }
    if (r.frame == -1) { EXPECT_NE(p, Drawn(20)); }
    if (r.frame == -2) { EXPECT_EQ(p, 0); }
  }
  EXPECT_EQ(DrawStateButton(&set_, &other, 1, 0, 0), 0);

  ResetStateButtons();
  PointAt(105, 105, 0);
  EXPECT_EQ(DrawStateButton(&set_, &card, 1, 0, 0), 1);      // the pointer comes over the card
  EXPECT_EQ(DrawStateButton(&set_, &card, 1, 0, 0), 0);      // and stays
  PointAt(105, 105, 1);
  EXPECT_EQ(DrawStateButton(&set_, &card, 1, 0, 0), 0);      // a press on the card reported already
  PointAt(205, 105, 1);
  EXPECT_EQ(DrawStateButton(&set_, &portrait, 1, 0, 0), 1);  // a press begins on another button
  EXPECT_EQ(DrawStateButton(&set_, &card, 1, 0, 0), 0);      // the pointer is not over the card
  PointAt(105, 105, 0);
  EXPECT_EQ(DrawStateButton(&set_, &card, 1, 0, 0), 1);      // back to the card: another than the last
  EXPECT_EQ(DrawStateButton(&set_, &card, 0, 0, 0), 0);      // never while not interactive
}

TEST_F(BattlePanelsTest, PopupsBounceApartAndHideAfterSettling) {
  DamagePopupList list(&set_);
  // A value of 0 has no sign frame; a loss has the minus after its digits.
  list.SpawnDamageNumber(0, 100, 300, 0, -5, 0, 30, 0);
  list.SpawnDamageNumber(-7, 300, 300, 0, -5, 0, 30, 0);
  list.Spawn(12, 500, 200, POPUP_WALL_BONUS);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(2).first_frame, 48);
  EXPECT_EQ(list.at(2).point.ground_, 200 - 20);
  EXPECT_EQ(list.at(0).point.damping_, 0.25f);
  list.TickDamageNumbers();
  EXPECT_EQ(Pixel(130 + 8, 300 + 4), Drawn(0));
  EXPECT_EQ(Pixel(130 - 10 + 8, 300 + 4), 0);        // nothing where a sign would be
  EXPECT_EQ(Pixel(330 + 8, 300 + 4), Drawn(7));
  EXPECT_EQ(Pixel(330 - 10 + 8, 300 + 4), Drawn(11));  // the minus
  // Each settles on its own ground; they all vanish, and the list keeps them.
  const uint32_t start = GameClock();
  while (list.ActiveCount() > 0 && GameClock() - start < 20000) {
    BackSurface.clear();
    ClearDirtyRects();
    list.TickDamageNumbers();
    plat::sleep_ms(1);
  }
  EXPECT_EQ(list.ActiveCount(), 0);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0).point.y_, 300);
  EXPECT_EQ(list.at(2).point.y_, 180);
}

// A battle's tick lasts longer the slower the message speed the player chose (popup time 300 + 500 x
// speed): the fastest keeps the tick's own length, the default is twice it, and a popup time outside
// the menu's range (a test's own) is held to the range's ends.
TEST(BattlePace, FollowsTheMessageSpeed) {
  const int32_t saved = PopupDelay;
  const struct {
    int32_t popup;
    uint32_t tick, paced;
  } cases[] = {{300, 70, 70}, {1800, 70, 140}, {1800, 40, 80}, {2800, 70, 186}, {50, 70, 70}, {9000, 40, 106}};
  for (const auto& c : cases) {
    PopupDelay = c.popup;
    EXPECT_EQ(BattlePaceMs(c.tick), c.paced) << "popup " << c.popup << " tick " << c.tick;
  }
  uint32_t last = 0;
  for (int speed = 0; speed <= 5; ++speed) {
    PopupDelay = 300 + 500 * speed;
    EXPECT_GT(BattlePaceMs(70), last) << "speed " << speed;
    last = BattlePaceMs(70);
  }
  PopupDelay = saved;
}

}  // namespace
