/*
 * Paints pictures in memory on a grid of float RGBA pixels with straight alpha, then turns them
 * into 32-bit surfaces for a picture set or a TGA preview. Shapes, glyphs and pasted canvases work
 * out a coverage per pixel and pass it to blend, which does the clipping and compositing; crop and
 * dither_gradients copy or rewrite pixels directly. Text goes from UTF-8 to code points to
 * FreeType bitmaps, using font faces cached for the whole process. Since each paint call
 * composites over what is already there, call order decides what lies on top. Dithering comes
 * after the painting it should affect and before export.
 */
#include "content/art/canvas.h"

#include "tools/picset_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <stdexcept>
#include <utility>

namespace art {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

struct FontLibrary {
  FT_Library lib = nullptr;
  // Faces are opened once per name and then shared by all text calls, so the pixel size left on a
  // face is whatever the last caller set.
  std::map<std::string, FT_Face> faces;
  FontLibrary() {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType cannot start");
  }
  // Returns the cached face or opens it. A name other than the two tested gets the third font and
  // is cached under its own name. If opening fails it throws before the cache is touched, so a
  // later call tries again.
  FT_Face face(const char* name) {
    auto it = faces.find(name);
    if (it != faces.end()) return it->second;
    std::string path;
    int index = 0;
    // A .ttc file holds several faces, and index picks the one to open.
    if (!std::strcmp(name, "ukai")) path = "/usr/share/fonts/truetype/arphic/ukai.ttc", index = 2;
    else if (!std::strcmp(name, "uming")) path = "/usr/share/fonts/truetype/arphic/uming.ttc", index = 2;
    else path = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", index = 0;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, path.c_str(), index, &f)) throw std::runtime_error("cannot open font " + path);
    faces[name] = f;
    return f;
  }
};

// Built on first use, so FreeType starts with the first text call; a failure to start surfaces
// there as an exception.
FontLibrary& Fonts() {
  static FontLibrary fonts;
  return fonts;
}

}  // namespace

Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Repeatable pseudo-random value from 0 to 1 inclusive, in 65536 steps. The casts to unsigned make
// negative coordinates and overflow wrap in a defined way, so the same inputs give the same
// result.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Value noise: hashes the four corners of the grid cell around the point and interpolates between
// them. At whole coordinates it equals Hash of that point.
float Noise(float x, float y, int seed) {
  // floor rather than a plain cast, because a cast rounds towards zero and would merge the cells
  // on either side of 0.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - ix, fy = y - iy;
  // Smoothstep weights have zero slope at both ends, which hides the cell borders; fx = 0.25 gives
  // about 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return top + (bottom - top) * sy;
}

// Pixels are stored row by row. The cast comes before the multiplication so that the count is
// computed in size_t, not int.
Canvas::Canvas(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

// Source-over compositing with straight alpha. Points off the canvas are dropped here, which is
// why several shape loops do no clipping of their own.
void Canvas::blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  Rgba& d = at(x, y);
  // Colours are weighted by their alpha and divided by the resulting alpha. Alpha 0.5 over 0.5
  // gives out = 0.75, with the new colour weighing 0.5/0.75 and the old 0.25/0.75. Over a fully
  // transparent pixel the new colour is taken unchanged.
  const float out = a + d.a * (1 - a);
  if (out <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
  d.a = out;
}

// No antialiasing: a pixel touched in part is painted whole. x from 1.5 to 3.2 covers columns 1, 2
// and 3.
void Canvas::fill_rect(float x0, float y0, float x1, float y1, Rgba c) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(std::ceil(y1))); ++y)
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w_, static_cast<int>(std::ceil(x1))); ++x) blend(x, y, c);
}

void Canvas::vertical_gradient(float y0, float y1, Rgba top, Rgba bottom) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h_, static_cast<int>(y1)); ++y) {
    // The bottom colour is approached but not reached: with y0 = 0 and y1 = 10 the last row, 9,
    // uses t = 0.9. The minimum of 1 prevents division by zero.
    const Rgba c = Mix(top, bottom, (y - y0) / std::max(1.0f, y1 - y0));
    for (int x = 0; x < w_; ++x) blend(x, y, c);
  }
}

void Canvas::disc(float cx, float cy, float r, Rgba c) { ellipse(cx, cy, r, r, c); }

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba c) {
  for (int y = static_cast<int>(cy - ry - 1); y <= static_cast<int>(cy + ry + 1); ++y) {
    for (int x = static_cast<int>(cx - rx - 1); x <= static_cast<int>(cx + rx + 1); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // d is 1 on the outline, so scaling by the shorter radius turns it into a rough pixel
      // distance, positive inside. For a disc of radius 10, a pixel centre 9.5 away gets full
      // coverage, 10 gets half and 10.5 none. On a long ellipse the soft edge is wider at the far
      // ends.
      const float edge = (1 - d) * std::min(rx, ry);
      blend(x, y, c, Clamp01(edge + 0.5f));
    }
  }
}

