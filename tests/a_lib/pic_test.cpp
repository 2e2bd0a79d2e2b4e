// Picture frames and sets: encode, load, draw and compare; clipping, hit tests, half and tint
// draws, load counters, and refused files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

// Builds picture sets from a made-up 32-bit image, writes them to a scratch folder, loads them as
// a whole set or as a single frame, and compares what they draw with an expected surface. Where
// drawing formats are compared, the expected pixels come from running the matching row function on
// one stored pixel at a time. Those tests therefore check encoding, placement and row function
// choice, not the blend arithmetic. The later tests rewrite bytes of the .idx1 and .pic1 files and
// require a refusal, or at least a draw that stays inside its buffers.
uint16_t px16(const A_SURFACE& s, int x, int y) {
  uint16_t v;
  std::memcpy(&v, s.rows[y] + x * 2, 2);
  return v;
}

// A 32-bit test picture: colours everywhere, a transparent hole and border, alpha that varies.
void make_picture(A_SURFACE* img, int w, int h) {
  img->create(w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img->rows[y] + x * 4;
      p[0] = uint8_t(x * 37 + y * 11), p[1] = uint8_t(x * 5 + y * 29), p[2] = uint8_t(200 - x * 3 - y * 7);
      // The alpha follows the position, so a misplaced pixel also shows up in blends: x = 2, y = 3
      // gives 2 * 53 + 3 * 17 = 157.
      p[3] = uint8_t((x * 53 + y * 17) % 256);
      // Column 0 and the last row are empty so that the writer has something to trim. The three
      // pixels in row 4 break that row into separate spans when the picture is tall enough for row
      // 4 not to be the last.
      const bool hole = (x >= 3 && x < 6 && y == 4) || x == 0 || y == h - 1;
      if (hole) p[3] = 0;
      // Every fifth diagonal is made fully opaque, so blends are tested at 255 as well: the 157 at
      // x = 2, y = 3 becomes 255. The test for zero keeps the holes empty.
      if (p[3] != 0 && (x + y) % 5 == 0) p[3] = 255;
    }
}

// The pixel as a frame of (mode, bits) stores it.
std::vector<uint8_t> stored(const uint8_t* p, int mode, int bits) {
  // Bytes in the picture run blue, green, red, alpha, hence the reversed arguments. The 16-bit
  // word goes out low byte first below.
  uint16_t w = a_rgb555(p[2], p[1], p[0]);
  switch (bits) {
    case 8: return {p[3]};
    case 16: return {uint8_t(w), uint8_t(w >> 8)};
    case 24:
      // Both 24-bit layouts take three bytes: mode 1 holds a 555 word and the alpha, mode 0 holds
      // three full colour bytes.
      if (mode == 1) return {uint8_t(w), uint8_t(w >> 8), p[3]};
      return {p[0], p[1], p[2]};
    // Mode 0 drops the picture's alpha here and stores 255, so a partly transparent source pixel
    // is stored as opaque.
    default: return {p[0], p[1], p[2], uint8_t(mode == 1 ? p[3] : 255)};
  }
}

class Pic : public ::testing::Test {
 protected:
  std::string dir = lrtest::scratch_dir("pic");
  // Returns a path without an extension; the writer and the loaders add .idx1 and .pic1
  // themselves.
  std::string base(const char* n) { return dir + "/" + n; }
};

// One stored format (mode and bits), the depth of the surface it is drawn on, and the row function
// that the draw must be equivalent to.
struct Combo {
  int mode, bits, target;
  A_ROW_FUNC fn;
};

