// Bitmap fonts on small hand-made glyph sets: advance, encodings, line breaks, shadows, alpha,
// copy and scaled draws, missing glyphs, reloading and refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "a_lib/a_font.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/picset_writer.h"

namespace {

struct Dot {
  int x, y, coverage;
};

uint16_t px16(const A_SURFACE& s, int x, int y) {
  uint16_t v;
  std::memcpy(&v, s.rows[y] + x * 2, 2);
  return v;
}

class Font : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = lrtest::scratch_dir("font");
    plat::set_data_dir(dir);
    plat::set_write_dir(dir);
  }
  // Writes font\<name> with the given glyphs (code -> coverage dots) and .fts header.
  void make_font(const std::string& name, int size, int mode, const std::map<int, std::vector<Dot>>& glyphs,
                 bool whole_rows = false) {
    picset::PicsetWriter w(0, 8);
    w.set_whole_rows(whole_rows);
    const int n = glyphs.rbegin()->first + 1;
    for (int code = 0; code < n; ++code) {
      auto it = glyphs.find(code);
      if (it == glyphs.end()) {
        w.add_empty();
        continue;
      }
      A_SURFACE g;
      g.create(size, size, 8);
      for (const Dot& d : it->second) g.rows[d.y][d.x] = uint8_t(d.coverage);
      ASSERT_TRUE(w.add(g));
    }
    ASSERT_TRUE(w.write(dir + "/font/" + name));
    const int32_t fts[2] = {size, mode};
    lrtest::write_file(dir + "/font/" + name + ".fts", std::string(reinterpret_cast<const char*>(fts), 8));
  }
  std::string dir;
};

