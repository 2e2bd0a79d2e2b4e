// Surfaces: clipping, fills, lines, the blit family's per-pixel rules and the scaled walk.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "a_lib/a_graph.h"

namespace {

// Rows are byte pointers, so x is scaled to bytes and the value copied with memcpy, which needs no
// alignment. There is no bounds or clip check: x and y must lie on the surface, and pixels outside
// the clip can be read too.
uint16_t px16(const A_SURFACE& s, int x, int y) {
  uint16_t v;
  std::memcpy(&v, s.rows[y] + x * 2, 2);
  return v;
}
// Writes straight to the row, past clip, colour key and blending, so a test can lay down exact
// pixels before the call it checks.
void set16(A_SURFACE& s, int x, int y, uint16_t v) { std::memcpy(s.rows[y] + x * 2, &v, 2); }
uint32_t px32(const A_SURFACE& s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, s.rows[y] + x * 4, 4);
  return v;
}
void set32(A_SURFACE& s, int x, int y, uint32_t v) { std::memcpy(s.rows[y] + x * 4, &v, 4); }

// Reference channel blend: t x 256 + (s - t) x w, shifted down by 8 with floor.
int ref_blend(int t, int s, int w) {
  // Equals t x (256 - w) + s x w, so w = 256 gives s exactly. With t = 16, s = 192, w = 129: 4096
  // + 176 x 129 = 26800, which gives 104.
  int v = t * 256 + (s - t) * w;
  // C++ division rounds towards zero, so a negative v needs its own form to round down: v = -1
  // gives -(256 / 256) = -1, as an arithmetic shift would, not 0.
  return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

// Reference blend of RGB555 in place: each field masked, blended, masked again.
uint16_t ref_blend555(uint16_t t, uint16_t s, int w) {
  // Fields stay at their bit positions, so the fraction of a blend falls below the field and the
  // second mask drops it. Red 10 and 20 are 0x2800 and 0x5000; at weight 78 they give 0x3430,
  // masked to 0x3400, red 13.
  return uint16_t((ref_blend(t & 0x7C00, s & 0x7C00, w) & 0x7C00) | (ref_blend(t & 0x3E0, s & 0x3E0, w) & 0x3E0) |
                  (ref_blend(t & 0x1F, s & 0x1F, w) & 0x1F));
}

// Each channel is summed on its own, so a sum of up to 62 cannot carry into its neighbour. The
// halves round down and bit 15 of the result is 0.
uint16_t ref_half(uint16_t a, uint16_t b) {
  int r = (((a >> 10) & 31) + ((b >> 10) & 31)) / 2;
  int g = (((a >> 5) & 31) + ((b >> 5) & 31)) / 2;
  int bl = ((a & 31) + (b & 31)) / 2;
  return uint16_t(r << 10 | g << 5 | bl);
}

// The second call overwrites what the first returned, so a caller that needs two rectangles at
// once must copy the first.
TEST(Rect, SharedRectIsOneObject) {
  A_RECT* a = a_make_rect(1, 2, 3, 4);
  A_RECT* b = a_make_rect(5, 6, 7, 8);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->left, 5);
  EXPECT_EQ(a->bottom, 8);
}

TEST(Surface, CreateStrideAndClip) {
  // A row takes its pixel bytes rounded up to a multiple of 4: five pixels of 24 bits are 15
  // bytes, so the stride is 16.
  struct Case {
    int w, bits, stride;
  } cases[] = {{1, 8, 4}, {3, 8, 4}, {5, 8, 8}, {3, 16, 8}, {3, 24, 12}, {5, 24, 16}, {7, 32, 28}};
  for (const Case& c : cases) {
    A_SURFACE s;
    ASSERT_EQ(s.create(c.w, 2, c.bits), 1);
    EXPECT_EQ(s.stride, c.stride) << c.w << "x" << c.bits;
    EXPECT_EQ(s.color_key, -1);
    // Row 1 lies one stride after the start of the pixels: rows are stored from the top down.
    EXPECT_EQ(s.rows[1], s.pixels + c.stride);
    EXPECT_EQ(s.clip.right, c.w);
    EXPECT_EQ(s.owns_pixels, 1);
  }
  // A zero width, an unsupported depth and a too large width are each refused with 0. The same
  // object is tried three times and must still hold no pixels at the end.
  A_SURFACE bad;
  EXPECT_EQ(bad.create(0, 5, 16), 0);
  EXPECT_EQ(bad.create(5, 5, 12), 0);
  EXPECT_EQ(bad.create(100000, 5, 16), 0);
  EXPECT_EQ(bad.pixels, nullptr);
}

