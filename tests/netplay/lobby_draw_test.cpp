// The lobby's digit pictures (which frame each character or digit draws and where, from a set whose
// frames are one pixel of a colour that names the frame) and its aligned and vertical texts (with a
// font of solid blocks).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "a_lib/a_font.h"
#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_utils.h"
#include "platform/platform.h"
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

namespace {

constexpr uint16_t kInk = 0x0010, kShade = 0x7C00;

// A 16-pixel font of solid blocks: ASCII glyphs 7 x 14, the two Big5 glyphs A440 and A441 15 x 14.
void WriteBlockFont(const std::string& base) {
  picset::PicsetWriter w(0, 8, -1, false);
  auto block = [&](int width) {
    A_SURFACE g;
    g.create(width, 14, 8);
    g.fill_rect(0, 0, width, 14, 255);
    w.add(g, 0, 1);
  };
  for (int code = 0; code <= 0xA441; ++code) {
    if (code > 0x20 && code < 0x7F) block(7);
    else if (code >= 0xA440) block(15);
    else w.add_empty();
  }
  ASSERT_TRUE(w.write(base)) << w.error();
  const int32_t fts[2] = {16, 0};
  lrtest::write_file(base + ".fts", std::string(reinterpret_cast<const char*>(fts), sizeof fts));
}

class LobbyText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::set_backend(plat::Backend::Headless);
    const std::string dir = lrtest::scratch_dir("lobby_text");
    std::filesystem::create_directories(dir + "/font");
    WriteBlockFont(dir + "/font/BLOCK16");
    plat::set_data_dir(dir);
    plat::set_write_dir(dir);
  }
  void SetUp() override {
    ASSERT_EQ(Writer.LoadFont("font\\block16", &font_), 1);
    Writer.SetFont(&font_);
    surface_.create(200, 120, 16);
    surface_.clear();
  }
  void TearDown() override { Writer.FreeFont(&font_); }
  uint16_t At(int x, int y) const { return reinterpret_cast<const uint16_t*>(surface_.row(y))[x]; }
  // The first and last column of row y in the colour, -1 when none.
  std::pair<int, int> Span(int y, uint16_t colour) const {
    int first = -1, last = -1;
    for (int x = 0; x < surface_.width; ++x)
      if (At(x, y) == colour) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  A_FONT font_;
  A_SURFACE surface_;
};

}  // namespace

TEST_F(LobbyText, AlignedTextsEndOrCentreOnTheirPoint) {
  struct Row {
    void (*draw)(A_SURFACE*);
    int first, last;
  };
  const Row rows[] = {
      // Two bytes of 8 pixels each: ends at 100 (the second glyph's 7 pixels from 92).
      {[](A_SURFACE* s) { DrawTextRightAligned("AB", 100, 10, kInk, s); }, 84, 98},
      {[](A_SURFACE* s) { DrawTextCentered("AB", 100, 10, kInk, s); }, 92, 106},
      {[](A_SURFACE* s) { DrawTextCentered("\xA4\x40\xA4\x41", 100, 10, kInk, s); }, 84, 114},
  };
  for (const Row& r : rows) {
    surface_.clear();
    r.draw(&surface_);
    EXPECT_EQ(Span(15, kInk), std::make_pair(r.first, r.last));
  }
  surface_.clear();
  DrawShadowTextCentered("AB", 100, 10, kInk, kShade, &surface_);
  EXPECT_EQ(Span(15, kInk).first, 92);
  EXPECT_NE(Span(15, kShade).first, -1);
}

TEST_F(LobbyText, VerticalTextOneCharacterPerLine) {
  // A Big5 character, a one-byte character, another Big5 character: three lines 20 pixels apart.
  DrawLobbyVerticalText("\xA4\x40" "A" "\xA4\x41", 50, 10, 20, kInk, &surface_);
  EXPECT_EQ(Span(15, kInk), std::make_pair(50, 64));
  EXPECT_EQ(Span(35, kInk), std::make_pair(50, 56));
  EXPECT_EQ(Span(55, kInk), std::make_pair(50, 64));
  EXPECT_EQ(Span(75, kInk).first, -1);
  // A lead byte without its second byte ends the text.
  surface_.clear();
  DrawLobbyVerticalText("A\xA4", 50, 10, 20, kInk, &surface_);
  EXPECT_EQ(Span(15, kInk), std::make_pair(50, 56));
  for (int y = 30; y < 120; ++y) ASSERT_EQ(Span(y, kInk).first, -1) << y;
}
