// Surfaces, clipping, fills, lines and the row functions of the blit family.
#include "a_lib/a_graph.h"

#include <cstring>

#include "a_lib/a_util.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

A_RECT g_shared_rect;

// The rd and wr helpers go through memcpy because a pixel may sit at an odd address, as the RGB555
// word of a 3-byte pixel does.
inline uint16_t rd16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void wr16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline uint32_t rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void wr32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Gives blue + green x 256 + red x 65,536, the form the colour key is compared in. On a 4-byte
// pixel it leaves the alpha byte out.
inline uint32_t rd24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

// Blue, green, red bytes to RGB555.
inline uint16_t bgr_to_555(const uint8_t* p) { return a_rgb555(p[2], p[1], p[0]); }

// One channel blended with weight w (alpha + 1, 1..255); never negative, so the shift rounds down.
inline int32_t blend(int32_t t, int32_t s, int32_t w) { return (t * 256 + (s - t) * w) >> 8; }

// RGB555 blended field by field in place, each result masked back into its field. On a field in
// place, (t x 256 + (s - t) x w) >> 8 masked equals ((t' x (256 - w) + s' x w) >> 8) shifted back,
// t' and s' the unshifted 5-bit values; with the three fields 21 bits apart in one 64-bit word,
// two multiplications serve all three.
inline uint64_t spread555(uint16_t v) {
  // Bit 15 is dropped here, so a blended pixel comes back with it clear.
  return uint64_t(v & 31) | uint64_t((v >> 5) & 31) << 21 | uint64_t((v >> 10) & 31) << 42;
}
inline uint16_t blend555(uint16_t t, uint16_t s, int32_t w) {
  // The weights add up to 256, so a field's sum is at most 31 x 256 = 7,936, which is 13 bits and
  // cannot carry into the neighbour 21 bits up. For t' = 10, s' = 20 and w = 129: 10 x 127 + 20 x
  // 129 = 3,850, and 3,850 >> 8 = 15.
  const uint64_t x = spread555(t) * uint64_t(256 - w) + spread555(s) * uint64_t(w);
  return static_cast<uint16_t>(((x >> 8) & 31) | ((x >> 29) & 31) << 5 | ((x >> 50) & 31) << 10);
}

// The target's RGB555 widened to 8-bit channels, blended with 8-bit source channels, narrowed.
inline uint16_t blend555_8(uint16_t t, int32_t sb, int32_t sg, int32_t sr, int32_t w) {
  // Widening multiplies by 8, so a full field of 31 becomes 248, not 255.
  int32_t tr = ((t >> 10) & 31) * 8, tg = ((t >> 5) & 31) * 8, tb = (t & 31) * 8;
  return a_rgb555(blend(tr, sr, w), blend(tg, sg, w), blend(tb, sb, w));
}

// The alpha rule of a 24-bit (RGB555 + alpha) source onto RGB555, with the colour given apart.
inline void alpha555_pixel(uint8_t* d, uint16_t colour, int32_t a) {
  // Alpha of 15 or less leaves the target as it is. The SSE2 code and the group skip in
  // alpha24a_16 apply the same limit, so a change here has to be made there too, or the tail of a
  // row would differ from its groups of eight.
  if (a <= 15) return;
  if (a == 255) {
    wr16(d, colour);
    return;
  }
  wr16(d, blend555(rd16(d), colour, a + 1));
}

// The alpha rule of a 32-bit source onto RGB555 for 8-bit channels.
inline void alpha32_16_pixel(uint8_t* d, int32_t b, int32_t g, int32_t r, int32_t a) {
  if (a <= 15) return;
  if (a == 255) {
    wr16(d, a_rgb555(r, g, b));
    return;
  }
  wr16(d, blend555_8(rd16(d), b, g, r, a + 1));
}

#if defined(__SSE2__)
// Eight RGB555 pixels at once under the alpha rule of alpha555_pixel: a (16-bit lanes) of 15 or
// less keeps the target, else each field is blend(t, s, a + 1). Per field that is
// (t x (256 - w) + s x w) >> 8 on the unshifted 5-bit values, which fits 16-bit lanes; w = 256
// writes the source exactly.
inline __m128i blend8_555(__m128i t, __m128i s, __m128i a) {
  const __m128i m31 = _mm_set1_epi16(31), one = _mm_set1_epi16(1);
  const __m128i skip = _mm_cmpgt_epi16(_mm_set1_epi16(16), a);
  // Skipped lanes get weight 0 and would blend back to their own fields, yet the select at the end
  // is still needed: it restores bit 15, which the three fields leave out.
  const __m128i w = _mm_andnot_si128(skip, _mm_add_epi16(a, one)), iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
  auto field = [&](int shift) {
    const __m128i tv = _mm_and_si128(_mm_srli_epi16(t, shift), m31), sv = _mm_and_si128(_mm_srli_epi16(s, shift), m31);
    return _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tv, iw), _mm_mullo_epi16(sv, w)), 8), shift);
  };
  const __m128i out = _mm_or_si128(_mm_or_si128(field(10), field(5)), field(0));
  return _mm_or_si128(_mm_and_si128(skip, t), _mm_andnot_si128(skip, out));
}
#endif

}  // namespace