// Each format is written as one real and one empty frame. The real one is loaded both through the
// set and alone, and both copies must have the same box and draw the same bytes.
TEST_F(Pic, RoundTripEveryModeAndDepth) {
  const Combo combos[] = {
      {0, 16, 16, a_row::copy16},     {0, 24, 16, a_row::conv24_16},   {0, 32, 16, a_row::conv32_16},
      {0, 24, 24, a_row::copy24},     {0, 32, 32, a_row::copy32},      {1, 24, 16, a_row::alpha24a_16},
      {1, 32, 16, a_row::alpha32_16}, {1, 32, 32, a_row::alpha32_32},  {0, 8, 8, a_row::copy8},
  };
  A_SURFACE img;
  make_picture(&img, 13, 9);
  for (const Combo& c : combos) {
    const std::string name = base(("rt" + std::to_string(c.mode) + "_" + std::to_string(c.bits)).c_str());
    picset::PicsetWriter w(c.mode, c.bits);
    ASSERT_TRUE(w.add(img, -4, 3)) << w.error();
    // The empty frame takes an index entry but has no pixels, which is why the count below is 2.
    w.add_empty();
    ASSERT_TRUE(w.write(name)) << w.error();
    EXPECT_EQ(a_pic_frame_count(name.c_str()), 2);

    A_PIC pic;
    ASSERT_EQ(pic.load_pic(name.c_str()), 1);
    A_PIC_FRAME alone;
    ASSERT_EQ(alone.load_frame(name.c_str(), 0), 1);
    for (A_PIC_FRAME* f : {pic.get_frame(0), &alone}) {
      EXPECT_EQ(f->x_offset, -4 + 1);  // column 0 is transparent, so the box starts at 1
      EXPECT_EQ(f->y_offset, 3);
      // 13 columns less the transparent column 0; the height is 9 rows less the transparent last
      // one.
      EXPECT_EQ(f->width, 12);
      EXPECT_EQ(f->height, 8);
      A_SURFACE dst;
      dst.create(20, 16, c.target);
      // A background other than zero gives the blends something to mix with and exposes writes
      // outside the spans.
      dst.fill_rect(0, 0, 20, 16, 0x12345678);
      A_SURFACE want;
      want.create(20, 16, c.target);
      want.fill_rect(0, 0, 20, 16, 0x12345678);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
          const uint8_t* p = img.rows[y] + x * 4;
          // Fully transparent pixels are left out of the spans in mode 0 too, so the background
          // must survive there.
          if (p[3] == 0) continue;
          std::vector<uint8_t> s = stored(p, c.mode, c.bits);
          // The target is the draw position plus the offset given to the writer, plus the
          // untrimmed pixel position. Pixel x = 1, y = 0 lands in column 6 - 4 + 1 = 3 and row 2 +
          // 3 = 5, the same place the frame reaches through its trimmed offset of -3.
          c.fn(want.rows[2 + 3 + y] + (6 - 4 + x) * (c.target / 8), s.data(), 1, A_ROW_CONTEXT());
        }
      EXPECT_EQ(f->draw_frame(&dst, 6, 2), 1);
      for (int y = 0; y < 16; ++y)
        ASSERT_EQ(0, std::memcmp(dst.rows[y], want.rows[y], 20 * c.target / 8))
            << "mode " << c.mode << " bits " << c.bits << " -> " << c.target << " row " << y;
    }
    EXPECT_EQ(pic.get_frame(1)->draw_frame(nullptr, 0, 0), 0);
    A_SURFACE t16;
    t16.create(4, 4, 16);
    EXPECT_EQ(pic.get_frame(1)->draw_frame(&t16, 0, 0), 0);  // the empty index draws nothing
    EXPECT_EQ(pic.get_frame(1)->frame_hit(0, 0, 0, 1, 1), 0);
  }
}

// A 24-bit frame with alpha is drawn on 16-bit surfaces in the other tests; on 32-bit and 8-bit
// ones the draw must return 0 rather than pick a row function of the wrong pixel size.
TEST_F(Pic, UnservedCombinationsDrawNothing) {
  A_SURFACE img;
  make_picture(&img, 6, 6);
  picset::PicsetWriter w(1, 24);
  ASSERT_TRUE(w.add(img));
  ASSERT_TRUE(w.write(base("u")));
  A_PIC_FRAME f;
  ASSERT_EQ(f.load_frame(base("u").c_str(), 0), 1);
  A_SURFACE t32, t8;
  t32.create(8, 8, 32);
  t8.create(8, 8, 8);
  EXPECT_EQ(f.draw_frame(&t32, 0, 0), 0);
  EXPECT_EQ(f.draw_frame(&t8, 0, 0), 0);
  EXPECT_EQ(f.draw_frame_tint(&t32, 0, 0, 0), 0);
  // The writer refuses mode 1 at 16 bits, a depth at which the stored pixel has no alpha byte.
  picset::PicsetWriter bad(1, 16);
  EXPECT_FALSE(bad.add(img));
}