TEST_F(Font, AdvanceHalfCellForOneByteFullCellForTwo) {
  make_font("adv", 16, 0, {{'A', {{0, 0, 255}}}, {0xA440, {{0, 0, 255}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\adv", 64), 1);
  EXPECT_EQ(f.glyph_size, 16);
  A_SURFACE s;
  s.create(80, 20, 16);
  f.draw_text(&s, 3, 2, "AA\xA4\x40" "A", 0x7FFF, 0, 0, 0, 255);
  int lit = 0;
  for (int x = 0; x < 80; ++x) lit += px16(s, x, 2) == 0x7FFF;
  EXPECT_EQ(lit, 4);
  for (int x : {3, 11, 19, 35}) EXPECT_EQ(px16(s, x, 2), 0x7FFF) << x;
  // An odd size rounds the half cell up.
  A_SURFACE t;
  t.create(80, 40, 16);
  f.draw_text(&t, 0, 0, "AA", 0x7FFF, 0, 13, 0, 255);
  EXPECT_EQ(px16(t, 7, 0), 0x7FFF);
}

TEST_F(Font, EncodingModesChooseLeadBytes) {
  make_font("m2", 16, 2, {{0xB1, {{2, 2, 255}}}, {0x4142, {{1, 1, 255}}}, {'A', {{5, 5, 255}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\m2", 64), 1);
  EXPECT_EQ(f.encoding, 2);
  A_SURFACE s;
  s.create(60, 20, 16);
  f.draw_text(&s, 0, 0, "\x41\x42\xB1", 0x7FFF, 0, 0, 0, 255);
  EXPECT_EQ(px16(s, 1, 1), 0x7FFF);       // 0x4142 as one character
  EXPECT_EQ(px16(s, 5, 5), 0);            // never 'A' alone
  EXPECT_EQ(px16(s, 16 + 2, 2), 0x7FFF);  // 0xB1 single, after a full cell
  struct Case {
    int mode;
    unsigned char c;
    int lead;
  } cases[] = {{0, 0x7F, 0}, {0, 0x80, 1}, {1, 0xFF, 1}, {3, 0xA4, 1}, {2, 0x0F, 0}, {2, 0x10, 1}, {2, 0x9F, 1},
               {2, 0xA0, 0}, {2, 0xDF, 0}, {2, 0xE0, 1}, {4, 0xA4, 0}, {9, 0x41, 0}};
  for (const Case& c : cases) {
    f.encoding = c.mode;
    EXPECT_EQ(f.is_lead(c.c), c.lead) << c.mode << " " << int(c.c);
  }
}

TEST_F(Font, LineBreaksAreSkippedWithoutMovingThePen) {
  make_font("crlf", 16, 0, {{'A', {{0, 0, 255}}}, {'\n', {{0, 3, 255}}}, {'\r', {{0, 4, 255}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\crlf", 64), 1);
  A_SURFACE s;
  s.create(60, 20, 16);
  f.draw_text(&s, 0, 0, "\r\n\r\n\n\r", 0x7FFF, 0, 0, 0, 255);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(px16(s, x, y), 0) << x << "," << y;
  f.draw_text(&s, 0, 0, "A\r\nA\n\n\nA", 0x7FFF, 0, 0, 0, 255);
  EXPECT_EQ(px16(s, 8, 0), 0x7FFF);
  EXPECT_EQ(px16(s, 16, 0), 0x7FFF);  // the third LF is a break of its own: still no advance
  EXPECT_EQ(px16(s, 24, 0), 0);
}

TEST_F(Font, MissingGlyphAdvancesAndLoneLeadEndsTheText) {
  make_font("gap", 16, 0, {{'A', {{0, 0, 255}}}, {0xA440, {{0, 0, 255}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\gap", 64), 1);
  A_SURFACE s;
  s.create(80, 20, 16);
  f.draw_text(&s, 0, 0, "A?A\xA5\x40" "A", 0x7FFF, 0, 0, 0, 255);
  EXPECT_EQ(px16(s, 0, 0), 0x7FFF);
  EXPECT_EQ(px16(s, 8, 0), 0);
  EXPECT_EQ(px16(s, 16, 0), 0x7FFF);
  EXPECT_EQ(px16(s, 24, 0), 0);        // 0xA540 lacks a glyph (and lies past the set)
  EXPECT_EQ(px16(s, 40, 0), 0x7FFF);
  // A text ending in a lead byte stops there; the buffer is exactly the text (ASan checks).
  auto text = std::make_unique<char[]>(3);
  std::memcpy(text.get(), "A\xA4", 3);
  A_SURFACE t;
  t.create(80, 20, 16);
  f.draw_text(&t, 0, 0, text.get(), 0x7FFF, 0, 0, 0, 255);
  EXPECT_EQ(px16(t, 0, 0), 0x7FFF);
  // High bytes are codes above 0x8000, never negative: 0xFFFF lies past the set and draws nothing.
  f.draw_text(&t, 0, 10, "\xFF\xFF", 0x7FFF, 0, 0, 0, 255);
  // -1 draws nothing at all.
  A_SURFACE u;
  u.create(80, 20, 16);
  f.draw_text(&u, 0, 0, "AAA", -1, 2, 0, 0, 255);
  for (int x = 0; x < 80; ++x) EXPECT_EQ(px16(u, x, 0), 0);
}

TEST_F(Font, ShadowFirstThenGlyphTwoPixelsUpLeft) {
  std::vector<Dot> block;
  for (int y = 3; y < 6; ++y)
    for (int x = 3; x < 6; ++x) block.push_back({x, y, 255});
  make_font("sh", 16, 0, {{'A', block}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\sh", 64), 1);
  A_SURFACE s;
  s.create(30, 30, 16);
  const uint16_t bg = 0x7FFF, ink = 0x001F;
  s.fill_rect(0, 0, 30, 30, bg);
  f.draw_text(&s, 10, 10, "A", ink, 2, 0, 0, 255);
  // The shadow: black at alpha 80 over the background.
  const int k = 80 + 1;
  const uint16_t shade = uint16_t((((0x7C00 * (256 - k)) >> 8) & 0x7C00) | (((0x03E0 * (256 - k)) >> 8) & 0x03E0) |
                                  (((0x1F * (256 - k)) >> 8) & 0x1F));
  for (int y = 13; y < 18; ++y)
    for (int x = 13; x < 18; ++x) {
      const bool glyph = x < 16 && y < 16, shadow = x >= 15 && y >= 15;
      EXPECT_EQ(px16(s, x, y), glyph ? ink : shadow ? shade : bg) << x << "," << y;
    }
}

TEST_F(Font, AlphaScalesCoverage) {
  make_font("al", 16, 0, {{'A', {{0, 0, 255}, {1, 0, 1}, {2, 0, 100}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\al", 64), 1);
  A_SURFACE s;
  s.create(20, 20, 32);
  f.draw_text(&s, 0, 0, "A", 0x00FF8040, 0, 0, 0, 127);
  // Alpha 127: coverage 255 becomes 127; coverage 1 does not count; 100 becomes 50.
  auto blend = [](int t, int v, int a) { return (t * 256 + (v - t) * (a + 1)) >> 8; };
  const uint8_t* p = s.rows[0];
  EXPECT_EQ(p[0], blend(0, 0x40, 127));
  EXPECT_EQ(p[2], blend(0, 0xFF, 127));
  EXPECT_EQ(p[3], 127);
  EXPECT_EQ(p[4 + 3], 0);
  EXPECT_EQ(p[8 + 3], (128 * 100) / 256);
  // On 16 bits, coverage of 15 or less after scaling is not drawn (the alpha threshold).
  A_SURFACE t;
  t.create(20, 20, 16);
  f.draw_text(&t, 0, 0, "A", 0x7FFF, 0, 0, 0, 255);
  EXPECT_EQ(px16(t, 1, 0), 0);
  EXPECT_NE(px16(t, 2, 0), 0);
}

TEST_F(Font, CopyFlagMergesIntoThirtyTwoBitsOnly) {
  make_font("cp", 16, 0, {{'A', {{0, 0, 200}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\cp", 64), 1);
  A_SURFACE s32, s16;
  s32.create(20, 20, 32);
  s16.create(20, 20, 16);
  f.draw_text(&s32, 0, 0, "A", 0x00123456, 0, 0, 1, 255);
  uint32_t v;
  std::memcpy(&v, s32.rows[0], 4);
  EXPECT_EQ(v, 0xC8123456u);  // colour with the coverage as alpha, copied onto alpha 0
  f.draw_text(&s16, 0, 0, "A", 0x7FFF, 0, 0, 1, 255);
  EXPECT_EQ(px16(s16, 0, 0), 0);
}

TEST_F(Font, ScaledGlyphsAndAdvance) {
  make_font("sc", 16, 0, {{'A', {{0, 0, 255}}}, {'B', {{15, 15, 255}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\sc", 64), 1);
  A_SURFACE s;
  s.create(80, 40, 16);
  f.draw_text(&s, 0, 0, "AB", 0x7FFF, 0, 32, 0, 255);
  // Destination columns 0..2 take source column 0 (column c takes floor((c - 1) x 16 / 32)).
  for (int x = 0; x < 5; ++x) EXPECT_EQ(px16(s, x, 0), x < 3 ? 0x7FFF : 0) << x;
  EXPECT_EQ(px16(s, 2, 2), 0x7FFF);
  EXPECT_EQ(px16(s, 2, 3), 0);
  // 'B' starts 16 pixels on; its last source column 15 fills destination column 31 only.
  EXPECT_EQ(px16(s, 16 + 31, 31), 0x7FFF);
  EXPECT_EQ(px16(s, 16 + 30, 31), 0);
}

TEST_F(Font, DirectGlyphsMatchScratchSurfaces) {
  // Glyphs of every coverage level, some reaching the cell's edges.
  std::mt19937 rng(5);
  std::map<int, std::vector<Dot>> glyphs;
  for (int code : {int('A'), int('B'), int('C'), 0xA440, 0xA441}) {
    std::vector<Dot>& dots = glyphs[code];
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        if (rng() % 3) dots.push_back({x, y, int(rng() % 256)});
  }
  make_font("cmp", 12, 0, glyphs);
  make_font("cmpw", 12, 0, glyphs, true);  // the same glyphs stored as whole rows, gaps included
  A_FONT f, whole;
  ASSERT_EQ(f.load("font\\cmp", 64), 1);
  ASSERT_EQ(whole.load("font\\cmpw", 64), 1);
  const char* text = "AB\xA4\x40" "C\xA4\x41" "BA";
  const A_RECT clips[] = {{0, 0, 70, 30}, {9, 5, 40, 17}, {30, 0, 70, 30}};
  for (int bits : {16, 32})
    for (int alpha : {255, 200, 60, 5})
      for (int shadow : {0, 2, -1})
        for (const A_RECT& clip : clips) {
          A_SURFACE direct, scratch, rows;
          for (A_SURFACE* s : {&direct, &scratch, &rows}) {
            s->create(70, 30, bits);
            s->fill_rect(0, 0, 70, 30, bits == 16 ? 0x4567 : 0x80A0B0C0);
            s->set_clip(&clip);
          }
          a_font_direct_glyphs = true;
          f.draw_text(&direct, -3, 4, text, bits == 16 ? 0x7E0F : 0x00F0C030, shadow, 0, 0, alpha);
          a_font_direct_glyphs = false;
          f.draw_text(&scratch, -3, 4, text, bits == 16 ? 0x7E0F : 0x00F0C030, shadow, 0, 0, alpha);
          a_font_direct_glyphs = true;
          whole.draw_text(&rows, -3, 4, text, bits == 16 ? 0x7E0F : 0x00F0C030, shadow, 0, 0, alpha);
          for (int y = 0; y < 30; ++y)
            ASSERT_EQ(0, std::memcmp(direct.rows[y], rows.rows[y], 70 * bits / 8)) << "whole rows, row " << y;
          for (int y = 0; y < 30; ++y)
            ASSERT_EQ(0, std::memcmp(direct.rows[y], scratch.rows[y], 70 * bits / 8))
                << bits << " bits, alpha " << alpha << ", shadow " << shadow << ", clip left " << clip.left << ", row " << y;
        }
}

TEST_F(Font, ThreadsShareOneFontAndASmallCache) {
  std::map<int, std::vector<Dot>> glyphs;
  for (int code = 0xA440; code < 0xA440 + 24; ++code)
    for (int k = 0; k < 8; ++k) glyphs[code].push_back({(code + k * 3) % 12, (code / 3 + k * 5) % 12, 60 + k * 20});
  make_font("mt", 12, 0, glyphs);
  A_FONT f;
  ASSERT_EQ(f.load("font\\mt", 6), 1);  // far fewer slots than glyphs: fetches keep evicting
  std::string text;
  for (int code = 0xA440; code < 0xA440 + 24; ++code) text += char(0xA4), text += char(code & 0xFF);
  A_SURFACE want;
  want.create(300, 14, 16);
  f.draw_text(&want, 0, 1, text.c_str(), 0x7FFF, 1, 0, 0, 255);
  std::vector<std::thread> threads;
  std::vector<int> bad(3, 0);
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      A_SURFACE s;
      s.create(300, 14, 16);
      for (int round = 0; round < 40; ++round) {
        s.clear();
        f.draw_text(&s, 0, 1, text.c_str(), 0x7FFF, 1, 0, 0, 255);
        for (int y = 0; y < 14; ++y) bad[t] += std::memcmp(s.rows[y], want.rows[y], 600) != 0;
      }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 3; ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
}

TEST_F(Font, ReloadInOtherCaseReadsNothing) {
  make_font("re", 16, 0, {{'A', {{0, 0, 255}}}});
  A_FONT f;
  ASSERT_EQ(f.load("font\\re", 64), 1);
  EXPECT_STREQ(f.name, "FONT\\RE");
  std::remove((dir + "/font/re.fts").c_str());
  std::remove((dir + "/font/re.idx1").c_str());
  EXPECT_EQ(f.load("Font\\Re", 64), 1);
  EXPECT_EQ(f.load("font\\absent", 64), 0);
  EXPECT_EQ(f.loaded, 1);  // a failed load keeps the current font
  f.free();
  EXPECT_EQ(f.load("font\\re", 64), 0);
}

TEST_F(Font, DamagedGlyphsDrawNothingAndTheTextGoesOn) {
  make_font("dmg", 16, 0, {{'A', {{0, 0, 255}}}, {'B', {{1, 1, 255}}}, {'C', {{2, 2, 255}}}, {'D', {{3, 0, 255}}}});
  std::string idx = lrtest::read_file(dir + "/font/dmg.idx1");
  std::string pic = lrtest::read_file(dir + "/font/dmg.pic1");
  auto get32 = [](const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto put32 = [](std::string& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto put16 = [](std::string& b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); };
  // The index: a count, then one offset per code. Each frame record: a 22-byte header (span count
  // at 10, packed size at 18), then the zlib stream.
  const int32_t a = get32(idx, 4 + 4 * 'A'), c = get32(idx, 4 + 4 * 'C');
  ASSERT_GE(a, 0);
  ASSERT_GE(c, 0);
  pic[size_t(a + 22 + get32(pic, size_t(a) + 18) - 1)] ^= 0x5A;  // 'A': the stream's checksum
  put32(idx, 4 + 4 * 'B', int32_t(pic.size()) + 1000);           // 'B': past the end of the file
  put16(pic, size_t(c) + 10, 40);                                // 'C': more spans than its data
  lrtest::write_file(dir + "/font/dmg.idx1", idx);
  lrtest::write_file(dir + "/font/dmg.pic1", pic);
  A_FONT f;
  ASSERT_EQ(f.load("font\\dmg", 8), 1);
  A_SURFACE s;
  s.create(80, 20, 16);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the cache
    f.draw_text(&s, 0, 0, "ABCD", 0x7FFF, 0, 0, 0, 255);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 80; ++x) lit += px16(s, x, y) != 0;
    EXPECT_EQ(lit, 1) << "only the intact glyph draws";
    EXPECT_EQ(px16(s, 27, 0), 0x7FFF) << "the pen advanced over the three refused glyphs";
  }
}

TEST_F(Font, BadHeadersAreRefused) {
  make_font("bad", 16, 0, {{'A', {{0, 0, 255}}}});
  struct Case {
    const char* what;
    std::string fts;
  } cases[] = {
      {"short", std::string(4, '\x10')},
      {"size 0", std::string(8, '\0')},
      {"negative size", std::string("\xF0\xFF\xFF\xFF\x00\x00\x00\x00", 8)},
      {"huge size", std::string("\x00\x00\x01\x00\x00\x00\x00\x00", 8)},
  };
  for (const Case& c : cases) {
    lrtest::write_file(dir + "/font/bad.fts", c.fts);
    A_FONT f;
    EXPECT_EQ(f.load("font\\bad", 64), 0) << c.what;
    A_SURFACE s;
    s.create(10, 10, 16);
    f.draw_text(&s, 0, 0, "A", 0x7FFF, 0, 0, 0, 255);
    EXPECT_EQ(px16(s, 0, 0), 0) << c.what;
  }
}

}  // namespace
