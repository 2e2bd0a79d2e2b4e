// lr_fontbuild: the grid's gaps go to a quiet log; a gap that the game's texts would show fails
// the build.
#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc:0";

struct BuildRun {
  int code;
  std::string out, err;
};

BuildRun build_font(const std::string& dir, const std::string& texts) {
  const std::string cmd = std::string("'") + LR_FONTBUILD + "' '" + dir + "/font' --size 6 --face " + kFace +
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