// Draws the same frame on a large surface where it fits whole and on a small clipped one, then
// compares them pixel by pixel with the large one shifted by 20.
TEST_F(Pic, ClippingOnEverySideMatchesUnclippedDraw) {
  A_SURFACE img;
  make_picture(&img, 11, 7);
  picset::PicsetWriter w(1, 32);
  ASSERT_TRUE(w.add(img, 2, -1));
  ASSERT_TRUE(w.write(base("clip")));
  A_PIC_FRAME f;
  ASSERT_EQ(f.load_frame(base("clip").c_str(), 0), 1);
  // Right and bottom are exclusive, so columns 4 to 13 and rows 3 to 8 may change.
  const A_RECT clip(4, 3, 14, 9);
  // The frame's box is 10 by 6 and starts at x + 3, y - 1. At -6, 0 it covers columns -3 to 6 and
  // rows -1 to 4 and is cut on the left and at the top; at 5, 5 it is cut on the right and at the
  // bottom; at -20 or 20 it misses the clip entirely.
  const int positions[][2] = {{-6, 0}, {0, -5}, {10, 2}, {5, 7}, {-20, 0}, {20, 0}, {5, 5}, {-3, -3}};
  for (auto [x, y] : positions) {
    A_SURFACE big, dst;
    big.create(60, 40, 32);
    dst.create(20, 14, 32);
    dst.set_clip(&clip);
    // The shift by 20 keeps the box inside the 60 by 40 surface at every position: x = -20 starts
    // at column 2 and x = 20 ends at column 52.
    f.draw_frame(&big, x + 20, y + 20);
    f.draw_frame(&dst, x, y);
    for (int ty = 0; ty < 14; ++ty)
      for (int tx = 0; tx < 20; ++tx) {
        // Neither surface is filled first, so the zero expected outside the clip relies on a new
        // surface being cleared.
        uint32_t want = 0, got;
        if (tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom)
          std::memcpy(&want, big.rows[ty + 20] + (tx + 20) * 4, 4);
        std::memcpy(&got, dst.rows[ty] + tx * 4, 4);
        ASSERT_EQ(got, want) << "at " << x << "," << y << " pixel " << tx << "," << ty;
      }
  }
}

