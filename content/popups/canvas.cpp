/*
 * Turns shapes and text into pixels of a Canvas. Each drawing call works out how much of a pixel
 * it covers and hands colour and cover to blend, which clips to the canvas and composites over
 * what is there, so shapes may hang over the edges and call order is painting order. Strokes are
 * built from polygons, and arcs from strokes. Text runs from UTF-8 bytes through code points to
 * FreeType glyph bitmaps, whose grey levels serve as cover; the library and opened faces are
 * shared by later calls.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace art {

static inline uint8_t A(uint32_t c) { return c >> 24; }
static inline uint8_t R(uint32_t c) { return (c >> 16) & 0xFF; }
static inline uint8_t G(uint32_t c) { return (c >> 8) & 0xFF; }
static inline uint8_t B(uint32_t c) { return c & 0xFF; }
// Clamps before packing, since a channel above 255 would spill into the bits of its neighbour.
static inline uint32_t ARGB(int a, int r, int g, int b) {
  auto k = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (k(a) << 24) | (k(r) << 16) | (k(g) << 8) | k(b);
}

// Alpha is interpolated like the colours. A t outside 0..1 extrapolates and is then clamped by
// ARGB. Black to white at 0.25 gives 63.75, rounded to 64.
uint32_t mix(uint32_t a, uint32_t b, float t) {
  auto l = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return ARGB(l(A(a), A(b)), l(R(a), R(b)), l(G(a), G(b)), l(B(a), B(b)));
}

void Canvas::blend(int x, int y, uint32_t c, float cover) {
  if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0.0f) return;
  float sa = A(c) / 255.0f * std::min(cover, 1.0f);
  if (sa <= 0.0f) return;
  uint32_t& d = px[static_cast<size_t>(y) * w + x];
  float da = A(d) / 255.0f;
  // Source-over with straight alpha: colours are weighted by alpha, then divided by the resulting
  // alpha. Half cover of an opaque colour on an empty pixel gives alpha 128 with the colour
  // unchanged; without the division it would come out darkened.
  float oa = sa + da * (1.0f - sa);
  auto ch = [&](int s, int dd) {
    return static_cast<int>(std::lround((s * sa + dd * da * (1.0f - sa)) / (oa > 0 ? oa : 1)));
  };
  d = ARGB(static_cast<int>(std::lround(oa * 255)), ch(R(c), R(d)), ch(G(c), G(d)), ch(B(c), B(d)));
}

void Canvas::fill(int x, int y, int rw, int rh, uint32_t c) {
  for (int j = y; j < y + rh; ++j)
    for (int i = x; i < x + rw; ++i) blend(i, j, c);
}

// Coverage of pixel (i, j) by a rounded rectangle, sampled 4 x 4.
static float RoundCover(int i, int j, float x, float y, float rw, float rh, float r) {
  int in = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      float px = i + (sx + 0.5f) / 4, py = j + (sy + 0.5f) / 4;
      if (px < x || py < y || px > x + rw || py > y + rh) continue;
      // The nearest point of the box shrunk by r. Along straight sides the distance to it stays
      // within r, so only corners are cut. The radius must not exceed half of either side, or the
      // clamp bounds cross.
      float cx = std::clamp(px, x + r, x + rw - r), cy = std::clamp(py, y + r, y + rh - r);
      float dx = px - cx, dy = py - cy;
      if (dx * dx + dy * dy <= r * r) ++in;
    }
  return in / 16.0f;
}

void Canvas::round_box(int x, int y, int rw, int rh, int radius, uint32_t top, uint32_t bottom) {
  for (int j = y; j < y + rh; ++j) {
    // Dividing by rh - 1 makes the last row exactly the bottom colour; a box one row high takes
    // the top colour.
    uint32_t c = mix(top, bottom, rh > 1 ? float(j - y) / float(rh - 1) : 0.0f);
    for (int i = x; i < x + rw; ++i) blend(i, j, c, RoundCover(i, j, x, y, rw, rh, radius));
  }
}

void Canvas::round_frame(int x, int y, int rw, int rh, int radius, int t, uint32_t c) {
  for (int j = y; j < y + rh; ++j)
    for (int i = x; i < x + rw; ++i) {
      float outer = RoundCover(i, j, x, y, rw, rh, radius);
      // The rim is the outer cover minus that of a box inset by t. Reducing the radius by t too
      // keeps the thickness even around the corners.
      float inner = RoundCover(i, j, x + t, y + t, rw - 2 * t, rh - 2 * t, std::max(0, radius - t));
      blend(i, j, c, outer - inner);
    }
}

void Canvas::shadow(int x, int y, int rw, int rh, int radius, int spread, uint8_t alpha) {
  for (int j = y - spread; j < y + rh + spread; ++j)
    for (int i = x - spread; i < x + rw + spread; ++i) {
      float cx = std::clamp(float(i) + 0.5f, float(x + radius), float(x + rw - radius));
      float cy = std::clamp(float(j) + 0.5f, float(y + radius), float(y + rh - radius));
      float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) - radius;
      // Fades from the box edge to nothing at spread pixels. Squaring softens the tail: halfway
      // out a is 0.5, so the cover is 0.25.
      float a = d <= 0 ? 1.0f : std::max(0.0f, 1.0f - d / spread);
      blend(i, j, uint32_t(alpha) << 24, a * a);
    }
}

// Both ends are drawn, unlike fill, which stops before x + rw.
void Canvas::line_h(int x0, int x1, int y, uint32_t c) {
  for (int i = x0; i <= x1; ++i) blend(i, y, c);
}
void Canvas::line_v(int x, int y0, int y1, uint32_t c) {
  for (int j = y0; j <= y1; ++j) blend(x, j, c);
}

void Canvas::circle(float cx, float cy, float r, uint32_t c) {
  for (int j = int(cy - r - 1); j <= int(cy + r + 1); ++j)
    for (int i = int(cx - r - 1); i <= int(cx + r + 1); ++i) {
      float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
      // A ramp one pixel wide centred on the radius: for r = 9, a distance of 8.5 gives full
      // cover, 9 half and 9.5 none.
      blend(i, j, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
    }
}

void Canvas::ring(float cx, float cy, float r, float t, uint32_t c) {
  for (int j = int(cy - r - 1); j <= int(cy + r + 1); ++j)
    for (int i = int(cx - r - 1); i <= int(cx + r + 1); ++i) {
      float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
      float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f) - std::clamp(r - t - d + 0.5f, 0.0f, 1.0f);
      blend(i, j, c, a);
    }
}

// Points are a flat x, y list, closed automatically from last to first. An empty list leaves the
// minimum above the maximum, so nothing is drawn.
void Canvas::polygon(const std::vector<float>& p, uint32_t c) {
  size_t n = p.size() / 2;
  float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
  for (size_t k = 0; k < n; ++k) {
    minx = std::min(minx, p[2 * k]);
    maxx = std::max(maxx, p[2 * k]);
    miny = std::min(miny, p[2 * k + 1]);
    maxy = std::max(maxy, p[2 * k + 1]);
  }
  auto inside = [&](float x, float y) {
    bool in = false;
    for (size_t a = 0, b = n - 1; a < n; b = a++) {
      float xa = p[2 * a], ya = p[2 * a + 1], xb = p[2 * b], yb = p[2 * b + 1];
      // Even-odd test: each edge crossed to the right of the point flips the result, so doubly
      // enclosed areas become holes. The first condition also skips horizontal edges, which would
      // divide by zero.
      if ((ya > y) != (yb > y) && x < (xb - xa) * (y - ya) / (yb - ya) + xa) in = !in;
    }
    return in;
  };
  for (int j = int(miny) - 1; j <= int(maxy) + 1; ++j)
    for (int i = int(minx) - 1; i <= int(maxx) + 1; ++i) {
      int k = 0;
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) k += inside(i + (sx + 0.5f) / 3, j + (sy + 0.5f) / 3);
      blend(i, j, c, k / 9.0f);
    }
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, uint32_t c) {
  for (int j = int(cy - ry - 1); j <= int(cy + ry + 1); ++j)
    for (int i = int(cx - rx - 1); i <= int(cx + rx + 1); ++i) {
      int k = 0;
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          // Scales the ellipse to a unit circle, so both radii must be non-zero.
          float dx = (i + (sx + 0.5f) / 3 - cx) / rx, dy = (j + (sy + 0.5f) / 3 - cy) / ry;
          k += dx * dx + dy * dy <= 1.0f;
        }
      blend(i, j, c, k / 9.0f);
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, uint32_t c) {
  float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  // A stroke without length has no direction to divide by, so it becomes a dot.
  if (len <= 0) return circle(x0, y0, width / 2, c);
  float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  polygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, c);
}

void Canvas::arc(float cx, float cy, float rx, float ry, float a0, float a1, float width, uint32_t c) {
  const int steps = 16;
  for (int k = 0; k < steps; ++k) {
    // Sixteen straight strokes. Since y grows downwards, a sweep from 0.3 to 2.84 passes the
    // lowest point at about 1.57 and draws a smile.
    float t0 = a0 + (a1 - a0) * k / steps, t1 = a0 + (a1 - a0) * (k + 1) / steps;
    line(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1), cy + ry * std::sin(t1), width, c);
  }
}

void Canvas::draw(const Canvas& s, int x, int y) {
  for (int j = 0; j < s.h; ++j)
    for (int i = 0; i < s.w; ++i) {
      uint32_t c = s.px[static_cast<size_t>(j) * s.w + i];
      if (A(c)) blend(x + i, y + j, c);
    }
}

bool Canvas::save_tga(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Type 2 is uncompressed true colour. Sizes are 16-bit, low byte first, so neither side may
  // exceed 65535. The last byte declares 8 alpha bits and rows from the top.
  uint8_t hdr[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     uint8_t(w & 0xFF), uint8_t(w >> 8), uint8_t(h & 0xFF), uint8_t(h >> 8), 32, 8 | 0x20};
  std::fwrite(hdr, 1, 18, f);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      uint32_t c = px[static_cast<size_t>(j) * w + i];
      row[4 * i + 0] = B(c);
      row[4 * i + 1] = G(c);
      row[4 * i + 2] = R(c);
      row[4 * i + 3] = A(c);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// ---- Text ---------------------------------------------------------------------------------------

static FT_Library Lib() {
  static FT_Library lib = [] {
    FT_Library l;
    if (FT_Init_FreeType(&l)) {
      std::fprintf(stderr, "freetype: init failed\n");
      std::exit(1);
    }
    return l;
  }();
  return lib;
}

static FT_Face FaceOf(Face which) {
  static std::map<Face, FT_Face> faces;
  auto it = faces.find(which);
  if (it != faces.end()) return it->second;
  const char* path = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  long index = 0;
  if (which == Face::Kai) path = "/usr/share/fonts/truetype/arphic/ukai.ttc", index = 2;
  if (which == Face::Ming) path = "/usr/share/fonts/truetype/arphic/uming.ttc", index = 2;
  FT_Face f;
  // A non-zero result means failure, so face 0 is tried only when the wanted index cannot be
  // opened.
  if (FT_New_Face(Lib(), path, index, &f) && FT_New_Face(Lib(), path, 0, &f)) {
    std::fprintf(stderr, "freetype: cannot open %s\n", path);
    std::exit(1);
  }
  faces[which] = f;
  return f;
}

static std::vector<uint32_t> Decode(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp = c;
    int n = 1;
    if (c >= 0xF0) cp = c & 0x07, n = 4;
    else if (c >= 0xE0) cp = c & 0x0F, n = 3;
    else if (c >= 0xC0) cp = c & 0x1F, n = 2;
    // Each continuation byte adds six bits: E7 A6 8F gives 7, then 0x1E6, then 0x798F. A sequence
    // cut off by the end of the string stops early.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Draws when c is set and only measures when it is null. Sharing the pen movement keeps text_width
// equal to what text returns.
static int Render(Canvas* c, const std::string& s, int x, int y, int size, uint32_t argb, Face face, int outline,
                  uint32_t outline_argb) {
  FT_Face f = FaceOf(face);
  // Set on each call because the cached face keeps the size of its last user.
  FT_Set_Pixel_Sizes(f, 0, size);
  int ascender = static_cast<int>(f->size->metrics.ascender >> 6);
  int descender = static_cast<int>(-(f->size->metrics.descender >> 6));
  // Centres the font's line height on size. With size 16, ascender 15 and descender 4, the
  // baseline is y - 1 + 15. Metrics are in 1/64 pixel, hence the shifts.
  int baseline = y + (size - (ascender + descender)) / 2 + ascender;
  int pen = x;
  for (uint32_t cp : Decode(s)) {
    // Embedded bitmaps are refused so that glyphs arrive as 8-bit grey, one byte a pixel, as put
    // reads them. A glyph that fails to load takes no width.
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP)) continue;
    FT_GlyphSlot g = f->glyph;
    if (c) {
      const FT_Bitmap& bm = g->bitmap;
      int gx = pen + g->bitmap_left, gy = baseline - g->bitmap_top;
      auto put = [&](int dx, int dy, uint32_t col) {
        for (unsigned j = 0; j < bm.rows; ++j)
          for (unsigned i = 0; i < bm.width; ++i) {
            uint8_t v = bm.buffer[j * bm.pitch + i];
            if (v) c->blend(gx + int(i) + dx, gy + int(j) + dy, col, v / 255.0f);
          }
      };
      // The outline is the glyph stamped at every offset around it, 8 copies for width 1, and must
      // precede the fill. It does not widen the advance.
      for (int dy = -outline; dy <= outline; ++dy)
        for (int dx = -outline; dx <= outline; ++dx)
          if (dx || dy) put(dx, dy, outline_argb);
      put(0, 0, argb);
    }
    pen += static_cast<int>(g->advance.x >> 6);
  }
  return pen - x;
}

int text(Canvas& c, const std::string& s, int x, int y, int size, uint32_t argb, Face face, int outline,
         uint32_t outline_argb) {
  return Render(&c, s, x, y, size, argb, face, outline, outline_argb);
}

int text_width(const std::string& s, int size, Face face) { return Render(nullptr, s, 0, 0, size, 0, face, 0, 0); }

void text_centred(Canvas& c, const std::string& s, int x, int width, int y, int size, uint32_t argb, Face face,
                  int outline, uint32_t outline_argb) {
  // Text wider than the span overhangs on both sides.
  text(c, s, x + (width - text_width(s, size, face)) / 2, y, size, argb, face, outline, outline_argb);
}

}  // namespace art
