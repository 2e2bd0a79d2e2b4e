// A small RGBA canvas for drawing the popup and card pictures: shapes, gradients, outlines and
// text through FreeType. Colours are 0xAARRGGBB with straight alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Canvas {
  int w = 0;
  int h = 0;
  std::vector<uint32_t> px;

  Canvas() = default;
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}

  void blend(int x, int y, uint32_t argb, float cover = 1.0f);
  void fill(int x, int y, int rw, int rh, uint32_t argb);
  // A rounded box filled with a vertical gradient from top to bottom colour.
  void round_box(int x, int y, int rw, int rh, int radius, uint32_t top, uint32_t bottom);
  // A rounded outline of the given thickness.
  void round_frame(int x, int y, int rw, int rh, int radius, int thickness, uint32_t argb);
  // A soft shadow under a rounded box (drawn first).
  void shadow(int x, int y, int rw, int rh, int radius, int spread, uint8_t alpha);
  void line_h(int x0, int x1, int y, uint32_t argb);
  void line_v(int x, int y0, int y1, uint32_t argb);
  void circle(float cx, float cy, float r, uint32_t argb);
  void ring(float cx, float cy, float r, float thickness, uint32_t argb);
  void polygon(const std::vector<float>& xy, uint32_t argb);
  void ellipse(float cx, float cy, float rx, float ry, uint32_t argb);
  // A stroke of the given width between two points.
  void line(float x0, float y0, float x1, float y1, float width, uint32_t argb);
  // An elliptic arc from angle a0 to a1 (radians, 0 = right, growing downwards).
  void arc(float cx, float cy, float rx, float ry, float a0, float a1, float width, uint32_t argb);
  void draw(const Canvas& src, int x, int y);

  // Writes a 32-bit TGA (top-left origin, straight alpha).
  bool save_tga(const std::string& path) const;
};

enum class Face { Sans, Kai, Ming };

// Text in UTF-8 at a pixel size, its top-left at (x, y) (the line box); returns the advance.
int text(Canvas& c, const std::string& utf8, int x, int y, int size, uint32_t argb, Face face = Face::Sans,
         int outline = 0, uint32_t outline_argb = 0xFF000000);
int text_width(const std::string& utf8, int size, Face face = Face::Sans);
// Centred horizontally within [x, x + width).
void text_centred(Canvas& c, const std::string& utf8, int x, int width, int y, int size, uint32_t argb,
                  Face face = Face::Sans, int outline = 0, uint32_t outline_argb = 0xFF000000);

uint32_t mix(uint32_t a, uint32_t b, float t);

}  // namespace art