void Canvas::ring(float cx, float cy, float r, float width, Rgba c) {
  for (int y = static_cast<int>(cy - r - width); y <= static_cast<int>(cy + r + width); ++y) {
    for (int x = static_cast<int>(cx - r - width); x <= static_cast<int>(cx + r + width); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // The band is centred on r. With r = 10 and width = 2, coverage is full at distance 10, half
      // at 9 and 11, and zero at 11.5.
      blend(x, y, c, Clamp01(width / 2 - std::fabs(d - r) + 0.5f));
    }
  }
}

void Canvas::glow(float cx, float cy, float r, Rgba c) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y) {
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      // Quadratic falloff: full strength at the centre, a quarter at half the radius, nothing from
      // r outwards.
      if (d < 1) blend(x, y, c, (1 - d) * (1 - d));
    }
  }
}

void Canvas::round_rect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
  for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y) {
    for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // qx and qy measure how far the pixel centre lies beyond the inner rectangle, which is inset
      // by radius on each side. Both are nonzero only near a corner, where hypot yields the round
      // edge. In the middle both are 0 and d is -radius, so coverage is full there once radius is
      // at least 0.5.
      const float qx = std::max({x0 + radius - px, px - (x1 - radius), 0.0f});
      const float qy = std::max({y0 + radius - py, py - (y1 - radius), 0.0f});
      const float d = std::hypot(qx, qy) - radius;
      const float inside = std::min({px - x0, x1 - px, py - y0, y1 - py});
      blend(x, y, c, Clamp01(std::min(-d, inside) + 0.5f));
    }
  }
}

void Canvas::round_frame(float x0, float y0, float x1, float y1, float radius, float width, Rgba c) {
  for (int y = static_cast<int>(y0 - 1); y < static_cast<int>(std::ceil(y1 + 1)); ++y) {
    for (int x = static_cast<int>(x0 - 1); x < static_cast<int>(std::ceil(x1 + 1)); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float qx = std::max({x0 + radius - px, px - (x1 - radius), 0.0f});
      const float qy = std::max({y0 + radius - py, py - (y1 - radius), 0.0f});
      float d;
      // d is the signed distance to the outer edge, negative inside. Corners measure from the arc
      // centre; elsewhere the nearest straight side counts.
      if (qx > 0 && qy > 0) d = std::hypot(qx, qy) - radius;
      else d = std::max(qx, qy) > 0 ? std::max(qx, qy) - radius : -std::min({px - x0, x1 - px, py - y0, y1 - py});
      // The stroke lies inside the rectangle, from d = -width to d = 0, unlike ring, whose band
      // straddles its radius. With width 4, coverage is full at d = -2 and half at d = 0 and d =
      // -4.
      blend(x, y, c, Clamp01(width / 2 - std::fabs(d + width / 2) + 0.5f));
    }
  }
}

// Takes x, y pairs and closes the outline from last point to first. Filling is even-odd, so doubly
// enclosed areas become holes. An empty list leaves the bounds inverted, and the loops do not run.
void Canvas::polygon(const std::vector<float>& xy, Rgba c) {
  float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    minx = std::min(minx, xy[2 * i]);
    maxx = std::max(maxx, xy[2 * i]);
    miny = std::min(miny, xy[2 * i + 1]);
    maxy = std::max(maxy, xy[2 * i + 1]);
  }
  for (int y = std::max(0, static_cast<int>(miny)); y <= std::min(h_ - 1, static_cast<int>(maxy)); ++y) {
    for (int x = std::max(0, static_cast<int>(minx)); x <= std::min(w_ - 1, static_cast<int>(maxx)); ++x) {
      int hits = 0;
      // Coverage comes from 16 sample points per pixel; 8 hits give 0.5.
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
          bool in = false;
          for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Toggles for each edge crossed by a ray going right. The first test holds only when
            // yi and yj differ, so the division that follows is never by zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
          }
          hits += in;
        }
      }
      if (hits) blend(x, y, c, hits / 16.0f);
    }
  }
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Rgba c) {
  const float dx = x1 - x0, dy = y1 - y0, len = std::max(0.001f, std::hypot(dx, dy));
  // Half the width along the unit normal. From (0,0) to (10,0) with width 2 this is (0,1), giving
  // corners at y = 1 and y = -1 and flat ends. A zero-length line collapses to a point and paints
  // nothing.
  const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  polygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, c);
}

