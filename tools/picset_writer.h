// Writing picture sets (".idx1" + ".pic1") from images, for the picset tool, the font builder and
// content generators.
//
//   PicsetWriter w(1, 16);            // mode 1 (alpha), 16-bit... see below for the pairs served
//   w.add(image, dx, dy);             // any A_SURFACE; 32-bit images keep their alpha
//   w.add_empty();                    // an index without a frame
//   if (!w.write("build/game/interface/popwin")) fprintf(stderr, "%s\n", w.error().c_str());
//
// Modes and depths: mode 0 at 8 (coverage or index bytes), 16 (RGB555), 24 (blue, green, red) or
// 32 bits; mode 1 (per-pixel alpha) at 24 (RGB555 + alpha) or 32 (blue, green, red, alpha) bits;
// mode -1 keeps only the shape. Transparent pixels (alpha 0, the key colour in mode 0, value 0 at
// 8 bits) are left out of the spans, and each frame is cut to the box of what remains unless
// cropping is switched off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "a_lib/a_graph.h"

namespace picset {

struct EncodedFrame {
  bool empty = true;  // an index without a frame
  int16_t x = 0, y = 0, width = 0, height = 0, bits = 0, mode = 0;
  int32_t span_count = 0;
  std::vector<uint8_t> spans;  // unpacked span data
};

// Converts any surface to 32-bit blue, green, red, alpha (alpha 255 where the source has none).
// An 8-bit surface is read through palette (256 x 4 bytes) when given, else as grey.
bool to_bgra(const A_SURFACE& in, A_SURFACE* out, const uint8_t* palette = nullptr);

// Reads a TGA or PNG image as 32-bit blue, green, red, alpha.
bool load_image(const std::string& path, A_SURFACE* out, std::string* error);

class PicsetWriter {
 public:
  // key: 0xRRGGBB colour that is transparent in mode 0, or -1.
  PicsetWriter(int mode, int bits, int32_t key = -1, bool crop = true);

  // Adds the next frame: image drawn with its top-left corner at (dx, dy) from the drawing position.
  // An 8-bit image is taken as coverage at 8 bits; otherwise it is converted to 32-bit first.
  bool add(const A_SURFACE& image, int dx = 0, int dy = 0);
  void add_empty();
  int32_t count() const { return int32_t(frames_.size()); }
  // One run per row, from its first to its last visible pixel, gaps included. Only for 8-bit
  // coverage, where a 0 inside a run draws nothing: fewer, longer runs draw faster (glyphs).
  void set_whole_rows(bool on) { whole_rows_ = on && bits_ == 8; }

  // Writes "<base>.idx1" and "<base>.pic1" (making folders) and removes a stale "<base>.ch1".
  bool write(const std::string& base);
  const std::string& error() const { return error_; }

 private:
  bool encode(const A_SURFACE& img, int dx, int dy, EncodedFrame* out);
  int mode_, bits_;
  int32_t key_;
  bool crop_;
  bool whole_rows_ = false;
  std::vector<EncodedFrame> frames_;
  std::string error_;
};

}  // namespace picset
