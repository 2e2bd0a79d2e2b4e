// Scroll bars by mouse, wheel and keys with their repeat delays on the virtual clock, hover tips,
// and the numeric helpers.
#include <algorithm>
#include <vector>

#include "foundation/input_poll.h"
#include "foundation/ui_utility.h"
#include "screen_fixture.h"

namespace {

using screentest::MemorySet;
using screentest::ScreenTest;

constexpr int kArrow = 12, kThumb = 13;

std::vector<screentest::FrameSpec> scroll_frames() {
  // Fourteen frames exist so that indexes 12 and 13 are valid. The other twelve are 1 by 1
  // fillers.
  std::vector<screentest::FrameSpec> specs(14, {1, 1, 0, 0, 1});
  specs[kArrow] = {14, 14, 0, 0, 2};
  specs[kThumb] = {14, 10, 0, 0, 3};
  return specs;
}

// The thumb's top moves between 263 and 500, which gives 237 pixels of travel. The arrows sit
// outside that: the up arrow starts at 249, 14 above the track, and the down arrow at 514, where
// the track box ends. A cursor at (770, 520) is therefore on the down arrow, and one at (770, 381)
// is on the track.
ScrollBarState typical_bar(int items) {
  ScrollBarState b;
  b.barX = 766;
  b.trackTop = 263;
  b.trackBottom = 500;
  b.thumbY = 263;
  b.itemCount = items;
  b.visibleCount = 10;
  b.step = 1;
  b.repeatDelay = 300;
  b.repeatInterval = 50;
  b.arrowX = 766;
  b.upArrowY = 249;
  b.downArrowY = 514;
  b.arrowFrame = kArrow;
  b.trackBox[0] = 766;
  b.trackBox[1] = 263;
  b.trackBox[2] = 780;
  b.trackBox[3] = 514;
  b.arrowKeysEnabled = 1;
  return b;
}

class ScrollTest : public ScreenTest {
 protected:
  ScrollTest() : set_(scroll_frames()) {}
  // One frame of a list screen: poll, scroll, end a released press.
  int frame() {
    PollInput();
    int moved = UiUtility.ScrollByMouse(set_.set(), &dragging_, kThumb, &bar_);
    // This comes after the scroll call, which has to see the released state (2) to count an arrow
    // click. Ending the press here keeps the next frame from counting the same release again.
    if (InputState.LeftButton == 2) EndPress();
    return moved;
  }
  int key_frame() {
    PollInput();
    return UiUtility.ScrollByKeys(&key_held_, &bar_);
  }
  MemorySet set_;
  // The bar, the drag flag and the held-key flag live here because the scroll calls take them by
  // pointer and carry them from one frame to the next.
  ScrollBarState bar_ = typical_bar(30);
  int dragging_ = 0;
  int key_held_ = 0;
};

// With 30 items the 237 pixels stand for 29 steps. Item 14 gives 263 + 14 * 237 / 29 = 377 after
// dropping the fraction, and back again a thumb at 381 gives 118 * 29 / 237 = 14.4, so item 14.
TEST_F(ScrollTest, ThumbAndFirstItemFollowEachOther) {
  const int rows[][2] = {{0, 263}, {29, 500}, {14, 377}};
  for (const auto& r : rows) {
    bar_.firstVisible = r[0];
    UiUtility.ScrollThumbFromFirst(&bar_);
    EXPECT_EQ(bar_.thumbY, r[1]) << r[0];
  }
  bar_.thumbY = 381;
  UiUtility.ScrollFirstFromThumb(&bar_);
  EXPECT_EQ(bar_.firstVisible, 14);
}

// The thumb starts at 263, so a press at 381 misses it and lands on the bare track. The thumb's
// top moves to the cursor's height, but the drag flag stays 0, so the later move to 450 with the
// button still down changes nothing.
TEST_F(ScrollTest, ClickingTheTrackJumpsThere) {
  plat::input_mouse_move(770, 381);
  plat::input_mouse_button(0, true);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(bar_.thumbY, 381);
  EXPECT_EQ(bar_.firstVisible, 14);
  EXPECT_EQ(dragging_, 0);
  plat::input_mouse_move(770, 450);
  EXPECT_EQ(frame(), 0) << "a track press does not drag";
  EXPECT_EQ(bar_.firstVisible, 14);
}

TEST_F(ScrollTest, DraggingTheThumb) {
  plat::input_mouse_move(770, 265);
  plat::input_mouse_button(0, true);
  frame();
  EXPECT_EQ(dragging_, 1);
  plat::input_mouse_move(770, 400);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(bar_.thumbY, 400);
  // 137 of the 237 pixels over 29 steps is 16.8, and item 17 is expected.
  EXPECT_EQ(bar_.firstVisible, 17);
  plat::input_mouse_move(770, 505);  // below the track's end: the thumb stays
  EXPECT_EQ(frame(), 0);
  plat::input_mouse_button(0, false);
  frame();
  EXPECT_EQ(dragging_, 0);
}

// The press itself does not scroll. The wait must be exceeded, not just reached: with frames 10 ms
// apart, a delay of 300 gives the first step at 310, and an interval of 50 gives the next ones at
// 370 and 430. The release comes at 470, only 40 ms after the last step, so the fourth step is the
// click and not another repeat.
TEST_F(ScrollTest, HeldArrowWaitsThenRepeatsAndStepsOnceMoreOnRelease) {
  plat::input_mouse_move(770, 520);
  plat::input_mouse_button(0, true);
  std::vector<int> step_times;
  for (int t = 0; t <= 460; t += 10) {
    if (frame()) step_times.push_back(t);
    plat::advance_virtual(10);
  }
  EXPECT_EQ(step_times, (std::vector<int>{310, 370, 430}));
  plat::input_mouse_button(0, false);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(bar_.firstVisible, 4);
  EXPECT_EQ(bar_.arrowHeld, 0);
  EXPECT_EQ(frame(), 0);
}

TEST_F(ScrollTest, LeavingTheArrowStopsTheRepeat) {
  plat::input_mouse_move(770, 520);
  plat::input_mouse_button(0, true);
  frame();
  plat::input_mouse_move(700, 520);
  // Fifty frames of 10 ms make 500 ms, well past the 300 ms delay, so a repeat still running would
  // show up here.
  for (int i = 0; i < 50; ++i) {
    plat::advance_virtual(10);
    EXPECT_EQ(frame(), 0);
  }
  plat::input_mouse_button(0, false);
  EXPECT_EQ(frame(), 0) << "released off the arrow: no click";
  EXPECT_EQ(bar_.firstVisible, 0);
}

TEST_F(ScrollTest, WheelStepsByNotch) {
  move_and_poll(400, 300);  // its move message is taken first
  plat::input_wheel(-1);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(bar_.firstVisible, 1);
  plat::input_wheel(1);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(bar_.firstVisible, 0);
  plat::input_wheel(1);
  EXPECT_EQ(frame(), 0) << "already at the top";
}

// Eight items fit in ten visible rows, so each way of going down must report no movement: the held
// arrow, its release, the wheel and the keys. The loops run for 600 and 500 ms to get past the
// repeat delay as well.
TEST_F(ScrollTest, ShortListNeverScrollsDown) {
  bar_ = typical_bar(8);
  plat::input_mouse_move(770, 520);
  plat::input_mouse_button(0, true);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(frame(), 0);
    plat::advance_virtual(10);
  }
  plat::input_mouse_button(0, false);
  EXPECT_EQ(frame(), 0);
  plat::input_wheel(-1);
  EXPECT_EQ(frame(), 0);
  for (int k : {plat::key::PageDown, plat::key::End, plat::key::Down}) {
    plat::input_key(k, true);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(key_frame(), 0);
      plat::advance_virtual(10);
    }
    plat::input_key(k, false);
    // The release needs a frame of its own, or the next key in the list would count as held on and
    // prove nothing.
    key_frame();
  }
  EXPECT_EQ(bar_.firstVisible, 0);
  EXPECT_EQ(bar_.thumbY, 263);
  EXPECT_EQ(UiUtility.CanScrollDown(&bar_), 0);
}

