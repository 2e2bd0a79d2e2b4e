// Picture animations on the virtual clock: which frame is shown at each tick, the end, the
// trigger and the numbers drawn from digit frames.
#include <gtest/gtest.h>

#include <vector>

#include "a_lib/a_pic.h"
#include "foundation/anim_frames.h"
#include "foundation/anim_motion.h"
#include "foundation/game_clock.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "popup_fixture.h"

namespace {

class AnimFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = popuptest::MakeGameDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Frame i is (10 + i) pixels wide, so the width tells which frame a holder has.
    std::vector<popuptest::FrameSpec> frames;
    for (int i = 0; i < 12; ++i) frames.push_back({10 + i, 4, 0x7C00});
    popuptest::WriteSet(dir_ + "/anim", frames);
    // Digits 0-9 are 4 wide + their value, plus 30, minus 31 wide.
    std::vector<popuptest::FrameSpec> digits;
    for (int i = 0; i < 10; ++i) digits.push_back({4 + i, 6, 0x7FFF});
    digits.push_back({30, 6, 0x03E0});
    digits.push_back({31, 6, 0x001F});
    popuptest::WriteSet(dir_ + "/digits", digits);
    ResetPopupLinks();
    FullRedraw = 0;
    ClearDirtyRects();
  }
  int Shown(const PictureSet& set) { return set.frames ? set.frames[0].width - 10 : -1; }
  std::string dir_;
};

std::vector<int> g_sounds;
int32_t RecordSound(SoundManagerType*, int32_t effect, int32_t) {
  g_sounds.push_back(effect);
  return 1;
}

TEST_F(AnimFrames, FrameAnimationShowsZeroTwiceThenFinishesOnce) {
  g_sounds.clear();
  PopupLinks.playSoundEffect = RecordSound;
  PictureSet holder;
  FrameAnimation a;
  ASSERT_EQ(a.StartFrameAnim(nullptr, "anim", 3, nullptr, 9, 7, 8, 1, 2), 0);
  ASSERT_EQ(a.StartFrameAnim(&holder, "anim", 3, nullptr, 9, 7, 8, 1, 2), 1);
  int total = 100;
  a.RestartFrameAnim(&total, 5);
  std::vector<int> shown{Shown(holder)};
  for (int i = 0; i < 8; ++i) {
    plat::advance_virtual(60);
    a.TickFrameAnim(50);
    if (!a.finished) shown.push_back(Shown(holder));
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2}));
  EXPECT_TRUE(a.finished);
  EXPECT_EQ(total, 105);  // added once
  // First-frame cue at frame 0, the range cue on frames 1 and 2, the end cue once.
  EXPECT_EQ(g_sounds, (std::vector<int>{7, 8, 8, 9}));
  a.FreeFrameAnim();
  EXPECT_EQ(holder.frames, nullptr);
}

TEST_F(AnimFrames, FrameAnimationWaitsForMoreThanTheInterval) {
  PictureSet holder;
  FrameAnimation a;
  a.StartFrameAnim(&holder, "anim", 3, nullptr, -1, -1, -1, -1, -1);
  a.TickFrameAnim(100000);
  EXPECT_EQ(a.current, 0);
  plat::advance_virtual(100001);
  a.TickFrameAnim(100000);
  EXPECT_EQ(a.current, 1);
  a.FreeFrameAnim();
}

TEST_F(AnimFrames, SpriteAnimationStepsAndTriggers) {
  struct Case {
    int first, last, trigger;
    std::vector<int> frames;  // frame held after each tick
    int trigger_tick;         // tick at which the amount was added
  } cases[] = {
      {2, 5, -1, {3, 4, 5, 5}, 2},  // trigger -1 is the last frame
      {2, 5, 2, {3, 4, 5, 5}, 0},   // trigger on the first frame fires on the first tick
      {4, 0, 6, {5, 6, 7, 8}, 1},   // last 0: the file's last frame
  };
  for (const Case& c : cases) {
    PictureSet holder;
    SpriteAnimation s;
    ASSERT_EQ(s.StartSpriteAnim(&holder, "anim", 0, c.first, c.last, c.trigger, 0), 1);
    EXPECT_EQ(Shown(holder), c.first);
    int total = 0;
    s.RestartSpriteAnim(&total, 1, c.first, c.last == 0 ? 11 : c.last);
    int fired_at = -1;
    for (int i = 0; i < static_cast<int>(c.frames.size()); ++i) {
      if (i == 0 && c.trigger == c.first) {
        s.TickSpriteAnim(1000000);  // no step yet: the trigger still fires
        if (total && fired_at < 0) fired_at = 0;
      }
      plat::advance_virtual(60);
      s.TickSpriteAnim(50);
      EXPECT_EQ(Shown(holder), c.frames[i]) << "first " << c.first << " tick " << i;
      if (total && fired_at < 0) fired_at = i;
    }
    EXPECT_EQ(total, 1) << "first " << c.first;
    EXPECT_EQ(fired_at, c.trigger_tick) << "first " << c.first;
  }
}