TEST(Surface, ForeignMemoryIsNotOwned) {
  std::vector<uint8_t> mem(8 * 4);
  A_SURFACE s;
  // Four 16-bit pixels make an 8-byte stride, so four rows fill the 32 bytes of the vector
  // exactly.
  ASSERT_EQ(s.create(4, 4, 16, mem.data()), 1);
  EXPECT_EQ(s.owns_pixels, 0);
  s.fill_rect(0, 0, 4, 4, 0x1234);
  // The low byte of the 16-bit colour comes first in memory.
  EXPECT_EQ(mem[0], 0x34);
  EXPECT_EQ(s.free(), 1);  // releases only the row table
  EXPECT_EQ(s.free(), 0);
}

TEST(Surface, SetClipClampsToSurface) {
  A_SURFACE s;
  s.create(10, 8, 16);
  s.set_clip(a_make_rect(-3, -2, 50, 60));
  EXPECT_EQ(s.clip.left, 0);
  EXPECT_EQ(s.clip.top, 0);
  EXPECT_EQ(s.clip.right, 10);
  EXPECT_EQ(s.clip.bottom, 8);
  // Narrowing the clip first makes the reset visible: the null rectangle must bring the right edge
  // from 4 back to 10.
  s.set_clip(a_make_rect(2, 3, 4, 5));
  s.set_clip(nullptr);
  EXPECT_EQ(s.clip.right, 10);
}

TEST(Fill, ClippedAndLowBytes) {
  A_SURFACE s;
  s.create(6, 5, 24);
  s.set_clip(a_make_rect(1, 1, 5, 4));
  // A 24-bit pixel takes the low three bytes of the colour, lowest first: DD, CC, BB. The top byte
  // AA is dropped.
  s.fill_rect(-2, -2, 20, 20, 0xAABBCCDD);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint8_t* p = s.rows[y] + x * 3;
      // Right and bottom edges are exclusive, so the clip 1, 1, 5, 4 lets through columns 1 to 4
      // and rows 1 to 3.
      bool in = x >= 1 && x < 5 && y >= 1 && y < 4;
      EXPECT_EQ(p[0], in ? 0xDD : 0) << x << "," << y;
      EXPECT_EQ(p[2], in ? 0xBB : 0);
    }
}

TEST(Line, BresenhamPointsEitherDirection) {
  // Both end points are drawn, and swapping them gives the same pixels. A tie stays on the side
  // where the ordered walk began: from (0,0) to (4,2) the exact y at x = 1 is 0.5, and y = 0 is
  // lit.
  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pts;
  } cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {1, 0, 0, 4, {{1, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}}},  // steep: ordered by y, err 2dx - dy
      {2, 2, 2, 2, {{2, 2}}},
      {0, 3, 5, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
  };
  for (const Case& c : cases) {
    A_SURFACE s;
    s.create(8, 8, 16);
    s.draw_line(c.x0, c.y0, c.x1, c.y1, 0x7FFF);
    int lit = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) lit += px16(s, x, y) == 0x7FFF;
    // The count rules out extra pixels and the loop below rules out missing ones; only together do
    // they prove the exact set.
    EXPECT_EQ(lit, int(c.pts.size())) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    for (auto [x, y] : c.pts) EXPECT_EQ(px16(s, x, y), 0x7FFF) << x << "," << y;
  }
}

TEST(Line, ClippedWalkMatchesTheFullWalk) {
  // Lines with ends far outside: the clipped surface shows exactly the full line's pixels there.
  std::mt19937 rng(4);
  for (int i = 0; i < 300; ++i) {
    // The ends fall in -100 to 99 on both axes, and the fixed seed repeats the same lines on every
    // run.
    const int x0 = int(rng() % 200) - 100, y0 = int(rng() % 200) - 100, x1 = int(rng() % 200) - 100,
              y1 = int(rng() % 200) - 100;
    A_SURFACE full, cut;
    full.create(200, 200, 8);
    cut.create(20, 16, 8);
    cut.set_clip(a_make_rect(3, 2, 17, 13));
    // Shifting by 100 puts both ends inside the 200 x 200 surface, so this line loses nothing to
    // clipping. Pixel (x, y) of the small surface corresponds to (x + 100, y + 100) here.
    full.draw_line(x0 + 100, y0 + 100, x1 + 100, y1 + 100, 1);
    cut.draw_line(x0, y0, x1, y1, 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 3 && x < 17 && y >= 2 && y < 13;
        // The slope error must be carried to the point where the line enters the clip. A walk
        // started afresh at the clip edge would step at other columns and differ from the full
        // line.
        ASSERT_EQ(cut.rows[y][x], inside ? full.rows[y + 100][x + 100] : 0)
            << x0 << "," << y0 << " - " << x1 << "," << y1 << " at " << x << "," << y;
      }
  }
  A_SURFACE s;
  s.create(10, 10, 16);
  // The x distance is 4,000,000,000, more than a signed 32-bit integer holds, and a walk over
  // every point would take as many steps.
  s.draw_line(-2000000000, 5, 2000000000, 5, 0x7FFF);  // returns at once
  EXPECT_EQ(px16(s, 9, 5), 0x7FFF);
}