// The pointer names one shared rectangle that the next call overwrites, so a caller has to use or
// copy the result before asking for another.
A_RECT* a_make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  g_shared_rect = A_RECT(left, top, right, bottom);
  return &g_shared_rect;
}

// ---- Row functions -----------------------------------------------------------------------------

namespace a_row {

// Row functions take n in pixels, not bytes, and check no bounds: their callers have clipped
// already. memmove rather than memcpy lets source and target overlap within a row, as in a blit
// from a surface to itself.
void copy8(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { std::memmove(d, s, n); }
void copy16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { std::memmove(d, s, size_t(n) * 2); }
void copy24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { std::memmove(d, s, size_t(n) * 3); }
void copy32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) { std::memmove(d, s, size_t(n) * 4); }

void conv24_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 2, s += 3) wr16(d, bgr_to_555(s));
}
void conv32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 2, s += 4) wr16(d, bgr_to_555(s));
}

// The key is compared as an unsigned 32-bit number, so a key of -1 or above 255 matches no byte
// and the whole row is copied.
void key8(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  for (int32_t i = 0; i < n; ++i)
    if (s[i] != uint32_t(c.color_key)) d[i] = s[i];
}

void key16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  if (uint32_t(c.color_key) > 0xFFFF) {  // no 16-bit pixel can equal it
    copy16(d, s, n, c);
    return;
  }
  const uint16_t key = uint16_t(c.color_key);
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi16(int16_t(key));
  for (; i + 8 <= n; i += 8) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 2));
    __m128i m = _mm_cmpeq_epi16(sv, k);
    int bits = _mm_movemask_epi8(m);
    if (bits == 0xFFFF) continue;
    // In a mixed group the target's own pixels are put back where the mask is set, because the
    // store writes the full eight lanes. A group without a key pixel is stored without reading the
    // target.
    if (bits != 0) {
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 2));
      sv = _mm_or_si128(_mm_and_si128(m, dv), _mm_andnot_si128(m, sv));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 2), sv);
  }
#endif
  for (; i < n; ++i) {
    uint16_t v = rd16(s + i * 2);
    if (v != key) wr16(d + i * 2, v);
  }
}

void key24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  for (int32_t i = 0; i < n; ++i, d += 3, s += 3)
    if (rd24(s) != uint32_t(c.color_key)) std::memcpy(d, s, 3);
}
// The compare takes in all 32 bits, alpha byte included, so a pixel with the key's colour but
// another alpha is copied; key_conv32_16 looks at the three colour bytes alone.
void key32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) {
    uint32_t v = rd32(s);
    if (v != uint32_t(c.color_key)) wr32(d, v);
  }
}
// The key is tested in the source's own form, before conversion loses bits: with key 0, a pixel
// whose blue byte is 1 is still drawn.
void key_conv24_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  for (int32_t i = 0; i < n; ++i, d += 2, s += 3)
    if (rd24(s) != uint32_t(c.color_key)) wr16(d, bgr_to_555(s));
}
void key_conv32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  for (int32_t i = 0; i < n; ++i, d += 2, s += 4)
    if (rd24(s) != uint32_t(c.color_key)) wr16(d, bgr_to_555(s));
}

// A source pixel here is an RGB555 word followed by an alpha byte. conv24_16 reads the same depth
// as blue, green and red bytes, so the choice of row function decides what the bytes mean.
void alpha24a_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  int32_t i = 0;
  // Eight pixels at a time: opaque groups copy their words, groups at or below the threshold are
  // skipped, and mixed groups blend together.
  for (; i + 8 <= n; i += 8, d += 16, s += 24) {
    // The AND is 255 exactly when the eight alphas are all 255. The OR is 15 or less exactly when
    // no alpha has a bit above the low four, that is, when each is 15 or less.
    int all = 255, any = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) all &= s[k * 3 + 2], any |= s[k * 3 + 2];
    if (all == 255) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) std::memcpy(d + k * 2, s + k * 3, 2);
      continue;
    }
    if (any <= 15) continue;
#if defined(__SSE2__)
    // Pixels three bytes apart do not load straight into lanes, so words and alphas are gathered
    // in arrays first, the alphas widened to the 16 bits blend8_555 expects.
    uint16_t words[8], alphas[8];
    for (int k = 0; k < 8; ++k) words[k] = rd16(s + k * 3), alphas[k] = s[k * 3 + 2];
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     blend8_555(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(words)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphas))));
#else
    for (int k = 0; k < 8; ++k) alpha555_pixel(d + k * 2, rd16(s + k * 3), s[k * 3 + 2]);
#endif
  }
  // d and s have moved along with the groups, so the tail goes on from them and uses i as a mere
  // count.
  for (; i < n; ++i, d += 2, s += 3) alpha555_pixel(d, rd16(s), s[2]);
}