// Five frames with the key down still move only one page of 10. Three presses would reach 30, but
// the limit is the last item's index, 29, so the last item can become the top row.
TEST_F(ScrollTest, PageKeysMoveOnePagePerPress) {
  plat::input_key(plat::key::PageDown, true);
  for (int i = 0; i < 5; ++i) key_frame();
  EXPECT_EQ(bar_.firstVisible, 10);
  plat::input_key(plat::key::PageDown, false);
  key_frame();
  plat::input_key(plat::key::PageDown, true);
  key_frame();
  plat::input_key(plat::key::PageDown, false);
  key_frame();
  plat::input_key(plat::key::PageDown, true);
  key_frame();
  EXPECT_EQ(bar_.firstVisible, 29) << "the last page stops at the last item";
  plat::input_key(plat::key::PageDown, false);
  key_frame();
  plat::input_key(plat::key::Home, true);
  EXPECT_EQ(key_frame(), 1);
  EXPECT_EQ(bar_.firstVisible, 0);
  EXPECT_EQ(bar_.thumbY, 263);
  plat::input_key(plat::key::Home, false);
  // Home goes up and End goes down with no frame between them, so the held flag is never cleared
  // and End is ignored until a frame has seen no key down.
  plat::input_key(plat::key::End, true);
  key_frame();
  EXPECT_EQ(bar_.firstVisible, 0) << "a key held on from the last frame does nothing new";
  plat::input_key(plat::key::End, false);
  key_frame();
  plat::input_key(plat::key::End, true);
  key_frame();
  EXPECT_EQ(bar_.firstVisible, 29);
  EXPECT_EQ(bar_.thumbY, 500);
}