TEST(Line, OnlyPointsInsideClip) {
  A_SURFACE s;
  s.create(8, 8, 8);
  s.set_clip(a_make_rect(2, 0, 5, 8));
  // Both ends lie outside the clip but the line crosses it, so rejecting a line by its end points
  // alone would lose columns 2 to 4.
  s.draw_line(-10, 4, 20, 4, 9);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.rows[4][x], (x >= 2 && x < 5) ? 9 : 0) << x;
}

// Brute-force model of the unscaled clipping: which target pixel takes which source pixel.
struct BlitCase {
  // Target position, source position and box size, as passed to blit; clip belongs to the target.
  int x, y, sx, sy, w, h;
  A_RECT clip;
};

TEST(Blit, ClippingOnEverySideMatchesModel) {
  const BlitCase cases[] = {
      {2, 2, 0, 0, 5, 5, {0, 0, 12, 10}},     // inside
      {-3, 1, 0, 0, 6, 4, {0, 0, 12, 10}},    // off the left
      {1, -2, 0, 0, 6, 5, {0, 0, 12, 10}},    // off the top
      {9, 1, 0, 0, 6, 4, {0, 0, 12, 10}},     // past the right
      {1, 8, 0, 0, 6, 5, {0, 0, 12, 10}},     // past the bottom
      {3, 3, -5, 0, 8, 4, {0, 0, 12, 10}},    // negative sx
      {3, 3, 0, -2, 4, 8, {0, 0, 12, 10}},    // negative sy
      {0, 0, 4, 3, 20, 20, {0, 0, 12, 10}},   // box past the source
      {0, 0, 0, 0, 8, 6, {3, 2, 6, 5}},       // small clip inside
      {5, 5, 1, 1, 7, 5, {2, 3, 9, 7}},       // clip cuts right and bottom
      {-4, -4, 2, 2, 20, 20, {1, 1, 11, 9}},  // everything at once
      {20, 0, 0, 0, 5, 5, {0, 0, 12, 10}},    // wholly right
      {0, 0, 8, 0, 5, 5, {0, 0, 12, 10}},     // sx at the source width
      {0, 0, 0, 0, 0, 5, {0, 0, 12, 10}},     // empty
  };
  A_SURFACE src;
  src.create(8, 6, 16);
  // Source pixels hold 1 to 48, each value once, so a target pixel names the source pixel it took
  // and 0 means untouched.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) set16(src, x, y, uint16_t(1 + y * 8 + x));
  for (const BlitCase& c : cases) {
    A_SURFACE dst;
    dst.create(12, 10, 16);
    dst.set_clip(&c.clip);
    dst.blit(c.x, c.y, &src, c.sx, c.sy, c.w, c.h);
    for (int ty = 0; ty < 10; ++ty)
      for (int tx = 0; tx < 12; ++tx) {
        // Inverts the blit: with x = -3 and sx = 0, target column 0 takes source column 3, so
        // cutting the left side must advance the source too.
        int ux = tx - c.x + c.sx, uy = ty - c.y + c.sy;  // source pixel this target would take
        // A pixel is drawn only if it passes the clip, the source bounds and the requested box.
        // For x = 3, sx = -5, w = 8 the box spans source columns -5 to 2; only 0 to 2 exist, and
        // they land on target columns 8 to 10.
        bool drawn = tx >= c.clip.left && tx < c.clip.right && ty >= c.clip.top && ty < c.clip.bottom &&
                     ux >= 0 && uy >= 0 && ux < 8 && uy < 6 && ux >= c.sx && uy >= c.sy && ux < c.sx + c.w &&
                     uy < c.sy + c.h;
        uint16_t want = drawn ? uint16_t(1 + uy * 8 + ux) : 0;
        ASSERT_EQ(px16(dst, tx, ty), want)
            << "case x=" << c.x << " y=" << c.y << " sx=" << c.sx << " at " << tx << "," << ty;
      }
  }
}

