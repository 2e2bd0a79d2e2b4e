// Every font the game loads is built: its cell size is the one its name gives, it reads Big5, and
// ASCII and Chinese characters have glyphs that stay inside their own cell (half a cell for ASCII),
// so that neighbouring characters never run into each other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "a_lib/a_font.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

struct Ink {
  int count = 0, x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
};

// Draws one character at (pad, pad) on black and returns where ink landed, relative to the cell.
Ink ink_of(A_FONT& f, const std::string& ch, int pad) {
  const int side = f.glyph_size + 2 * pad;
  A_SURFACE s;
  s.create(side, side, 16);
  f.draw_text(&s, pad, pad, ch.c_str(), 0x7FFF, 0, 0, 0, 255);
  Ink ink;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint16_t v;
      std::memcpy(&v, s.rows[y] + x * 2, 2);
      if (!v) continue;
      ++ink.count;
      ink.x1 = std::min(ink.x1, x - pad), ink.x2 = std::max(ink.x2, x - pad);
      ink.y1 = std::min(ink.y1, y - pad), ink.y2 = std::max(ink.y2, y - pad);
    }
  return ink;
}

TEST(FontContent, EveryGameFontIsBuiltAtItsSizeWithContainedGlyphs) {
  const std::string scratch = lrtest::scratch_dir("font_content");
  plat::set_data_dir(lrtest::game_dir());
  plat::set_write_dir(scratch);
  const struct {
    const char* name;
    int size;
  } fonts[] = {{"font\\fix16_1", 16},      {"font\\ming12_1", 12},     {"font\\ykai13_2", 13},
               {"font\\pop16_2", 16},      {"font\\midblack16_2", 16}, {"font\\pop12_2", 12},
               {"font\\midblack14_2", 14}, {"font\\pop14_2", 14},      {"font\\wpop24_2", 24}};
  const std::string ascii = "AMWgjy09%@|";
  const std::string chinese = plat::utf8_to_big5("燈籠路金幣勝利城池關春兩龜鬱");
  ASSERT_EQ(chinese.size(), 28u);
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.name);
    A_FONT f;
    ASSERT_EQ(f.load(font.name, 256), 1) << "build the content first";
    EXPECT_EQ(f.glyph_size, font.size);
    EXPECT_EQ(f.is_lead(0xA4), 1) << "Big5 text";
    const int pad = font.size;
    for (char c : ascii) {
      const Ink ink = ink_of(f, std::string(1, c), pad);
      EXPECT_GT(ink.count, 2) << c;
      EXPECT_GE(ink.x1, 0) << c;
      EXPECT_LT(ink.x2, (font.size + 1) / 2 + 1) << c << ": into the next character's half cell";
      EXPECT_GE(ink.y1, 0) << c;
      EXPECT_LT(ink.y2, font.size) << c;
    }
    for (size_t i = 0; i + 1 < chinese.size(); i += 2) {
      const std::string ch = chinese.substr(i, 2);
      const Ink ink = ink_of(f, ch, pad);
      EXPECT_GT(ink.count, font.size) << i / 2;
      EXPECT_GE(ink.x1, 0) << i / 2;
      EXPECT_LT(ink.x2, font.size + 1) << i / 2;
      EXPECT_GE(ink.y1, 0) << i / 2;
      EXPECT_LT(ink.y2, font.size + 1) << i / 2;
      EXPECT_GT(ink.x2 - ink.x1, font.size / 2) << i / 2 << ": a Chinese character fills most of its cell";
    }
  }
}

}  // namespace