// Unlike the mouse arrow, a key steps on its first frame. After that the timing is the same: more
// than 300 ms, then more than 50 ms between steps. The three steps leave the list at item 3, where
// the disabled Up key must not move it.
TEST_F(ScrollTest, ArrowKeysStepAtOnceThenRepeatAfterTheDelay) {
  plat::input_key(plat::key::Down, true);
  std::vector<int> step_times;
  for (int t = 0; t <= 400; t += 10) {
    if (key_frame()) step_times.push_back(t);
    plat::advance_virtual(10);
  }
  EXPECT_EQ(step_times, (std::vector<int>{0, 310, 370}));
  plat::input_key(plat::key::Down, false);
  key_frame();
  EXPECT_EQ(key_held_, 0);
  bar_.arrowKeysEnabled = 0;
  plat::input_key(plat::key::Up, true);
  EXPECT_EQ(key_frame(), 0);
  EXPECT_EQ(bar_.firstVisible, 3);
}

// These are the sizes at which the conversions could divide by zero: no items, a single item (zero
// steps between first and last) and a track whose ends meet.
TEST_F(ScrollTest, EmptyListStaysAtItsTop) {
  bar_ = typical_bar(0);
  bar_.thumbY = 400;
  UiUtility.ScrollFirstFromThumb(&bar_);
  EXPECT_EQ(bar_.firstVisible, 0);
  UiUtility.ScrollThumbFromFirst(&bar_);
  EXPECT_EQ(bar_.thumbY, 263);
  bar_ = typical_bar(1);
  bar_.visibleCount = 0;
  bar_.firstVisible = 0;
  UiUtility.ScrollThumbFromFirst(&bar_);  // one item, no visible row: no division by zero
  EXPECT_EQ(bar_.thumbY, 263);
  bar_.trackBottom = bar_.trackTop;
  UiUtility.ScrollFirstFromThumb(&bar_);
  EXPECT_EQ(bar_.firstVisible, 0);
}