void alpha32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Eight pixels at a time when all are opaque (converted) or all are skipped; mixed groups and
  // the tail go pixel by pixel.
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u)), low = _mm_set1_epi32(0x0F000000);
  const __m128i mr = _mm_set1_epi32(0x7C00), mg = _mm_set1_epi32(0x03E0), mb = _mm_set1_epi32(0x001F);
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4 + 16));
    const __m128i aa = _mm_and_si128(a, alpha), ba = _mm_and_si128(b, alpha);
    const int opaque = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(aa, alpha), _mm_cmpeq_epi32(ba, alpha)));
    if (opaque == 0xFFFF) {
      // Red's top five bits move from bits 19-23 to 10-14, green's from 11-15 to 5-9 and blue's
      // from 3-7 to 0-4. Red 255 gives 0xFF0000 >> 9 = 0x7F80, masked to 0x7C00. Results stay
      // within 0x7FFF, so the signed pack does not saturate.
      auto to555 = [&](__m128i p) {
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 9), mr), _mm_and_si128(_mm_srli_epi32(p, 6), mg)),
                            _mm_and_si128(_mm_srli_epi32(p, 3), mb));
      };
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 2), _mm_packs_epi32(to555(a), to555(b)));
      continue;
    }
    // Alpha 15 or less everywhere: the alpha byte (as a signed lane) stays at or below 0x0F.
    const __m128i a_hi = _mm_srli_epi32(aa, 24), b_hi = _mm_srli_epi32(ba, 24), lim = _mm_srli_epi32(low, 24);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(a_hi, lim), _mm_cmpgt_epi32(b_hi, lim))) == 0) continue;
    // Mixed: per channel blend(t x 8, s, a + 1) >> 3 on 16-bit lanes (a convex sum of 8-bit
    // values stays below 65,536); w = 256 gives the plain conversion, w = 0 keeps the target.
    const __m128i m255 = _mm_set1_epi32(255);
    // Collects one 8-bit channel of the eight pixels into 16-bit lanes, the four of a first, which
    // keeps the pixel order. Values up to 255 pass the signed pack unchanged.
    auto lanes = [&](int shift) {
      return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, shift), m255), _mm_and_si128(_mm_srli_epi32(b, shift), m255));
    };
    const __m128i al = lanes(24), m31 = _mm_set1_epi16(31);
    const __m128i skip = _mm_cmpgt_epi16(_mm_set1_epi16(16), al);
    const __m128i w = _mm_andnot_si128(skip, _mm_add_epi16(al, _mm_set1_epi16(1)));
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 2));
    auto channel = [&](int field_shift, int source_shift) {
      const __m128i tv = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(t, field_shift), m31), 3);
      // Target field 10 widens to 80; with source 200 and alpha 127, w is 128 and the sum is 80 x
      // 128 + 200 x 128 = 35,840. That sets the lane's top bit, which is why the shift must be the
      // logical one: 35,840 >> 8 = 140, and 140 >> 3 = 17.
      const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tv, iw), _mm_mullo_epi16(lanes(source_shift), w)), 8);
      return _mm_slli_epi16(_mm_srli_epi16(v, 3), field_shift);
    };
    const __m128i out = _mm_or_si128(_mm_or_si128(channel(10, 16), channel(5, 8)), channel(0, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 2), _mm_or_si128(_mm_and_si128(skip, t), _mm_andnot_si128(skip, out)));
  }
#endif
  for (; i < n; ++i) alpha32_16_pixel(d + i * 2, s[i * 4], s[i * 4 + 1], s[i * 4 + 2], s[i * 4 + 3]);
}
// Unlike on 16-bit targets, low alphas are blended here and just 0 is skipped. The target's alpha
// byte is replaced by the source's, where raw32 keeps the larger of the two.
void alpha32_32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) {
    int32_t a = s[3];
    if (a == 0) continue;
    if (a == 255) {
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      continue;
    }
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(blend(d[k], s[k], a + 1));
    d[3] = uint8_t(a);
  }
}

// Colour word and alpha move together and nothing is blended, so the target stays a
// colour-plus-alpha surface; pixels of alpha 0 leave what was there.
void raw24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 3, s += 3)
    if (s[2] != 0) std::memcpy(d, s, 3);
}
void raw32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) {
    int32_t sa = s[3], da = d[3];
    if (sa == 0) continue;
    if (sa == 255 || da == 0) {
      std::memcpy(d, s, 4);
      continue;
    }
    // The weight is the source's share of both alphas: sa 64 and da 192 give 256 x 64 / 256 + 1 =
    // 65, and a channel going from 100 towards 200 becomes (25,600 + 6,500) >> 8 = 125. Both
    // alphas are at least 1 by now, so the divisor is not 0, and w stays at or below 255.
    int32_t w = 256 * sa / (sa + da) + 1;
    for (int k = 0; k < 3; ++k) d[k] = uint8_t((d[k] * 256 + (s[k] - d[k]) * w) >> 8);
    d[3] = uint8_t(sa > da ? sa : da);
  }
}

void half16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  int32_t i = 0;
#if defined(__SSE2__)
  // hi drops each field's lowest bit, which leaves room for the carry of the sum; lo adds one back
  // where both lowest bits were set. Fields 5 and 7 give (4 + 6) / 2 + 1 = 6; fields 5 and 6 give
  // (4 + 6) / 2 + 0 = 5, the average rounded down.
  const __m128i hi = _mm_set1_epi16(0x7BDE), lo = _mm_set1_epi16(0x0421);
  for (; i + 8 <= n; i += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 2));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 2));
    __m128i sum = _mm_add_epi16(_mm_and_si128(a, hi), _mm_and_si128(b, hi));
    __m128i r = _mm_add_epi16(_mm_srli_epi16(sum, 1), _mm_and_si128(_mm_and_si128(a, b), lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 2), r);
  }
