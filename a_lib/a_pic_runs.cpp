// Frames prepared for RGB555 targets. Screens draw hundreds of frames onto the 16-bit back buffer
// each time they are shown; converting every opaque pixel and testing every alpha byte again on
// each draw made frames slower than plain surface blits. At load each span is cut into runs:
// opaque runs hold finished RGB555 words (a plain copy), see-through runs (alpha 15 or less,
// which the blend leaves alone) are dropped, and the rest keep their source pixels and go through
// the same row function as before, so every drawn pixel is the one the span walk gives.
#include <algorithm>
#include <cstring>

#include "a_lib/a_pic.h"
#include "a_lib/a_pic_internal.h"
#include "a_lib/a_util.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum RunKind : uint16_t { kOpaque = 0, kBlend = 1 };
enum PixelClass : uint8_t { kSolid, kClear, kMixed };

// Opaque and see-through stretches shorter than this stay inside a neighbouring blend run: one
// more run costs more than the row function spends on a few such pixels.
constexpr int32_t kShortest = 8;
constexpr int32_t kRunHeader = 8;  // uint16 row, column (in the box), pixel count, kind

inline int16_t rd_i16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline uint16_t rd_u16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void wr_u16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline int32_t padded(int32_t bytes) { return (bytes + 1) & ~1; }

struct Source {
  int32_t mode, bytes;
  // The alpha the row function would test, 255 for frames without alpha.
  int32_t alpha(const uint8_t* p) const { return mode == 1 ? p[bytes - 1] : 255; }
  PixelClass cls(const uint8_t* p) const {
    const int32_t a = alpha(p);
    return a == 255 ? kSolid : a <= 15 ? kClear : kMixed;
  }
  // The word an opaque pixel leaves on the target (a mode-1 24-bit pixel is an RGB555 word and
  // alpha; everything else is blue, green, red).
  uint16_t word(const uint8_t* p) const {
    if (mode == 1 && bytes == 3) return rd_u16(p);
    return a_rgb555(p[2], p[1], p[0]);
  }
};

struct Piece {
  PixelClass cls;
  int32_t start, len;
};

// Cuts every span into runs and hands each to emit(kind, row, col, pixels, count). Short solid
// or clear stretches next to mixed pixels join the blend run around them.
template <class Emit>
void cut_runs(const A_PIC_FRAME& f, const Source& src, Emit emit) {
  const uint8_t* p = f.data;
  int32_t pen = 0, row = 0;
  Piece pieces[64];
  for (int32_t i = 0; i < f.span_count; ++i) {
    const int32_t dx = rd_i16(p), dy = rd_i16(p + 2), n = rd_i16(p + 4);
    const uint8_t* px = p + 6;
    p = px + int64_t(n) * src.bytes;
    row += dy;
    const int32_t col = pen + dx;
    pen = col + n;
    // Pieces of one class, a window of them at a time (a span has at most 32,767 pixels).
    int32_t at = 0;
    int32_t blend_from = -1;  // start of the blend run being gathered
    auto flush_blend = [&](int32_t end) {
      if (blend_from >= 0 && end > blend_from) emit(kBlend, row, col + blend_from, px + int64_t(blend_from) * src.bytes, end - blend_from);
      blend_from = -1;
    };
    while (at < n) {
      int32_t count = 0;
      while (at < n && count < 64) {
        const PixelClass c = src.cls(px + int64_t(at) * src.bytes);
        int32_t end = at + 1;
        while (end < n && src.cls(px + int64_t(end) * src.bytes) == c) ++end;
        pieces[count++] = Piece{c, at, end - at};
        at = end;
      }
      for (int32_t k = 0; k < count; ++k) {
        const Piece& pc = pieces[k];
        bool mixed = pc.cls == kMixed;
        if (!mixed && pc.len < kShortest) {
          // Joins a blend run when mixed pixels touch it (the neighbour in the next window is
          // not looked at: that only costs a run, never a pixel).
          const bool before = k > 0 ? pieces[k - 1].cls == kMixed : blend_from >= 0;
          const bool after = k + 1 < count && pieces[k + 1].cls == kMixed;
          mixed = before || after;
        }
        if (mixed) {
          if (blend_from < 0) blend_from = pc.start;
          continue;
        }
        flush_blend(pc.start);
        if (pc.cls == kSolid) emit(kOpaque, row, col + pc.start, px + int64_t(pc.start) * src.bytes, pc.len);
      }
    }
    flush_blend(n);
  }
}

// Blend runs are stored in groups of eight pixels, padded with see-through pixels, each group as
// 16-bit lanes: the weight (0 leaves the target alone, else alpha + 1), the opaque word, and for
// 32-bit sources the blue, green and red bytes. A 32-bit source blends on 8-bit channels (the
// target widened), a 24-bit one on the 5-bit fields of its word: the rule of the row functions.
constexpr int32_t kLanes = 8;
inline int32_t group_lanes(int32_t bytes) { return bytes == 4 ? 5 : 2; }
inline int32_t group_bytes(int32_t bytes) { return group_lanes(bytes) * kLanes * 2; }
inline int32_t blend_bytes(int32_t n, int32_t bytes) { return (n + kLanes - 1) / kLanes * group_bytes(bytes); }

