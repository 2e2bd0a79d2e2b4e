// Bitmap fonts: loading, the text walk and the per-glyph colour and shadow passes.
#include "a_lib/a_font.h"

#include <cstring>
#include <string>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"

namespace {

// Taken in this order only: text, then glyph.
A_LOCK g_text_lock;
A_LOCK g_glyph_lock;

constexpr int32_t kShadowAlpha = 80;

}  // namespace

bool a_font_direct_glyphs = true;

namespace {

// The two scratch surfaces of one draw_text call, made when the first glyph needs them.
struct Scratch {
  A_SURFACE coverage;  // 8 bits
  A_SURFACE colour;    // 24 bits (RGB555 + alpha) for 16-bit targets, 32 bits for 32-bit ones
  bool ready = false;
  bool make(int32_t glyph, int32_t target_bits) {
    if (!ready)
      ready = coverage.create(glyph, glyph, 8) && colour.create(glyph, glyph, target_bits == 32 ? 32 : 24);
    return ready;
  }
};

// Fills the colour surface from the coverage surface: the ink (or the shadow's black) with the
// alpha of each counted coverage value.
void fill_colour(Scratch& sc, int32_t colour, int32_t alpha, bool shadow) {
  const int32_t n = sc.coverage.width;
  const bool wide = sc.colour.bpp == 32;
  for (int32_t y = 0; y < n; ++y) {
    const uint8_t* cov = sc.coverage.rows[y];
    uint8_t* out = sc.colour.rows[y];
    for (int32_t x = 0; x < n; ++x) {
      if (!a_coverage_counts(cov[x], alpha)) continue;
      const int32_t c = shadow ? 0 : colour;
      const int32_t a = shadow ? kShadowAlpha : a_coverage_alpha(cov[x], alpha);
      if (wide) {
        uint8_t* p = out + x * 4;
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = uint8_t(a);
      } else {
        uint8_t* p = out + x * 3;
        p[0] = uint8_t(c), p[1] = uint8_t((c >> 8) & 0x7F), p[2] = uint8_t(a);
      }
    }
  }
}

void put_colour(A_SURFACE* s, Scratch& sc, int32_t x, int32_t y, int32_t size, bool copy) {
  const int32_t g = sc.colour.width;
  if (size == g) {
    if (copy) {
      s->blit_raw(x, y, &sc.colour, 0, 0, g, g);
    } else {
      s->blit_alpha(x, y, &sc.colour, 0, 0, g, g);
    }
  } else if (copy) {
    s->blit_raw_scaled(x, y, size, size, &sc.colour, 0, 0, g, g);
  } else {
    s->blit_alpha_scaled(x, y, size, size, &sc.colour, 0, 0, g, g);
  }
}

// Draws the glyph's coverage straight onto the target, clipped to its cell at (x, y) as the
// scratch surface would clip it.
void draw_direct(A_SURFACE* s, const A_PIC_FRAME* frame, int32_t x, int32_t y, int32_t g, const A_ROW_CONTEXT& ctx) {
  const A_RECT saved = s->clip;
  A_RECT c = s->effective_clip();
  if (c.left < x) c.left = x;
  if (c.top < y) c.top = y;
  if (c.right > int64_t(x) + g) c.right = x + g;
  if (c.bottom > int64_t(y) + g) c.bottom = y + g;
  s->clip = c;
  frame->draw_with(s, x, y, s->bpp == 32 ? a_row::coverage8_32 : a_row::coverage8_16, ctx);
  s->clip = saved;
}

void draw_char(A_FONT& font, A_SURFACE* s, Scratch& sc, int32_t x, int32_t y, int32_t code, int32_t colour,
               int32_t shadow, int32_t size, bool copy, int32_t alpha) {
  if (colour == -1 || code < 0 || code >= font.glyphs.frame_count) return;
  A_LOCK_GUARD guard(g_glyph_lock);
  A_PIC_FRAME* frame = font.glyphs.get_cached_frame(code);
  if (!frame || !frame->data) return;  // a character the font lacks
  const int32_t g = font.glyph_size;
  if (a_font_direct_glyphs && size == g && !copy) {
    A_ROW_CONTEXT ctx;
    ctx.alpha = alpha;
    if (shadow != 0) {
      ctx.tint = 0;
      ctx.fixed_alpha = kShadowAlpha;
      draw_direct(s, frame, x + shadow, y + shadow, g, ctx);
    }
    ctx.tint = uint32_t(colour);
    ctx.fixed_alpha = -1;
    draw_direct(s, frame, x, y, g, ctx);
    return;
  }
  if (!sc.make(g, s->bpp)) return;
  sc.coverage.clear();
  sc.colour.clear();
  if (shadow != 0) {
    frame->draw_frame(&sc.coverage, 0, 0);
    fill_colour(sc, colour, alpha, true);
    put_colour(s, sc, x + shadow, y + shadow, size, false);
    sc.coverage.clear();
    sc.colour.clear();
  }
  frame->draw_frame(&sc.coverage, 0, 0);
  fill_colour(sc, colour, alpha, false);
  put_colour(s, sc, x, y, size, copy);
}

}  // namespace

void A_FONT::free() {
  loaded = 0;
  glyphs.free();
}

int A_FONT::is_lead(unsigned char c) const {
  switch (encoding) {
    case 0:
    case 1:
    case 3:
      return c >= 0x80;
    case 2:
      return (c >= 0x10 && c <= 0x9F) || c >= 0xE0;
    default:
      return 0;
  }
}

int A_FONT::load(const char* font_name, int32_t cache_slots) {
  char upper[sizeof name];
  a_copy_cut(upper, sizeof upper, font_name);
  a_upper(upper);
  if (loaded && std::strcmp(name, upper) == 0) return 1;
  if (a_pic_frame_count(font_name) <= 0) return 0;
  A_FILE f;
  if (!f.open_read((std::string(upper) + ".fts").c_str())) return 0;
  int32_t header[2] = {0, 0};
  const bool read = f.read(header, 8) == 8;
  f.close();
  if (!read || header[0] < 1 || header[0] > A_FONT_MAX_GLYPH) {
    a_log("[bad font header : %s]", font_name);
    return 0;
  }
  free();
  glyph_size = header[0];
  encoding = header[1];
  if (!glyphs.open_pic_cache(font_name, cache_slots, 0)) return 0;
  loaded = 1;
  std::memcpy(name, upper, sizeof name);
  return 1;
}

void A_FONT::draw_text(A_SURFACE* s, int32_t x, int32_t y, const char* text, int32_t colour, int32_t shadow,
                       int32_t size, int32_t copy_flag, int32_t alpha) {
  // A surface that discards its drawing needs no glyphs fetched either.
  if (!s || !text || !loaded || (s->bpp != 16 && s->bpp != 32) || s->discard_draws) return;
  A_LOCK_GUARD guard(g_text_lock);
  Scratch sc;
  const int32_t cell = size == 0 ? glyph_size : size;
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int32_t pen = x;
  while (*p) {
    if (*p == '\r' || *p == '\n') {
      ++p;
      if (*p == '\r' || *p == '\n') ++p;
      continue;
    }
    int32_t code = *p, bytes = 1;
    if (is_lead(*p)) {
      if (!p[1]) break;  // a lead byte followed by the end: the string ends here
      code = p[0] * 256 + p[1];
      bytes = 2;
    }
    draw_char(*this, s, sc, pen, y, code, colour, shadow, cell, copy_flag != 0, alpha);
    pen += (cell * bytes + 1) / 2;
    p += bytes;
  }
}