TEST(Blit, WholeRowCopiesRespectClipAndOverlap) {
  A_SURFACE src, dst;
  src.create(6, 8, 16);
  dst.create(6, 8, 16);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) set16(src, x, y, uint16_t(y * 16 + x + 1));
  // The clip spans the full width and both surfaces have the same stride, so whole rows are
  // copied, yet only rows 2 to 4 may change.
  dst.set_clip(a_make_rect(0, 2, 6, 5));
  // Starting at y = -1 drops source row 0, so target row 2 must show source row 3.
  dst.blit(0, -1, &src, 0, 0, 6, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(px16(dst, x, y), (y >= 2 && y < 5) ? uint16_t((y + 1) * 16 + x + 1) : 0);
  // Scrolling a surface onto itself by two rows keeps every row intact.
  src.blit(0, 2, &src, 0, 0, 6, 6);
  // The regions overlap. Copying from the top down would overwrite row 2 before it is read, and
  // row 4 would then show row 0's value 4 in this column instead of row 2's 36.
  for (int y = 2; y < 8; ++y) ASSERT_EQ(px16(src, 3, y), uint16_t((y - 2) * 16 + 4)) << y;
}

TEST(Blit, NegativeSourceXShiftsTheBox) {
  A_SURFACE src, dst;
  src.create(4, 1, 16);
  dst.create(20, 1, 16);
  set16(src, 0, 0, 0x1111);
  // The box begins five columns left of the source, so source column 0 lands on 3 + 5 = 8. The
  // remaining 9 - 5 = 4 columns are the whole source row.
  dst.blit(3, 0, &src, -5, 0, 9, 1);
  EXPECT_EQ(px16(dst, 8, 0), 0x1111);
  EXPECT_EQ(px16(dst, 7, 0), 0);
}

TEST(Blit, ConversionsAndUnservedDepths) {
  A_SURFACE s24, s32, d16, d8;
  s24.create(2, 1, 24);
  s32.create(2, 1, 32);
  d16.create(2, 1, 16);
  d8.create(2, 1, 8);
  // Bytes are in the order blue, green, red, while a_rgb555 takes red first; that is why the
  // expected arguments run backwards.
  const uint8_t bgr[6] = {0x08, 0x10, 0xF8, 0xFF, 0x07, 0x80};
  std::memcpy(s24.rows[0], bgr, 6);
  d16.blit(0, 0, &s24, 0, 0, 2, 1);
  EXPECT_EQ(px16(d16, 0, 0), a_rgb555(0xF8, 0x10, 0x08));
  EXPECT_EQ(px16(d16, 1, 0), a_rgb555(0x80, 0x07, 0xFF));
  set32(s32, 0, 0, 0x00F81008);
  set32(s32, 1, 0, 0xFF0000FF);
  d16.blit(0, 0, &s32, 0, 0, 2, 1);
  EXPECT_EQ(px16(d16, 1, 0), 0x001F);  // the fourth byte is not read
  // An 8-bit target does not serve a 24-bit source: nothing is drawn. The source bytes are not 0,
  // so a raw copy would show.
  d8.blit(0, 0, &s24, 0, 0, 2, 1);
  EXPECT_EQ(d8.rows[0][0], 0);
  EXPECT_EQ(d8.rows[0][1], 0);
}