#endif
  // Two pixels per word, then the odd last pixel alone.
  for (; i + 2 <= n; i += 2) {
    // The masks also clear bit 15 of the lower pixel and bit 0 of the upper one, so a carry out of
    // one pixel's red field does not reach the other pixel.
    uint32_t a = rd32(d + i * 2), b = rd32(s + i * 2);
    wr32(d + i * 2, (((a & 0x7BDE7BDEu) + (b & 0x7BDE7BDEu)) >> 1) + (a & b & 0x04210421u));
  }
  if (i < n) wr16(d + i * 2, a_half555(rd16(d + i * 2), rd16(s + i * 2)));
}

void half16_key(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  for (int32_t i = 0; i < n; ++i, d += 2, s += 2) {
    uint16_t v = rd16(s);
    if (v != uint32_t(c.color_key)) wr16(d, a_half555(rd16(d), v));
  }
}

void half24a_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT&) {
  for (int32_t i = 0; i < n; ++i, d += 2, s += 3) {
    int32_t a = s[2];
    // The alpha is halved for the weight, so a limit of 32 here matches the limit of 16 elsewhere:
    // 32 / 2 = 16. Full alpha gives 255 / 2 + 1 = 128, an even mix.
    if (a < 32) continue;
    wr16(d, blend555(rd16(d), rd16(s), a / 2 + 1));
  }
}

// The target is overwritten without being read: each pixel becomes the average of source and tint,
// and a colour key plays no part.
void tint16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  const uint16_t t = uint16_t(c.tint & 0x7FFF);
  for (int32_t i = 0; i < n; ++i, d += 2, s += 2) wr16(d, a_half555(rd16(s), t));
}
void tint24a_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  const uint16_t t = uint16_t(c.tint & 0x7FFF);
  for (int32_t i = 0; i < n; ++i, d += 2, s += 3) alpha555_pixel(d, a_half555(rd16(s), t), s[2]);
}
void tint32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  const uint16_t t = uint16_t(c.tint & 0x7FFF);
  for (int32_t i = 0; i < n; ++i, d += 2, s += 4) {
    // The source is narrowed and averaged with the tint as RGB555, then its fields are multiplied
    // by 8 so that alpha32_16_pixel can apply its rule to 8-bit channels.
    uint16_t v = a_half555(bgr_to_555(s), t);
    alpha32_16_pixel(d, (v & 31) * 8, ((v >> 5) & 31) * 8, ((v >> 10) & 31) * 8, s[3]);
  }
}
void tint32_32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  // For a 32-bit target the tint holds eight bits a channel with blue lowest, while the 16-bit
  // functions read it as RGB555; whoever passes the tint has to match the target's depth.
  const int32_t tb = c.tint & 0xFF, tg = (c.tint >> 8) & 0xFF, tr = (c.tint >> 16) & 0xFF;
  for (int32_t i = 0; i < n; ++i, d += 4, s += 4) {
    int32_t v[3] = {(s[0] + tb) / 2, (s[1] + tg) / 2, (s[2] + tr) / 2};
    int32_t a = s[3];
    if (a == 255) {
      d[0] = uint8_t(v[0]), d[1] = uint8_t(v[1]), d[2] = uint8_t(v[2]);
    } else {
      for (int k = 0; k < 3; ++k) d[k] = uint8_t(blend(d[k], v[k], a + 1));
    }
    d[3] = uint8_t(a);
  }
}

// The source bytes are coverage, not colour: the ink comes from tint, and the coverage scaled by
// c.alpha becomes the blend alpha. A fixed_alpha of 0 or more takes the place of that alpha
// wherever the coverage counts, which is how the font code gets an even shadow.
void coverage8_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  const uint16_t colour = uint16_t(c.tint & 0x7FFF);
  int32_t i = 0;
#if defined(__SSE2__)
  // Eight pixels at a time.
  const __m128i zero = _mm_setzero_si128(), k16 = _mm_set1_epi16(16), ink = _mm_set1_epi16(int16_t(colour));
  const __m128i scale = _mm_set1_epi16(int16_t(c.alpha + 1)), fixed = _mm_set1_epi16(int16_t(c.fixed_alpha));
  const bool full = c.alpha == 255;
  for (; i + 8 <= n; i += 8) {
    const __m128i cov = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i)), zero);
    // Coverage 200 with alpha 127 gives 200 x 128 >> 8 = 100. Below full alpha the product is at
    // most 255 x 255 = 65,025, which still fits an unsigned 16-bit lane.
    __m128i a = full ? cov : _mm_srli_epi16(_mm_mullo_epi16(cov, scale), 8);
    // Lanes whose scaled alpha is 0 stay 0, so the fixed value does not fill the empty part of a
    // glyph.
    if (c.fixed_alpha >= 0) a = _mm_andnot_si128(_mm_cmpeq_epi16(a, zero), fixed);
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(k16, a)) == 0xFFFF) continue;  // all 15 or less
    __m128i* dst = reinterpret_cast<__m128i*>(d + i * 2);
    _mm_storeu_si128(dst, blend8_555(_mm_loadu_si128(dst), ink, a));
  }
  // The groups were addressed through i while d stood still; the tail moves d itself, so d has to
  // catch up first.
  d += i * 2;
