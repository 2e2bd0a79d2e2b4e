// Picture-set writing: frames cut into spans, packed with zlib, written as ".idx1" + ".pic1".
#include "tools/picset_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "a_lib/a_util.h"

namespace picset {

namespace {

// Low byte first, whatever the host's byte order. Only the low 16 bits are kept, so -3 is stored
// as FD FF and callers must check the range beforehand.
void put16(std::vector<uint8_t>& v, int32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
// Low half first, which makes the whole value little-endian; -1 becomes four FF bytes.
void put32(std::vector<uint8_t>& v, int32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, (x >> 16) & 0xFFFF);
}

inline uint8_t widen5(int v) { return uint8_t((v << 3) | (v >> 2)); }

// The length test comes first because substr would throw on a start beyond the end of a shorter
// name. Case is ignored, so "A.PNG" counts too.
bool ends_with_png(const std::string& p) {
  if (p.size() < 4) return false;
  std::string e = p.substr(p.size() - 4);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e == ".png";
}

}  // namespace

// Gives a 32-bit blue, green, red, alpha copy of an image. Every depth below 32 comes out with
// alpha 255. The palette matters only at 8 bits and has four bytes per entry, of which the first
// three are used; without one the value becomes a grey.
bool to_bgra(const A_SURFACE& in, A_SURFACE* out, const uint8_t* palette) {
  if (!in.pixels || !out->create(in.width, in.height, 32)) return false;
  for (int32_t y = 0; y < in.height; ++y) {
    const uint8_t* s = in.rows[y];
    uint8_t* d = out->rows[y];
    for (int32_t x = 0; x < in.width; ++x, d += 4) {
      switch (in.bpp) {
        case 8: {
          const uint8_t v = s[x];
          if (palette) {
            d[0] = palette[v * 4], d[1] = palette[v * 4 + 1], d[2] = palette[v * 4 + 2];
          } else {
            d[0] = d[1] = d[2] = v;
          }
          d[3] = 255;
          break;
        }
        case 16: {
          const int v = s[x * 2] | (s[x * 2 + 1] << 8);
          d[0] = widen5(v & 31), d[1] = widen5((v >> 5) & 31), d[2] = widen5((v >> 10) & 31), d[3] = 255;
          break;
        }
        case 24:
          d[0] = s[x * 3], d[1] = s[x * 3 + 1], d[2] = s[x * 3 + 2], d[3] = 255;
          break;
        // Any other depth is taken as 32 bits, and its alpha is kept.
        default:
          std::memcpy(d, s + x * 4, 4);
      }
    }
  }
  return true;
}

// The file name's ending alone picks the decoder. Both paths deliver a 32-bit surface, so for an
// 8-bit set the encoder takes the coverage of images loaded here from their alpha.
bool load_image(const std::string& path, A_SURFACE* out, std::string* error) {
  if (ends_with_png(path)) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
      *error = path + ": " + img.message;
      return false;
    }
    // libpng converts whatever the file holds to this layout, so palette, grey and 16-bit images
    // need no code of their own.
    img.format = PNG_FORMAT_BGRA;
    if (!out->create(int32_t(img.width), int32_t(img.height), 32)) {
      // Needed because the read is given up between begin and finish. The finish call releases the
      // image itself, on failure as well, so the other exits have no free.
      png_image_free(&img);
      *error = path + ": image too large";
      return false;
    }
    if (!png_image_finish_read(&img, nullptr, out->pixels, out->stride, nullptr)) {
      *error = path + ": " + img.message;
      return false;
    }
    return true;
  }
  A_SURFACE raw;
  uint8_t palette[1024];
  if (!raw.load_tga(path.c_str(), palette)) {
    *error = path + ": not a readable TGA image";
    return false;
  }
  return to_bgra(raw, out, raw.bpp == 8 ? palette : nullptr);
}

PicsetWriter::PicsetWriter(int mode, int bits, int32_t key, bool crop)
    : mode_(mode), bits_(bits), key_(key), crop_(crop) {}

void PicsetWriter::add_empty() { frames_.emplace_back(); }