TEST(Blit, KeyedSkipsKeyAtEveryDepthAndLength) {
  std::mt19937 rng(7);
  // Lengths below, at and just above multiples of eight cover both grouped pixels and the tail
  // left after them.
  for (int n : {1, 7, 8, 9, 17, 33}) {
    A_SURFACE src, dst, ref;
    src.create(n, 1, 16);
    dst.create(n, 1, 16);
    for (int x = 0; x < n; ++x) {
      set16(src, x, 0, (rng() % 3 == 0) ? 0x7C1F : uint16_t(rng() & 0x7FFF));
      set16(dst, x, 0, uint16_t(rng() & 0x7FFF));
    }
    std::vector<uint16_t> want(n);
    // The expected row is worked out before the blit, since it needs the old target pixels. It
    // reads the source back, so a random pixel that happens to equal the key is handled as well.
    for (int x = 0; x < n; ++x) want[x] = px16(src, x, 0) == 0x7C1F ? px16(dst, x, 0) : px16(src, x, 0);
    src.set_color_key(0x7C1F);
    dst.blit(0, 0, &src, 0, 0, n, 1);
    for (int x = 0; x < n; ++x) ASSERT_EQ(px16(dst, x, 0), want[x]) << n << " @" << x;
  }
  // 24 and 32 bits: the key is blue + green x 256 + red x 65,536.
  A_SURFACE s24, d16;
  s24.create(2, 1, 24);
  d16.create(2, 1, 16);
  // The pixels differ by one in blue, and cut to five bits they would be equal. The second is
  // drawn only if the key is compared with all 24 bits before conversion.
  const uint8_t bgr[6] = {0x30, 0x20, 0x10, 0x31, 0x20, 0x10};
  std::memcpy(s24.rows[0], bgr, 6);
  s24.set_color_key(0x102030);
  d16.fill_rect(0, 0, 2, 1, 0x5555);
  d16.blit(0, 0, &s24, 0, 0, 2, 1);
  EXPECT_EQ(px16(d16, 0, 0), 0x5555);
  EXPECT_EQ(px16(d16, 1, 0), a_rgb555(0x10, 0x20, 0x31));
}

TEST(BlitAlpha, ThirtyTwoToSixteenThresholds) {
  // Channels that are multiples of 8 survive the trip to five bits unchanged. Against the source
  // below, red and blue rise and green falls, so both signs of the difference are blended.
  const uint16_t target = a_rgb555(40, 200, 96);
  const uint8_t sb = 250, sg = 10, sr = 130;
  for (int a : {0, 15, 16, 100, 254, 255}) {
    A_SURFACE src, dst;
    src.create(1, 1, 32);
    dst.create(1, 1, 16);
    set32(src, 0, 0, uint32_t(a) << 24 | sr << 16 | sg << 8 | sb);
    set16(dst, 0, 0, target);
    dst.blit_alpha(0, 0, &src, 0, 0, 1, 1);
    uint16_t want;
    // Alpha up to 15 leaves the target alone and 255 copies the source; anything between blends
    // with weight alpha + 1.
    if (a <= 15) {
      want = target;
    } else if (a == 255) {
      want = a_rgb555(sr, sg, sb);
    } else {
      // Five-bit target channels are widened by 8, blended at eight bits, then cut again. Red at
      // alpha 100: (40 x 256 + 90 x 101) / 256 = 75, which becomes 9.
      int tr = ((target >> 10) & 31) * 8, tg = ((target >> 5) & 31) * 8, tb = (target & 31) * 8;
      want = a_rgb555(ref_blend(tr, sr, a + 1), ref_blend(tg, sg, a + 1), ref_blend(tb, sb, a + 1));
    }
    EXPECT_EQ(px16(dst, 0, 0), want) << "alpha " << a;
  }
}

TEST(BlitAlpha, LongRowsMatchThePerPixelRule) {
  // Groups of eight that are all opaque, all below the threshold, or mixed, and odd tails.
  std::mt19937 rng(9);
  for (int bits : {24, 32})
  for (int n : {7, 8, 16, 29, 64}) {
    A_SURFACE src, dst, ref;
    src.create(n, 1, bits);
    dst.create(n, 1, 16);
    ref.create(n, 1, 16);
    for (int x = 0; x < n; ++x) {
      // The pattern repeats every 24 pixels: eight opaque, eight with alpha below 16, eight of any
      // alpha. At n = 29 the five-pixel tail is opaque again.
      const int group = (x / 8) % 3;
      const int a = group == 0 ? 255 : group == 1 ? int(rng() % 16) : int(rng() % 256);
      if (bits == 32) {
        set32(src, x, 0, uint32_t(a) << 24 | (rng() & 0xFFFFFF));
      } else {
        const uint16_t w = uint16_t(rng() & 0x7FFF);
        // In this 24-bit form the first two bytes are an RGB555 word and the third is alpha, not
        // blue, green and red.
        std::memcpy(src.rows[0] + x * 3, &w, 2);
        src.rows[0][x * 3 + 2] = uint8_t(a);
      }
      const uint16_t t = uint16_t(rng() & 0x7FFF);
      set16(dst, x, 0, t);
      set16(ref, x, 0, t);
    }
    dst.blit_alpha(0, 0, &src, 0, 0, n, 1);
    // A call one pixel wide cannot take a group of eight, so it gives the plain rule to compare
    // with; that rule itself is checked by the single-pixel tests.
    for (int x = 0; x < n; ++x) ref.blit_alpha(x, 0, &src, x, 0, 1, 1);  // one pixel at a time
    for (int x = 0; x < n; ++x) ASSERT_EQ(px16(dst, x, 0), px16(ref, x, 0)) << bits << " bits, " << n << " @" << x;
  }
}