TEST_F(Pic, RectAndHitTest) {
  A_SURFACE img;
  img.create(10, 6, 32);
  // Opaque everywhere, so nothing is trimmed and the box stays 10 by 6 at the offset 5, 7.
  img.fill_rect(0, 0, 10, 6, 0xFF808080);
  picset::PicsetWriter w(0, 16);
  ASSERT_TRUE(w.add(img, 5, 7));
  ASSERT_TRUE(w.write(base("hit")));
  A_PIC_FRAME f;
  ASSERT_EQ(f.load_frame(base("hit").c_str(), 0), 1);
  A_RECT* r = f.get_rect(100, 200);
  EXPECT_EQ(r->left, 105);
  EXPECT_EQ(r->top, 207);
  EXPECT_EQ(r->right, 115);
  EXPECT_EQ(r->bottom, 213);
  // The edges themselves do not count as hits: with the box from 105 to 115, columns 106 to 114
  // hit. A shrink of 20 moves each side in by 2 of the 10 columns, to 107 and 113, which leaves
  // 108 to 112.
  struct Case {
    int shrink, px, py, hit;
  } cases[] = {
      {0, 105, 210, 0}, {0, 106, 210, 1}, {0, 114, 210, 1}, {0, 115, 210, 0}, {0, 110, 207, 0}, {0, 110, 208, 1},
      {0, 110, 212, 1}, {0, 110, 213, 0}, {20, 107, 210, 0}, {20, 108, 210, 1}, {20, 112, 210, 1}, {20, 113, 210, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(f.frame_hit(100, 200, c.shrink, c.px, c.py), c.hit) << c.shrink << " " << c.px << "," << c.py;
}

// Compares the half and tint draws on a 16-bit surface with their row functions, once for plain
// 16-bit frames and once for 24-bit frames with alpha.
TEST_F(Pic, HalfAndTintDraws) {
  A_SURFACE img;
  make_picture(&img, 8, 5);
  for (int bits : {16, 24}) {
    const int mode = bits == 16 ? 0 : 1;
    picset::PicsetWriter w(mode, bits);
    ASSERT_TRUE(w.add(img));
    ASSERT_TRUE(w.write(base("ht")));
    A_PIC_FRAME f;
    ASSERT_EQ(f.load_frame(base("ht").c_str(), 0), 1);
    for (int tinted = 0; tinted < 2; ++tinted) {
      A_SURFACE dst, want;
      dst.create(10, 8, 16);
      want.create(10, 8, 16);
      dst.fill_rect(0, 0, 10, 8, 0x1234);
      want.fill_rect(0, 0, 10, 8, 0x1234);
      A_ROW_CONTEXT ctx;
      // The row function reads the tint from the context, while draw_frame_tint takes the same
      // value as its last argument.
      ctx.tint = 0x7C00;
      A_ROW_FUNC fn = tinted ? (bits == 16 ? a_row::tint16 : a_row::tint24a_16)
                             : (bits == 16 ? a_row::half16 : a_row::half24a_16);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
          const uint8_t* p = img.rows[y] + x * 4;
          if (p[3] == 0) continue;
          std::vector<uint8_t> s = stored(p, mode, bits);
          // The frame was added without an offset, so the draw position 2, 1 is all that is added.
          fn(want.rows[1 + y] + (2 + x) * 2, s.data(), 1, ctx);
        }
      EXPECT_EQ(tinted ? f.draw_frame_tint(&dst, 2, 1, 0x7C00) : f.draw_frame_half(&dst, 2, 1), 1);
      for (int y = 0; y < 8; ++y) ASSERT_EQ(0, std::memcmp(dst.rows[y], want.rows[y], 20)) << bits << " " << tinted;
    }
    A_SURFACE dst;
    dst.create(10, 8, 16);
    EXPECT_EQ(f.draw_frame_half(&dst, 40, 1), 0);  // wholly outside the clip
  }
  // The 24-bit half draw skips alpha below 32 and blends with alpha / 2 + 1.
  A_SURFACE one;
  one.create(1, 1, 32);
  // Pure red with alpha 31, the highest value that the half draw still skips.
  const uint8_t px[4] = {0, 0, 255, 31};
  std::memcpy(one.rows[0], px, 4);
  picset::PicsetWriter w(1, 24);
  ASSERT_TRUE(w.add(one));
  // The picture is changed after the first add, so that add must already have encoded its pixels:
  // frame 0 keeps alpha 31 and frame 1 gets 200.
  one.rows[0][3] = 200;
  ASSERT_TRUE(w.add(one));
  ASSERT_TRUE(w.write(base("h2")));
  A_PIC pic;
  ASSERT_EQ(pic.load_pic(base("h2").c_str()), 1);
  A_SURFACE dst;
  dst.create(2, 1, 16);
  pic.get_frame(0)->draw_frame_half(&dst, 0, 0);
  pic.get_frame(1)->draw_frame_half(&dst, 1, 0);
  // The skipped pixel leaves the cleared surface at zero.
  EXPECT_EQ(px16(dst, 0, 0), 0);
  // The weight is 200 / 2 + 1 = 101, so red 31 becomes 31 * 101 / 256 = 12, which is 0x3000 in the
  // 555 word. The mask drops the fraction that the shift pushes into the lower channels.
  EXPECT_EQ(px16(dst, 1, 0), ((0x7C00 * (200 / 2 + 1)) >> 8) & 0x7C00);
}

TEST_F(Pic, SecondLoadIsLoggedAndCountersBalance) {
  A_SURFACE img;
  make_picture(&img, 5, 5);
  picset::PicsetWriter w(1, 32);
  ASSERT_TRUE(w.add(img));
  ASSERT_TRUE(w.write(base("twice")));
  // The counters are global and other tests move them too, so only the differences are checked.
  const int32_t loads = picload_count, frees = picfree_count;
  {
    A_PIC_FRAME f;
    testing::internal::CaptureStdout();
    ASSERT_EQ(f.load_frame(base("twice").c_str(), 0), 1);
    // Loading over a frame that still owns its data must release the old block first, and that
    // release is counted.
    ASSERT_EQ(f.load_frame(base("twice").c_str(), 0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[load second time : " + base("twice") + " : 0]"), std::string::npos) << out;
    EXPECT_EQ(f.owned, 1);
    f.free();
    EXPECT_EQ(f.data, nullptr);
    // A frame loaded into a caller's buffer is not counted and not freed.
    std::vector<uint8_t> buf(4096);
    ASSERT_EQ(f.load_frame(base("twice").c_str(), 0, buf.data(), int32_t(buf.size())), 1);
    EXPECT_EQ(f.owned, 0);
    EXPECT_EQ(f.data, buf.data());
    // Each of these failing loads must also drop the caller's buffer from the frame, so that no
    // stale pointer outlives buf.
    EXPECT_EQ(f.load_frame(base("twice").c_str(), 0, buf.data(), 8), 0);  // does not fit
    EXPECT_EQ(f.load_frame(base("twice").c_str(), 5), 0);
    EXPECT_EQ(f.load_frame(base("missing").c_str(), 0), 0);
    EXPECT_EQ(f.data, nullptr);
    EXPECT_EQ(f.unpacked_size, 0);
  }
  // The frame's scope has ended, so its destructor is included. The two loads are the ones that
  // own their data; the two frees are the block replaced by the second load and the explicit free.
  EXPECT_EQ(picload_count - loads, 2);
  EXPECT_EQ(picfree_count - frees, 2);
}

// ---- Refused files -----------------------------------------------------------------------------

void put32(std::string& s, size_t at, int32_t v) { std::memcpy(&s[at], &v, 4); }
// The caller must keep at + 2 within the string. Bytes are copied because header fields such as
// the one at 14 are not aligned for a direct 32-bit access.
void put16(std::string& s, size_t at, int16_t v) { std::memcpy(&s[at], &v, 2); }
int32_t get32(const std::string& s, size_t at) {
  int32_t v;
  std::memcpy(&v, &s[at], 4);
  return v;
}
int16_t get16(const std::string& s, size_t at) {
  int16_t v;
  std::memcpy(&v, &s[at], 2);
  return v;
}

// Damages one field or span at a time. A single-frame load must fail, while loading the whole set
// still succeeds and leaves just that frame without data, drawing nothing.
TEST_F(Pic, DamagedSetsAreRefusedFrameByFrame) {
  A_SURFACE img;
  make_picture(&img, 9, 6);
  picset::PicsetWriter w(1, 32);
  ASSERT_TRUE(w.add(img));
  ASSERT_TRUE(w.write(base("good")));
  const std::string idx = lrtest::read_file(base("good") + ".idx1");
  const std::string pic = lrtest::read_file(base("good") + ".pic1");
  // The file holds one record, a 22-byte header followed by the packed stream, so the rest is the
  // packed size.
  const int32_t packed = int32_t(pic.size()) - 22;

  // A valid zlib stream of the given spans, in a frame record of the given header.
  auto frame_with_spans = [&](const std::vector<uint8_t>& spans, int16_t span_count, int16_t wd, int16_t ht) {
    // Goes in as the room in z and comes out as the packed length, so the header field at 18 can
    // be written only after the call.
    unsigned long len = 1024;
    std::vector<uint8_t> z(len);
    a_compress(z.data(), &len, spans.data(), spans.size(), 6);
    std::string rec(22, '\0');
    put16(rec, 4, wd), put16(rec, 6, ht), put16(rec, 8, 8), put16(rec, 10, span_count), put16(rec, 12, 0);
    put32(rec, 14, int32_t(spans.size())), put32(rec, 18, int32_t(len));
    return rec + std::string(reinterpret_cast<char*>(z.data()), len);
  };
  struct Case {
    const char* what;
    std::string idx, pic;
  };
  // A span is x, y and a pixel count as 16-bit values, low byte first, and then the pixels. The
  // first span case puts 3 pixels in a box 2 wide; the others use row 1 of a box 1 high, x = -1,
  // and a count of -1.
  std::vector<Case> cases = {
      {"offset past the end", idx, pic},
      {"negative offset other than -1", idx, pic},
      {"corrupt zlib stream", idx, pic},
      {"unpacked size larger than the stream", idx, pic},
      {"unpacked size smaller than the stream", idx, pic},
      {"packed size past the end", idx, pic},
      {"huge unpacked size", idx, pic},
      {"more spans than data", idx, pic},
      {"bad depth", idx, pic},
      {"truncated header", idx, pic.substr(0, 10)},
      {"span right of the box", idx, frame_with_spans({0, 0, 0, 0, 3, 0, 1, 2, 3}, 1, 2, 1)},
      {"span below the box", idx, frame_with_spans({0, 0, 1, 0, 1, 0, 9}, 1, 4, 1)},
      {"span left of the box", idx, frame_with_spans({0xFF, 0xFF, 0, 0, 1, 0, 9}, 1, 4, 1)},
      {"negative pixel count", idx, frame_with_spans({0, 0, 0, 0, 0xFF, 0xFF}, 1, 4, 1)},
  };
  // These edits address the cases by position, so a new case belongs at the end of the table. In
  // the index file the first offset follows the 4-byte count.
  put32(cases[0].idx, 4, int32_t(pic.size()) + 100);
  put32(cases[1].idx, 4, -7);
  // The packed stream starts at byte 22, so this changes its ninth and tenth bytes and leaves the
  // header fields intact.
  cases[2].pic[30] ^= 0x5A, cases[2].pic[31] ^= 0x33;
  put32(cases[3].pic, 14, get32(pic, 14) + 1);
  put32(cases[4].pic, 14, get32(pic, 14) - 1);
  put32(cases[5].pic, 18, packed + 50);
  // Still positive, so a sign check does not catch it, and adding 16 or more to it would overflow
  // 32 bits.
  put32(cases[6].pic, 14, 0x7FFFFFF0);
  put16(cases[7].pic, 10, int16_t(get16(pic, 10) + 5));
  put16(cases[8].pic, 8, 12);
  for (const Case& c : cases) {
    const std::string name = base("bad");
    lrtest::write_file(name + ".idx1", c.idx);
    lrtest::write_file(name + ".pic1", c.pic);
    A_PIC_FRAME f;
    EXPECT_EQ(f.load_frame(name.c_str(), 0), 0) << c.what;
    EXPECT_EQ(f.data, nullptr) << c.what;
    A_PIC set;
    ASSERT_EQ(set.load_pic(name.c_str()), 1) << c.what;
    EXPECT_EQ(set.get_frame(0)->data, nullptr) << c.what;
    A_SURFACE dst;
    dst.create(16, 16, 16);
    EXPECT_EQ(set.get_frame(0)->draw_frame(&dst, 0, 0), 0) << c.what;
  }
}

TEST_F(Pic, RandomDamageIsRefusedOrDrawnSafely) {
  // A valid set with random bytes changed in either file: loading and drawing must stay within
  // every buffer (the sanitizer build checks), whatever the outcome.
  A_SURFACE img;
  make_picture(&img, 12, 8);
  picset::PicsetWriter w(1, 24);
  ASSERT_TRUE(w.add(img, -2, 1));
  w.add_empty();
  ASSERT_TRUE(w.add(img, 3, -4));
  ASSERT_TRUE(w.write(base("m")));
  const std::string idx = lrtest::read_file(base("m") + ".idx1"), pic = lrtest::read_file(base("m") + ".pic1");
  // The fixed seed makes every run damage the same bytes. An extra call to rng shifts all later
  // rounds.
  std::mt19937 rng(17);
  for (int round = 0; round < 300; ++round) {
    std::string i2 = idx, p2 = pic;
    // One round in three damages the index, the other two the picture file.
    std::string& victim = round % 3 == 0 ? i2 : p2;
    // The limit is drawn again on each pass, but it is at least 1 and at most 3, so one to three
    // bytes are overwritten.
    for (int k = 0; k < 1 + int(rng() % 3); ++k) victim[rng() % victim.size()] = char(rng());
    lrtest::write_file(base("d") + ".idx1", i2);
    lrtest::write_file(base("d") + ".pic1", p2);
    A_SURFACE dst;
    dst.create(24, 20, 16);
    A_PIC set;
    if (set.load_pic(base("d").c_str()))
      for (int f = 0; f < set.count && f < 8; ++f) set.get_frame(f)->draw_frame(&dst, 5, 5);
    A_PIC_FRAME one;
    // The intact set has frames 0 to 2, so index 3 also tries a frame past the end.
    if (one.load_frame(base("d").c_str(), int32_t(rng() % 4))) one.draw_frame(&dst, 0, 0);
    // The cache stops the program on a frame larger than all its memory (a damaged header can
    // claim that), so it reads only sets whose frame records are intact here.
    if (p2 == pic) {
      A_PIC_CACHE cache;
      if (cache.open_pic_cache(base("d").c_str(), 64, 0))
        for (int f = -1; f < 4; ++f)
          if (A_PIC_FRAME* c = cache.get_cached_frame(f)) c->draw_frame(&dst, 2, 2);
      // Removes the cache's own file so that the next round does not find one made from different
      // data.
      std::remove((base("d") + ".ch1").c_str());
    }
  }
}

TEST_F(Pic, DamagedIndexFiles) {
  struct Case {
    const char* what;
    // The contents contain zero bytes, so the strings below are built with explicit lengths;
    // without them a count of 16 would be cut to one byte.
    std::string idx;
  } cases[] = {
      {"empty", ""},
      {"negative count", std::string("\xFF\xFF\xFF\xFF", 4)},
      {"count past the file", std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8)},
      {"huge count", std::string("\xFF\xFF\xFF\x7F\x00\x00\x00\x00", 8)},
  };
  for (const Case& c : cases) {
    lrtest::write_file(base("idx") + ".idx1", c.idx);
    // The picture file exists but is empty, so opening it is not what fails.
    lrtest::write_file(base("idx") + ".pic1", "");
    EXPECT_EQ(a_pic_frame_count(base("idx").c_str()), 0) << c.what;
    A_PIC set;
    EXPECT_EQ(set.load_pic(base("idx").c_str()), 0) << c.what;
    int32_t off = 5;
    EXPECT_EQ(a_read_pic_offset(base("idx").c_str(), 0, &off), 0) << c.what;
  }
  // Filled with other values first, to show that a missing index still sets the entries to -1.
  int32_t offsets[3] = {1, 2, 3};
  EXPECT_EQ(a_read_pic_index(base("nothing").c_str(), offsets, 3), 0);
  EXPECT_EQ(offsets[2], -1);
}

// An index read once is kept for the next read while the file stands as it was; a file written
// again in place (the same size, a later write time) or removed is read again.
TEST_F(Pic, IndexesAreKeptUntilTheFileChanges) {
  const std::string name = base("kept");
  const std::string idx = name + ".idx1";
  // Writes a count of 2, a first offset of 0 and the given second offset, 12 bytes in all. Just
  // one byte of second is stored, so it must lie between 0 and 255.
  auto write_index = [&](int32_t second, time_t written) {
    lrtest::write_file(idx, std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8) +
                                std::string(1, char(second)) + std::string(3, '\0'));
    const struct timespec old[2] = {{written, 0}, {written, 0}};  // settled long ago
    ASSERT_EQ(utimensat(AT_FDCWD, idx.c_str(), old, 0), 0);
  };
  write_index(40, 1000000);
  int32_t off = 0;
  ASSERT_EQ(a_read_pic_offset(name.c_str(), 1, &off), 1);
  EXPECT_EQ(off, 40);
  // The reads that follow must not raise this count, which proves that they are answered without
  // opening the file.
  const int64_t opened = a_files_opened();
  int32_t offsets[2] = {};
  EXPECT_EQ(a_read_pic_index(name.c_str(), offsets, 2), 2);
  EXPECT_EQ(a_pic_frame_count(name.c_str()), 2);
  ASSERT_EQ(a_read_pic_offset(name.c_str(), 1, &off), 1);
  EXPECT_EQ(offsets[1], 40);
  EXPECT_EQ(off, 40);
  EXPECT_EQ(a_read_pic_offset(name.c_str(), 2, &off), 0);  // past the count, kept or not
  EXPECT_EQ(a_files_opened(), opened) << "the kept index answers";
  // The size is again 12 bytes, so the write time, 10 seconds later, is what reveals the change.
  write_index(41, 1000010);
  ASSERT_EQ(a_read_pic_offset(name.c_str(), 1, &off), 1);
  EXPECT_EQ(off, 41);
  std::remove(idx.c_str());
  EXPECT_EQ(a_pic_frame_count(name.c_str()), 0);
  EXPECT_EQ(a_read_pic_offset(name.c_str(), 0, &off), 0);
}

// The index alone is readable here, yet the set must fail to load and report no frames.
TEST_F(Pic, IndexWithoutPictureFile) {
  A_SURFACE img;
  make_picture(&img, 4, 4);
  picset::PicsetWriter w(0, 16);
  ASSERT_TRUE(w.add(img));
  ASSERT_TRUE(w.write(base("nopic")));
  std::remove((base("nopic") + ".pic1").c_str());
  A_PIC set;
  EXPECT_EQ(set.load_pic(base("nopic").c_str()), 0);
  EXPECT_EQ(set.count, 0);
  A_PIC_FRAME f;
  EXPECT_EQ(f.load_frame(base("nopic").c_str(), 0), 0);
}

}  // namespace
