// Software surfaces, the shared rectangle, clipping, lines and fills, the blit family and TGA
// images. Every picture of the game is drawn by these routines into plain memory.
//
// Pixel formats (little-endian):
//   8 bits  one index or coverage byte
//   16 bits RGB555: red in bits 10-14, green 5-9, blue 0-4, bit 15 zero
//   24 bits blue, green, red (TGA images, conversions) or an RGB555 word plus an alpha byte
//           (alpha pictures); the operation decides which
//   32 bits blue, green, red, alpha
#pragma once

#include <cstdint>

struct A_RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;  // exclusive
  int32_t bottom = 0; // exclusive

  A_RECT() = default;
  A_RECT(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  void copy(const A_RECT& other) { *this = other; }
};

// Fills the one shared rectangle and returns it. Every call overwrites it: use the result at once
// (typically straight into A_SURFACE::set_clip), never keep it.
A_RECT* a_make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// 8-bit-per-channel colour to RGB555.
inline uint16_t a_rgb555(int red, int green, int blue) {
  return static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

// One row function of the blit family draws count pixels from src onto dst. The context carries
// what the old module state held for one blit: the colour key and the tint.
struct A_ROW_CONTEXT {
  int32_t color_key = -1;
  uint32_t tint = 0;        // RGB555 for 16-bit targets, blue + green x 256 + red x 65,536 for 32
  // Glyph coverage rows: the text alpha (255 keeps the coverage), and when not -1 the alpha that
  // every counted pixel gets instead (the drop shadow); the ink colour is in tint.
  int32_t alpha = 255;
  int32_t fixed_alpha = -1;
};
using A_ROW_FUNC = void (*)(uint8_t* dst, const uint8_t* src, int32_t count, const A_ROW_CONTEXT& ctx);

// The row functions, shared by the surface blits, picture frames and fonts. Names say
// source -> target depth; "a" marks a 24-bit RGB555 + alpha source.
namespace a_row {
void copy8(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void copy16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void copy24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void copy32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void conv24_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void conv32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void key8(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void key16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void key24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void key32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void key_conv24_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void key_conv32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void alpha24a_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void alpha32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void alpha32_32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void raw24(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void raw32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void half16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void half16_key(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void half24a_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);  // picture frames
void tint16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void tint24a_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void tint32_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void tint32_32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
// 8-bit glyph coverage straight onto the target: the same pixels as filling a colour + alpha
// scratch surface from the coverage and alpha-blitting it.
void coverage8_16(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
void coverage8_32(uint8_t* d, const uint8_t* s, int32_t n, const A_ROW_CONTEXT& c);
}  // namespace a_row

// Whether a glyph coverage value counts at a text alpha: any coverage at 255, else only where the
// scaled coverage is above 0.
inline bool a_coverage_counts(int32_t coverage, int32_t alpha) {
  return alpha == 255 ? coverage != 0 : (alpha + 1) * coverage > 255;
}
// The alpha a counted coverage value gets at a text alpha.
inline int32_t a_coverage_alpha(int32_t coverage, int32_t alpha) {
  return alpha == 255 ? coverage : ((alpha + 1) * coverage) / 256;
}

// The 50% average of two RGB555 values, each field rounded down.
inline uint16_t a_half555(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>((((a & 0x7BDE) + (b & 0x7BDE)) >> 1) + (a & b & 0x0421));
}

class A_SURFACE {
 public:
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;       // bytes per row, a multiple of 4
  int32_t bpp = 0;          // bits per pixel: 8, 16, 24 or 32
  int32_t color_key = 0;    // -1 none (set by create)
  A_RECT clip;
  uint8_t* pixels = nullptr;
  uint8_t** rows = nullptr; // start of each row, top to bottom
  int32_t owns_pixels = 0;
  // 1: fills, lines, blits and frame draws into this surface do nothing (a run that shows nothing
  // skips the work; nothing the game decides may read the pixels then).
  int32_t discard_draws = 0;

  A_SURFACE() = default;
  ~A_SURFACE();
  A_SURFACE(const A_SURFACE&) = delete;
  A_SURFACE& operator=(const A_SURFACE&) = delete;

  // Sets up a width x height surface. With null pixels it allocates and owns stride x height
  // bytes (zeroed); otherwise it draws into the caller's memory, which must hold stride x height
  // bytes. Returns 1, or 0 for a size or depth it cannot make. A surface that owns pixels is
  // released with free() before create() is called again (create does that itself).
  int create(int32_t w, int32_t h, int32_t bits, void* memory = nullptr);
  // Releases owned pixels and the row table; 1 when a table was released.
  int free();
  void clear();
  void set_clip(const A_RECT* r);
  void set_color_key(int32_t key) { color_key = key; }

  uint8_t* row(int32_t y) const { return rows[y]; }
  // The clip rectangle as it lies within the surface, whatever was stored in it.
  A_RECT effective_clip() const {
    return A_RECT(clip.left < 0 ? 0 : clip.left, clip.top < 0 ? 0 : clip.top, clip.right > width ? width : clip.right,
                  clip.bottom > height ? height : clip.bottom);
  }
  int32_t bytes_per_pixel() const { return bpp / 8; }
  static int32_t stride_for(int32_t w, int32_t bits) { return (w * bits / 8 + 3) & ~3; }

  void fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

  // The w x h box of src at (sx, sy) goes to (x, y) of this surface, clipped.
  void blit(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h);
  void blit_alpha(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h);
  void blit_raw(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h);
  void blit_half(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h);
  void blit_tint(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 uint32_t tint, int32_t alpha_flag);
  // Scaled: the sw x sh box of src at (sx, sy) stretched to dw x dh at (x, y).
  void blit_alpha_scaled(int32_t x, int32_t y, int32_t dw, int32_t dh, const A_SURFACE* src, int32_t sx,
                         int32_t sy, int32_t sw, int32_t sh);
  void blit_raw_scaled(int32_t x, int32_t y, int32_t dw, int32_t dh, const A_SURFACE* src, int32_t sx,
                       int32_t sy, int32_t sw, int32_t sh);
  // Clips the box and runs fn once per row.
  void blit_with(int32_t x, int32_t y, const A_SURFACE* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 A_ROW_FUNC fn, const A_ROW_CONTEXT& ctx);

  // TGA types 1, 2, 3, 9, 10, 11 at 8, 16, 24 or 32 bits. palette_out (when given) receives 256
  // entries of blue, green, red, 0 for 8-bit images. Returns 1, or 0 with the surface untouched.
  int load_tga(const char* file, uint8_t* palette_out = nullptr);
  // Writes an uncompressed TGA, bottom row first; an 8-bit surface with a palette (256 x 4 bytes)
  // is written colour-mapped, without one as grey. Returns 1, or 0 when the file cannot be written.
  int save_tga(const char* file, const uint8_t* palette = nullptr) const;

 private:
  void scaled_with(int32_t x, int32_t y, int32_t dw, int32_t dh, const A_SURFACE* src, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, A_ROW_FUNC fn);
};

// The largest surface side and pixel block create() accepts.
constexpr int32_t A_SURFACE_MAX_SIDE = 16384;
constexpr int32_t A_SURFACE_MAX_BYTES = 256 * 1024 * 1024;

// The Windows bitmap header the back buffer and the TGA code describe pixels with.
struct A_BITMAPINFOHEADER {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bit_count;
  uint32_t compression;
  uint32_t size_image;
  int32_t x_pels_per_meter;
  int32_t y_pels_per_meter;
  uint32_t clr_used;
  uint32_t clr_important;
};
static_assert(sizeof(A_BITMAPINFOHEADER) == 40);
// A header from a_alloc, followed for 8 bits by room for 256 palette entries; free with A_FREE.
A_BITMAPINFOHEADER* a_alloc_bitmap_info(int32_t width, int32_t height, int32_t bits);