// Encodes into a local frame first, so a refused image leaves the frame list as it was and only
// sets the error text.
bool PicsetWriter::add(const A_SURFACE& image, int dx, int dy) {
  EncodedFrame f;
  if (!encode(image, dx, dy, &f)) return false;
  frames_.push_back(std::move(f));
  return true;
}

// Cuts the image into horizontal runs of opaque pixels. Each run is three 16-bit numbers (columns
// to move, rows to move, length) followed by its pixels, except in mode -1. Compression is left to
// write.
bool PicsetWriter::encode(const A_SURFACE& image, int dx, int dy, EncodedFrame* out) {
  // Mode 1 stores an alpha byte with each pixel, for which only the 24- and 32-bit layouts have
  // room.
  const bool served = (mode_ == 0 && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32)) ||
                      (mode_ == 1 && (bits_ == 24 || bits_ == 32)) ||
                      (mode_ == -1 && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32));
  if (!served) {
    error_ = "mode " + std::to_string(mode_) + " at " + std::to_string(bits_) + " bits is not a picture format";
    return false;
  }
  A_SURFACE conv;
  const A_SURFACE* src = &image;
  // An 8-bit image going into an 8-bit set is used directly as coverage; any other image is
  // brought to 32 bits so that the code below sees just these two layouts.
  const bool coverage = image.bpp == 8 && bits_ == 8;
  if (!coverage && image.bpp != 32) {
    if (!to_bgra(image, &conv)) {
      error_ = "image cannot be converted";
      return false;
    }
    src = &conv;
  }
  // Decides which pixels are stored at all: coverage above 0, or alpha above 0. The key colour is
  // tested in mode 0 only, and never on an 8-bit source.
  auto opaque = [&](int32_t x, int32_t y) {
    const uint8_t* p = src->rows[y] + x * (src->bpp / 8);
    if (src->bpp == 8) return p[0] != 0;
    if (p[3] == 0) return false;
    if (mode_ == 0 && key_ >= 0 && int32_t(p[0] | p[1] << 8 | p[2] << 16) == key_) return false;
    return true;
  };
  int32_t l = 0, t = 0, r = src->width, b = src->height;
  if (crop_) {
    // Starts with an inside-out box that the first opaque pixel turns right. The right and bottom
    // edges are exclusive, hence the + 1.
    l = src->width, t = src->height, r = 0, b = 0;
    for (int32_t y = 0; y < src->height; ++y)
      for (int32_t x = 0; x < src->width; ++x)
        if (opaque(x, y)) l = std::min(l, x), r = std::max(r, x + 1), t = std::min(t, y), b = std::max(b, y + 1);
    // No opaque pixel was found: the frame becomes 0 x 0 with no runs, but it is still a frame and
    // not an empty slot.
    if (l >= r) l = t = r = b = 0;
  }
  // Offsets and sizes are stored in 16 bits, so the check must come before the casts. The crop
  // counts too: dx 32760 with 10 columns cut off on the left makes 32770 and is refused.
  if (r - l > 32767 || b - t > 32767 || dx + l < -32768 || dx + l > 32767 || dy + t < -32768 || dy + t > 32767) {
    error_ = "frame too large for the picture format";
    return false;
  }
  out->empty = false;
  // What the crop cuts off at the left and top is added to the offset, so the picture stays in
  // place: dx 5 with 3 clear columns removed gives x 8.
  out->x = int16_t(dx + l), out->y = int16_t(dy + t);
  out->width = int16_t(r - l), out->height = int16_t(b - t);
  out->bits = int16_t(bits_), out->mode = int16_t(mode_);
  // The pen stands where the last run ended, in coordinates of the cropped frame. Run moves are
  // relative to it and so can be negative.
  int32_t pen_x = 0, pen_row = 0;
  for (int32_t y = t; y < b; ++y) {
    for (int32_t x = l; x < r;) {
      if (!opaque(x, y)) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end < r && opaque(end, y)) ++end;
      // Stretches the run to the last opaque pixel of the row, which leaves one run per row; clear
      // pixels in between are then stored like the rest.
      if (whole_rows_) {
        for (int32_t k = end; k < r; ++k)
          if (opaque(k, y)) end = k + 1;
      }
      // With no crop, a run over columns 2 to 4 of row 0 is written as 2, 0, 3 and leaves the pen
      // at 5. A next run starting at column 1 of row 1 then begins with -4, 1. Rows without runs
      // just add to the row move.
      put16(out->spans, (x - l) - pen_x);
      put16(out->spans, (y - t) - pen_row);
      put16(out->spans, end - x);
      pen_x = end - l, pen_row = y - t;
      // In mode -1 the loop does not run, so only the three numbers are stored.
      for (int32_t i = x; i < end && mode_ != -1; ++i) {
        const uint8_t* p = src->rows[y] + i * (src->bpp / 8);
        if (bits_ == 8) {
          // Coverage comes from the 8-bit source itself, or from the alpha of a 32-bit one.
          out->spans.push_back(src->bpp == 8 ? p[0] : p[3]);
        } else if (bits_ == 16) {
          put16(out->spans, a_rgb555(p[2], p[1], p[0]));
        } else if (bits_ == 24 && mode_ == 1) {
          put16(out->spans, a_rgb555(p[2], p[1], p[0]));
          out->spans.push_back(p[3]);
        } else {
          // Blue, green, red as in the source. At 32 bits a fourth byte follows: the alpha in mode
          // 1, a constant 255 in mode 0.
          out->spans.insert(out->spans.end(), p, p + 3);
          if (bits_ == 32) out->spans.push_back(mode_ == 1 ? p[3] : 255);
        }
      }
      ++out->span_count;
      x = end;
    }
  }
  // The run count goes into a 16-bit field of the frame header.
  if (out->span_count > 32767) {
    error_ = "frame has more than 32767 runs";
    return false;
  }
  return true;
}