#endif
  for (; i < n; ++i, d += 2) {
    if (!a_coverage_counts(s[i], c.alpha)) continue;
    alpha555_pixel(d, colour, c.fixed_alpha >= 0 ? c.fixed_alpha : a_coverage_alpha(s[i], c.alpha));
  }
}

void coverage8_32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c) {
  const uint8_t ink[4] = {uint8_t(c.tint), uint8_t(c.tint >> 8), uint8_t(c.tint >> 16), 0};
  for (int32_t i = 0; i < n; ++i, d += 4) {
    if (!a_coverage_counts(s[i], c.alpha)) continue;
    const int32_t a = c.fixed_alpha >= 0 ? c.fixed_alpha : a_coverage_alpha(s[i], c.alpha);
    // The 32-bit target has no lower limit of 16: faint coverage is blended, and the pixel's alpha
    // byte takes the value used.
    if (a == 0) continue;
    if (a == 255) {
      d[0] = ink[0], d[1] = ink[1], d[2] = ink[2], d[3] = 255;
      continue;
    }
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(blend(d[k], ink[k], a + 1));
    d[3] = uint8_t(a);
  }
}

}  // namespace a_row

// ---- Surface life ------------------------------------------------------------------------------

A_SURFACE::~A_SURFACE() {
  if (owns_pixels) free();
}

// With memory given, the surface draws into the caller's block, which must hold stride x height
// bytes and outlive its use; that block is neither cleared nor freed here. With none given, it
// allocates zeroed pixels of its own.
int A_SURFACE::create(int32_t w, int32_t h, int32_t bits, void* memory) {
  if (w <= 0 || h <= 0 || w > A_SURFACE_MAX_SIDE || h > A_SURFACE_MAX_SIDE) return 0;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  const int32_t st = stride_for(w, bits);
  // The size is worked out in 64 bits and limited here, before st * h is formed as a plain int32_t
  // for the allocation.
  if (int64_t(st) * h > A_SURFACE_MAX_BYTES) return 0;
  // Owned pixels go before the new ones are allocated, so a failure further down leaves such a
  // surface empty. The checks above fail without touching it.
  if (owns_pixels) free();
  uint8_t* p = static_cast<uint8_t*>(memory);
  int32_t own = 0;
  if (!p) {
    p = static_cast<uint8_t*>(A_ALLOC(st * h));
    if (!p) return 0;
    std::memset(p, 0, size_t(st) * h);
    own = 1;
  }
  uint8_t** table = static_cast<uint8_t**>(A_ALLOC(int32_t(sizeof(uint8_t*)) * h));
  if (!table) {
    if (own) A_FREE(p);
    return 0;
  }
  // Still set when the surface used a caller's memory, since free() was not run for it above;
  // without this its old row table would leak.
  if (rows) A_FREE(rows);
  width = w;
  height = h;
  stride = st;
  bpp = bits;
  // -1 stands for no key: blit and blit_half then pick the row functions that do not test for one.
  color_key = -1;
  clip = A_RECT(0, 0, w, h);
  pixels = p;
  rows = table;
  owns_pixels = own;
  for (int32_t y = 0; y < h; ++y) rows[y] = pixels + size_t(y) * stride;
  return 1;
}

// Returns 1 when there was a row table to release. A caller's memory is let go of but not freed.
// Width, height and clip keep their old values, so a null pixels pointer is what tells the drawing
// methods that the surface is empty.
int A_SURFACE::free() {
  if (owns_pixels && pixels) A_FREE(pixels);
  owns_pixels = 0;
  pixels = nullptr;
  if (!rows) return 0;
  A_FREE(rows);
  rows = nullptr;
  return 1;
}

// Wipes the whole surface, row padding included, and pays no heed to the clip.
void A_SURFACE::clear() {
  if (pixels && !discard_draws) std::memset(pixels, 0, size_t(stride) * height);
}

void A_SURFACE::set_clip(const A_RECT* r) {
  if (!r) {
    clip = A_RECT(0, 0, width, height);
    return;
  }
  clip.copy(*r);
  // Each edge is limited on its outer side alone, so a rectangle lying wholly outside ends up
  // empty or inverted. The drawing methods find no pixels in such a clip and draw nothing.
  if (clip.left < 0) clip.left = 0;
  if (clip.top < 0) clip.top = 0;
  if (clip.right > width) clip.right = width;
  if (clip.bottom > height) clip.bottom = height;
}

// ---- Fills and lines ---------------------------------------------------------------------------

