// lr_textconv: UTF-8 sources in, the game's Big5 files out, and clear refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

// The code is -1 when the tool did not exit normally; err holds what it wrote to standard error.
struct ConvResult {
  int code;
  std::string err;
};

// The error file is made by the shell's redirection, so it can be read even when the tool prints
// nothing.
ConvResult convert(const std::string& dir, const std::string& in, const std::string& out) {
  std::string err = dir + "/stderr.txt";
  std::string cmd = std::string("'") + LR_TEXTCONV + "' '" + in + "' '" + out + "' 2>'" + err + "'";
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, lrtest::read_file(err)};
}

TEST(TextConv, WritesBig5KeepingLineEnds) {
  std::string dir = lrtest::scratch_dir("textconv_ok");
  // A byte order mark, a CR LF line, an LF line and a last line without an end.
  lrtest::write_file(dir + "/in.txt", "\xEF\xBB\xBF[燈路]\r\n// 註解\n[3,ab]");
  ConvResult r = convert(dir, dir + "/in.txt", dir + "/out/str.ini");
  ASSERT_EQ(r.code, 0) << r.err;
  // The byte order mark is gone, each Chinese character takes two bytes, and the line ends are as
  // they were. The out folder did not exist before, so the tool has to create it.
  EXPECT_EQ(lrtest::read_file(dir + "/out/str.ini"),
            "[\xBF\x4F\xB8\xF4]\r\n// \xB5\xF9\xB8\xD1\n[3,ab]");
}

TEST(TextConv, RefusesWhatTheGameCannotRead) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string message;
  };
  // The reported line counts blank lines too, as the second case shows. The s suffix keeps the
  // text after the NUL in the last case, where a plain literal would end.
  const Case cases[] = {
      {"[一]\n[灯]\n"s, "in.txt:2: character U+706F has no Big5 code"},
      {"[ok]\n\n[\xF0\x9F\x98\x80]\n"s, "in.txt:3: character U+1F600 has no Big5 code"},
      {"[\xE7\x87]\n"s, "in.txt:1: malformed UTF-8"},
      {"[a\0b]\n"s, "in.txt:1: NUL byte"},
  };
  for (const Case& c : cases) {
    std::string dir = lrtest::scratch_dir("textconv_bad");
    lrtest::write_file(dir + "/in.txt", c.text);
    ConvResult r = convert(dir, dir + "/in.txt", dir + "/out.txt");
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(lrtest::file_exists(dir + "/out.txt")) << c.message;
  }
}

TEST(TextConv, RefusesALineTheReaderWouldSplit) {
  std::string dir = lrtest::scratch_dir("textconv_long");
  std::string line = "[" + std::string(125, 'x');
  for (int i = 0; i < 63; ++i) line += "燈";  // 1 + 125 + 126 bytes in Big5
  lrtest::write_file(dir + "/in.txt", line + "]\n");  // 253 bytes: the longest the game reads whole
  ConvResult r = convert(dir, dir + "/in.txt", dir + "/a.txt");
  EXPECT_EQ(r.code, 0) << r.err;
  // One more x makes 254 bytes. The CR LF is not counted, and neither are UTF-8 lengths: the
  // accepted line above was already 316 bytes in the source.
  lrtest::write_file(dir + "/in.txt", line + "x]\r\n");
  r = convert(dir, dir + "/in.txt", dir + "/a.txt");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("in.txt:1: line is 254 bytes"), std::string::npos) << r.err;
}

TEST(TextConv, DropsTheStaleTwin) {
  std::string dir = lrtest::scratch_dir("textconv_twin");
  lrtest::write_file(dir + "/in.txt", "[新的]\n");
  // The twin has the output's name with another extension; converting to hx6v.msg must remove it.
  lrtest::write_file(dir + "/hx6v.zt3", "old twin");
  ASSERT_EQ(convert(dir, dir + "/in.txt", dir + "/hx6v.msg").code, 0);
  EXPECT_FALSE(lrtest::file_exists(dir + "/hx6v.zt3"));
}

}  // namespace