void store_blend(uint8_t* out, const Source& src, const uint8_t* px, int32_t n) {
  const int32_t lanes = group_lanes(src.bytes);
  std::memset(out, 0, size_t(blend_bytes(n, src.bytes)));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = px + int64_t(i) * src.bytes;
    uint8_t* g = out + (i / kLanes) * group_bytes(src.bytes) + (i % kLanes) * 2;
    const int32_t a = src.alpha(p);
    wr_u16(g, uint16_t(a <= 15 ? 0 : a + 1));
    wr_u16(g + kLanes * 2, src.word(p));
    if (lanes == 5)
      for (int k = 0; k < 3; ++k) wr_u16(g + (2 + k) * kLanes * 2, p[2 - k]);  // red, green, blue
  }
}

// Eight target pixels t blended with one group; lanes outside [lo, hi) keep their pixel.
__attribute__((always_inline)) inline void blend_group(uint8_t* t, const uint8_t* g, bool wide, int32_t lo, int32_t hi) {
#if defined(__SSE2__)
  auto lane = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + k * kLanes * 2)); };
  const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
  const __m128i w = lane(0), m31 = _mm_set1_epi16(31), zero = _mm_setzero_si128();
  const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w), word = lane(1);
  auto field = [&](int shift, int k) {
    const __m128i tf = _mm_and_si128(_mm_srli_epi16(tv, shift), m31);
    __m128i v;
    if (wide) {
      v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_slli_epi16(tf, 3), iw), _mm_mullo_epi16(lane(k), w)), 11);
    } else {
      const __m128i sf = _mm_and_si128(_mm_srli_epi16(word, shift), m31);
      v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tf, iw), _mm_mullo_epi16(sf, w)), 8);
    }
    return _mm_slli_epi16(v, shift);
  };
  __m128i out = _mm_or_si128(_mm_or_si128(field(10, 2), field(5, 3)), field(0, 4));
  const __m128i whole = _mm_cmpeq_epi16(w, _mm_set1_epi16(256));
  out = _mm_or_si128(_mm_andnot_si128(whole, out), _mm_and_si128(whole, word));
  __m128i keep = _mm_cmpeq_epi16(w, zero);
  if (lo > 0 || hi < kLanes) {
    const __m128i index = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    keep = _mm_or_si128(keep, _mm_or_si128(_mm_cmplt_epi16(index, _mm_set1_epi16(int16_t(lo))),
                                           _mm_cmpgt_epi16(index, _mm_set1_epi16(int16_t(hi - 1)))));
  }
  out = _mm_or_si128(_mm_andnot_si128(keep, out), _mm_and_si128(keep, tv));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(t), out);
#else
  for (int i = lo; i < hi; ++i) {
    auto at = [&](int k) { return int32_t(rd_u16(g + k * kLanes * 2 + i * 2)); };
    const int32_t w = at(0);
    if (w == 0) continue;
    if (w == 256) {
      wr_u16(t + i * 2, uint16_t(at(1)));
      continue;
    }
    const int32_t tw = rd_u16(t + i * 2);
    uint16_t v = 0;
    for (int k = 0; k < 3; ++k) {
      const int shift = 10 - 5 * k, tf = (tw >> shift) & 31;
      const int32_t f = wide ? (tf * 8 * (256 - w) + at(2 + k) * w) >> 11 : (tf * (256 - w) + ((at(1) >> shift) & 31) * w) >> 8;
      v = uint16_t(v | f << shift);
    }
    wr_u16(t + i * 2, v);
  }
#endif
}

// Pixels [from, to) of a blend run whose pixel 0 would be at column x0 of row (possibly outside
// the surface). A group that lies within the row is blended in place, its other lanes written
// back unchanged; one that crosses the row's ends goes through a scratch copy.
void draw_blend(uint8_t* row, int64_t width, int64_t x0, const uint8_t* groups, int32_t from, int32_t to, int32_t bytes) {
  const bool wide = bytes == 4;
  const int32_t gb = group_bytes(bytes);
  for (int32_t g0 = from / kLanes * kLanes; g0 < to; g0 += kLanes) {
    const uint8_t* g = groups + (g0 / kLanes) * gb;
    const int32_t lo = from > g0 ? from - g0 : 0, hi = to < g0 + kLanes ? to - g0 : kLanes;
    if (x0 + g0 >= 0 && x0 + g0 + kLanes <= width) {
      blend_group(row + (x0 + g0) * 2, g, wide, lo, hi);
      continue;
    }
    uint8_t t[kLanes * 2] = {};
    uint8_t* d = row + (x0 + g0 + lo) * 2;
    std::memcpy(t + lo * 2, d, size_t(hi - lo) * 2);
    blend_group(t, g, wide, lo, hi);
    std::memcpy(d, t + lo * 2, size_t(hi - lo) * 2);
  }
}

}  // namespace

