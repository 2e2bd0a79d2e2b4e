// lr_picset: images (PNG and TGA) encoded into sets of every served mode and depth, then decoded
// back to images and encoded again, which must give the same set byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// Gives the tool's exit code, or -1 when it did not exit normally, which matches no code a test
// expects.
int run(const std::string& args) {
  int status = std::system((std::string(LR_PICSET) + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the pixel by copying its two bytes, since rows are byte pointers and a direct 16-bit read
// would need a cast.
uint16_t px16(const A_SURFACE& s, int x, int y) {
  uint16_t v;
  std::memcpy(&v, s.rows[y] + x * 2, 2);
  return v;
}

class PicsetTool : public ::testing::Test {
 protected:
  // Runs before each test, so every test gets a fresh folder with its own source images.
  void SetUp() override {
    dir_ = lrtest::scratch_dir("picset_tool");
    // 9 x 7, blue, green, red, alpha: a transparent border, opaque colours and a half-transparent
    // corner, so that cropping, colour and alpha all show.
    A_SURFACE img;
    ASSERT_EQ(img.create(9, 7, 32), 1);
    for (int y = 1; y < 6; ++y)
      for (int x = 2; x < 8; ++x) {
        // Only x 2 to 7 and y 1 to 5 are written, which gives the 6 x 5 frame and the crop of (2,
        // 1) expected later. Pixel (2, 1) gets blue 60, green 40, red 180 and alpha 255.
        uint8_t* p = img.rows[y] + x * 4;
        p[0] = uint8_t(x * 30), p[1] = uint8_t(y * 40), p[2] = uint8_t(200 - x * 10), p[3] = (x > 5 && y > 3) ? 128 : 255;
      }
    ASSERT_EQ(img.save_tga((dir_ + "/src.tga").c_str()), 1);
    // Stays false when the converter is missing or fails; the comparison test then skips, and the
    // round trip uses the TGA instead.
    have_png_ = std::system(("convert " + dir_ + "/src.tga -auto-orient " + dir_ + "/src.png 2>/dev/null").c_str()) == 0;
  }
  std::string dir_;
  bool have_png_ = false;
};

TEST_F(PicsetTool, PngAndTgaAgree) {
  if (!have_png_) GTEST_SKIP() << "ImageMagick missing";
  A_SURFACE a, b;
  std::string error;
  ASSERT_TRUE(picset::load_image(dir_ + "/src.tga", &a, &error)) << error;
  ASSERT_TRUE(picset::load_image(dir_ + "/src.png", &b, &error)) << error;
  // The sizes must match before the rows are compared, because the comparison reads the first
  // image's width from both.
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  for (int y = 0; y < a.height; ++y) EXPECT_EQ(std::memcmp(a.rows[y], b.rows[y], size_t(a.width) * 4), 0) << y;
}

TEST_F(PicsetTool, EncodeDecodeEncodeGivesTheSameSet) {
  const std::string src = have_png_ ? dir_ + "/src.png" : dir_ + "/src.tga";
  const int pairs[][2] = {{0, 16}, {0, 24}, {0, 32}, {1, 24}, {1, 32}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p[0]) + "/" + std::to_string(p[1]));
    const std::string tag = std::to_string(p[0]) + "_" + std::to_string(p[1]);
    const std::string opts = " --mode " + std::to_string(p[0]) + " --bits " + std::to_string(p[1]);
    const std::string first = dir_ + "/a" + tag, second = dir_ + "/b" + tag, out = dir_ + "/dec" + tag;
    // Three indexes: the image shifted by (3, -2), an empty one, and the same picture from the TGA
    // without a shift.
    ASSERT_EQ(run("encode " + first + opts + " " + src + "@3,-2 - " + dir_ + "/src.tga"), 0);
    A_PIC set;
    ASSERT_EQ(set.load_pic(first.c_str()), 1);
    ASSERT_EQ(set.count, 3);
    EXPECT_EQ(set.get_frame(1)->data, nullptr) << "'-' is an index without a frame";
    const A_PIC_FRAME& f0 = *set.get_frame(0);
    EXPECT_EQ(f0.x_offset, 2 + 3) << "crop plus the given offset";
    EXPECT_EQ(f0.y_offset, 1 - 2);
    EXPECT_EQ(f0.width, 6);
    EXPECT_EQ(f0.height, 5);
    // Both frames draw the same picture; opaque pixels carry their colour at 16 bits.
    A_SURFACE d0, d2;
    d0.create(20, 20, 16), d2.create(20, 20, 16);
    set.get_frame(0)->draw_frame(&d0, 5, 5);
    // Drawing at (8, 3) instead of (5, 5) makes up for the shift only the first frame has: both
    // pictures then start at (10, 4).
    set.get_frame(2)->draw_frame(&d2, 8, 3);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(px16(d0, x, y), px16(d2, x, y)) << x << "," << y;
    // Eight-bit colours lose their low three bits: 180, 40 and 60 become 22, 5 and 7, packed as 22
    // << 10 | 5 << 5 | 7 = 22695.
    const int r = (200 - 2 * 10) >> 3, g = 40 >> 3, b = 60 >> 3;  // source pixel (2, 1)
    EXPECT_EQ(px16(d0, 5 + 2 + 3, 5 + 1 - 2), uint16_t(r << 10 | g << 5 | b));
    EXPECT_EQ(px16(d0, 5 + 0 + 3, 5 + 0 - 2), 0) << "the transparent border stays out";

    ASSERT_EQ(run("decode " + first + " " + out), 0);
    // The decoder's frames.txt must carry the offsets and the empty index, as nothing else passes
    // them on; mode and depth are given again.
    ASSERT_EQ(run("encode " + second + opts + " --list " + out + "/frames.txt"), 0);
    EXPECT_EQ(lrtest::read_file(second + ".idx1"), lrtest::read_file(first + ".idx1"));
    EXPECT_EQ(lrtest::read_file(second + ".pic1"), lrtest::read_file(first + ".pic1"));
  }
}

TEST_F(PicsetTool, BadInputIsRefusedWithoutASet) {
  // The bytes start with a genuine PNG signature, so recognising the format is not enough to
  // accept the file.
  lrtest::write_file(dir_ + "/junk.png", "\x89PNG\r\n\x1a\nnot really");
  const struct {
    const char* what;
    std::string args;
    int code;
  } cases[] = {
      {"missing image", "encode " + dir_ + "/x " + dir_ + "/none.png", 1},
      {"damaged PNG", "encode " + dir_ + "/x " + dir_ + "/junk.png", 1},
      {"bad offset", "encode " + dir_ + "/x " + dir_ + "/src.tga@3", 1},
      {"no frames", "encode " + dir_ + "/x", 1},
      {"unknown option", "encode " + dir_ + "/x --fast " + dir_ + "/src.tga", 2},
      {"decode of no set", "decode " + dir_ + "/none " + dir_ + "/out", 1},
  };
  // All encode cases share one output name, so a set left by one would also fail those after it.
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.code) << c.what;
    EXPECT_FALSE(lrtest::file_exists(dir_ + "/x.idx1")) << c.what;
  }
}

}  // namespace
