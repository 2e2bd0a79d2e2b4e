// TGA reading and writing for A_SURFACE. Reading is bounded everywhere: a file that is short, lies
// about its runs or asks for an unsupported depth or size is refused and the surface is left alone.
#include <cstring>

#include "a_lib/a_file.h"
#include "a_lib/a_graph.h"
#include "a_lib/a_util.h"

namespace {

constexpr int32_t kHeader = 18;
// Far above any picture the game reads; keeps a lying header from asking for a huge block.
constexpr int32_t kMaxFile = A_SURFACE_MAX_BYTES + (1 << 20);

struct Block {
  uint8_t* p = nullptr;
  ~Block() {
    if (p) A_FREE(p);
  }
};

inline int32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Reads the whole file into one block; the size in *n.
uint8_t* read_whole(const char* name, int32_t* n) {
  A_FILE f;
  if (!f.open_read(name)) return nullptr;
  const int32_t size = f.size();
  uint8_t* data = nullptr;
  if (size >= kHeader && size <= kMaxFile) {
    data = static_cast<uint8_t*>(A_ALLOC(size));
    if (data && f.read(data, size) != size) {
      A_FREE(data);
      data = nullptr;
    }
  }
  f.close();
  *n = size;
  return data;
}

// Colour-map entries of 15/16, 24 or 32 bits into blue, green, red, 0.
bool read_colour_map(const uint8_t* map, int32_t first, int32_t count, int32_t entry_bits, uint8_t* palette) {
  const int32_t eb = (entry_bits + 7) / 8;
  if (eb != 2 && eb != 3 && eb != 4) return false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t slot = first + i;
    if (slot >= 256) break;
    const uint8_t* e = map + i * eb;
    uint8_t* q = palette + slot * 4;
    if (eb == 2) {
      const int32_t v = u16(e);
      q[0] = uint8_t((v & 31) << 3), q[1] = uint8_t(((v >> 5) & 31) << 3), q[2] = uint8_t(((v >> 10) & 31) << 3);
    } else {
      q[0] = e[0], q[1] = e[1], q[2] = e[2];
    }
    q[3] = 0;
  }
  return true;
}

// Run-length packets into out (exactly total pixels of bp bytes); false when the input ends first.
bool decode_rle(const uint8_t* in, int32_t in_size, uint8_t* out, int64_t total, int32_t bp) {
  int32_t pos = 0;
  int64_t done = 0;
  while (done < total) {
    if (pos >= in_size) return false;
    const uint8_t head = in[pos++];
    int64_t count = (head & 0x7F) + 1;
    if (count > total - done) count = total - done;  // a run past the last row is cut there
    if (head & 0x80) {
      if (in_size - pos < bp) return false;
      for (int64_t i = 0; i < count; ++i) std::memcpy(out + (done + i) * bp, in + pos, bp);
      pos += bp;
    } else {
      const int64_t need = ((head & 0x7F) + 1) * int64_t(bp);
      if (in_size - pos < need) return false;
      std::memcpy(out + done * bp, in + pos, size_t(count * bp));
      pos += int32_t(need);
    }
    done += count;
  }
  return true;
}

}  // namespace

int A_SURFACE::load_tga(const char* file, uint8_t* palette_out) {
  int32_t size = 0;
  Block whole;
  whole.p = read_whole(file, &size);
  if (!whole.p) return 0;
  const uint8_t* h = whole.p;
  const int32_t id_len = h[0], map_type = h[1], type = h[2];
  const int32_t map_first = u16(h + 3), map_len = u16(h + 5), map_bits = h[7];
  const int32_t w = u16(h + 12), ht = u16(h + 14), bits = h[16], desc = h[17];
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return 0;
  if (map_type > 1) return 0;
  const bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11;
  if ((mapped || grey) && bits != 8) return 0;
  if (mapped && map_type != 1) return 0;
  if (w <= 0 || ht <= 0 || w > A_SURFACE_MAX_SIDE || ht > A_SURFACE_MAX_SIDE) return 0;

  int32_t pos = kHeader + id_len;
  const int32_t map_bytes = map_type == 1 ? map_len * ((map_bits + 7) / 8) : 0;
  if (map_bytes > size - pos) return 0;
  uint8_t palette[256 * 4] = {};
  if (bits == 8) {
    if (map_type == 1) {
      if (!read_colour_map(h + pos, map_first, map_len, map_bits, palette)) return 0;
    } else {
      for (int32_t i = 0; i < 256; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = uint8_t(i);
    }
  }
  pos += map_bytes;

  const int32_t bp = bits / 8;
  const int64_t total = int64_t(w) * ht;
  // The file must be able to hold the pixels before any block is taken for them: plainly, or as
  // run packets of 1 + bp bytes for at most 128 pixels each.
  const int64_t left = size - pos;
  if (type >= 9 ? total > (left / (1 + bp) + 1) * 128 : total * bp > left) return 0;
  A_SURFACE tmp;
  if (!tmp.create(w, ht, bits)) return 0;
  Block packed;
  const uint8_t* src = h + pos;
  if (type >= 9) {
    packed.p = static_cast<uint8_t*>(A_ALLOC(int32_t(total * bp)));
    if (!packed.p || !decode_rle(h + pos, size - pos, packed.p, total, bp)) return 0;
    src = packed.p;
  }
  const bool top_first = (desc & 0x20) != 0;
  for (int32_t y = 0; y < ht; ++y)
    std::memcpy(tmp.rows[top_first ? y : ht - 1 - y], src + int64_t(y) * w * bp, size_t(w) * bp);

  // Commit: this surface takes the new pixels and row table.
  free();
  width = tmp.width, height = tmp.height, stride = tmp.stride, bpp = tmp.bpp;
  color_key = -1;
  clip = tmp.clip;
  pixels = tmp.pixels, rows = tmp.rows, owns_pixels = 1;
  tmp.pixels = nullptr, tmp.rows = nullptr, tmp.owns_pixels = 0;
  if (palette_out && bits == 8) std::memcpy(palette_out, palette, sizeof palette);
  return 1;
}

int A_SURFACE::save_tga(const char* file, const uint8_t* palette) const {
  if (!pixels || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) || width > 0xFFFF || height > 0xFFFF) return 0;
  const bool with_map = bpp == 8 && palette;
  uint8_t h[kHeader] = {};
  h[1] = with_map ? 1 : 0;
  h[2] = bpp == 8 ? (with_map ? 1 : 3) : 2;
  if (with_map) h[5] = 0, h[6] = 1, h[7] = 24;  // 256 entries of 24 bits
  h[12] = uint8_t(width), h[13] = uint8_t(width >> 8);
  h[14] = uint8_t(height), h[15] = uint8_t(height >> 8);
  h[16] = uint8_t(bpp);
  h[17] = bpp == 16 ? 1 : bpp == 32 ? 8 : 0;
  A_FILE f;
  if (!f.open_write(file)) return 0;
  bool ok = f.write(h, kHeader) > 0;
  if (ok && with_map) {
    uint8_t map[256 * 3];
    for (int32_t i = 0; i < 256; ++i) std::memcpy(map + i * 3, palette + i * 4, 3);
    ok = f.write(map, sizeof map) > 0;
  }
  // Bottom row first, as the bottom-left origin of the descriptor says.
  const int32_t row_bytes = width * (bpp / 8);
  for (int32_t y = height - 1; ok && y >= 0; --y) ok = f.write(rows[y], row_bytes) > 0;
  f.close();
  return ok ? 1 : 0;
}