// Builds both files in memory before touching the disk, so a failed compression leaves an existing
// set unchanged. The index holds the frame count and then, per frame, the position of its record
// in the picture data.
bool PicsetWriter::write(const std::string& base) {
  std::vector<uint8_t> idx, pic;
  put32(idx, int32_t(frames_.size()));
  for (const EncodedFrame& f : frames_) {
    if (f.empty) {
      // -1 cannot be a position, so it marks an empty slot and nothing is added to the picture
      // data.
      put32(idx, -1);
      continue;
    }
    put32(idx, int32_t(pic.size()));
    std::vector<uint8_t> packed;
    if (!f.spans.empty()) {
      // compressBound gives the worst-case size. The variable goes in as the room available and
      // comes back as the size used, to which the buffer is then cut.
      unsigned long len = compressBound(f.spans.size());
      packed.resize(len);
      if (a_compress(packed.data(), &len, f.spans.data(), f.spans.size(), 9) != 0) {
        error_ = "compression failed";
        return false;
      }
      packed.resize(len);
    }
    // The record starts with these seven 16-bit fields and two 32-bit sizes, 14 + 8 = 22 bytes,
    // and the packed runs follow directly. A reader depends on this order.
    for (int32_t v : {int32_t(f.x), int32_t(f.y), int32_t(f.width), int32_t(f.height), int32_t(f.bits), f.span_count,
                      int32_t(f.mode)})
      put16(pic, v);
    // Unpacked size first, then packed size; both are 0 for a frame without runs.
    put32(pic, packed.empty() ? 0 : int32_t(f.spans.size()));
    put32(pic, int32_t(packed.size()));
    pic.insert(pic.end(), packed.begin(), packed.end());
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(base).parent_path();
  // The error code is not looked at, since a folder that could not be made shows up when the files
  // are opened below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  for (auto [ext, bytes] : {std::pair{".idx1", &idx}, std::pair{".pic1", &pic}}) {
    std::ofstream o(base + ext, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    if (!o.good()) {
      error_ = "cannot write " + base + ext;
      return false;
    }
  }
  // Frame sizes remembered from an earlier set no longer hold.
  std::filesystem::remove(base + ".ch1", ec);
  return true;
}

}  // namespace picset
