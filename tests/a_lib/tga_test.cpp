// TGA reading and writing: round trips, run-length types, header fields, and refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "a_lib/a_graph.h"
#include "a_lib/a_util.h"
#include "support/test_support.h"

namespace {

// Builds TGA files by hand or with save_tga, writes them to a scratch folder, loads them with
// load_tga and compares pixels, palette and return value with known contents. header() lays out
// the 18 bytes with two-byte fields low byte first, so a width of 60000 (0xEA60) becomes 0x60,
// 0xEA; the bytes it does not set stay 0. Tests append the image id, colour map and pixels or
// packets after it, in that order. File names are reused inside loops, so a file must be loaded
// before the next one replaces it.
std::string header(int id_len, int map_type, int type, int map_len, int map_bits, int w, int h, int bits,
                   int desc) {
  std::string s(18, '\0');
  s[0] = char(id_len), s[1] = char(map_type), s[2] = char(type);
  s[5] = char(map_len & 0xFF), s[6] = char(map_len >> 8), s[7] = char(map_bits);
  s[12] = char(w & 0xFF), s[13] = char(w >> 8), s[14] = char(h & 0xFF), s[15] = char(h >> 8);
  s[16] = char(bits), s[17] = char(desc);
  return s;
}

class Tga : public ::testing::Test {
 protected:
  std::string dir = lrtest::scratch_dir("tga");
  std::string path(const char* n) { return dir + "/" + n; }
};

TEST_F(Tga, SixteenBitRoundTripStoresBottomRowFirst) {
  A_SURFACE s;
  s.create(3, 2, 16);
  // Six different values make a swapped row or column visible: x = 2, y = 1 gives 0x1000 + 0x42 +
  // 1 = 0x1043. Rows are byte pointers, hence x * 2 and memcpy.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint16_t v = uint16_t(0x1000 * y + 0x21 * x + 1);
      std::memcpy(s.rows[y] + x * 2, &v, 2);
    }
  std::string p = path("a.tga");
  ASSERT_EQ(s.save_tga(p.c_str()), 1);
  std::string bytes = lrtest::read_file(p);
  ASSERT_EQ(bytes.size(), 18u + 12u);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[16], 16);
  // One attribute bit for 16-bit pixels; bit 5 is clear, which means a bottom-left origin and
  // agrees with the row order checked next.
  EXPECT_EQ(bytes[17], 1);
  EXPECT_EQ(0, std::memcmp(bytes.data() + 18, s.rows[1], 6));  // bottom row first
  EXPECT_EQ(uint8_t(s.rows[0][0]), 1);                           // unchanged after the save
  A_SURFACE back;
  ASSERT_EQ(back.load_tga(p.c_str()), 1);
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.bpp, 16);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(0, std::memcmp(back.rows[y], s.rows[y], 6));
}

TEST_F(Tga, RoundTripEveryDepth) {
  for (int bits : {8, 24, 32}) {
    A_SURFACE s;
    s.create(5, 3, bits);
    // The largest value is 2 * 50 + 19 * 7 + 1 = 234, at 32 bits, so nothing wraps and no byte
    // repeats within a row.
    for (int y = 0; y < 3; ++y)
      for (int i = 0; i < 5 * bits / 8; ++i) s.rows[y][i] = uint8_t(y * 50 + i * 7 + 1);
    uint8_t pal[1024];
    // Fourth bytes are 0 because all 1024 bytes are compared after loading, and the loader must
    // give 0 there.
    for (int i = 0; i < 1024; ++i) pal[i] = (i % 4 == 3) ? 0 : uint8_t(i * 3);
    std::string p = path("d.tga");
    ASSERT_EQ(s.save_tga(p.c_str(), bits == 8 ? pal : nullptr), 1);
    std::string bytes = lrtest::read_file(p);
    EXPECT_EQ(bytes[17], bits == 32 ? 8 : 0);
    A_SURFACE back;
    uint8_t pal_back[1024] = {};
    ASSERT_EQ(back.load_tga(p.c_str(), pal_back), 1) << bits;
    EXPECT_EQ(back.bpp, bits);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(0, std::memcmp(back.rows[y], s.rows[y], 5 * bits / 8)) << bits;
    if (bits == 8) {
      EXPECT_EQ(bytes[1], 1);
      EXPECT_EQ(bytes[2], 1);
      EXPECT_EQ(0, std::memcmp(pal, pal_back, 1024));
    }
  }
}

TEST_F(Tga, GreyEightBitWithoutPalette) {
  A_SURFACE s;
  s.create(2, 2, 8);
  s.rows[0][0] = 7;
  std::string p = path("g.tga");
  ASSERT_EQ(s.save_tga(p.c_str()), 1);
  EXPECT_EQ(lrtest::read_file(p)[2], 3);
  // Without a colour map in the file the loader must still fill the palette, as a grey ramp: entry
  // 200 starts at byte 800 and holds 200, with a fourth byte of 0.
  uint8_t pal[1024];
  A_SURFACE back;
  ASSERT_EQ(back.load_tga(p.c_str(), pal), 1);
  EXPECT_EQ(back.rows[0][0], 7);
  EXPECT_EQ(pal[200 * 4], 200);
  EXPECT_EQ(pal[200 * 4 + 2], 200);
  EXPECT_EQ(pal[200 * 4 + 3], 0);
}