void A_PIC_FRAME::prepare_runs16() {
  if (runs16) A_FREE(runs16);
  runs16 = nullptr;
  run16_count = 0;
  run16_rows = 0;
  run16_bytes = 0;
  if (!data || span_count == 0 || (bpp != 24 && bpp != 32) || (mode != 0 && mode != 1)) return;
  const Source src{mode, bpp / 8};
  int64_t size = 0;
  int32_t count = 0;
  // The row table needs the runs' rows inside the box and in order (checked spans give both).
  bool ordered = true;
  int32_t last_row = 0;
  cut_runs(*this, src, [&](RunKind kind, int32_t row, int32_t, const uint8_t*, int32_t n) {
    size += kRunHeader + (kind == kOpaque ? padded(n * 2) : blend_bytes(n, src.bytes));
    ++count;
    ordered = ordered && row >= last_row && row < height;
    last_row = row;
  });
  if (count == 0 || size > A_PIC_MAX_UNPACKED) return;
  const int64_t table = (size + 3) & ~int64_t(3);
  const int64_t total = ordered ? table + (int64_t(height) + 1) * 4 : size;
  uint8_t* block = static_cast<uint8_t*>(A_ALLOC(int32_t(total)));
  if (!block) return;
  uint8_t* out = block;
  int32_t next_row = 0;
  auto mark_rows = [&](int32_t upto) {  // rows before `upto` start at the current run
    for (; ordered && next_row < upto; ++next_row) {
      const uint32_t at = uint32_t(out - block);
      std::memcpy(block + table + int64_t(next_row) * 4, &at, 4);
    }
  };
  cut_runs(*this, src, [&](RunKind kind, int32_t row, int32_t col, const uint8_t* px, int32_t n) {
    mark_rows(row + 1);
    wr_u16(out, uint16_t(row)), wr_u16(out + 2, uint16_t(col)), wr_u16(out + 4, uint16_t(n)), wr_u16(out + 6, kind);
    out += kRunHeader;
    if (kind == kOpaque) {
      for (int32_t i = 0; i < n; ++i) wr_u16(out + i * 2, src.word(px + int64_t(i) * src.bytes));
      out += padded(n * 2);
    } else {
      store_blend(out, src, px, n);
      out += blend_bytes(n, src.bytes);
    }
  });
  mark_rows(int32_t(height) + 1);
  runs16 = block;
  run16_count = count;
  run16_rows = ordered ? int32_t(table) : 0;
  run16_bytes = int32_t(total);
}

namespace {

// Draws the run at p (clipped to c unless the whole frame lies inside it); the next run.
__attribute__((always_inline)) inline const uint8_t* draw_run(A_SURFACE* s, const A_RECT& c, int64_t bx, int64_t by,
                                                              int32_t bytes, bool whole, const uint8_t* p) {
  const int32_t row = rd_u16(p), col = rd_u16(p + 2), n = rd_u16(p + 4), kind = rd_u16(p + 6);
  const uint8_t* px = p + kRunHeader;
  const uint8_t* next = px + (kind == kOpaque ? padded(n * 2) : blend_bytes(n, bytes));
  const int64_t ty = by + row, x0 = bx + col;
  int32_t from = 0, to = n;
  if (!whole) {
    if (ty < c.top || ty >= c.bottom) return next;
    if (x0 < c.left) from = int32_t(c.left - x0 < n ? c.left - x0 : n);
    if (x0 + n > c.right) to = int32_t(c.right - x0 > from ? c.right - x0 : from);
    if (to <= from) return next;
  }
  if (kind == kOpaque) {
    a_copy_run(s->rows[ty] + (x0 + from) * 2, px + from * 2, size_t(to - from) * 2);
  } else {
    draw_blend(s->rows[ty], s->width, x0, px, from, to, bytes);
  }
  return next;
}

}  // namespace

int a_draw_runs16(const A_PIC_FRAME& f, A_SURFACE* s, int32_t x, int32_t y) {
  if (!s->pixels) return 0;
  const A_RECT c = s->effective_clip();
  const int64_t bx = int64_t(x) + f.x_offset, by = int64_t(y) + f.y_offset;
  if (bx >= c.right || by >= c.bottom || bx + f.width <= c.left || by + f.height <= c.top) return 1;
  const int32_t bytes = f.bpp / 8;
  const bool whole = bx >= c.left && by >= c.top && bx + f.width <= c.right && by + f.height <= c.bottom;
  const uint8_t* p = f.runs16;
  if (whole || f.run16_rows <= 0) {
    for (int32_t i = 0; i < f.run16_count; ++i) p = draw_run(s, c, bx, by, bytes, whole, p);
    return 1;
  }
  // Only the runs of the rows inside the clip.
  auto first_run = [&](int64_t row) {
    uint32_t at;
    std::memcpy(&at, f.runs16 + f.run16_rows + std::clamp<int64_t>(row, 0, f.height) * 4, 4);
    return f.runs16 + at;
  };
  const uint8_t* end = first_run(c.bottom - by);
  for (p = first_run(c.top - by); p < end;) p = draw_run(s, c, bx, by, bytes, false, p);
  return 1;
}