TEST(BlitAlpha, TwentyFourBitWordPlusAlpha) {
  const uint16_t target = 0x2A4C, colour = 0x5193;
  for (int a : {0, 15, 16, 77, 200, 254, 255}) {
    A_SURFACE src, dst;
    src.create(1, 1, 24);
    dst.create(1, 1, 16);
    src.rows[0][0] = uint8_t(colour), src.rows[0][1] = uint8_t(colour >> 8), src.rows[0][2] = uint8_t(a);
    set16(dst, 0, 0, target);
    dst.blit_alpha(0, 0, &src, 0, 0, 1, 1);
    uint16_t want = target;
    if (a == 255) want = colour;
    // The word is blended field by field in place, not widened to eight bits as for a 32-bit
    // source, so rounding can differ between the two forms.
    if (a > 15 && a < 255) want = ref_blend555(target, colour, a + 1);
    EXPECT_EQ(px16(dst, 0, 0), want) << "alpha " << a;
  }
}

TEST(BlitAlpha, ThirtyTwoToThirtyTwo) {
  for (int a : {0, 1, 128, 255}) {
    A_SURFACE src, dst;
    src.create(1, 1, 32);
    dst.create(1, 1, 32);
    set32(src, 0, 0, uint32_t(a) << 24 | 0x00C08040);
    set32(dst, 0, 0, 0x33102030);
    dst.blit_alpha(0, 0, &src, 0, 0, 1, 1);
    // Alpha 0 leaves the whole pixel, its top byte 0x33 included.
    uint32_t want = 0x33102030;
    if (a == 255) want = 0xFFC08040;
    // There is no threshold of 15 here: alpha 1 already blends, with weight 2. The result takes
    // the source's alpha, not the target's.
    if (a > 0 && a < 255)
      want = uint32_t(a) << 24 | ref_blend(0x10, 0xC0, a + 1) << 16 | ref_blend(0x20, 0x80, a + 1) << 8 |
             ref_blend(0x30, 0x40, a + 1);
    EXPECT_EQ(px32(dst, 0, 0), want) << "alpha " << a;
  }
}

TEST(BlitRaw, MergeWeightsAndAlpha) {
  struct Case {
    int sa, da;
  } cases[] = {{0, 90}, {255, 90}, {100, 0}, {100, 100}, {30, 200}, {200, 30}};
  for (const Case& c : cases) {
    A_SURFACE src, dst;
    src.create(1, 1, 32);
    dst.create(1, 1, 32);
    const uint8_t s[4] = {200, 20, 90, uint8_t(c.sa)}, t[4] = {10, 240, 90, uint8_t(c.da)};
    std::memcpy(src.rows[0], s, 4);
    std::memcpy(dst.rows[0], t, 4);
    dst.blit_raw(0, 0, &src, 0, 0, 1, 1);
    uint8_t want[4];
    if (c.sa == 0) {
      std::memcpy(want, t, 4);
    } else if (c.sa == 255 || c.da == 0) {
      std::memcpy(want, s, 4);
    } else {
      // The weight is the source's share of both alphas: 30 over 200 gives 7680 / 230 + 1 = 34,
      // and equal alphas give 129. Both alphas are above 0 here, so the divisor is too.
      int w = 256 * c.sa / (c.sa + c.da) + 1;
      for (int k = 0; k < 3; ++k) want[k] = uint8_t(ref_blend(t[k], s[k], w));
      want[3] = uint8_t(std::max(c.sa, c.da));
    }
    EXPECT_EQ(0, std::memcmp(dst.rows[0], want, 4)) << c.sa << "/" << c.da;
  }
  // 24 -> 24 copies unless the third byte is 0; 16-bit targets are not served.
  A_SURFACE s24, d24, d16;
  s24.create(2, 1, 24);
  d24.create(2, 1, 24);
  d16.create(2, 1, 16);
  // The first pixel has a third byte of 0 and is skipped although its other bytes are set; the
  // second is copied.
  const uint8_t px[6] = {1, 2, 0, 4, 5, 6};
  std::memcpy(s24.rows[0], px, 6);
  d24.fill_rect(0, 0, 2, 1, 0x090909);
  d24.blit_raw(0, 0, &s24, 0, 0, 2, 1);
  EXPECT_EQ(d24.rows[0][0], 9);
  EXPECT_EQ(d24.rows[0][3], 4);
  A_SURFACE s32;
  s32.create(2, 1, 32);
  s32.fill_rect(0, 0, 2, 1, 0xFFFFFFFF);
  d16.blit_raw(0, 0, &s32, 0, 0, 2, 1);
  EXPECT_EQ(px16(d16, 0, 0), 0);
}

