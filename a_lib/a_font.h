// Bitmap fonts: square 8-bit coverage glyphs kept in a picture set indexed by character code
// (a byte, or first byte x 256 + second byte for a two-byte character) and read through a frame
// cache, plus a small ".fts" file: int32 glyph size, int32 encoding mode.
//
// Encoding modes: 0, 1, 3 Big5 (every byte of 0x80 or more begins a two-byte character); 2 bytes
// 0x10-0x9F and 0xE0-0xFF begin one; 4 and above every byte is one character.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"
#include "a_lib/a_pic.h"

class A_FONT {
 public:
  int32_t glyph_size = 0;
  int32_t encoding = 0;
  A_PIC_CACHE glyphs;
  int32_t loaded = 0;
  char name[256] = {};  // upper-cased

  A_FONT() = default;
  ~A_FONT() { free(); }
  A_FONT(const A_FONT&) = delete;
  A_FONT& operator=(const A_FONT&) = delete;

  void free();
  // Loads font `font_name` with a glyph cache of cache_slots units. 1 at once when that font
  // (in any letter case) is already loaded; 0 when its glyph set or ".fts" file is missing or bad.
  int load(const char* font_name, int32_t cache_slots);

  // Draws one line of text with its first cell's top-left corner at (x, y) on a 16- or 32-bit
  // surface. colour: RGB555 on 16 bits, blue + green x 256 + red x 65,536 on 32 bits; -1 draws
  // nothing. shadow: offset of a black drop shadow, 0 for none. size: cell size to scale to, 0
  // for the glyph size. copy_flag: merge colour and alpha into a 32-bit target instead of
  // blending. alpha: 255 draws the coverage unchanged, lower values scale it.
  void draw_text(A_SURFACE* s, int32_t x, int32_t y, const char* text, int32_t colour, int32_t shadow, int32_t size,
                 int32_t copy_flag, int32_t alpha);

  // 1 when byte c begins a two-byte character in this font's encoding.
  int is_lead(unsigned char c) const;
};

// Glyphs at their own size are drawn straight from their coverage onto the target; the scratch
// surfaces (needed for scaled and copied glyphs) give the same pixels. Tests switch this off to
// compare the two.
extern bool a_font_direct_glyphs;

// The largest glyph cell a ".fts" file may ask for.
constexpr int32_t A_FONT_MAX_GLYPH = 256;
