// The window, the display mode and the back buffer through the base library's calls.
#include <gtest/gtest.h>

#include "a_lib/a_graph.h"
#include "a_lib/a_util.h"
#include "a_lib/a_wingdi.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// Creates an 800 x 600 headless window for each test and checks the back buffer, its painting and
// the display mode against it. A surface from a_create_dib_surface draws into the dc's memory
// without owning it, paint brings that memory to the window image, and a_free_dib_surface must
// clear the surface's pointers and release the blocks. The window has to be destroyed after each
// test, since a second one is refused while it lives.
class AWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    window_ = a_create_window(0, 0, 800, 600, nullptr, "\xA4\xA4", A_WS_POPUP, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { plat::destroy_window(window_); }
  A_HWND window_ = nullptr;
};

TEST_F(AWindowTest, BackBufferIsTopDownMemoryThatPaintsToTheWindow) {
  A_MEM_COUNTERS before = a_mem_counters();
  A_SURFACE back;
  A_DIB_DC* dc = a_create_dib_surface(window_, &back, 800, 600, 16);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(back.pixels, dc->bits);
  EXPECT_EQ(back.owns_pixels, 0);
  EXPECT_EQ(back.stride, 1600);
  EXPECT_EQ(back.row(1), back.pixels + 1600);
  // Columns 10 to 14 of row 0 are filled, so pixel 12 lies inside and pixel 9, checked after
  // painting, just outside.
  back.fill_rect(10, 0, 5, 1, 0x7C00);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(dc->bits)[12], 0x7C00);  // row 0 is the top row

  plat::invalidate_all(window_);
  plat::paint(window_, reinterpret_cast<uint16_t*>(dc->bits), dc->stride, 800, 600);
  auto img = plat::window_image();
  EXPECT_EQ(img[12], 0x7C00);
  EXPECT_EQ(img[9], 0);

  a_free_dib_surface(dc, &back);
  EXPECT_EQ(back.pixels, nullptr);
  EXPECT_EQ(back.rows, nullptr);
  EXPECT_EQ(a_mem_counters().live_block_count, before.live_block_count);
}

TEST_F(AWindowTest, OddSizesAndRefusals) {
  A_SURFACE s;
  A_DIB_DC* dc = a_create_dib_surface(window_, &s, 3, 2, 24);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->stride, 12);  // rows padded to 4 bytes
  a_free_dib_surface(dc, &s);
  EXPECT_EQ(a_create_dib_surface(window_, &s, 800, 600, 12), nullptr);
  EXPECT_EQ(a_create_dib_surface(window_, &s, 0, 600, 16), nullptr);
  EXPECT_EQ(s.pixels, nullptr);
}

TEST_F(AWindowTest, DisplayModeOfTheWindowsSizeOnly) {
  // The window is 800 x 600, so 640 x 480 is refused and no mode is left set.
  EXPECT_EQ(a_set_display_mode(640, 480, 16), 0);
  EXPECT_FALSE(plat::display_mode_set());
  EXPECT_EQ(a_set_display_mode(800, 600, 16), 1);
  a_restore_display_mode();
  EXPECT_FALSE(plat::display_mode_set());
  EXPECT_EQ(a_create_window(0, 0, 800, 600, nullptr, "x", A_WS_POPUP, nullptr), nullptr) << "one window only";
}

}  // namespace