void Canvas::draw(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.h_; ++sy)
    for (int sx = 0; sx < src.w_; ++sx) blend(x + sx, y + sy, src.at(sx, sy));
}

// Copies pixels with their alpha instead of blending. The area may reach past the canvas; pixels
// there keep the fill of the new canvas.
Canvas Canvas::crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx)
      if (x + sx >= 0 && y + sy >= 0 && x + sx < w_ && y + sy < h_) out.at(sx, sy) = at(x + sx, y + sy);
  return out;
}

// Lenient decoder: the lead byte alone sets the length, and continuation bytes are not checked. A
// sequence cut off by the end of the string yields a code point from the bytes present.
std::vector<uint32_t> Utf8Codepoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

namespace {

// Draws one glyph with its origin at (x, baseline); returns the advance.
float Glyph(Canvas& c, uint32_t cp, float x, float baseline, FT_Face face, Rgba colour) {
  // FT_LOAD_NO_BITMAP ignores bitmaps embedded in the font, so glyphs are rendered from outlines
  // to 8-bit coverage. A glyph that fails to load paints nothing and takes no room.
  if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP)) return 0;
  const FT_GlyphSlot g = face->glyph;
  const int left = static_cast<int>(std::lround(x)) + g->bitmap_left;
  // bitmap_top counts upwards from the baseline while canvas rows grow downwards, hence the
  // subtraction.
  const int top = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
  for (unsigned r = 0; r < g->bitmap.rows; ++r)
    for (unsigned k = 0; k < g->bitmap.width; ++k)
      c.blend(left + static_cast<int>(k), top + static_cast<int>(r), colour, g->bitmap.buffer[r * g->bitmap.pitch + k] / 255.0f);
  // FreeType gives the advance in 1/64 pixel. The pen keeps the fraction, and only the drawing
  // position is rounded.
  return g->advance.x / 64.0f;
}

}  // namespace

float Canvas::text(const std::string& utf8, float x, float baseline, const char* font, float size, Rgba c) {
  FT_Face face = Fonts().face(font);
  // Must be set on each call because the face is shared between sizes. Fractions of size are
  // dropped.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  float pen = x;
  for (uint32_t cp : Utf8Codepoints(utf8)) pen += Glyph(*this, cp, pen, baseline, face, c);
  return pen - x;
}

// Adds up the same advances as text without rendering, so layout can be measured before painting.
float Canvas::text_width(const std::string& utf8, const char* font, float size) {
  FT_Face face = Fonts().face(font);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  float w = 0;
  for (uint32_t cp : Utf8Codepoints(utf8))
    if (!FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP)) w += face->glyph->advance.x / 64.0f;
  return w;
}

void Canvas::vertical_text(const std::string& utf8, float cx, float top, const char* font, float size, float step,
                           Rgba c) {
  float y = top;
  for (uint32_t cp : Utf8Codepoints(utf8)) {
    std::string one;
    // ASCII also takes the two-byte form, which Utf8Codepoints turns back into the same value:
    // 0x41 becomes C1 81 and decodes to 0x41. This relies on that decoder staying lenient.
    if (cp < 0x800) one = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    else one = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    const float w = text_width(one, font, size);
    // Centres each character on cx and puts its baseline 0.88 of the size below the cell top, 44
    // pixels for size 50. The next cell starts step lower, whatever the glyph's height.
    text(one, cx - w / 2, y + size * 0.88f, font, size, c);
    y += step;
  }
}

void Canvas::outlined_text(const std::string& utf8, float x, float baseline, const char* font, float size, Rgba fill,
                           Rgba outline, float outline_width) {
  const int steps = 16;
  // Paints 16 copies around a circle of outline_width. The fill must come last to cover their
  // inner parts; a translucent outline builds up where copies overlap.
  for (int i = 0; i < steps; ++i) {
    const float a = 6.2831853f * i / steps;
    text(utf8, x + std::cos(a) * outline_width, baseline + std::sin(a) * outline_width, font, size, outline);
  }
  text(utf8, x, baseline, font, size, fill);
}

