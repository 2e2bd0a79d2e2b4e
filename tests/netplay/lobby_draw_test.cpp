// The lobby's digit pictures: which frame each character or digit draws and where, from a set whose
// frames are one pixel of a colour that names the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "netplay/lobby/lobby_utils.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// Frame i is one opaque pixel whose red is 8 i and blue 255; frames listed in `empty` are empty.
void WriteSet(const std::string& base, int frames, const std::vector<int>& empty = {}) {
  picset::PicsetWriter w(0, 32);
  for (int i = 0; i < frames; ++i) {
    if (std::find(empty.begin(), empty.end(), i) != empty.end()) {
      w.add_empty();
      continue;
    }
    A_SURFACE px;
    px.create(1, 1, 32);
    uint8_t* p = px.rows[0];
    p[0] = 255, p[1] = 0, p[2] = uint8_t(8 * (i % 32)), p[3] = 255;
    ASSERT_TRUE(w.add(px)) << w.error();
  }
  ASSERT_TRUE(w.write(base)) << w.error();
}

// The frame drawn at (x, y) of a 16-bit surface, -1 for none (the surface starts black).
int FrameAt(const A_SURFACE& s, int x, int y) {
  uint16_t v;
  std::memcpy(&v, s.rows[y] + x * 2, 2);
  if (v == 0) return -1;
  return (v >> 10) & 31;
}

class LobbyDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = lrtest::scratch_dir("lobby_draw");
    WriteSet(dir + "/digits", 12);
    WriteSet(dir + "/button", 100);
    ASSERT_EQ(digits_.load_pic((dir + "/digits").c_str()), 1);
    ASSERT_EQ(button_.load_pic((dir + "/button").c_str()), 1);
    surface_.create(64, 16, 16);
    surface_.clear();
  }
  // The frames along row y from x = 0 in steps of `step`, as many as `n`.
  std::vector<int> FramesAlong(int y, int step, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(FrameAt(surface_, i * step, y));
    return out;
  }
  A_PIC digits_, button_;
  A_SURFACE surface_;
};

}  // namespace

TEST_F(LobbyDraw, NumberPictures) {
  struct Row {
    int32_t value;
    int32_t sign;
    std::vector<int> frames;
  };
  const std::vector<Row> rows = {
      {-7, 1, {11, 7, -1}},          // the minus frame, then the digit
      {305, 1, {10, 3, 0, 5, -1}},   // the plus frame for a value of 0 or more
      {0, 0, {0, -1}},
      {42, 0, {4, 2, -1}},
      {INT_MIN, 0, {2, 1, 4, 7, 4, 8, 3, 6, 4, 8, -1}},
  };
  for (const Row& r : rows) {
    surface_.clear();
    DrawNumberPictures(&surface_, &digits_, r.value, 0, 3, 0, 4, r.sign);
    EXPECT_EQ(FramesAlong(3, 4, static_cast<int>(r.frames.size())), r.frames) << r.value;
  }
}

TEST_F(LobbyDraw, DigitPicturesAndDigitStrings) {
  // "1".."9" are frames 0-8, "0" frame 9, "." frame 10; others keep their place empty.
  DrawDigitPictures(&surface_, &digits_, "10.5x9", 0, 1, 3, 0);
  EXPECT_EQ(FramesAlong(1, 3, 7), (std::vector<int>{0, 9, 10, 4, -1, 8, -1}));
  // Digit strings: digit d is frame first + d; the dot comes from the button set, 5 pixels lower.
  surface_.clear();
  SetLobbyButtonPictures(&button_);
  DrawDigitStringPictures(&surface_, &digits_, "3.2", 0, 2, 1, 5);
  EXPECT_EQ(FrameAt(surface_, 0, 2), 4);
  EXPECT_EQ(FrameAt(surface_, 5, 2), -1);
  EXPECT_EQ(FrameAt(surface_, 5, 7), 99 % 32);
  EXPECT_EQ(FrameAt(surface_, 10, 2), 3);
  // Without the button set the dot is left out; frames past the set draw nothing.
  surface_.clear();
  SetLobbyButtonPictures(nullptr);
  DrawDigitStringPictures(&surface_, &digits_, ".9", 0, 2, 5, 5);
  EXPECT_EQ(FrameAt(surface_, 0, 7), -1);
  EXPECT_EQ(FrameAt(surface_, 5, 2), -1);  // frame 14 does not exist
}