void A_SURFACE::fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (!pixels || bpp % 8 || discard_draws) return;
  // The edges are 64-bit because x + w can pass the int32_t range. A negative width puts r left of
  // l and ends at the empty test below.
  int64_t l = x, t = y, r = int64_t(x) + w, b = int64_t(y) + h;
  const A_RECT ec = effective_clip();
  if (l < ec.left) l = ec.left;
  if (t < ec.top) t = ec.top;
  if (r > ec.right) r = ec.right;
  if (b > ec.bottom) b = ec.bottom;
  if (l >= r || t >= b) return;
  const int32_t n = int32_t(r - l), bp = bpp / 8;
  for (int64_t yy = t; yy < b; ++yy) {
    uint8_t* p = rows[yy] + l * bp;
    // The colour is taken as already in the surface's own format; its low bytes are stored and the
    // higher ones ignored, lowest byte first in the 24-bit case.
    switch (bp) {
      case 1:
        std::memset(p, int(colour & 0xFF), n);
        break;
      case 2:
        for (int32_t i = 0; i < n; ++i) wr16(p + i * 2, uint16_t(colour));
        break;
      case 3:
        for (int32_t i = 0; i < n; ++i) p[i * 3] = uint8_t(colour), p[i * 3 + 1] = uint8_t(colour >> 8),
                                        p[i * 3 + 2] = uint8_t(colour >> 16);
        break;
      default:
        for (int32_t i = 0; i < n; ++i) wr32(p + i * 4, colour);
    }
  }
}

void A_SURFACE::draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (!pixels || bpp % 8 || discard_draws) return;
  const int32_t bp = bpp / 8;
  const A_RECT ec = effective_clip();
  const int32_t l = ec.left, t = ec.top, r = ec.right, b = ec.bottom;
  // Each point is tested against the clip because walk limits the major axis alone; the minor one
  // can still leave the clip. Storing the colour byte by byte, lowest first, serves every depth.
  auto plot = [&](int32_t x, int32_t y) {
    if (x < l || x >= r || y < t || y >= b) return;
    uint8_t* p = rows[y] + x * bp;
    for (int32_t k = 0; k < bp; ++k) p[k] = uint8_t(colour >> (8 * k));
  };
  // Distances are 64-bit, as two int32_t coordinates can lie almost 2^32 apart.
  const int64_t dx = x1 > x0 ? int64_t(x1) - x0 : int64_t(x0) - x1, dy = y1 > y0 ? int64_t(y1) - y0 : int64_t(y0) - y1;
  // Walks the major axis only across the clip: the state at step k is found directly, since after
  // k steps the minor axis has moved floor((2 minor x k + major - 1) / (2 major)) times. So a line
  // with far-away ends costs no more than its visible part.
  auto walk = [&](int64_t a0, int64_t a1, int64_t b0, int64_t b1, int64_t major, int64_t minor, int64_t lo,
                  int64_t hi, bool x_major) {
    const int64_t step = b1 > b0 ? 1 : -1;
    // Both ends of the line are drawn, while hi is the clip's exclusive edge, hence hi - 1. The
    // walk runs upwards and needs a0 <= a1.
    const int64_t from = a0 > lo ? a0 : lo, to = a1 < hi - 1 ? a1 : hi - 1;
    if (from > to) return;
    const int64_t k = from - a0;
    // With major 10, minor 4 and k = 5, moved is (40 + 9) / 20 = 2 and err is 8 - 10 + 40 - 40 =
    // -2, the same state that five single steps reach. The test on k also spares a one-point line,
    // whose major is 0, the division by zero.
    const int64_t moved = k > 0 ? (2 * minor * k + major - 1) / (2 * major) : 0;
    int64_t pos = b0 + step * moved, err = 2 * minor - major + 2 * minor * k - 2 * major * moved;
    for (int64_t a = from; a <= to; ++a) {
      if (x_major) {
        plot(int32_t(a), int32_t(pos));
      } else {
        plot(int32_t(pos), int32_t(a));
      }
      // The minor axis moves after the point is plotted, so err decides about the next point, not
      // the current one.
      if (err > 0) pos += step, err -= 2 * major;
      err += 2 * minor;
    }
  };
  if (dx < dy) {
    // Whole end points are swapped, not just the major coordinate, so the line keeps its slope
    // while the walk goes upwards.
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    walk(y0, y1, x0, x1, dy, dx, t, b, false);
  } else {
    if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
    walk(x0, x1, y0, y1, dx, dy, l, r, true);
  }
}

// ---- Blits -------------------------------------------------------------------------------------

