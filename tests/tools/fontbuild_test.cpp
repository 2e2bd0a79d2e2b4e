// lr_fontbuild: the grid's gaps go to a quiet log; a gap that the game's texts would show fails
// the build; a glyph wider than its cell is drawn whole.
#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "a_lib/a_font.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc:0";

struct BuildRun {
  int code;
  std::string out, err;
};

BuildRun build_font(const std::string& dir, const std::string& texts, int size = 6) {
  const std::string cmd = std::string("'") + LR_FONTBUILD + "' '" + dir + "/font' --size " + std::to_string(size) +
                          " --face " + kFace +
                          " --texts '" + texts + "' --log '" + dir + "/fonts.log' >'" + dir + "/out.txt' 2>'" + dir +
                          "/err.txt'";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, lrtest::read_file(dir + "/out.txt"),
          lrtest::read_file(dir + "/err.txt")};
}

// The UTF-8 form of Big5 code C6A1, a private-use character this face has no glyph for.
std::string private_use_character() {
  iconv_t cd = iconv_open("UTF-8", "CP950");
  char in[2] = {char(0xC6), char(0xA1)}, out[8] = {};
  char *ip = in, *op = out;
  size_t il = 2, ol = sizeof out;
  const bool ok = cd != iconv_t(-1) && iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
  if (cd != iconv_t(-1)) iconv_close(cd);
  return ok ? std::string(out, op) : std::string();
}

TEST(FontBuild, GapsGoToTheLogAndAGapTheTextsUseFailsTheBuild) {
  const std::string dir = lrtest::scratch_dir("fontbuild");
  lrtest::write_file(dir + "/texts/msg/ok.txt", "[燈路 road]\r\n");
  BuildRun ok = build_font(dir, dir + "/texts");
  ASSERT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(ok.err, "");
  EXPECT_NE(lrtest::read_file(dir + "/fonts.log").find("characters without a glyph"), std::string::npos);
  EXPECT_TRUE(lrtest::file_exists(dir + "/font.pic1"));

  const std::string gap = private_use_character();
  if (gap.empty()) GTEST_SKIP() << "no CP950 in iconv";
  const std::string bad = lrtest::scratch_dir("fontbuild_gap");
  lrtest::write_file(bad + "/texts/talk/gap.txt", "[k][0][" + gap + "]\r\n");
  BuildRun fail = build_font(bad, bad + "/texts");
  EXPECT_EQ(fail.code, 1);
  EXPECT_NE(fail.err.find("the game's texts use have no glyph"), std::string::npos) << fail.err;
  EXPECT_FALSE(lrtest::file_exists(bad + "/font.pic1"));
}

}  // namespace

namespace {

// The runs of lit pixels along one row of a 16-bit surface, from x0 to x1 (not included).
int LitRuns(const A_SURFACE& s, int y, int x0, int x1) {
  int runs = 0;
  bool lit = false;
  for (int x = x0; x < x1; ++x) {
    const uint16_t p = reinterpret_cast<const uint16_t*>(s.rows[y])[x];
    const bool on = (p & 0x1F) >= 12;  // the blue part of white drawn on black
    runs += on && !lit ? 1 : 0;
    lit = on;
  }
  return runs;
}

}  // namespace

// At 12 pixels this face's "m" is wider than the half-width cell of a one-byte character: it is
// drawn narrower, with its three stems, instead of losing the last one at the cell's edge.
TEST(FontBuild, AGlyphWiderThanItsCellIsDrawnWhole) {
  const std::string dir = lrtest::scratch_dir("fontbuild_wide");
  lrtest::write_file(dir + "/texts/msg/ok.txt", "[m]\r\n");
  BuildRun run = build_font(dir, dir + "/texts", 12);
  ASSERT_EQ(run.code, 0) << run.err;
  plat::set_data_dir(dir);
  A_FONT font;
  ASSERT_EQ(font.load("font", 64), 1);
  A_SURFACE s;
  s.create(24, 12, 16);
  s.fill_rect(0, 0, 24, 12, 0);
  font.draw_text(&s, 0, 0, "m", 0x7FFF, 0, 0, 0, 255);
  // The rows of the letter's body cross its three stems inside the 6-pixel cell.
  for (int y = 7; y <= 10; ++y) EXPECT_EQ(LitRuns(s, y, 0, 6), 3) << "row " << y;
}
