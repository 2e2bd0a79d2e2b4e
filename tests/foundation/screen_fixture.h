// A headless screen for the presenter, input and UI tests: the window, an 800 x 600 back buffer,
// a cleared input state on a clock that moves only when a test moves it, and picture sets made in
// memory (solid boxes of one colour each, so that a pixel tells which frame was drawn where).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "a_lib/a_pic.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace screentest {

struct FrameSpec {
  int16_t width, height, x_offset, y_offset;
  uint16_t colour;
};

// Frames kept in memory (not owned by the frames, so nothing is counted as a picture load).
class MemorySet {
 public:
  explicit MemorySet(const std::vector<FrameSpec>& specs)
      : frames_(new A_PIC_FRAME[specs.size()]), data_(specs.size()) {
    for (size_t i = 0; i < specs.size(); ++i) {
      const FrameSpec& s = specs[i];
      std::vector<uint8_t>& d = data_[i];
      for (int r = 0; r < s.height; ++r) {
        int16_t head[3] = {static_cast<int16_t>(r == 0 ? 0 : -s.width), static_cast<int16_t>(r == 0 ? 0 : 1),
                           s.width};
        const auto* hb = reinterpret_cast<const uint8_t*>(head);
        d.insert(d.end(), hb, hb + 6);
        for (int c = 0; c < s.width; ++c) {
          d.push_back(static_cast<uint8_t>(s.colour & 0xFF));
          d.push_back(static_cast<uint8_t>(s.colour >> 8));
        }
      }
      A_PIC_FRAME& f = frames_[i];
      f.x_offset = s.x_offset;
      f.y_offset = s.y_offset;
      f.width = s.width;
      f.height = s.height;
      f.bpp = 16;
      f.span_count = s.height;
      f.mode = 0;
      f.unpacked_size = static_cast<int32_t>(d.size());
      f.data = d.empty() ? nullptr : d.data();
      f.owned = 0;
    }
    set_.frames = frames_.get();
    set_.count = static_cast<int32_t>(specs.size());
  }
  const PictureSet* set() const { return &set_; }
  A_PIC_FRAME* frame(int i) { return &frames_[i]; }

 private:
  std::unique_ptr<A_PIC_FRAME[]> frames_;
  std::vector<std::vector<uint8_t>> data_;
  PictureSet set_;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_backend(plat::Backend::Headless);
    plat::set_virtual_step(0);
    plat::reset_input_state();
    plat::load_input_script_text("", ".", nullptr);
    window_ = plat::create_window("test", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(BackSurface.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16), 1);
    InputState = InputStateRecord();
    ResetInput();
    ClearDirtyRects();
    FullRedraw = 0;
    CursorVisible = 0;
    plat::advance_virtual(10000);  // clear of the first clock readings
  }
  void TearDown() override {
    // One whole paint without a cursor: the presenter forgets any cursor this test left shown, so
    // the next test's window starts with none.
    CursorVisible = 0;
    FullRedraw = 1;
    PresentFrame(nullptr, 0);
    FullRedraw = 0;
    BackSurface.free();
    CursorBackup.free();
    plat::destroy_window(window_);
    plat::reset_input_state();
    plat::set_virtual_step(1);
    plat::clear_message_boxes();
  }
  static uint16_t back_pixel(int x, int y) { return reinterpret_cast<const uint16_t*>(BackSurface.row(y))[x]; }
  static uint16_t window_pixel(int x, int y) { return plat::window_image()[static_cast<size_t>(y) * SCREEN_WIDTH + x]; }
  static void fill_back(uint16_t colour) {
    BackSurface.set_clip(nullptr);
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, colour);
  }
  // Cursor to (x, y) and one poll that sees it.
  static void move_and_poll(int x, int y) {
    plat::input_mouse_move(x, y);
    PollInput();
  }
  plat::Window* window_ = nullptr;
};

}  // namespace screentest