void A_SURFACE::blit_with(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                          A_ROW_FUNC fn, const A_ROW_CONTEXT& ctx) {
  // A null fn means that no row function fits the two depths; the blit then draws nothing.
  if (!src || !fn || !pixels || !src->pixels || discard_draws) return;
  const A_RECT ec = effective_clip();
  const int32_t cl = ec.left, ct = ec.top, cr = ec.right, cb = ec.bottom;
  // A source start left of or above the source moves the target instead: sx = -3, x = 10, w = 20
  // becomes sx = 0, x = 13, w = 17.
  if (sx < 0) x -= sx, w += sx, sx = 0;
  if (sy < 0) y -= sy, h += sy, sy = 0;
  // Cutting at the clip's left or top edge moves the source start by the same amount, or the
  // picture would shift: x = -5 with the clip at 0 gives x = 0, sx + 5 and w - 5.
  if (x < cl) w -= cl - x, sx += cl - x, x = cl;
  if (y < ct) h -= ct - y, sy += ct - y, y = ct;
  // Testing the starts first means the remainders taken below, such as src->width - sx, are
  // positive.
  if (w <= 0 || h <= 0 || sx >= src->width || sy >= src->height || x >= cr || y >= cb) return;
  if (h > src->height - sy) h = src->height - sy;
  if (h > cb - y) h = cb - y;
  if (w > src->width - sx) w = src->width - sx;
  if (w > cr - x) w = cr - x;
  const int32_t dbp = bpp / 8, sbp = src->bpp / 8;
  // Whole rows of equal layout copy as one block (rows lie stride apart in one allocation).
  const bool plain_copy = fn == a_row::copy8 || fn == a_row::copy16 || fn == a_row::copy24 || fn == a_row::copy32;
  // The block copy also overwrites row padding, so it is limited to rows without any, where w
  // pixels fill the stride exactly. Functions that test or blend pixels have to run row by row.
  if (plain_copy && x == 0 && sx == 0 && w * dbp == stride && stride == src->stride) {
    std::memmove(rows[y], src->rows[sy], size_t(stride) * h);
    return;
  }
  for (int32_t r = 0; r < h; ++r) fn(rows[y + r] + x * dbp, src->rows[sy + r] + sx * sbp, w, ctx);
}

namespace {

// Pixel offsets are computed as bpp / 8, so a depth that is not a multiple of 8 would address the
// wrong bytes.
bool whole_bytes(int32_t a, int32_t b) { return a > 0 && b > 0 && a % 8 == 0 && b % 8 == 0; }

// Pairs without a row function, such as 8 bits onto 16, give nullptr, which blit_with and
// scaled_with treat as nothing to draw.
A_ROW_FUNC pick_blit(int32_t sbits, int32_t dbits, bool keyed) {
  if (sbits == dbits) {
    switch (sbits) {
      case 8: return keyed ? a_row::key8 : a_row::copy8;
      case 16: return keyed ? a_row::key16 : a_row::copy16;
      case 24: return keyed ? a_row::key24 : a_row::copy24;
      case 32: return keyed ? a_row::key32 : a_row::copy32;
    }
    return nullptr;
  }
  if (dbits == 16 && sbits == 24) return keyed ? a_row::key_conv24_16 : a_row::conv24_16;
  if (dbits == 16 && sbits == 32) return keyed ? a_row::key_conv32_16 : a_row::conv32_16;
  return nullptr;
}

// A 24-bit source counts as RGB555 plus alpha here but as blue, green, red in pick_blit, so the
// same surface must not be handed to both blit and blit_alpha onto a 16-bit target.
A_ROW_FUNC pick_alpha(int32_t sbits, int32_t dbits) {
  if (dbits == 16 && sbits == 24) return a_row::alpha24a_16;
  if (dbits == 16 && sbits == 32) return a_row::alpha32_16;
  if (dbits == 32 && sbits == 32) return a_row::alpha32_32;
  return nullptr;
}

A_ROW_FUNC pick_raw(int32_t sbits, int32_t dbits) {
  if (dbits == 24 && sbits == 24) return a_row::raw24;
  if (dbits == 32 && sbits == 32) return a_row::raw32;
  return nullptr;
}

}  // namespace

// The key is the source's and is compared in the source's format, so it needs no conversion for
// the target.
void A_SURFACE::blit(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  if (!src || !whole_bytes(src->bpp, bpp)) return;
  A_ROW_CONTEXT ctx;
  ctx.color_key = src->color_key;
  blit_with(x, y, src, sx, sy, w, h, pick_blit(src->bpp, bpp, src->color_key != -1), ctx);
}

// The source's colour key is not looked at; alpha alone decides what shows.
void A_SURFACE::blit_alpha(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w,
                           int32_t h) {
  if (!src || !whole_bytes(src->bpp, bpp)) return;
  blit_with(x, y, src, sx, sy, w, h, pick_alpha(src->bpp, bpp), A_ROW_CONTEXT());
}

void A_SURFACE::blit_raw(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  if (!src || !whole_bytes(src->bpp, bpp)) return;
  blit_with(x, y, src, sx, sy, w, h, pick_raw(src->bpp, bpp), A_ROW_CONTEXT());
}

void A_SURFACE::blit_half(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h) {
  if (!src || !whole_bytes(src->bpp, bpp) || src->bpp != bpp) return;
  const bool keyed = src->color_key != -1;
  A_ROW_FUNC fn = nullptr;
  if (bpp == 16) fn = keyed ? a_row::half16_key : a_row::half16;
  // An 8-bit surface has no averaging function, so its pixels are copied in full; at 24 and 32
  // bits fn stays null and nothing is drawn.
  if (bpp == 8) fn = keyed ? a_row::key8 : a_row::copy8;
  A_ROW_CONTEXT ctx;
  ctx.color_key = src->color_key;
  blit_with(x, y, src, sx, sy, w, h, fn, ctx);
}