TEST_F(AnimFrames, SpriteAnimationFinishesKeepingItsLastFrame) {
  PictureSet holder;
  SpriteAnimation s;
  s.StartSpriteAnim(&holder, "anim", 0, 0, 2, -1, 1);
  for (int i = 0; i < 5; ++i) {
    plat::advance_virtual(60);
    s.TickSpriteAnimOverlay(50);
  }
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(Shown(holder), 2);
  ASSERT_NE(s.overlay_holder, nullptr);
  // The overlay took the frame before each step's frame; the closing reload leaves it there.
  EXPECT_EQ(Shown(*s.overlay_holder), 0);
}

TEST_F(AnimFrames, LoopAnimationCyclesItsPreloadedFrames) {
  PictureSet holder;
  SpriteAnimation s;
  s.StartLoopAnim(&holder, "anim", 0, 3, 1, 8, -1, 0);
  EXPECT_EQ(holder.count, 3);
  std::vector<int> cycle;
  for (int i = 0; i < 8; ++i) {
    plat::advance_virtual(60);
    s.TickLoopAnim(50);
    cycle.push_back(s.cycle_index);
  }
  EXPECT_EQ(cycle, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 1}));
  EXPECT_TRUE(s.finished);
}

TEST_F(AnimFrames, FadeRisesToItsTarget) {
  PictureSet holder;
  SpriteAnimation s;
  s.StartSpriteAnim(&holder, "anim", 0, 0, 10, -1, 0);
  s.SetAnimFade(0, 400, 4);  // target capped at 255: steps of 63
  for (int i = 0; i < 6; ++i) {
    plat::advance_virtual(60);
    s.TickFadeAnim(50);
  }
  EXPECT_EQ(s.fade_level, 255);
  s.SetAnimFade(10, 100, 0);  // no fade frames: no division, the whole step at once
  EXPECT_EQ(s.fade_step, 100);
}

// The boxes registered for the next frame tell where the digits were drawn.
std::vector<DirtyRect> Marked() {
  return std::vector<DirtyRect>(PendingDirtyRects.rects, PendingDirtyRects.rects + PendingDirtyRects.count);
}

TEST_F(AnimFrames, FloatingNumberRisesAndHides) {
  PictureSet digits;
  LoadPictureSet(&digits, "digits", -1, 0);
  FloatingNumber f;
  f.SetupFloatingNumber(&digits, 0, 0, 1);
  f.StartFloatingNumber(300, 200);
  f.SetMoveTarget(300, 190, 5);
  int ticks = 0;
  while (f.active_ && ticks < 100) {
    ClearDirtyRects();
    plat::advance_virtual(20);
    f.TickFloatingNumber(10, 40, 1, 0);
    ++ticks;
  }
  EXPECT_EQ(f.pos_y_, 190);
  EXPECT_EQ(ticks, 5);
  // Value 0 with the sign flag: the digit and the plus frame one step to the left.
  auto boxes = Marked();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].x2 - boxes[0].x1, 4);   // digit 0
  EXPECT_EQ(boxes[1].x1, 260);
  EXPECT_EQ(boxes[1].x2 - boxes[1].x1, 30);  // plus
  FreePictureSet(&digits);
}

TEST_F(AnimFrames, BouncingNumberSettlesHoldsAndHides) {
  PictureSet digits;
  LoadPictureSet(&digits, "digits", -1, 0);
  BouncingNumber b;
  b.point.InitBounce(400, 250, 300);
  b.SetupBouncingNumber(&digits, 0, 0, 1, 0);
  b.StartBouncingNumber(400, 250);
  b.point.SetBounceVelocity(0, -10);
  int ticks = 0;
  uint32_t settled_at = 0;
  while (b.active && ticks < 2000) {
    ClearDirtyRects();
    plat::advance_virtual(20);
    b.TickBouncingNumber(10, 10, 1, 500);
    if (b.settled && !settled_at) {
      settled_at = GameClock();
      EXPECT_EQ(b.point.y_, 300);
      EXPECT_EQ(PendingDirtyRects.count, 1);  // value 0: no sign
    }
    ++ticks;
  }
  ASSERT_NE(settled_at, 0u);
  EXPECT_FALSE(b.active);
  EXPECT_GE(GameClock() - settled_at, 480u);  // stayed visible for the hold time
  EXPECT_LT(GameClock() - settled_at, 600u);
  FreePictureSet(&digits);
}

}  // namespace