// ---- Hover tips --------------------------------------------------------------------------------

int g_item_under_cursor = -1;
// A nonzero result means that an item is under the cursor. The callback is a plain function
// pointer and cannot carry test state, so the item comes from a global.
int32_t hover_callback(HoverTip* tip) {
  tip->item = g_item_under_cursor;
  tip->cardX = 10;
  return g_item_under_cursor >= 0;
}

class HoverTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    UiUtility.hoverCallback = hover_callback;
    g_item_under_cursor = -1;
  }
  void TearDown() override {
    // UiUtility outlives the test, so the callback is taken out again before later tests use it.
    UiUtility.hoverCallback = nullptr;
    ScreenTest::TearDown();
  }
};

TEST_F(HoverTest, CardShowsOnceTheDelayHasPassedAndGoesWithTheItem) {
  HoverTip tip;
  UiUtility.ResetHoverTip(&tip, 500);
  UiUtility.UpdateHoverTip(&tip);
  EXPECT_EQ(tip.state, 0);
  g_item_under_cursor = 4;
  struct Step {
    uint32_t advance;
    int state;
  };
  // The waits add up to 0, 250, 500, 501 and 1501 ms. At exactly 500 the tip is still waiting
  // (state 1), and the card shows (state 2) only once the delay is exceeded.
  const Step steps[] = {{0, 1}, {250, 1}, {250, 1}, {1, 2}, {1000, 2}};
  for (const auto& s : steps) {
    plat::advance_virtual(s.advance);
    UiUtility.UpdateHoverTip(&tip);
    EXPECT_EQ(tip.state, s.state) << s.advance;
  }
  EXPECT_EQ(tip.item, 4);
  g_item_under_cursor = -1;
  UiUtility.UpdateHoverTip(&tip);
  EXPECT_EQ(tip.state, 0);
  EXPECT_EQ(tip.item, -1);
  g_item_under_cursor = 2;
  UiUtility.UpdateHoverTip(&tip);
  EXPECT_EQ(tip.state, 1) << "the wait starts again";
}

// ---- Numeric helpers ---------------------------------------------------------------------------

TEST(UiNumbers, ScaleClampedAndFloorLog2) {
  // Each row is value, maximum, size and expected result. A maximum of 0 gives the full size
  // instead of a division. In the last row the product is 4,000,000,000,000, which does not fit in
  // 32 bits, so it needs a wider type.
  const int scale[][4] = {{-5, 100, 200, 0}, {50, 100, 200, 100}, {150, 100, 200, 200}, {0, 0, 7, 7},
                          {2000000, 3000000, 2000000, 1333333}};
  for (const auto& r : scale) EXPECT_EQ(UiUtility.ScaleClamped(r[0], r[1], r[2]), r[3]) << r[0];
  const uint32_t logs[][2] = {{0, 0}, {1, 0}, {2, 1}, {8, 3}, {9, 3}, {0xFFFFFFFFu, 31}};
  for (const auto& r : logs) EXPECT_EQ(UiUtility.FloorLog2(r[0]), static_cast<int32_t>(r[1])) << r[0];
}

// Sorting the result back to 0..49 shows that no value was lost or doubled. A random order leaves
// about one value in its place on average, so fewer than 10 is a loose bound, and the fixed seed
// makes the outcome repeatable.
TEST(UiNumbers, ShuffleKeepsTheValues) {
  SeedRandom(7);
  std::vector<int32_t> v(50);
  for (int i = 0; i < 50; ++i) v[i] = i;
  UiUtility.Shuffle(v.data(), 50);
  std::vector<int32_t> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[i], i);
  int in_place = 0;
  for (int i = 0; i < 50; ++i) in_place += v[i] == i;
  EXPECT_LT(in_place, 10);
  int32_t a = 1, b = 2;
  UiUtility.SwapInts(&a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

}  // namespace