void A_SURFACE::blit_tint(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h, uint32_t tint, int32_t alpha_flag) {
  if (!src || !whole_bytes(src->bpp, bpp)) return;
  A_ROW_FUNC fn = nullptr;
  // Without the flag the tint works from 16 bits to 16 bits alone; with it the source must carry
  // alpha, in 24 or 32 bits. Other pairs leave fn null.
  if (!alpha_flag) {
    if (src->bpp == 16 && bpp == 16) fn = a_row::tint16;
  } else if (bpp == 16 && src->bpp == 24) {
    fn = a_row::tint24a_16;
  } else if (bpp == 16 && src->bpp == 32) {
    fn = a_row::tint32_16;
  } else if (bpp == 32 && src->bpp == 32) {
    fn = a_row::tint32_32;
  }
  A_ROW_CONTEXT ctx;
  ctx.tint = tint;
  blit_with(x, y, src, sx, sy, w, h, fn, ctx);
}

namespace {
constexpr int32_t kMaxScaled = 2048;

// Source offsets of the scaled walk: step[e] = p[e + 1] - p[e] with p[0] = 0 and
// p[e + 1] = floor(e x source / destination).
void scale_steps(int32_t* step, int32_t dest, int32_t source) {
  // For 4 target pixels from 2 source pixels, p runs 0, 0, 0, 1, 1 and the steps are 0, 0, 1, 0.
  // scaled_with adds step[e] after it has used position e.
  int32_t prev = 0;
  for (int32_t e = 0; e < dest; ++e) {
    int32_t p = int32_t(int64_t(e) * source / dest);
    step[e] = p - prev;
    prev = p;
  }
}
}  // namespace

void A_SURFACE::scaled_with(int32_t x, int32_t y, int32_t dw, int32_t dh, const A_SURFACE* src, int32_t sx,
                            int32_t sy, int32_t sw, int32_t sh, A_ROW_FUNC fn) {
  if (!fn || !pixels || !src->pixels || discard_draws || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The limit keeps the two step tables within their fixed arrays. It comes before the steps are
  // worked out, so an oversized target is scaled down to 2,048 rather than cropped.
  if (dw > kMaxScaled) dw = kMaxScaled;
  if (dh > kMaxScaled) dh = kMaxScaled;
  int32_t step_cols[kMaxScaled], step_rows[kMaxScaled];
  scale_steps(step_cols, dw, sw);
  scale_steps(step_rows, dh, sh);
  const A_RECT ec = effective_clip();
  const int32_t cl = ec.left, ct = ec.top, cr = ec.right, cb = ec.bottom;
  const int32_t dbp = bpp / 8, sbp = src->bpp / 8;
  // A default context is enough, as the alpha and raw row functions used for scaling do not read
  // it.
  const A_ROW_CONTEXT ctx;
  int32_t srow = sy;
  for (int32_t r = 0; r < dh; ++r) {
    const int32_t ty = y + r;
    if (ty >= cb) break;
    if (ty >= ct && srow >= 0 && srow < src->height) {
      int32_t scol = sx;
      for (int32_t c = 0; c < dw; ++c) {
        const int32_t tx = x + c;
        if (tx >= width) break;
        // The row function is called for one pixel at a time, because neighbouring target pixels
        // may come from the same source pixel or skip some.
        if (tx >= cl && tx < cr && scol >= 0 && scol < src->width)
          fn(rows[ty] + tx * dbp, src->rows[srow] + scol * sbp, 1, ctx);
        scol += step_cols[c];
      }
    }
    // Added for rows above the clip too, and likewise for columns left of it, so that the first
    // visible pixel takes the right source position.
    srow += step_rows[r];
  }
}

void A_SURFACE::blit_alpha_scaled(int32_t x, int32_t y, int32_t dw, int32_t dh, const A_SURFACE* src, int32_t sx,
                                  int32_t sy, int32_t sw, int32_t sh) {
  if (!src || !whole_bytes(src->bpp, bpp)) return;
  scaled_with(x, y, dw, dh, src, sx, sy, sw, sh, pick_alpha(src->bpp, bpp));
}

void A_SURFACE::blit_raw_scaled(int32_t x, int32_t y, int32_t dw, int32_t dh, const A_SURFACE* src, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh) {
  if (!src || !whole_bytes(src->bpp, bpp)) return;
  scaled_with(x, y, dw, dh, src, sx, sy, sw, sh, pick_raw(src->bpp, bpp));
}

// ---- Bitmap header -----------------------------------------------------------------------------

A_BITMAPINFOHEADER* a_alloc_bitmap_info(int32_t width, int32_t height, int32_t bits) {
  // At 8 bits there is room for 256 colour entries of 4 bytes after the header, 40 + 1,024 = 1,064
  // bytes, zeroed for the caller to fill. The block comes from A_ALLOC, so A_FREE releases it.
  const int32_t bytes = bits == 8 ? 40 + 256 * 4 : 40;
  auto* h = static_cast<A_BITMAPINFOHEADER*>(A_ALLOC(bytes));
  if (!h) return nullptr;
  std::memset(h, 0, bytes);
  h->size = 40;
  h->width = width;
  h->height = height;
  h->planes = 1;
  h->bit_count = uint16_t(bits);
  h->compression = 0;
  // In a Windows bitmap header a negative height means rows stored top-down; the sign stays in the
  // header, but the image size needs the plain row count.
  const int32_t rows_count = height < 0 ? -height : height;
  h->size_image = uint32_t(int64_t(A_SURFACE::stride_for(width, bits)) * rows_count);
  return h;
}