TEST_F(Tga, RunLengthTypesAndTopLeftOrigin) {
  // 4 x 2, type 10, 16 bits, top-left origin: a run of 3 then 5 literal pixels across the row end.
  std::string f = header(0, 0, 10, 0, 0, 4, 2, 16, 0x20);
  // 0x82 has the top bit set, so it is a run of 2 + 1 = 3 pixels; their value follows low byte
  // first, as 0x1234.
  f += "\x82\x34\x12";
  // 0x04 announces 4 + 1 = 5 literal pixels: the first ends row 0, the other four fill row 1. The
  // explicit length of 11 is needed because the string contains zero bytes.
  f += std::string("\x04\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00", 11);
  std::string p = path("r10.tga");
  lrtest::write_file(p, f);
  A_SURFACE s;
  ASSERT_EQ(s.load_tga(p.c_str()), 1);
  const uint16_t want[8] = {0x1234, 0x1234, 0x1234, 1, 2, 3, 4, 5};
  for (int i = 0; i < 8; ++i) {
    uint16_t v;
    std::memcpy(&v, s.rows[i / 4] + (i % 4) * 2, 2);
    EXPECT_EQ(v, want[i]) << i;
  }
  // Type 11 grey runs, bottom-left origin: the first row decoded is the bottom one.
  std::string g = header(0, 0, 11, 0, 0, 3, 2, 8, 0);
  g += std::string("\x82\x09\x82\x05", 4);
  p = path("r11.tga");
  lrtest::write_file(p, g);
  ASSERT_EQ(s.load_tga(p.c_str()), 1);
  EXPECT_EQ(s.rows[1][0], 9);
  EXPECT_EQ(s.rows[0][2], 5);
  // Type 9 with a 24-bit colour map of 2 entries.
  std::string m = header(0, 1, 9, 2, 24, 2, 1, 8, 0x20);
  m += std::string("\x01\x02\x03\x04\x05\x06", 6);
  // A run of two pixels with index 1. Palette entries take four bytes, so entry 1 (4, 5, 6) lands
  // at pal[4] to pal[6].
  m += std::string("\x81\x01", 2);
  p = path("r9.tga");
  lrtest::write_file(p, m);
  uint8_t pal[1024] = {};
  ASSERT_EQ(s.load_tga(p.c_str(), pal), 1);
  EXPECT_EQ(s.rows[0][1], 1);
  EXPECT_EQ(pal[4], 4);
  EXPECT_EQ(pal[6], 6);
}

TEST_F(Tga, ImageIdIsSkipped) {
  std::string f = header(5, 0, 2, 0, 0, 1, 1, 24, 0);
  // Five bytes, as the header's first field says. Were they taken for pixels, the first byte would
  // be 'I' (0x49) and not 0x11.
  f += "IDIDI";
  f += std::string("\x11\x22\x33", 3);
  std::string p = path("id.tga");
  lrtest::write_file(p, f);
  A_SURFACE s;
  ASSERT_EQ(s.load_tga(p.c_str()), 1);
  EXPECT_EQ(s.rows[0][0], 0x11);
  EXPECT_EQ(s.rows[0][2], 0x33);
}

TEST_F(Tga, BadFilesAreRefusedAndLeaveTheSurface) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string ok16 = header(0, 0, 2, 0, 0, 2, 2, 16, 0) + std::string(8, '\x01');
  // The huge image would need 60000 * 60000 * 4 = 14.4 billion bytes, more than 32-bit arithmetic
  // can hold. The map of 256 entries needs 768 bytes where 100 follow, and the last case supplies
  // 2 of 4 pixels.
  const Case cases[] = {
      {"empty", ""},
      {"short header", ok16.substr(0, 10)},
      {"short pixels", ok16.substr(0, ok16.size() - 1)},
      {"15-bit depth", header(0, 0, 2, 0, 0, 2, 2, 15, 0) + std::string(8, '\0')},
      {"4-bit depth", header(0, 0, 3, 0, 0, 2, 2, 4, 0) + std::string(8, '\0')},
      {"unknown type", header(0, 0, 4, 0, 0, 2, 2, 16, 0) + std::string(8, '\0')},
      {"zero width", header(0, 0, 2, 0, 0, 0, 2, 16, 0)},
      {"huge", header(0, 0, 2, 0, 0, 60000, 60000, 32, 0) + std::string(64, '\0')},
      {"grey at 16 bits", header(0, 0, 3, 0, 0, 2, 2, 16, 0) + std::string(8, '\0')},
      {"mapped without map", header(0, 0, 1, 0, 0, 2, 2, 8, 0) + std::string(4, '\0')},
      {"map past the end", header(0, 1, 1, 256, 24, 2, 2, 8, 0) + std::string(100, '\0')},
      {"id past the end", header(200, 0, 2, 0, 0, 1, 1, 16, 0) + std::string(2, '\0')},
      {"run without its pixel", header(0, 0, 10, 0, 0, 2, 2, 16, 0) + std::string("\x83\x01", 2)},
      {"literal past the end", header(0, 0, 10, 0, 0, 2, 2, 16, 0) + std::string("\x03\x01\x02", 3)},
      {"runs end early", header(0, 0, 10, 0, 0, 2, 2, 16, 0) + std::string("\x81\x01\x02", 3)},
  };
  for (const Case& c : cases) {
    std::string p = path("bad.tga");
    lrtest::write_file(p, c.bytes);
    // The loader has to finish its checks, or decode elsewhere, before it replaces what the
    // surface holds.
    A_SURFACE s;
    s.create(1, 1, 8);
    s.rows[0][0] = 42;
    EXPECT_EQ(s.load_tga(p.c_str()), 0) << c.what;
    EXPECT_EQ(s.width, 1) << c.what;
    EXPECT_EQ(s.rows[0][0], 42) << c.what;
  }
  A_SURFACE s;
  EXPECT_EQ(s.load_tga(path("missing.tga").c_str()), 0);
}