TEST(BlitHalf, AverageForOddAndEvenCounts) {
  {
    A_SURFACE src, dst;
    src.create(5, 1, 16);
    dst.create(5, 1, 16);
    src.fill_rect(0, 0, 5, 1, 0x7FFF);
    // An odd count at an odd column, with a free pixel on both sides to catch a write too far.
    // White over black gives 31 / 2 = 15 in each channel, which is 0x3DEF.
    dst.blit_half(1, 0, &src, 0, 0, 3, 1);
    EXPECT_EQ(px16(dst, 0, 0), 0);
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(px16(dst, x, 0), 0x3DEF);
    EXPECT_EQ(px16(dst, 4, 0), 0);
  }
  std::mt19937 rng(3);
  for (int n : {1, 2, 3, 8, 9, 15, 16, 31}) {
    A_SURFACE src, dst;
    src.create(n, 1, 16);
    dst.create(n, 1, 16);
    std::vector<uint16_t> want(n);
    for (int x = 0; x < n; ++x) {
      uint16_t a = uint16_t(rng() & 0x7FFF), b = uint16_t(rng() & 0x7FFF);
      // White with white must stay white: each sum is 62, which no longer fits five bits, so a
      // carry lost or leaked between channels would show.
      if (x == 0) a = 0x7FFF, b = 0x7FFF;  // the largest sums
      set16(dst, x, 0, a);
      set16(src, x, 0, b);
      want[x] = ref_half(a, b);
      EXPECT_EQ(a_half555(a, b), want[x]);
    }
    dst.blit_half(0, 0, &src, 0, 0, n, 1);
    for (int x = 0; x < n; ++x) ASSERT_EQ(px16(dst, x, 0), want[x]) << n << " @" << x;
  }
}

TEST(BlitHalf, KeyedAndEightBit) {
  A_SURFACE src, dst;
  src.create(2, 1, 16);
  dst.create(2, 1, 16);
  set16(src, 0, 0, 0x001F);
  set16(src, 1, 0, 0x7FFF);
  src.set_color_key(0x001F);
  dst.fill_rect(0, 0, 2, 1, 0x0421);
  dst.blit_half(0, 0, &src, 0, 0, 2, 1);
  EXPECT_EQ(px16(dst, 0, 0), 0x0421);
  EXPECT_EQ(px16(dst, 1, 0), ref_half(0x0421, 0x7FFF));
  A_SURFACE s8, d8;
  s8.create(2, 1, 8);
  d8.create(2, 1, 8);
  s8.rows[0][0] = 5, s8.rows[0][1] = 9;
  s8.set_color_key(5);
  // Eight-bit pixels are copied, not averaged: 9 over 0 arrives as 9, not 4. The key still
  // applies.
  d8.blit_half(0, 0, &s8, 0, 0, 2, 1);
  EXPECT_EQ(d8.rows[0][0], 0);
  EXPECT_EQ(d8.rows[0][1], 9);
}

TEST(BlitTint, PlainTintCoversKeyedPixels) {
  A_SURFACE src, dst;
  src.create(2, 1, 16);
  dst.create(2, 1, 16);
  set16(src, 0, 0, 0x001F);
  set16(src, 1, 0, 0x03E0);
  src.set_color_key(0x001F);
  // With the flag at 0 the colour key is ignored and the target plays no part: each pixel becomes
  // the average of source and tint, so the keyed blue one turns into 0x3C0F.
  dst.blit_tint(0, 0, &src, 0, 0, 2, 1, 0x7C00, 0);
  EXPECT_EQ(px16(dst, 0, 0), ref_half(0x001F, 0x7C00));
  EXPECT_EQ(px16(dst, 1, 0), ref_half(0x03E0, 0x7C00));
}