// Breaks between any two characters, with no regard for words or newline characters. Returns the
// number of lines drawn, 0 for empty text, so a caller can place what follows.
int Canvas::wrapped_text(const std::string& utf8, float x, float baseline, float width, float line_height,
                         const char* font, float size, Rgba c) {
  const std::vector<uint32_t> cps = Utf8Codepoints(utf8);
  std::string line;
  float used = 0;
  int lines = 0;
  auto flush = [&] {
    text(line, x, baseline + lines * line_height, font, size, c);
    ++lines;
    line.clear();
    used = 0;
  };
  for (uint32_t cp : cps) {
    std::string one;
    if (cp < 0x80) one = std::string(1, static_cast<char>(cp));
    else if (cp < 0x800) one = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    else one = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    const float w = text_width(one, font, size);
    // With width 100 and characters 30 wide, three fit and the fourth would reach 120, so it
    // starts a new line. The empty check lets a character wider than the whole width stand on its
    // own line instead of flushing an empty one.
    if (used + w > width && !line.empty()) flush();
    line += one;
    used += w;
  }
  if (!line.empty()) flush();
  return lines;
}

// Ordered dithering of smooth colour ramps to 32 values per channel; alpha is kept.
void Canvas::dither_gradients() {
  static const float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  constexpr float kLevels = 31;
  // Results go to a copy so that neighbour comparisons keep seeing the undithered pixels.
  std::vector<Rgba> out = px_;
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const Rgba& p = at(x, y);
      float step = 0;  // the largest difference to a neighbour, in levels
      for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
        if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
        const Rgba& q = at(nx, ny);
        step = std::max({step, std::fabs(p.r - q.r) * kLevels, std::fabs(p.g - q.g) * kLevels,
                         std::fabs(p.b - q.b) * kLevels});
      }
      // Flat areas and steps of two levels or more stay exact; only gentle changes are dithered.
      if (step == 0 || step >= 2) continue;
      const float t = (kBayer[y & 3][x & 3] + 0.5f) / 16;
      // The threshold pattern rounds a matching share of pixels up: a value at level 10.4 becomes
      // 11 at 6 of the 16 positions and 10 at the rest.
      auto level = [&](float v) { return std::min(std::floor(Clamp01(v) * kLevels + t), kLevels) / kLevels; };
      Rgba& o = out[static_cast<size_t>(y) * w_ + x];
      o.r = level(p.r);
      o.g = level(p.g);
      o.b = level(p.b);
    }
  }
  px_ = std::move(out);
}

// Writes 8-bit channels in the order blue, green, red, alpha, rounded to nearest. Rows are found
// by stride, which need not equal 4 * w_. The caller frees the surface, as AddFrame and
// SavePreview do.
void Canvas::to_surface(A_SURFACE* out) const {
  out->create(w_, h_, 32);
  for (int y = 0; y < h_; ++y) {
    uint8_t* row = out->pixels + static_cast<size_t>(y) * out->stride;
    for (int x = 0; x < w_; ++x) {
      const Rgba& p = at(x, y);
      row[4 * x + 0] = static_cast<uint8_t>(Clamp01(p.b) * 255 + 0.5f);
      row[4 * x + 1] = static_cast<uint8_t>(Clamp01(p.g) * 255 + 0.5f);
      row[4 * x + 2] = static_cast<uint8_t>(Clamp01(p.r) * 255 + 0.5f);
      row[4 * x + 3] = static_cast<uint8_t>(Clamp01(p.a) * 255 + 0.5f);
    }
  }
}

// Uses the same lead-byte lengths as Utf8Codepoints; substr shortens the result if the string ends
// early.
std::string FirstCharacter(const std::string& utf8) {
  if (utf8.empty()) return "";
  const unsigned char b = utf8[0];
  const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return utf8.substr(0, n);
}

// Reads lines starting with '[' and splits the text up to the first ']' at commas, without
// trimming: "[3,a, b]x" gives "3", "a" and " b". Other lines are skipped, and a file that cannot
// be opened gives no rows.
std::vector<std::vector<std::string>> TableRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '[') continue;
    const size_t close = line.find(']');
    std::vector<std::string> fields;
    std::istringstream s(line.substr(1, close - 1));
    for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
    rows.push_back(fields);
  }
  return rows;
}

void AddFrame(picset::PicsetWriter& w, const Canvas& c, int dx, int dy) {
  A_SURFACE s;
  c.to_surface(&s);
  w.add(s, dx, dy);
  s.free();
}

void AddBlankFrame(picset::PicsetWriter& w) { AddFrame(w, Canvas(1, 1)); }

// Does not return on a failed write: it prints the writer's error and ends the process with status
// 1.
void SaveSet(const std::string& gameDir, const std::string& name, picset::PicsetWriter& w) {
  if (!w.write(gameDir + "/" + name)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), w.error().c_str());
    std::exit(1);
  }
}

void SavePreview(const std::string& folder, const std::string& name, const Canvas& c) {
  // An empty folder turns previews off.
  if (folder.empty()) return;
  A_SURFACE s;
  c.to_surface(&s);
  s.save_tga((folder + "/" + name + ".tga").c_str());
  s.free();
}

}  // namespace art