TEST_F(Tga, HeaderAloneAllocatesNothingBig) {
  // 8,192 x 8,192 at 32 bits is 256 MB of pixels that a few header bytes cannot hold, plain or as
  // runs (one run packet of five bytes covers at most 128 pixels).
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"plain", header(0, 0, 2, 0, 0, 8192, 8192, 32, 0) + std::string(64, '\0')},
               {"runs", header(0, 0, 10, 0, 0, 8192, 8192, 32, 0) + std::string(5000, '\xFF')}};
  // For the runs, 5000 bytes of 0xFF read as 1000 packets of 128 pixels: 128,000 of the 67,108,864
  // needed.
  for (const Case& c : cases) {
    lrtest::write_file(path("big.tga"), c.bytes);
    const A_MEM_COUNTERS before = a_mem_counters();
    A_SURFACE s;
    EXPECT_EQ(s.load_tga(path("big.tga").c_str()), 0) << c.what;
    const A_MEM_COUNTERS after = a_mem_counters();
    // Signed, so that a smaller count afterwards gives a negative difference and not a huge
    // unsigned one.
    EXPECT_LT(int64_t(after.alloc_size) - int64_t(before.alloc_size), 64 * 1024) << c.what;
  }
}

TEST_F(Tga, RunPastTheLastRowIsCutThere) {
  // A run of 128 pixels into a 2 x 2 image: only 4 are written, nothing beyond the pixels.
  std::string f = header(0, 0, 10, 0, 0, 2, 2, 32, 0x20) + std::string("\xFF\x01\x02\x03\x04", 5);
  std::string p = path("long.tga");
  lrtest::write_file(p, f);
  A_SURFACE s;
  ASSERT_EQ(s.load_tga(p.c_str()), 1);
  // Byte 7 of row 1 is the last byte of the fourth and last pixel. A run that is too long is
  // accepted, unlike runs that end early.
  EXPECT_EQ(s.rows[1][7], 4);
}

TEST_F(Tga, DamagedFilesNeverReadOrWriteOutOfBounds) {
  // Valid run-length and plain files with random bytes changed or cut: each load either works or
  // is refused; the sanitizer build checks every access.
  A_SURFACE s;
  s.create(7, 5, 16);
  for (int i = 0; i < 35; ++i) s.rows[i / 7][(i % 7) * 2] = uint8_t(i / 3);
  const std::string plain_path = path("plain.tga");
  ASSERT_EQ(s.save_tga(plain_path.c_str()), 1);
  std::string rle = header(0, 0, 10, 0, 0, 7, 5, 16, 0x20);
  for (int i = 0; i < 5; ++i) rle += std::string("\x86\x11\x22", 3);
  const std::string originals[] = {lrtest::read_file(plain_path), rle};
  // A fixed seed repeats the same damage each time, so a failure can be reproduced.
  std::mt19937 rng(21);
  for (int round = 0; round < 400; ++round) {
    std::string f = originals[round % 2];
    const int changes = 1 + int(rng() % 4);
    for (int k = 0; k < changes; ++k) f[rng() % f.size()] = char(rng());
    // About one round in four also cuts the file, to anything from 0 bytes to one less than its
    // length.
    if (rng() % 4 == 0) f.resize(rng() % f.size());
    lrtest::write_file(path("m.tga"), f);
    A_SURFACE t;
    uint8_t pal[1024];
    // The palette is passed because a changed type byte can turn the file into a colour-mapped
    // one.
    if (t.load_tga(path("m.tga").c_str(), pal)) {
      EXPECT_GT(t.width, 0);
      EXPECT_EQ(t.stride, A_SURFACE::stride_for(t.width, t.bpp));
    }
  }
}

TEST_F(Tga, SaveFailsWithoutAFile) {
  A_SURFACE s;
  s.create(1, 1, 16);
  lrtest::write_file(dir + "/plain", "x");
  EXPECT_EQ(s.save_tga((dir + "/plain/x.tga").c_str()), 0);  // a file where the folder should be
}

}  // namespace