TEST(BlitTint, AlphaFlagForms) {
  const uint16_t tint = 0x7C00, target = 0x0210;
  // 24-bit RGB555 + alpha: tint, then the alpha rule.
  for (int a : {10, 255, 128}) {
    A_SURFACE src, dst;
    src.create(1, 1, 24);
    dst.create(1, 1, 16);
    src.rows[0][0] = 0xE0, src.rows[0][1] = 0x03, src.rows[0][2] = uint8_t(a);
    set16(dst, 0, 0, target);
    dst.blit_tint(0, 0, &src, 0, 0, 1, 1, tint, 1);
    // The tint is mixed in first, turning pure green into 0x3DE0, and only then does alpha decide
    // between keeping the target, copying and blending.
    uint16_t t = ref_half(0x03E0, tint), want = target;
    if (a == 255) want = t;
    if (a == 128) want = ref_blend555(target, t, a + 1);
    EXPECT_EQ(px16(dst, 0, 0), want) << a;
  }
  // 32 -> 32: tinted channel (s + t) / 2; alpha 255 writes it, else blends without a threshold.
  for (int a : {0, 255, 90}) {
    A_SURFACE src, dst;
    src.create(1, 1, 32);
    dst.create(1, 1, 32);
    set32(src, 0, 0, uint32_t(a) << 24 | 0x00204060);
    set32(dst, 0, 0, 0x7F808080);
    dst.blit_tint(0, 0, &src, 0, 0, 1, 1, 0x00FF0000, 1);
    int v[3] = {(0x60 + 0) / 2, (0x40 + 0) / 2, (0x20 + 0xFF) / 2};
    uint8_t want[4];
    // Alpha 0 still has weight 1 and changes the pixel: blue goes from 128 to (32768 - 80) / 256 =
    // 127, and the alpha byte becomes 0.
    for (int k = 0; k < 3; ++k) want[k] = uint8_t(a == 255 ? v[k] : ref_blend(0x80, v[k], a + 1));
    want[3] = uint8_t(a);
    EXPECT_EQ(0, std::memcmp(dst.rows[0], want, 4)) << a;
  }
}

TEST(Scaled, SourceColumnMapping) {
  // Each source pixel holds its own column and row; the destination shows which one it took.
  struct Case {
    int sw, dw;
  } cases[] = {{4, 4}, {4, 9}, {9, 4}, {16, 23}, {5, 1}};
  for (const Case& c : cases) {
    A_SURFACE src, dst;
    src.create(c.sw, c.sw, 32);
    dst.create(32, 32, 32);
    // Blue carries the column, green the row, and alpha 255 makes the blit write them unblended.
    for (int y = 0; y < c.sw; ++y)
      for (int x = 0; x < c.sw; ++x) set32(src, x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
    dst.blit_alpha_scaled(1, 2, c.dw, c.dw, &src, 0, 0, c.sw, c.sw);
    for (int r = 0; r < c.dw; ++r)
      for (int col = 0; col < c.dw; ++col) {
        // The walk takes its first source step one pixel late, so columns 0 and 1 both show source
        // column 0. At equal size 4 the columns shown are 0, 0, 1, 2; from 9 to 4 they are 0, 0,
        // 2, 4.
        int ex = col == 0 ? 0 : (col - 1) * c.sw / c.dw, ey = r == 0 ? 0 : (r - 1) * c.sw / c.dw;
        ASSERT_EQ(px32(dst, 1 + col, 2 + r), 0xFF000000u | uint32_t(ey) << 8 | uint32_t(ex))
            << c.sw << "->" << c.dw << " at " << col << "," << r;
      }
    EXPECT_EQ(px32(dst, 1 + c.dw, 2), 0u);
    EXPECT_EQ(px32(dst, 0, 2), 0u);
  }
}

TEST(Scaled, ClipAndRawForm) {
  A_SURFACE src, dst;
  src.create(2, 2, 32);
  src.fill_rect(0, 0, 2, 2, 0xFF112233);
  dst.create(10, 10, 32);
  dst.set_clip(a_make_rect(3, 3, 6, 6));
  // The source has a single colour, so this checks where the scaled box is cut, not which source
  // pixel is taken.
  dst.blit_raw_scaled(0, 0, 10, 10, &src, 0, 0, 2, 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(px32(dst, x, y), (x >= 3 && x < 6 && y >= 3 && y < 6) ? 0xFF112233u : 0u) << x << "," << y;
}

}  // namespace
