// Golden image: mixed Big5 and ASCII text drawn by the game's font code with the built fonts,
// compared pixel for pixel with a stored image. LR_UPDATE_GOLDEN=1 rewrites the stored image.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <string>

#include "a_lib/a_font.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

std::string big5(const std::string& utf8) {
  iconv_t cd = iconv_open("CP950", "UTF-8");
  // Twice the input is ample: a CP950 character takes at most two bytes and a UTF-8 one at least
  // one.
  std::string out(utf8.size() * 2, '\0');
  char* ip = const_cast<char*>(utf8.data());
  char* op = out.data();
  size_t il = utf8.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  EXPECT_NE(r, size_t(-1)) << utf8;
  // iconv lowers ol by the bytes it writes. A three-byte UTF-8 character gets a buffer of 6,
  // writes 2 and leaves ol at 4, so the result is cut to 2.
  out.resize(out.size() - ol);
  return out;
}

TEST(FontGolden, MixedTextMatchesStoredImage) {
  const std::string scratch = lrtest::scratch_dir("golden");
  plat::set_data_dir(lrtest::game_dir());
  plat::set_write_dir(scratch);  // the glyph caches' size files go here, not into the game
  A_SURFACE s;
  ASSERT_EQ(s.create(400, 76, 16), 1);
  s.fill_rect(0, 0, 400, 76, 0x6F7B);
  // Rows 50 to 75 get a second background for the last line, drawn at y 55 in 0x7FFF with a
  // shadow.
  s.fill_rect(0, 50, 400, 26, 0x1085);
  struct Line {
    const char* font;
    const char* text;
    int y, colour, shadow;
  } lines[] = {
      {"font\\pop16_2", "燈籠路上 Turn 12：金幣 1,500 兩（+35%）", 4, 0x0000, 0},
      {"font\\ykai13_2", "第三關「青石渡口」Day 7, 春", 27, 0x2D0A, 0},
      {"font\\midblack16_2", "勝利！ Player 2 佔領了 4 座城池", 55, 0x7FFF, 1},
  };
  for (const Line& l : lines) {
    A_FONT f;
    ASSERT_EQ(f.load(l.font, 512), 1) << l.font << " (build the content first)";
    f.draw_text(&s, 6, l.y, big5(l.text).c_str(), l.colour, l.shadow, 0, 0, 255);
  }
  const std::string expected = lrtest::source_dir() + "/tests/a_lib/golden/font_line.tga";
  const std::string got = scratch + "/font_line.tga";
  // Saved before any comparison, so a mismatch leaves the drawn image on disk to look at.
  ASSERT_EQ(s.save_tga(got.c_str()), 1);
  if (std::getenv("LR_UPDATE_GOLDEN")) {
    ASSERT_EQ(s.save_tga(expected.c_str()), 1);
    // Skipping keeps a rewrite from being counted as a passed comparison.
    GTEST_SKIP() << "rewrote " << expected;
  }
  A_SURFACE want;
  ASSERT_EQ(want.load_tga(expected.c_str()), 1) << expected;
  // Both sizes must match before the loop, which indexes the stored rows by the drawn image's
  // dimensions.
  ASSERT_EQ(want.width, s.width);
  ASSERT_EQ(want.height, s.height);
  int differ = 0;
  // Counts differing bytes, not pixels: a 16-bit pixel can add 2, and each row has 800 bytes.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width * 2; ++x) differ += s.rows[y][x] != want.rows[y][x];
  EXPECT_EQ(differ, 0) << "drawn image: " << got << " (LR_UPDATE_GOLDEN=1 rewrites the stored one)";
}

}  // namespace
