// Frames prepared into opaque and blend runs for RGB555 targets draw exactly the pixels of the
// span walk with the row function the frame used before (draw_with), on frames of every alpha
// pattern and every clip, loaded alone, as a set or through the cache.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "a_lib/a_pic.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// A 32-bit picture of w x h whose alpha follows pattern:
//   0 random alpha of any value
//   1 opaque with single mixed or see-through pixels
//   2 stretches of 1-20 pixels, each all opaque, all see-through (0-15) or all mixed
//   3 every alpha from 0 to 255 in turn
//   4 a hole in the middle, opaque elsewhere (alpha 255 exactly: a frame that needs no blending)
void make_picture(A_SURFACE* img, int w, int h, int pattern, uint32_t seed) {
  std::mt19937 rng(seed);
  img->create(w, h, 32);
  int left = 0, value = 255;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img->rows[y] + x * 4;
      for (int k = 0; k < 3; ++k) p[k] = uint8_t(rng());
      int a = 255;
      switch (pattern) {
        case 0: a = int(rng() % 256); break;
        case 1: a = rng() % 7 == 0 ? int(rng() % 255) : 255; break;
        case 2:
          if (left-- <= 0) {
            left = int(rng() % 20);
            const int kind = int(rng() % 3);
            value = kind == 0 ? 255 : kind == 1 ? int(rng() % 16) : 16 + int(rng() % 239);
          }
          a = value == 255 || value < 16 ? value : 16 + int(rng() % 239);
          break;
        case 3: a = (x + y * w) % 256; break;
        default: a = (x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3) ? 0 : 255; break;
      }
      p[3] = uint8_t(a);
    }
}

A_ROW_FUNC old_row_function(int mode, int bits) {
  if (mode == 0) return bits == 24 ? a_row::conv24_16 : a_row::conv32_16;
  return bits == 24 ? a_row::alpha24a_16 : a_row::alpha32_16;
}

// The target: noise in every bit, the sixteenth included.
void fill_noise(A_SURFACE* s, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width * 2; ++x) s->rows[y][x] = uint8_t(rng());
}

struct Clip {
  const char* what;
  int x, y;       // where the frame is drawn
  A_RECT clip;    // on a 64 x 40 target
};

class PicRuns : public ::testing::Test {
 protected:
  std::string dir = lrtest::scratch_dir("pic_runs");

  // Draws f both ways under every clip case and compares the whole target.
  void expect_same_pixels(const A_PIC_FRAME& f, A_ROW_FUNC old_fn, const std::string& what) {
    ASSERT_NE(f.runs16, nullptr) << what << ": the frame was not prepared";
    const Clip clips[] = {
        {"whole", 5, 4, A_RECT(0, 0, 64, 40)},
        {"left edge of the target", -9, 3, A_RECT(0, 0, 64, 40)},
        {"right edge of the target", 64 - f.width + 7, 2, A_RECT(0, 0, 64, 40)},
        {"top and bottom", 3, -5, A_RECT(0, 0, 64, 40)},
        {"clip inside, cutting runs mid-group", 1, 1, A_RECT(4, 3, 27, 17)},
        {"clip of one column", 2, 2, A_RECT(9, 0, 10, 40)},
        {"clip one pixel in from every side", 0, 0, A_RECT(1, 1, f.width - 1, f.height - 1)},
        {"nothing visible", 70, 2, A_RECT(0, 0, 64, 40)},
        {"above the target", 3, -200, A_RECT(0, 0, 64, 40)},
    };
    for (const Clip& c : clips)
      for (int shift = 0; shift < 8; shift += 3) {  // every alignment of the eight-pixel groups
        A_SURFACE got, want;
        got.create(64, 40, 16);
        want.create(64, 40, 16);
        fill_noise(&got, uint32_t(shift * 7 + c.x));
        fill_noise(&want, uint32_t(shift * 7 + c.x));
        got.set_clip(&c.clip);
        want.set_clip(&c.clip);
        EXPECT_EQ(f.draw_frame(&got, c.x + shift, c.y), f.draw_with(&want, c.x + shift, c.y, old_fn));
        for (int y = 0; y < 40; ++y)
          ASSERT_EQ(0, std::memcmp(got.rows[y], want.rows[y], 128))
              << what << ", " << c.what << ", shifted " << shift << ": row " << y;
      }
  }
};

TEST_F(PicRuns, PreparedFramesDrawTheSpanWalksPixels) {
  struct Shape {
    int w, h;
  } shapes[] = {{1, 1}, {7, 3}, {8, 2}, {9, 5}, {23, 11}, {40, 17}, {61, 9}};
  const int formats[][2] = {{1, 32}, {1, 24}, {0, 32}, {0, 24}};
  int made = 0;
  for (auto [mode, bits] : formats)
    for (int pattern = 0; pattern < 5; ++pattern)
      for (const Shape& sh : shapes) {
        if (mode == 0 && pattern != 0) continue;  // without alpha every pattern is one picture
        A_SURFACE img;
        make_picture(&img, sh.w, sh.h, pattern, uint32_t(made));
        const std::string name = dir + "/f" + std::to_string(made++);
        picset::PicsetWriter w(mode, bits, -1, false);
        ASSERT_TRUE(w.add(img, -2, 1)) << w.error();
        ASSERT_TRUE(w.write(name)) << w.error();
        const std::string what = "mode " + std::to_string(mode) + " bits " + std::to_string(bits) + " pattern " +
                                 std::to_string(pattern) + " " + std::to_string(sh.w) + "x" + std::to_string(sh.h);
        A_PIC_FRAME alone;
        ASSERT_EQ(alone.load_frame(name.c_str(), 0), 1) << what;
        if (alone.run16_count == 0) continue;  // every pixel see-through: nothing to draw either way
        expect_same_pixels(alone, old_row_function(mode, bits), what + " (alone)");
        A_PIC set;
        ASSERT_EQ(set.load_pic(name.c_str()), 1);
        expect_same_pixels(*set.get_frame(0), old_row_function(mode, bits), what + " (set)");
        A_PIC_CACHE cache;
        ASSERT_EQ(cache.open_pic_cache(name.c_str(), 2, 16384), 1);
        const A_PIC_FRAME* cached = cache.get_cached_frame(0);
        ASSERT_NE(cached, nullptr);
        expect_same_pixels(*cached, old_row_function(mode, bits), what + " (cache)");
      }
}

TEST_F(PicRuns, OnlyFramesThatConvertOrBlendOnRgb555ArePrepared) {
  A_SURFACE img;
  make_picture(&img, 12, 6, 0, 1);
  struct Case {
    int mode, bits;
    bool prepared;
  } cases[] = {{0, 16, false}, {0, 8, false}, {-1, 16, false}, {0, 24, true}, {1, 24, true}, {1, 32, true}};
  for (const Case& c : cases) {
    const std::string name = dir + "/kind" + std::to_string(c.mode + 1) + "_" + std::to_string(c.bits);
    picset::PicsetWriter w(c.mode, c.bits);
    ASSERT_TRUE(w.add(img)) << w.error();
    ASSERT_TRUE(w.write(name));
    A_PIC_FRAME f;
    ASSERT_EQ(f.load_frame(name.c_str(), 0), 1);
    EXPECT_EQ(f.runs16 != nullptr, c.prepared) << c.mode << " " << c.bits;
    f.free();
    EXPECT_EQ(f.runs16, nullptr);
    EXPECT_EQ(f.run16_count, 0);
  }
}

}  // namespace
