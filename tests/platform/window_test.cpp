// The headless window: only invalidated rectangles reach the window image, at the next paint;
// the display mode stands for full-screen scaling and refuses what it cannot show.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// The fixture opens one 800 x 600 window per test and destroys it afterwards. The teardown matters
// because a second create_window returns null while a window exists, so a window left open would
// fail the next SetUp.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    window_ = plat::create_window("t", 800, 600, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { plat::destroy_window(window_); }
  plat::Window* window_ = nullptr;
};

int count_of(const std::vector<uint16_t>& img, uint16_t colour) {
  int n = 0;
  for (uint16_t p : img) n += p == colour;
  return n;
}

TEST_F(WindowTest, OnlyInvalidatedRectanglesTakeNewPixels) {
  std::vector<uint16_t> buffer(800 * 600, 0x001F);
  // A new window starts with no invalid area and an image of zeros, so this paint has to leave all
  // 480000 pixels at 0.
  plat::paint(window_, buffer.data(), 800 * 2, 800, 600);
  EXPECT_EQ(count_of(plat::window_image(), 0), 800 * 600) << "nothing was invalid";

  plat::invalidate_rect(window_, 10, 20, 30, 25);    // 20 x 5
  plat::invalidate_rect(window_, 20, 22, 40, 30);    // overlaps: 20 x 8, 10 x 3 shared
  plat::invalidate_rect(window_, 790, 590, 900, 700);  // clipped to 10 x 10
  plat::invalidate_rect(window_, 50, 50, 50, 60);    // empty
  plat::paint(window_, buffer.data(), 800 * 2, 800, 600);
  auto img = plat::window_image();
  // The union of the rectangles is counted, with the shared 10 x 3 pixels taken once: 100 + 160 -
  // 30 + 100 = 330. The empty rectangle adds nothing.
  EXPECT_EQ(count_of(img, 0x001F), 100 + 160 - 30 + 100);
  // Left and top edges belong to a rectangle, right and bottom edges do not: x 10 is painted and x
  // 9 is not, and (39, 29) is the last pixel of the one ending at 40, 30.
  EXPECT_EQ(img[22 * 800 + 10], 0x001F);
  EXPECT_EQ(img[22 * 800 + 9], 0);
  EXPECT_EQ(img[29 * 800 + 39], 0x001F);
  EXPECT_EQ(img[599 * 800 + 799], 0x001F);

  // The invalid set was used up by that paint.
  std::vector<uint16_t> other(800 * 600, 0x7FFF);
  // The second buffer has another colour, so a pixel that got through without being invalidated
  // would make the image differ from the copy in img.
  plat::paint(window_, other.data(), 800 * 2, 800, 600);
  EXPECT_EQ(plat::window_image(), img);
  plat::invalidate_all(window_);
  plat::paint(window_, other.data(), 800 * 2, 800, 600);
  EXPECT_EQ(count_of(plat::window_image(), 0x7FFF), 800 * 600);
}

TEST_F(WindowTest, ManyRectanglesStillReachTheImage) {
  std::vector<uint16_t> buffer(800 * 600, 0x03E0);
  // These are single pixels on rows 0, 10, 20 and 30; the last, i = 2999, is at x 599, y 30. Only
  // the requested pixels are checked, so merging rectangles into larger ones is allowed.
  for (int i = 0; i < 3000; ++i) plat::invalidate_rect(window_, i % 800, (i / 800) * 10, i % 800 + 1, (i / 800) * 10 + 1);
  plat::paint(window_, buffer.data(), 800 * 2, 800, 600);
  auto img = plat::window_image();
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(img[(i / 800) * 10 * 800 + i % 800], 0x03E0) << i;
}

TEST_F(WindowTest, DisplayModeRefusesWhatItCannotShow) {
  // Each refusal changes one thing from the accepted 800 x 600 x 16, first the size and then the
  // depth, and neither may leave a mode set.
  EXPECT_FALSE(plat::set_display_mode(1024, 768, 16));
  EXPECT_FALSE(plat::set_display_mode(800, 600, 12));
  EXPECT_FALSE(plat::display_mode_set());
  EXPECT_TRUE(plat::set_display_mode(800, 600, 16));
  EXPECT_TRUE(plat::display_mode_set());
  plat::restore_display_mode();
  EXPECT_FALSE(plat::display_mode_set());
}

// This stands outside the fixture because it needs to start with no window open.
TEST(WindowAlone, OneWindowAndNothingWithoutOne) {
  plat::set_backend(plat::Backend::Headless);
  EXPECT_EQ(plat::create_window("t", 0, 600, nullptr), nullptr);
  EXPECT_FALSE(plat::set_display_mode(800, 600, 16));
  plat::Window* w = plat::create_window("t", 800, 600, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(plat::create_window("t", 800, 600, nullptr), nullptr);
  plat::destroy_window(w);
  EXPECT_EQ(plat::main_window(), nullptr);
  EXPECT_TRUE(plat::window_image().empty());
  EXPECT_EQ(plat::dispatch_message(plat::Message{plat::MSG_CLOSE, 0, 0}), 0);
}

}  // namespace
